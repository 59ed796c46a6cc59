#!/usr/bin/env python3
"""Positions for training the strong evaluation's network.

    bench/net_data.py OUT --positions N --seed S (--depth D | --nodes N)
                      [--engine /usr/games/stockfish]

A UCI engine (Debian's stockfish) plays itself from openings of 6 to 10 random
moves, searching each position to a fixed depth or node count. Every quiet
position (the side to move not in check, the best move neither a capture, en
passant included, nor a promotion) is written to OUT as "FEN;SCORE", the
search's score in centipawns for the side to move, until OUT holds N positions.
A game ends at a mate score, a score past 25 pawns, a long run of level scores
late in the game, or the fifty-move rule. With one search thread the same
seed, limit and engine give the same file; run one per core with different
seeds and join the files.
"""
import argparse
import random
import sys

from uci_engine import UciEngine


def best_and_score(engine, moves, limit):
    """The best move and the score (kind, value) of the deepest complete line."""
    lines = engine.search(moves, limit)
    score = None
    for line in lines:
        words = line.split()
        if "score" in words and "lowerbound" not in words and "upperbound" not in words:
            i = words.index("score")
            score = (words[i + 1], int(words[i + 2]))
    return lines[-1].split()[1], score


def piece_at(fen, square):
    """The FEN letter of the man on `square` ("e4"), or None."""
    rows = fen.split()[0].split("/")
    file, rank = ord(square[0]) - ord("a"), int(square[1])
    column = 0
    for c in rows[8 - rank]:
        if c.isdigit():
            column += int(c)
        else:
            if column == file:
                return c
            column += 1
    return None


def is_quiet(fen, move):
    """Neither a capture nor a promotion: a pawn that changes file captures,
    even onto the empty square of an en-passant capture."""
    if len(move) != 4 or piece_at(fen, move[2:4]) is not None:
        return False
    mover = piece_at(fen, move[0:2])
    return not (mover in ("P", "p") and move[0] != move[2])


def play_game(engine, rng, limit, out, wanted):
    """Plays one game and writes its quiet positions, at most `wanted` of them;
    returns how many it wrote."""
    engine.send("ucinewgame")
    engine.ready()
    moves = []
    for _ in range(rng.randint(6, 10)):
        legal = engine.legal_moves(moves)
        if not legal:
            return 0
        moves.append(rng.choice(legal))
    written = 0
    level = 0
    for ply in range(400):
        fen, in_check = engine.fen_and_check(moves)
        best, score = best_and_score(engine, moves, limit)
        if best == "(none)" or score is None or score[0] == "mate" or abs(score[1]) > 2500:
            return written
        if ply == 0 and abs(score[1]) > 300:
            return written  # the random opening left one side far ahead
        if not in_check and is_quiet(fen, best):
            out.write(f"{fen};{score[1]}\n")
            written += 1
            if written == wanted:
                return written
        level = level + 1 if abs(score[1]) <= 8 and ply > 80 else 0
        if level >= 12 or fen.split()[4] == "100":
            return written
        moves.append(best)
    return written


def main():
    parser = argparse.ArgumentParser(description="Scored quiet positions from engine self-play.")
    parser.add_argument("out", help="the file to write (replaced)")
    parser.add_argument("--positions", type=int, required=True, help="how many to write")
    parser.add_argument("--seed", type=int, required=True, help="seed of the random openings")
    limit = parser.add_mutually_exclusive_group(required=True)
    limit.add_argument("--depth", type=int, help="search depth per position")
    limit.add_argument("--nodes", type=int, help="search nodes per position")
    parser.add_argument("--engine", default="/usr/games/stockfish", help="a UCI engine")
    args = parser.parse_args()

    engine = UciEngine(args.engine)
    limit = f"depth {args.depth}" if args.depth is not None else f"nodes {args.nodes}"
    rng = random.Random(args.seed)
    written = games = 0
    with open(args.out, "w") as out:
        while written < args.positions:
            written += play_game(engine, rng, limit, out, args.positions - written)
            games += 1
            out.flush()
    engine.quit()
    print(f"{args.out}: {written} positions from {games} games; {engine.name}, {limit}, "
          f"seed {args.seed}", file=sys.stderr)


if __name__ == "__main__":
    main()
