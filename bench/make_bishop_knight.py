#!/usr/bin/env python3
"""Bishop-and-knight endings against a bare king, for matches that test the
hardest of the elementary mates: the king must be driven to a corner of the
bishop's colour within the fifty-move rule.

    bench/make_bishop_knight.py OUT [--count 400] [--seed 11]

The four men go on random squares: the kings apart, the bare king not attacked,
White and Black the stronger side in turn, the stronger side to move. A few
leave a man where the bare king takes it at once; those games are drawn both
ways and tell nothing. OUT has one "fen ..." line a position, the format of the
match tool's --openings.
"""
import argparse
import random


def attacks(target, king, bishop, knight, occupied):
    tf, tr = target
    if max(abs(tf - king[0]), abs(tr - king[1])) <= 1:
        return True
    if sorted((abs(tf - knight[0]), abs(tr - knight[1]))) == [1, 2]:
        return True
    if abs(tf - bishop[0]) == abs(tr - bishop[1]) and tf != bishop[0]:
        df = 1 if tf > bishop[0] else -1
        dr = 1 if tr > bishop[1] else -1
        f, r = bishop[0] + df, bishop[1] + dr
        while (f, r) != target:
            if (f, r) in occupied:
                return False
            f, r = f + df, r + dr
        return True
    return False


def fen(men, white):
    board = [["1"] * 8 for _ in range(8)]
    for letter, (f, r) in zip("KBNk", men):
        board[7 - r][f] = letter if white else letter.swapcase()
    rows = []
    for row in board:
        text, empty = "", 0
        for x in row:
            if x == "1":
                empty += 1
                continue
            if empty:
                text += str(empty)
                empty = 0
            text += x
        rows.append(text + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white else " b") + " - - 0 1"


parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
parser.add_argument("out")
parser.add_argument("--count", type=int, default=400)
parser.add_argument("--seed", type=int, default=11)
args = parser.parse_args()

random.seed(args.seed)
squares = [(f, r) for f in range(8) for r in range(8)]
lines = []
while len(lines) < args.count:
    men = random.sample(squares, 4)
    king, bishop, knight, bare = men
    if max(abs(king[0] - bare[0]), abs(king[1] - bare[1])) <= 1:
        continue
    if attacks(bare, king, bishop, knight, set(men)):
        continue
    lines.append("fen " + fen(men, len(lines) % 2 == 0))
with open(args.out, "w") as out:
    out.write("\n".join(lines) + "\n")
