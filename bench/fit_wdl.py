#!/usr/bin/env python3
"""Fits the win/draw/loss model of src/search/wdl_model.cpp to games.

Reads PGN files written by the match tool, whose move comments hold the mover's
score and depth ("{+0.35/12}", "{-M3/20}"). Each scored move gives one sample:
the mover's score, the material on the board before the move (pawn 1, knight and
bishop 3, rook 5, queen 9, both sides) and the game's result for the mover.

The model: with x = material / 78 and s the score in centipawns,
    win  = 1 / (1 + exp(-(s - a) / b))
    loss = 1 / (1 + exp( (s + a) / b))
    draw = 1 - win - loss
where a = a0 + a1 x + a2 x^2 and b = b0 + b1 x + b2 x^2, fitted by maximum
likelihood (Nelder-Mead). Every K-th opening (both games of a colour-swapped
pair, by the Round tag: games 2k-1 and 2k share an opening) is left out of the
fit to check it on: for scores binned by 50 cp, the predicted and seen shares.

    bench/fit_wdl.py games1.pgn games2.pgn [--hold-out 4] [--player Strong]
"""

import argparse
import math
import re
import sys

WORTH = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KNIGHT_STEPS = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING_STEPS = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK_LINES = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP_LINES = [(1, 1), (1, -1), (-1, 1), (-1, -1)]
SCORE_CAP = 1500  # scores beyond it say little more and are left out
X_RANGE = [0.0, 1.0]  # the material over 78 is held within it; main() sets it from the games
SCORE_COMMENT = re.compile(r"^([+-])(M?)(\d+(?:\.\d+)?)/(\d+)$")


