"""A UCI engine run as a child process, for the data tools: started on one
thread with a 16 MB hash, asked for the legal moves, the FEN and the search of
a line of moves from the start position. The commands `go perft 1` and `d`
are the engine's own, not UCI: Debian's stockfish answers them."""
import subprocess
import sys


class UciEngine:
    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.name = next(l[8:] for l in self.read_until("uciok") if l.startswith("id name "))
        self.send("setoption name Threads value 1")
        self.send("setoption name Hash value 16")
        self.ready()

    def send(self, line):
        self.proc.stdin.write(line + "\n")

    def read_until(self, prefix):
        """The lines up to and with the first that starts with `prefix`."""
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                sys.exit("the engine stopped")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def ready(self):
        self.send("isready")
        self.read_until("readyok")

    def set_position(self, moves):
        self.send("position startpos moves " + " ".join(moves))

    def legal_moves(self, moves):
        """The legal moves after `moves`, in the engine's order."""
        self.set_position(moves)
        self.send("go perft 1")
        return [l.split(":")[0] for l in self.read_until("Nodes searched")
                if ": " in l and l[0].islower() and not l.startswith("info")]

    def fen_and_check(self, moves):
        """The FEN after `moves`, and whether the side to move is in check."""
        self.set_position(moves)
        self.send("d")
        lines = self.read_until("Checkers")
        fen = next((l[5:] for l in lines if l.startswith("Fen: ")), None)
        if fen is None:
            sys.exit("no Fen line from the engine's `d`")
        return fen, lines[-1] != "Checkers:"

    def search(self, moves, limit):
        """The lines a search after `moves` writes ("go " + limit), up to and
        with its bestmove."""
        self.set_position(moves)
        self.send("go " + limit)
        return self.read_until("bestmove")

    def quit(self):
        self.send("quit")
        self.proc.wait()
