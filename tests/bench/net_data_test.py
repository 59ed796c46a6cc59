#!/usr/bin/env python3
"""Tests of bench/net_data.py, the network's position generator."""
import filecmp
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
import net_data  # noqa: E402

STOCKFISH = "/usr/games/stockfish"


class QuietMoves(unittest.TestCase):
    def test_only_moves_that_neither_capture_nor_promote_are_quiet(self):
        cases = [
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", True),
            ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", True),
            ("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", False),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", True),
            ("8/4P3/8/8/8/8/8/k6K w - - 0 1", "e7e8q", False),
            # En passant: the pawn lands on an empty square and still captures.
            ("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", False),
            ("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2", "e4d3", False),
        ]
        for fen, move, quiet in cases:
            with self.subTest(fen=fen, move=move):
                self.assertEqual(net_data.is_quiet(fen, move), quiet)


@unittest.skipUnless(os.access(STOCKFISH, os.X_OK), "needs Debian's stockfish")
class Generation(unittest.TestCase):
    def run_generator(self, out, *limit):
        subprocess.run([sys.executable, os.path.join(BENCH, "net_data.py"), out,
                        "--positions", "40", "--seed", "5", *limit, "--engine", STOCKFISH],
                       check=True, stderr=subprocess.DEVNULL)

    def test_a_seed_and_a_fixed_limit_give_the_same_file_of_the_asked_length(self):
        with tempfile.TemporaryDirectory() as tmp:
            for limit in (["--depth", "3"], ["--nodes", "500"]):
                with self.subTest(limit=limit):
                    first, second = os.path.join(tmp, "a.txt"), os.path.join(tmp, "b.txt")
                    self.run_generator(first, *limit)
                    self.run_generator(second, *limit)
                    with open(first) as f:
                        lines = f.read().splitlines()
                    self.assertEqual(len(lines), 40)
                    self.assertTrue(all(";" in line for line in lines))
                    self.assertTrue(filecmp.cmp(first, second, shallow=False))


if __name__ == "__main__":
    unittest.main()