class Board:
    """Just enough of the rules to follow a game's SAN moves: squares (file,
    rank) from 0, pieces as FEN letters."""

    def __init__(self, fen):
        fields = fen.split()
        self.squares = {}
        for row, text in enumerate(fields[0].split("/")):
            file = 0
            for c in text:
                if c.isdigit():
                    file += int(c)
                else:
                    self.squares[(file, 7 - row)] = c
                    file += 1
        self.white = fields[1] == "w"

    def own(self, piece):
        return piece.isupper() == self.white

    def reaches(self, frm, to, kind):
        """Whether a piece of the kind on frm attacks to (the path clear)."""
        df, dr = to[0] - frm[0], to[1] - frm[1]
        if kind == "n":
            return (df, dr) in KNIGHT_STEPS
        if kind == "k":
            return (df, dr) in KING_STEPS
        lines = {"r": ROOK_LINES, "b": BISHOP_LINES, "q": ROOK_LINES + BISHOP_LINES}[kind]
        steps = max(abs(df), abs(dr))
        if steps == 0 or (df and dr and abs(df) != abs(dr)):
            return False
        step = (df // steps, dr // steps)
        if step not in lines:
            return False
        return all(
            (frm[0] + step[0] * i, frm[1] + step[1] * i) not in self.squares for i in range(1, steps)
        )

    def attacked(self, square, by_white):
        for frm, piece in self.squares.items():
            if piece.isupper() != by_white:
                continue
            kind = piece.lower()
            if kind == "p":
                ahead = 1 if by_white else -1
                if square[1] - frm[1] == ahead and abs(square[0] - frm[0]) == 1:
                    return True
            elif self.reaches(frm, square, kind):
                return True
        return False

    def leaves_king_safe(self, frm, to):
        moved = dict(self.squares)
        moved[to] = moved.pop(frm)
        king = "K" if self.white else "k"
        home = next(s for s, p in moved.items() if p == king)
        saved, self.squares = self.squares, moved
        safe = not self.attacked(home, not self.white)
        self.squares = saved
        return safe

    def play(self, san):
        """Plays a SAN move; raises ValueError when it names no single move."""
        text = san.rstrip("+#!?")
        rank1 = 0 if self.white else 7
        if text in ("O-O", "0-0", "O-O-O", "0-0-0"):
            long_side = text.count("O") + text.count("0") == 3
            king_to, rook_from, rook_to = ((2, 0, 3) if long_side else (6, 7, 5))
            self.squares.pop((4, rank1))
            self.squares.pop((rook_from, rank1))
            self.squares[(king_to, rank1)] = "K" if self.white else "k"
            self.squares[(rook_to, rank1)] = "R" if self.white else "r"
            self.white = not self.white
            return
        promotion = None
        if "=" in text:
            text, promotion = text.split("=")
        kind = text[0].lower() if text[0] in "NBRQK" else "p"
        body = text[1:] if kind != "p" else text
        to = (ord(body[-2]) - ord("a"), int(body[-1]) - 1)
        hint = body[:-2].replace("x", "")
        if kind == "p":
            back = -1 if self.white else 1
            if "x" in body:
                frm = (ord(body[0]) - ord("a"), to[1] + back)
                if to not in self.squares:  # en passant
                    self.squares.pop((to[0], to[1] + back))
            else:
                frm = (to[0], to[1] + back)
                if frm not in self.squares:
                    frm = (to[0], to[1] + 2 * back)
        else:
            letter = kind.upper() if self.white else kind
            found = [
                s
                for s, p in self.squares.items()
                if p == letter
                and self.reaches(s, to, kind)
                and all(
                    (c.isalpha() and s[0] == ord(c) - ord("a")) or (c.isdigit() and s[1] == int(c) - 1)
                    for c in hint
                )
            ]
            if len(found) > 1:
                found = [s for s in found if self.leaves_king_safe(s, to)]
            if len(found) != 1:
                raise ValueError(san)
            frm = found[0]
        piece = self.squares.pop(frm, None)
        if piece is None or not self.own(piece):
            raise ValueError(san)
        if promotion:
            piece = promotion.upper() if self.white else promotion.lower()
        self.squares[to] = piece
        self.white = not self.white

    def material(self):
        return sum(WORTH[p.lower()] for p in self.squares.values())


def read_games(path):
    """Yields (tags, movetext) per game."""
    tags, moves = {}, []
    with open(path) as file:
        for line in file:
            line = line.strip()
            if line.startswith("["):
                if moves:
                    yield tags, " ".join(moves)
                    tags, moves = {}, []
                match = re.match(r'\[(\w+) "(.*)"\]$', line)
                if match:
                    tags[match.group(1)] = match.group(2).replace('\\"', '"').replace("\\\\", "\\")
            elif line:
                moves.append(line)
    if moves:
        yield tags, " ".join(moves)


def score_of(comment):
    """The score in centipawns of a move comment; None for a mate or no score."""
    match = SCORE_COMMENT.match(comment)
    if not match or match.group(2):
        return None
    value = round(float(match.group(3)) * 100)
    return value if match.group(1) == "+" else -value


def samples(paths, player, hold_out):
    """(score, material, result for the mover: 1, 0 or -1) per scored move, of the
    games to fit on and of those held out, and the number of games in each."""
    out, held, games, unreadable = [], [], [0, 0], 0
    for path in paths:
        for tags, movetext in read_games(path):
            points = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}.get(tags.get("Result"))
            # A game decided by a fault (time, crash, illegal move) says nothing of the position.
            if points is None or re.search(r"time|crash|hung|illegal", tags.get("Termination", "")):
                continue
            board = Board(tags.get("FEN", START))
            found, last = [], None
            try:
                for token in re.findall(r"\{[^}]*\}|\S+", movetext):
                    if token.startswith("{"):
                        score = score_of(token[1:-1])
                        if score is not None and last is not None:
                            found.append(last + (score,))
                        continue
                    if re.match(r"^\d+\.+$", token) or token in ("1-0", "0-1", "1/2-1/2", "*"):
                        continue
                    mover_white = board.white
                    name = tags.get("White" if mover_white else "Black", "")
                    last = None
                    if player in name:
                        last = (board.material(), points if mover_white else -points)
                    board.play(token)
            except (ValueError, KeyError, IndexError, StopIteration):
                unreadable += 1
                continue
            pair = (int(tags.get("Round", "1")) - 1) // 2
            left_out = hold_out > 0 and pair % hold_out == hold_out - 1
            games[left_out] += 1
            (held if left_out else out).extend((s, m, r) for m, r, s in found if abs(s) <= SCORE_CAP)
    return out, held, games, unreadable


def chances(params, score, material):
    a0, a1, a2, b0, b1, b2 = params
    x = min(max(material / 78.0, X_RANGE[0]), X_RANGE[1])
    a = a0 + a1 * x + a2 * x * x
    b = b0 + b1 * x + b2 * x * x
    def win_of(s):
        z = -(s - a) / b
        return 0.0 if z > 700 else 1.0 / (1.0 + math.exp(z))
    win, loss = win_of(score), win_of(-score)
    return win, 1.0 - win - loss, loss



def neg_log_likelihood(params, counted):
    a0, a1, a2, b0, b1, b2 = params
    # Both curves keep a centre above 0 and a slope above 1 cp over the range.
    for i in range(11):
        x = X_RANGE[0] + (X_RANGE[1] - X_RANGE[0]) * i / 10
        if a0 + a1 * x + a2 * x * x <= 0 or b0 + b1 * x + b2 * x * x <= 1:
            return float("inf")
    total = 0.0
    for (score, material, result), n in counted.items():
        p = chances(params, score, material)[1 - result]
        total -= n * math.log(max(p, 1e-12))
    return total


