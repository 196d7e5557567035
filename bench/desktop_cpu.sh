#!/usr/bin/env bash
# Whole-process figures of the desktop window under Xvfb (Mesa's software GL), printed at the end:
#
#   - start-up: from exec to the first frame presented on the start screen (median of 5 runs; goal < 0.25 s)
#   - CPU seconds per wall second while a scripted level plays for 30 s (goal <= 0.15), with the X
#     server's own share beside it, and how many of the frames had to be drawn at all
#   - CPU per wall second on a screen that stands still (10 s)
#   - peak resident memory of the game while it plays
#
#   bash bench/desktop_cpu.sh [BUILD_DIR]          (default build/; needs xvfb and /usr/bin/time)
#   QV_BENCH_SECONDS=30 QV_BENCH_LEVEL=1 bash bench/desktop_cpu.sh build
#
# Until the play scene can be built (the game's pictures are not there yet) the level run shows the
# screen the game stays on; the sample scene is measured as well for comparison.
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

# A level played by script: settle, then a shot every 1.5 s across the field until the time is up.
{
  echo "frames 30"
  shots=$(( (PLAY_SECONDS * 60 - 30) / 90 ))
  for i in $(seq 0 $((shots - 1))); do
    # Aim across the field, below the pause button (upper right); every fourth shot goes where the
    # failed level's Replay button would be, so a lost level starts again and play goes on.
    if (( i % 4 == 3 )); then
      echo "tap 320 310"
    else
      echo "tap $(( 40 + (i * 97) % 400 )) $(( 400 + (i * 53) % 180 ))"
    fi
    echo "frames 89"
  done
  echo "frames $(( PLAY_SECONDS * 60 - 30 - shots * 90 ))"
} >"$TMP/play.txt"
printf 'frames 600\n' >"$TMP/still.txt"
printf 'frames %d\n' $((PLAY_SECONDS * 60)) >"$TMP/sample.txt"

echo "desktop figures ($(nproc) cores, Xvfb with Mesa's software GL; $PLAY_SECONDS s of play at 60 frames a second)"
echo "start-up to the first frame presented: median ${start_median} s of ${starts[*]} (goal < 0.25 s)"
measure level "$TMP/play.txt" --level "$LEVEL"
measure still "$TMP/still.txt"
measure sample "$TMP/sample.txt" --sample
echo "goal for the level: CPU/wall <= 0.15"
# What the level run played (the same script headless plays the same game).
"$BIN" --headless --level "$LEVEL" --script "$TMP/play.txt" --dump - 2>/dev/null |
  awk '/"game": \{/ { g = 1 } g && /"(shotCount|score|gameOver|level)":/ { gsub(/[ ,]/, ""); printf "%s ", $0 } END { print "" }' |
  sed 's/^/the level run ended with: /'

