#!/usr/bin/env python3
"""Openings for long matches: random lines from the start position that a
strong engine finds roughly level.

    bench/make_openings.py OUT [--count 2000] [--plies 8] [--depth 10]
                           [--margin 100] [--seed 1] [--engine /usr/games/stockfish]

Each candidate is PLIES moves, each drawn uniformly from the legal moves (the
engine's `go perft 1` lists them, sorted here so the draw does not depend on
its order). A candidate is kept when the side to move still has a move, the
position (placement, side, castling, en passant) is new, and the engine,
searching from a cleared hash on one thread to DEPTH, scores it within MARGIN
centipawns of level (no mate score). The same seed and engine give the same
file. OUT has one opening a line as UCI moves from the start position, the
format of the match tool's --openings.
"""
import argparse
import random
import sys

from uci_engine import UciEngine

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("out")
parser.add_argument("--count", type=int, default=2000)
parser.add_argument("--plies", type=int, default=8)
parser.add_argument("--depth", type=int, default=10)
parser.add_argument("--margin", type=int, default=100)
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--engine", default="/usr/games/stockfish")
args = parser.parse_args()

engine = UciEngine(args.engine)


def score(moves):
    """The search's last score in centipawns, or None for a mate score."""
    engine.send("ucinewgame")
    found = None
    for line in engine.search(moves, "depth %d" % args.depth):
        words = line.split()
        if "score" in words:
            kind, value = words[words.index("score") + 1:words.index("score") + 3]
            found = int(value) if kind == "cp" else None
    return found


rng = random.Random(args.seed)
kept, seen, tried = [], set(), 0
while len(kept) < args.count:
    tried += 1
    moves = []
    for _ in range(args.plies):
        choices = sorted(engine.legal_moves(moves))
        if not choices:
            break
        moves.append(rng.choice(choices))
    if len(moves) < args.plies or not engine.legal_moves(moves):
        continue
    key = " ".join(engine.fen_and_check(moves)[0].split()[:4])
    if key in seen:
        continue
    seen.add(key)
    value = score(moves)
    if value is None or abs(value) > args.margin:
        continue
    kept.append(" ".join(moves))
    if len(kept) % 100 == 0:
        print("make_openings: %d kept of %d tried" % (len(kept), tried), file=sys.stderr)
engine.quit()

with open(args.out, "w") as out:
    out.write("# %d openings: random %d-ply lines from the start position that %s, searching\n"
              % (args.count, args.plies, engine.name))
    out.write("# to depth %d on one thread, scores within %d centipawns (%d lines tried).\n"
              % (args.depth, args.margin, tried))
    out.write("# Made by bench/make_openings.py %s --count %d --plies %d --depth %d --margin %d"
              " --seed %d\n" % (args.out, args.count, args.plies, args.depth, args.margin,
                                 args.seed))
    for line in kept:
        out.write(line + "\n")
