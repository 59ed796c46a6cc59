#!/usr/bin/env python3
"""Chess960 start positions for the match tool.

    bench/openings960.py > bench/openings960.txt

The positions are numbered 0-959 in the usual way (the bishops, the queen and the
knights placed by the digits of the number, then rook, king, rook on the files
left); every 24th number is taken, which spreads the choice over the whole range.
"""

import sys

KNIGHTS = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)]


def back_rank(number):
    squares = [None] * 8
    number, light = divmod(number, 4)
    squares[2 * light + 1] = "B"
    number, dark = divmod(number, 4)
    squares[2 * dark] = "B"
    number, queen = divmod(number, 6)
    empty = [i for i in range(8) if squares[i] is None]
    squares[empty[queen]] = "Q"
    empty = [i for i in range(8) if squares[i] is None]
    first, second = KNIGHTS[number]
    squares[empty[first]] = squares[empty[second]] = "N"
    for i, piece in zip([i for i in range(8) if squares[i] is None], "RKR"):
        squares[i] = piece
    return "".join(squares)


def main():
    out = sys.stdout
    out.write("# Chess960 openings for the match tool (written by bench/openings960.py):\n"
              "# start positions by their number, each played twice, once with each colour.\n"
              "# Play them with UCI_Chess960=true for both engines.\n")
    for number in range(0, 960, 24):
        rank = back_rank(number)
        out.write(f"fen {rank.lower()}/pppppppp/8/8/8/8/PPPPPPPP/{rank} w KQkq - 0 1"
                  f"  # Chess960 position {number}\n")


if __name__ == "__main__":
    main()
