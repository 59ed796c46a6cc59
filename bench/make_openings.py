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
import subprocess
import sys

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("out")
parser.add_argument("--count", type=int, default=2000)
parser.add_argument("--plies", type=int, default=8)
parser.add_argument("--depth", type=int, default=10)
parser.add_argument("--margin", type=int, default=100)
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--engine", default="/usr/games/stockfish")
args = parser.parse_args()

proc = subprocess.Popen([args.engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                        bufsize=1)


def send(line):
    proc.stdin.write(line + "\n")


def read_until(prefix):
    lines = []
    while True:
        line = proc.stdout.readline()
        if not line:
            sys.exit("make_openings: the engine stopped")
        line = line.strip()
        lines.append(line)
        if line.startswith(prefix):
            return lines


def legal_moves(moves):
    send("position startpos moves " + " ".join(moves))
    send("go perft 1")
    lines = read_until("Nodes searched")
    return sorted(line.split(":")[0] for line in lines if ": " in line and line[0].islower()
                  and not line.startswith("info"))


def position_key(moves):
    send("position startpos moves " + " ".join(moves))
    send("d")
    for line in read_until("Checkers"):
        if line.startswith("Fen: "):
            return " ".join(line[5:].split()[:4])
    sys.exit("make_openings: no Fen line from the engine's `d`")


def score(moves):
    """The search's last score in centipawns, or None for a mate score."""
    send("ucinewgame")
    send("position startpos moves " + " ".join(moves))
    send("go depth %d" % args.depth)
    found = None
    for line in read_until("bestmove"):
        words = line.split()
        if "score" in words:
            kind, value = words[words.index("score") + 1:words.index("score") + 3]
            found = int(value) if kind == "cp" else None
    return found


send("uci")
engine_name = next(line[8:] for line in read_until("uciok") if line.startswith("id name "))
send("setoption name Threads value 1")
send("setoption name Hash value 16")
send("isready")
read_until("readyok")

rng = random.Random(args.seed)
kept, seen, tried = [], set(), 0
while len(kept) < args.count:
    tried += 1
    moves = []
    for _ in range(args.plies):
        choices = legal_moves(moves)
        if not choices:
            break
        moves.append(rng.choice(choices))
    if len(moves) < args.plies or not legal_moves(moves):
        continue
    key = position_key(moves)
    if key in seen:
        continue
    seen.add(key)
    value = score(moves)
    if value is None or abs(value) > args.margin:
        continue
    kept.append(" ".join(moves))
    if len(kept) % 100 == 0:
        print("make_openings: %d kept of %d tried" % (len(kept), tried), file=sys.stderr)
send("quit")
proc.wait()

with open(args.out, "w") as out:
    out.write("# %d openings: random %d-ply lines from the start position that %s, searching\n"
              % (args.count, args.plies, engine_name))
    out.write("# to depth %d on one thread, scores within %d centipawns (%d lines tried).\n"
              % (args.depth, args.margin, tried))
    out.write("# Made by bench/make_openings.py %s --count %d --plies %d --depth %d --margin %d"
              " --seed %d\n" % (args.out, args.count, args.plies, args.depth, args.margin,
                                 args.seed))
    for line in kept:
        out.write(line + "\n")
