// Drives the engine named on the command line through node-uci, a UCI client
// library for node.js, and prints what the client understood as one JSON line.
const { Engine } = require('node-uci');

(async () => {
  const engine = new Engine(process.argv[2]);
  await engine.init();
  await engine.setoption('Move Overhead', '30');
  await engine.isready();
  await engine.ucinewgame();
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const result = await engine.go({ depth: 4 });
  const options = engine.options instanceof Map ? [...engine.options.keys()] : Object.keys(engine.options);
  console.log(JSON.stringify({
    name: engine.id.name,
    options,
    bestmove: result.bestmove,
    ponder: result.ponder,
    depths: result.info.filter((info) => info.depth !== undefined).map((info) => info.depth),
    seldepth: result.info[result.info.length - 1].seldepth,
  }));
  await engine.quit();
})().catch((error) => {
  console.log('error ' + error);
  process.exit(1);
});
