#!/bin/sh
# Refits the strong evaluation's weights to positions of PGN games:
#   bench/tune_eval.sh WORK_DIR GAMES.pgn...
# Every quiet position of the games is scored by Debian's stockfish (its static
# evaluation, in pawns from White's side); the fit blends that score with the
# game's result and writes the weights to src/eval/strong_eval_params.cpp.
# Rebuild and measure in games before keeping them.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$1
shift
mkdir -p "$work"
cmake --build "$root/build" --target vaskel_tune >/dev/null
"$root/build/vaskel_tune" positions "$work/positions.txt" "$@"
cut -d';' -f1 "$work/positions.txt" |
  awk '{print "position fen " $0; print "eval"} END {print "quit"}' |
  /usr/games/stockfish | grep '^Final evaluation' | awk '{print $3}' > "$work/scores.txt"
paste -d';' "$work/positions.txt" "$work/scores.txt" > "$work/data.txt"
"$root/build/vaskel_tune" fit "$work/data.txt" 2 0.5 > "$work/params.cpp"
cp "$work/params.cpp" "$root/src/eval/strong_eval_params.cpp"
