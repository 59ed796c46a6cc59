#!/usr/bin/env python3
"""Positions for training the strong evaluation's network.

    bench/net_data.py ENGINE OUT SEED DEPTH

A UCI engine (Debian's stockfish) plays itself from openings of 6 to 10 random
moves, searching each position to DEPTH. Every quiet position (the side to move
not in check, the best move neither a capture nor a promotion) is appended to
OUT as "FEN;SCORE", the search's score in centipawns for the side to move.
A game ends at a mate score, a score past 25 pawns, a long run of level scores
late in the game, or the fifty-move rule. Runs until stopped; run one per core
with different seeds.
"""
import random
import subprocess
import sys

engine, out_path, seed, depth = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(seed)
proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)


def send(line):
    proc.stdin.write(line + "\n")


def read_until(prefix):
    lines = []
    while True:
        line = proc.stdout.readline()
        if not line:
            sys.exit("the engine stopped")
        line = line.strip()
        lines.append(line)
        if line.startswith(prefix):
            return lines


def set_position(moves):
    send("position startpos moves " + " ".join(moves))


def legal_moves(moves):
    set_position(moves)
    send("go perft 1")
    return [l.split(":")[0] for l in read_until("Nodes searched") if ": " in l and not l.startswith("Nodes")]


def fen_and_check(moves):
    set_position(moves)
    send("d")
    lines = read_until("Checkers")
    fen = next(l[5:] for l in lines if l.startswith("Fen: "))
    return fen, lines[-1].strip() != "Checkers:"


def occupied(fen, square):
    rows = fen.split()[0].split("/")
    file, rank = ord(square[0]) - ord("a"), int(square[1])
    column = 0
    for c in rows[8 - rank]:
        if c.isdigit():
            column += int(c)
        else:
            if column == file:
                return True
            column += 1
    return False


def search(moves):
    """The best move and the score (kind, value) of the deepest complete line."""
    set_position(moves)
    send(f"go depth {depth}")
    lines = read_until("bestmove")
    score = None
    for line in lines:
        words = line.split()
        if "score" in words and "lowerbound" not in words and "upperbound" not in words:
            i = words.index("score")
            score = (words[i + 1], int(words[i + 2]))
    return lines[-1].split()[1], score


def play_game(out):
    send("ucinewgame")
    send("isready")
    read_until("readyok")
    moves = []
    for _ in range(rng.randint(6, 10)):
        legal = legal_moves(moves)
        if not legal:
            return
        moves.append(rng.choice(legal))
    level = 0
    for ply in range(400):
        fen, in_check = fen_and_check(moves)
        best, score = search(moves)
        if best == "(none)" or score is None or score[0] == "mate" or abs(score[1]) > 2500:
            return
        if ply == 0 and abs(score[1]) > 300:
            return  # the random opening left one side far ahead
        if not in_check and len(best) == 4 and not occupied(fen, best[2:4]):
            out.write(f"{fen};{score[1]}\n")
        level = level + 1 if abs(score[1]) <= 8 and ply > 80 else 0
        if level >= 12 or fen.split()[4] == "100":
            return
        moves.append(best)


send("uci")
read_until("uciok")
send("setoption name Hash value 16")
send("isready")
read_until("readyok")
with open(out_path, "a") as out:
    while True:
        play_game(out)
        out.flush()
