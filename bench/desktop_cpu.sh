#!/usr/bin/env bash
# Whole-process figures of the desktop window under Xvfb, printed at the end. Xvfb has no graphics
# hardware, so the game draws its own pixels; QV_RENDERER=gl measures it drawing through Mesa's
# software GL instead.
#
#   - start-up: from exec to the first frame presented on the start screen (median of 5 runs; goal < 0.15 s)
#   - CPU seconds per wall second while a level plays for 30 s with a shot every 1.5 s that bursts at
#     least every other time (bench/burst_script.py), with the X server's own share beside it, and how
#     many of the frames had to be drawn at all (the comparison with the peer: bench/peer_cpu.sh)
#   - CPU per wall second on the start screen (10 s; its bubbles keep moving)
#   - peak resident memory of the game while it plays
#
#   bash bench/desktop_cpu.sh [BUILD_DIR]          (default build/; needs xvfb and /usr/bin/time)
#   QV_BENCH_SECONDS=30 QV_BENCH_LEVEL=1 bash bench/desktop_cpu.sh build
#   QV_RENDERER=gl bash bench/desktop_cpu.sh build
#
# The sample scene (one small picture in the same window, drawn the same way) is measured for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
BIN=$BUILD/quorvantile
PLAY_SECONDS=${QV_BENCH_SECONDS:-30}
LEVEL=${QV_BENCH_LEVEL:-1}
[[ -x $BIN ]] || { echo "desktop_cpu: no $BIN (build first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "desktop_cpu: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

BENCH_NAME=desktop_cpu
# shellcheck source=bench/xvfb.sh
source bench/xvfb.sh
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QV_DESKTOP_REPORT=1

# ----- start-up
starts=()
for i in 1 2 3 4 5; do
  t0=$(date +%s.%N)
  "$BIN" --data-dir "$TMP/data" --frames 1 2>"$TMP/start.err" >/dev/null
  t1=$(sed -n 's/^first frame presented at //p' "$TMP/start.err")
  [[ -n $t1 ]] || { echo "desktop_cpu: no frame was presented:" >&2; cat "$TMP/start.err" >&2; exit 1; }
  starts+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
done
start_median=$(printf '%s\n' "${starts[@]}" | sort -n | sed -n 3p)

# ----- one timed run: measure NAME SCRIPT ARGS...
measure() {
  local name=$1 script=$2
  shift 2
  local x0 x1
  x0=$(cpu_ticks "$XPID")
  /usr/bin/time -v -o "$TMP/$name.time" "$BIN" --data-dir "$TMP/data" --script "$script" "$@" \
    2>"$TMP/$name.err" >/dev/null || { echo "desktop_cpu: the $name run failed:" >&2; cat "$TMP/$name.err" >&2; exit 1; }
  x1=$(cpu_ticks "$XPID")
  awk -v name="$name" -v xt=$((x1 - x0)) -v hz="$TICKS" -v frames="$(grep '^frames run' "$TMP/$name.err")" '
    /User time/ { user = $NF }
    /System time/ { sys = $NF }
    /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + p[i] }
    /Maximum resident set size/ { rss = $NF }
    END {
      printf "%-10s %6.2f s wall  %5.2f s user  %5.2f s sys  CPU/wall %.3f  (X server %.3f)  peak RSS %.1f MiB  %s\n",
             name, wall, user, sys, (user + sys) / wall, xt / hz / wall, rss / 1024, frames
    }' "$TMP/$name.time"
}

# A level played by script: settle, then a shot every 1.5 s, aimed so that at least every other shot
# bursts a group (chosen with the game itself, headless).
python3 bench/burst_script.py "$BIN" "$TMP/play.txt" --level "$LEVEL" --seconds "$PLAY_SECONDS"
printf 'frames 600\n' >"$TMP/still.txt"
printf 'frames %d\n' $((PLAY_SECONDS * 60)) >"$TMP/sample.txt"

echo "desktop figures ($(nproc) cores, Xvfb, drawn ${QV_RENDERER:-as this machine chooses}; $PLAY_SECONDS s of play at 60 frames a second)"
echo "start-up to the first frame presented: median ${start_median} s of ${starts[*]} (goal < 0.15 s)"
measure level "$TMP/play.txt" --level "$LEVEL"
measure still "$TMP/still.txt"
measure sample "$TMP/sample.txt" --sample
echo "goal for the level: CPU/wall at most half the peer's (bench/peer_cpu.sh prints both)"
# What the level run played (the same script headless plays the same game).
"$BIN" --headless --level "$LEVEL" --script "$TMP/play.txt" --dump - 2>/dev/null |
  awk '/"game": \{/ { g = 1 } g && /"(shotCount|score|gameOver|level)":/ { gsub(/[ ,]/, ""); printf "%s ", $0 } END { print "" }' |
  sed 's/^/the level run ended with: /'

