#!/bin/sh
# Strong against a ladder of engines at 10 s + 0.1 s a game, one game at a time,
# and one table of the results:
#
#   bench/ladder.sh [GAMES [OPPONENT...]]     (make ladder GAMES=20)
#
# GAMES (default 20) per opponent; OPPONENT names (default all): glaurung,
# toga2, ethereal, sf2300, sf2600, sf2850, stockfish. The engines come from
# Debian (tools/setup ladder). Set LADDER_LOCK to a lock file that each
# opponent's match holds while it plays (flock), with a pause of 20 s between
# opponents, so that other clock games on the machine wait their turn.
# BUILD_DIR (default build) holds vaskel-uci and vaskel_match; OPENINGS (default
# bench/openings.txt) the openings; TC (default 10+0.1) the clock. Each match's
# output and games go to $BUILD_DIR/ladder/OPPONENT.txt and .pgn.
set -eu

cd "$(dirname "$0")/.."
games=${1:-20}
[ $# -gt 0 ] && shift
build=${BUILD_DIR:-build}
openings=${OPENINGS:-bench/openings.txt}
tc=${TC:-10+0.1}
out="$build/ladder"
mkdir -p "$out"

# name, program, options (NAME=VALUE, no spaces).
opponents='glaurung /usr/games/glaurung Threads=1
toga2 /usr/games/toga2
ethereal /usr/games/ethereal-chess Threads=1 Hash=16
sf2300 /usr/games/stockfish Threads=1 Hash=16 UCI_LimitStrength=true UCI_Elo=2300
sf2600 /usr/games/stockfish Threads=1 Hash=16 UCI_LimitStrength=true UCI_Elo=2600
sf2850 /usr/games/stockfish Threads=1 Hash=16 UCI_LimitStrength=true UCI_Elo=2850
stockfish /usr/games/stockfish Threads=1 Hash=16'

wanted=" $* "
for name in "$@"; do
  echo "$opponents" | grep -q "^$name " || {
    echo "ladder: no opponent $name" >&2
    exit 2
  }
done
for program in "$build/vaskel-uci" "$build/vaskel_match"; do
  [ -x "$program" ] || {
    echo "ladder: $program is missing (make ladder builds it)" >&2
    exit 2
  }
done

played=""
echo "$opponents" | while read -r name program options; do
  [ "$wanted" = "  " ] || case "$wanted" in *" $name "*) ;; *) continue ;; esac
  [ -z "$played" ] || [ -z "${LADDER_LOCK:-}" ] || sleep 20
  played=yes
  set -- --engine1 "cmd=$build/vaskel-uci" --option1 Search=Strong \
    --engine2 "cmd=$program name=$name" --games "$games" --tc "$tc" \
    --openings "$openings" --pgn "$out/$name.pgn" --event "Vaskel ladder"
  for option in $options; do set -- "$@" --option2 "$option"; done
  echo "ladder: $name, $games games" >&2
  if [ -n "${LADDER_LOCK:-}" ]; then
    flock "$LADDER_LOCK" "$build/vaskel_match" "$@" >"$out/$name.txt" || true
  else
    "$build/vaskel_match" "$@" >"$out/$name.txt" || true
  fi
done

# The table, from each match's summary lines.
printf '%-10s %-10s %-7s %-30s %s\n' opponent W/D/L score "Elo (95% interval)" faults
echo "$opponents" | while read -r name program options; do
  [ "$wanted" = "  " ] || case "$wanted" in *" $name "*) ;; *) continue ;; esac
  file="$out/$name.txt"
  if ! grep -q '^Score:' "$file" 2>/dev/null; then
    printf '%-10s no result (see %s)\n' "$name" "$file"
    continue
  fi
  wdl=$(sed -n 's/^.* vs .*: +\([0-9]*\) =\([0-9]*\) -\([0-9]*\) (wins.*/\1\/\2\/\3/p' "$file")
  score=$(sed -n 's/^Score: .* = \(.*\)$/\1/p' "$file")
  elo=$(sed -n 's/^Elo difference ([^)]*): //p' "$file")
  faults=$(grep -E '^engine[12] \(' "$file" | sed -e 's/.*): illegal/illegal/' \
    -e 's/least time left.*//' | grep -oE '[0-9]+' | awk '{ sum += $1 } END { print sum + 0 }')
  printf '%-10s %-10s %-7s %-30s %s\n' "$name" "$wdl" "$score" "$elo" "$faults"
done
