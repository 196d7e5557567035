#!/usr/bin/env bash
# Whole-process figures of the desktop window under Xvfb, printed at the end. Xvfb has no graphics
# hardware, so the game draws its own pixels; QV_RENDERER=gl measures it drawing through Mesa's
# software GL instead.
#
#   - start-up: from exec to the first frame presented on the start screen, with SDL's dummy sound driver
#     and with the system's default sound (on a machine without a sound card every driver is tried and
#     fails), runs alternating, medians of 7 each (goals: the default at most 1.2 times the dummy's, and
#     at most 0.06 s)
#   - taps that change the screen (Play, a theme, a level, the pause button): how long the first frame of
#     the change took from taking the tap to showing it, and the longest frame of the change, medians of
#     5 runs (goal: the tap shown within two frames, 33 ms, the wait for the next frame included)
#   - wake-ups per second of the game's threads while the level plays (voluntary context switches)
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
# start_once DRIVER: seconds from exec to the first frame presented ("default": SDL chooses the driver).
start_once() {
  local t0 t1
  t0=$(date +%s.%N)
  if [[ $1 == default ]]; then
    env -u SDL_AUDIODRIVER "$BIN" --data-dir "$TMP/data" --frames 1 2>"$TMP/start.err" >/dev/null
  else
    SDL_AUDIODRIVER=$1 "$BIN" --data-dir "$TMP/data" --frames 1 2>"$TMP/start.err" >/dev/null
  fi
  t1=$(sed -n 's/^first frame presented at //p' "$TMP/start.err")
  [[ -n $t1 ]] || { echo "desktop_cpu: no frame was presented:" >&2; cat "$TMP/start.err" >&2; exit 1; }
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
starts=() defaults=()
for i in 1 2 3 4 5 6 7; do
  starts+=("$(start_once dummy)")
  defaults+=("$(start_once default)")
done
start_median=$(median "${starts[@]}")
default_median=$(median "${defaults[@]}")

# ----- taps that change the screen
: >"$TMP/taps.figures"
printf 'frames 30\ntap 240 415\nwait 1\ntap 240 400\nwait 1.5\ntap 240 525\nwait 2\ntap 385 676\nwait 1\n' >"$TMP/taps.txt"
for i in 1 2 3 4 5; do
  "$BIN" --data-dir "$TMP/taps-data" --script "$TMP/taps.txt" 2>"$TMP/taps.err" >/dev/null ||
    { echo "desktop_cpu: the taps run failed:" >&2; cat "$TMP/taps.err" >&2; exit 1; }
  { grep '^screen change at frame' "$TMP/taps.err" || true; } | awk '{ print NR, $11, $16 }' >>"$TMP/taps.figures"
  rm -rf "$TMP/taps-data"
done

# ----- wake-ups: wakeups SCRIPT ARGS... prints the voluntary context switches (wake-ups) and the CPU
# seconds per second of each thread of the game from 5 s after its start to 25 s.
wakeups() {
  local script=$1
  shift
  "$BIN" --data-dir "$TMP/data" --script "$script" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 5
  threads() {
    for t in /proc/$pid/task/*; do
      echo "$(cat "$t/comm") $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status") $(cpu_ticks "$pid/task/${t##*/}")"
    done
  }
  threads >"$TMP/w0"
  sleep 20
  threads >"$TMP/w1"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v hz="$TICKS" 'NR == FNR { a[$1] = $2; c[$1] = $3; next }
    ($1 in a) { printf "%s %.1f/s (CPU %.4f)  ", $1, ($2 - a[$1]) / 20, ($3 - c[$1]) / hz / 20 } END { print "" }' "$TMP/w0" "$TMP/w1"
}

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
echo "start-up to the first frame presented, dummy sound: median ${start_median} s of ${starts[*]}"
echo "start-up to the first frame presented, the system's sound: median ${default_median} s of ${defaults[*]}"
awk -v d="$default_median" -v s="$start_median" 'BEGIN { printf "  the system sound beside the dummy: %.2f times (goal <= 1.2, and <= 0.06 s)\n", d / s }'
python3 - "$TMP/taps.figures" <<'PY'
import statistics, sys
names = {1: "Play (to theme selection, a fade)", 2: "a theme (to the level list, a fade)",
         3: "a level (to the play scene, at once)"}
rows = {}
if not open(sys.argv[1]).read().strip():
    print("taps that change the screen: not reported by this build")
for line in open(sys.argv[1]):
    k, first, longest = line.split()
    rows.setdefault(int(k), []).append((float(first), float(longest)))
for k in sorted(rows):
    first = statistics.median(r[0] for r in rows[k])
    longest = statistics.median(r[1] for r in rows[k])
    print("tap on %-38s first frame of the change shown after %5.1f ms (%.1f frames with the wait for it), "
          "longest frame of the change %5.1f ms" % (names.get(k, "change %d" % k) + ":", first, 1 + first / 16.667,
                                                    longest))
print("  goal: at most two frames (33 ms) from the tap to the first frame of the change")
PY
measure level "$TMP/play.txt" --level "$LEVEL"
measure still "$TMP/still.txt"
measure sample "$TMP/sample.txt" --sample
echo "wake-ups per second while the level plays (60 frames a second): $(wakeups "$TMP/play.txt" --level "$LEVEL")"
echo "goal for the level: CPU/wall at most a quarter of the peer's (bench/peer_cpu.sh prints both)"
# What the level run played (the same script headless plays the same game).
"$BIN" --headless --level "$LEVEL" --script "$TMP/play.txt" --dump - 2>/dev/null |
  awk '/"game": \{/ { g = 1 } g && /"(shotCount|score|gameOver|level)":/ { gsub(/[ ,]/, ""); printf "%s ", $0 } END { print "" }' |
  sed 's/^/the level run ended with: /'

