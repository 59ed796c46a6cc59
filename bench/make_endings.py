#!/usr/bin/env python3
"""Won endings against a bare king, for matches that test how an engine plays
them: the side with the men must mate or queen before the fifty-move rule.

    bench/make_endings.py OUT [--count 500] [--depth 12] [--seed 1]
                          [--engine /usr/games/stockfish]

Each candidate puts a force drawn from FORCES (a bare king against it, or
against one pawn) on random squares: the kings apart, no pawn on the first or
last rank, neither king in check, White or Black the stronger side and to move
alike. A candidate is kept when the engine, searching from a cleared hash on
one thread to DEPTH, finds the stronger side at least WON centipawns up or
mating. OUT has one "fen ..." line a position, the format of the match tool's
--openings.
"""
import argparse
import random
import sys

from uci_engine import UciEngine

# The stronger side's men; "/p" gives the other side a pawn.
FORCES = ["Q", "R", "BN", "BB", "P", "P", "PP", "PP", "PPP", "NP", "BP", "RP", "Q/p", "R/p"]
WON = 300

parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("out")
parser.add_argument("--count", type=int, default=500)
parser.add_argument("--depth", type=int, default=12)
parser.add_argument("--seed", type=int, default=1)
parser.add_argument("--engine", default="/usr/games/stockfish")
args = parser.parse_args()

engine = UciEngine(args.engine)


def placement(board):
    rows = []
    for rank in range(8):
        row, empty = "", 0
        for file in range(8):
            man = board.get((file, rank))
            if man is None:
                empty += 1
                continue
            row += (str(empty) if empty else "") + man
            empty = 0
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)


def in_check(fen):
    engine.send("position fen " + fen)
    engine.send("d")
    return engine.read_until("Checkers")[-1] != "Checkers:"


def score(fen):
    """The search's last score in centipawns for the side to move, mates as
    +-100000."""
    engine.send("ucinewgame")
    engine.send("position fen " + fen)
    engine.send("go depth %d" % args.depth)
    found = 0
    for line in engine.read_until("bestmove"):
        words = line.split()
        if "score" in words:
            kind, value = words[words.index("score") + 1:words.index("score") + 3]
            found = int(value) if kind == "cp" else (100000 if int(value) > 0 else -100000)
    return found


def candidate(rng):
    """A random legal position and whether White is the stronger side, or None."""
    force = rng.choice(FORCES)
    strong, _, weak = force.partition("/")
    white_strong = rng.random() < 0.5
    men = [("K", True), ("K", False)] + [(m, True) for m in strong] + [(m, False) for m in weak]
    board = {}
    for letter, is_strong in men:
        white = is_strong == white_strong
        while True:
            square = (rng.randrange(8), rng.randrange(8))
            if square in board or (letter.upper() == "P" and square[1] in (0, 7)):
                continue
            board[square] = letter.upper() if white else letter.lower()
            break
    kings = [s for s, m in board.items() if m in "Kk"]
    if max(abs(kings[0][0] - kings[1][0]), abs(kings[0][1] - kings[1][1])) < 2:
        return None
    to_move = "w" if rng.random() < 0.5 else "b"
    fen = "%s %s - - 0 1" % (placement(board), to_move)
    other = "%s %s - - 0 1" % (placement(board), "b" if to_move == "w" else "w")
    if in_check(fen) or in_check(other):
        return None
    return fen, white_strong == (to_move == "w")


rng = random.Random(args.seed)
kept, seen, tried = [], set(), 0
while len(kept) < args.count:
    tried += 1
    found = candidate(rng)
    if found is None or found[0] in seen:
        continue
    fen, strong_to_move = found
    seen.add(fen)
    value = score(fen) * (1 if strong_to_move else -1)
    if value < WON:
        continue
    kept.append(fen)
    if len(kept) % 100 == 0:
        print("make_endings: %d kept of %d tried" % (len(kept), tried), file=sys.stderr)
engine.quit()

with open(args.out, "w") as out:
    out.write("# %d won endings against a bare king (or a king and a pawn) that %s,\n"
              % (args.count, engine.name))
    out.write("# searching to depth %d on one thread, scores %d centipawns or more for the\n"
              "# stronger side (%d positions tried).\n" % (args.depth, WON, tried))
    out.write("# Made by bench/make_endings.py %s --count %d --depth %d --seed %d\n"
              % (args.out, args.count, args.depth, args.seed))
    for fen in kept:
        out.write("fen " + fen + "\n")