def nelder_mead(f, start, steps, rounds=3000, tolerance=1e-7):
    points = [list(start)]
    for i, step in enumerate(steps):
        point = list(start)
        point[i] += step
        points.append(point)
    values = [f(p) for p in points]
    for _ in range(rounds):
        order = sorted(range(len(points)), key=lambda i: values[i])
        points = [points[i] for i in order]
        values = [values[i] for i in order]
        if abs(values[-1] - values[0]) <= tolerance * (abs(values[0]) + 1):
            break
        centre = [sum(c) / (len(points) - 1) for c in zip(*points[:-1])]
        worst = points[-1]
        def toward(t):
            return [c + t * (w - c) for c, w in zip(centre, worst)]
        reflected = toward(-1)
        r_value = f(reflected)
        if r_value < values[0]:
            expanded = toward(-2)
            e_value = f(expanded)
            points[-1], values[-1] = (expanded, e_value) if e_value < r_value else (reflected, r_value)
        elif r_value < values[-2]:
            points[-1], values[-1] = reflected, r_value
        else:
            contracted = toward(0.5)
            c_value = f(contracted)
            if c_value < values[-1]:
                points[-1], values[-1] = contracted, c_value
            else:
                best = points[0]
                points = [best] + [[b + 0.5 * (p - b) for b, p in zip(best, q)] for q in points[1:]]
                values = [values[0]] + [f(p) for p in points[1:]]
    best = min(range(len(points)), key=lambda i: values[i])
    return points[best], values[best]


def fit(data):
    counted = {}
    for sample in data:
        counted[sample] = counted.get(sample, 0) + 1
    f = lambda p: neg_log_likelihood(p, counted)
    params = [100.0, 100.0, 0.0, 60.0, 40.0, 0.0]
    # Restarts let the simplex leave a flat corner it may have shrunk into.
    for _ in range(4):
        params, value = nelder_mead(f, params, [20.0, 20.0, 20.0, 10.0, 10.0, 10.0])
    return params, value


def check_table(params, data, reach=500):
    """Bins of 50 cp centred on multiples of 50 up to the reach; the scores past it
    on either side make one bin each."""
    bins = {}
    for score, material, result in data:
        key = max(-reach - 50, min(reach + 50, math.floor((score + 25) / 50) * 50))
        bin_ = bins.setdefault(key, [0, [0.0] * 3, [0] * 3])
        bin_[0] += 1
        for i, p in enumerate(chances(params, score, material)):
            bin_[1][i] += p
        bin_[2][1 - result] += 1
    lines = ["| score (cp) | moves | predicted W/D/L % | seen W/D/L % |", "|---|---|---|---|"]
    for key in sorted(bins):
        n, predicted, seen = bins[key]
        name = "%+d..%+d" % (key - 25, key + 24)
        if abs(key) > reach:
            name = "below %+d" % (-reach - 25) if key < 0 else "above %+d" % (reach + 24)
        lines.append(
            "| %s | %d | %s | %s |"
            % (
                name,
                n,
                " / ".join("%.0f" % (100 * p / n) for p in predicted),
                " / ".join("%.0f" % (100.0 * s / n) for s in seen),
            )
        )
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pgn", nargs="+", help="games to fit on")
    parser.add_argument("--hold-out", type=int, default=4, metavar="K", help="leave every K-th opening out of the fit (0: none)")
    parser.add_argument("--player", default="", help="only the moves of players whose name has this text")
    args = parser.parse_args()

    data, held, games, unreadable = samples(args.pgn, args.player, args.hold_out)
    print("fit: %d games, %d scored moves; held out: %d games, %d scored moves; %d games unreadable"
          % (games[0], len(data), games[1], len(held), unreadable))
    if not data:
        sys.exit("no scored moves to fit on")
    xs = [m / 78.0 for _, m, _ in data]
    xs.sort()
    # The range the model is held to: where the games put enough moves.
    X_RANGE[0], X_RANGE[1] = xs[len(xs) // 100], xs[-1 - len(xs) // 100]
    params, value = fit(data)
    print("negative log-likelihood %.1f (%.4f a move)" % (value, value / len(data)))
    print("// paste into src/search/wdl_model.cpp")
    print("constexpr double A[3] = {%.2f, %.2f, %.2f};" % tuple(params[:3]))
    print("constexpr double B[3] = {%.2f, %.2f, %.2f};" % tuple(params[3:]))
    print("constexpr double X_LOW = %.3f, X_HIGH = %.3f;" % tuple(X_RANGE))
    print("\nOn the games fitted on:\n" + check_table(params, data))
    if held:
        print("\nOn the games left out of the fit:\n" + check_table(params, held))


if __name__ == "__main__":
    main()
