#!/usr/bin/env bash
# The desktop game beside Debian's frozen-bubble on the same machine and the same X server (Xvfb: no
# graphics hardware, so the game draws with its own rasteriser into the window's pixels, and GL would be
# Mesa's software one), measured the same way and printed with the ratios:
#
#   - CPU seconds per wall second of the process from 5 s after its start to the end of the run (30 s),
#     with the X server's share of the same interval beside it
#   - peak resident memory (VmHWM) of the process at the end of the run
#   - the game's own share of memory: its peak minus a bare window's (the sample scene: one small
#     picture, drawn the same way)
#   - the same game run drawing through GL instead (QV_RENDERER=gl), for comparison
#
# The game plays level 1 from a script with a shot every 1.5 s aimed so that at least every other shot
# bursts a group (bench/burst_script.py chooses the aims with the game itself, headless); the peer plays
# its first level (--level 1 --no-fullscreen, firing when its shot timer runs out). The four runs go one
# after another, alternating for several rounds; the figures are medians.
#
#   bash bench/peer_cpu.sh [BUILD_DIR [BEFORE_DIR]]   (default build/; needs xvfb, python3 and the peer)
#   QV_BENCH_ROUNDS=5 QV_BENCH_SECONDS=30 bash bench/peer_cpu.sh build
#
# With BEFORE_DIR (a copy of an older build's quorvantile kept there), that game plays the same script
# right after this one in every round, so the two builds are compared round for round on the same machine
# at the same minute (the machine's speed varies far more from one minute to the next than one change
# moves the figures).
#
# The peer is installed with apt-get when it is missing (as root; otherwise the command to run is shown).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
BIN=$BUILD/quorvantile
BEFORE=${2:-}
BEFORE_BIN=${BEFORE:+$BEFORE/quorvantile}
ROUNDS=${QV_BENCH_ROUNDS:-3}
RUN_SECONDS=${QV_BENCH_SECONDS:-30}
SKIP_SECONDS=5  # start-up is left out: the figures are for play
PEER=/usr/games/frozen-bubble
[[ -x $BIN ]] || { echo "peer_cpu: no $BIN (build first)" >&2; exit 1; }
[[ -z $BEFORE_BIN || -x $BEFORE_BIN ]] || { echo "peer_cpu: no $BEFORE_BIN (the build to compare with)" >&2; exit 1; }
(( RUN_SECONDS > SKIP_SECONDS )) || { echo "peer_cpu: QV_BENCH_SECONDS must be more than $SKIP_SECONDS" >&2; exit 1; }
if [[ ! -x $PEER ]]; then
  install=(apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends frozen-bubble)
  [[ $(id -u) == 0 ]] || { echo "peer_cpu: the peer is missing; install it with: sudo ${install[*]}" >&2; exit 1; }
  "${install[@]}" >/dev/null || { echo "peer_cpu: could not install the peer (${install[*]})" >&2; exit 1; }
fi

BENCH_NAME=peer_cpu
# shellcheck source=bench/xvfb.sh
source bench/xvfb.sh
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

python3 bench/burst_script.py "$BIN" "$TMP/play.txt" --seconds "$RUN_SECONDS"
printf 'frames %d\n' $((RUN_SECONDS * 60)) >"$TMP/bare.txt"

# watch NAME COMMAND...: runs the command for RUN_SECONDS, reads its CPU ticks at SKIP_SECONDS and at the
# end, its peak resident memory at the end, then stops it. One line to $TMP/figures.
watch() {
  local name=$1
  shift
  "$@" >"$TMP/$name.out" 2>&1 &
  local pid=$! t0 t1 x0 x1 w0 w1 hwm
  sleep "$SKIP_SECONDS"
  kill -0 "$pid" 2>/dev/null || { echo "peer_cpu: $name stopped early:" >&2; tail -5 "$TMP/$name.out" >&2; tail -5 "$TMP/xvfb.log" >&2; exit 1; }
  t0=$(cpu_ticks "$pid"); x0=$(cpu_ticks "$XPID"); w0=$(date +%s.%N)
  sleep $((RUN_SECONDS - SKIP_SECONDS))
  kill -0 "$pid" 2>/dev/null || { echo "peer_cpu: $name stopped early:" >&2; tail -5 "$TMP/$name.out" >&2; tail -5 "$TMP/xvfb.log" >&2; exit 1; }
  t1=$(cpu_ticks "$pid"); x1=$(cpu_ticks "$XPID"); w1=$(date +%s.%N)
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$name $((t1 - t0)) $((x1 - x0)) $w0 $w1 $hwm" >>"$TMP/figures"
}

echo "game beside peer ($(nproc) cores, Xvfb without graphics hardware: the game draws its own pixels; $ROUNDS rounds of $RUN_SECONDS s, measured from ${SKIP_SECONDS} s)"
for ((round = 1; round <= ROUNDS; round++)); do
  # The game's script outlasts the measurement so that it is still playing when it is read.
  watch game "$BIN" --data-dir "$TMP/data" --script "$TMP/play.txt" --frames 600 --level 1
  [[ -z $BEFORE_BIN ]] || watch before "$BEFORE_BIN" --data-dir "$TMP/data" --script "$TMP/play.txt" --frames 600 --level 1
  HOME=$TMP/peer-home watch peer "$PEER" --level 1 --no-fullscreen
  watch bare "$BIN" --data-dir "$TMP/data" --script "$TMP/bare.txt" --frames 600 --sample
  QV_RENDERER=gl watch gl "$BIN" --data-dir "$TMP/data" --script "$TMP/play.txt" --frames 600 --level 1
done

python3 - "$TMP/figures" "$TICKS" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    name, ticks, xticks, w0, w1, hwm = line.split()
    wall = float(w1) - float(w0)
    rows.setdefault(name, []).append((int(ticks) / float(sys.argv[2]) / wall, int(xticks) / float(sys.argv[2]) / wall,
                                      int(hwm) / 1024))
med = {n: [statistics.median(c) for c in zip(*v)] for n, v in rows.items()}
for name, what in (("game", "the game, level 1 with bursts"), ("before", "the build before, the same"),
                   ("peer", "the peer, its first level"), ("bare", "a bare window (sample scene)"),
                   ("gl", "the game drawing through GL")):
    if name not in med:
        continue
    cpu, x, rss = med[name]
    each = " ".join("%.3f" % r[0] for r in rows[name])
    each_rss = " ".join("%.1f" % r[2] for r in rows[name])
    print("%-32s CPU/wall %.3f (of %s)  X server %.3f  peak RSS %.1f MiB (of %s)" % (what, cpu, each, x, rss, each_rss))
g, p, b = med["game"], med["peer"], med["bare"]
print("ratio game/peer: CPU %.2f (goal <= 0.25), peak RSS %.2f (goal <= 1)" % (g[0] / p[0], g[2] / p[2]))
if "before" in med:
    print("the build before beside the peer: CPU %.2f; this build beside it: CPU %.2f" %
          (med["before"][0] / p[0], g[0] / med["before"][0]))
print("the game's own memory (its peak minus the bare window's): %.1f MiB (goal < 15)" % (g[2] - b[2]))
print("the game through GL beside the peer: CPU %.2f, peak RSS %.2f" % (med["gl"][0] / p[0], med["gl"][2] / p[2]))
PY
