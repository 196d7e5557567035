#!/usr/bin/env bash
# --check-level as a player runs it: the whole process on one core (taskset -c 0), once for each built-in
# level file and for N random twelve-row level codes (every cell filled, seeded); printed: the slowest
# and the median wall time of each set (goal: every twelve-row level within 5 s), and how many were won.
#
#   bash bench/check_level.sh [BUILD_DIR] [N]      (default build/ and 50)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
COUNT=${2:-50}
BIN=$BUILD/quorvantile
[[ -x $BIN ]] || { echo "check_level: no $BIN (build first)" >&2; exit 1; }

python3 - "$BIN" "$COUNT" <<'PY'
import base64, glob, random, statistics, subprocess, sys, time, zlib

binary, count = sys.argv[1], int(sys.argv[2])

def timed(arg):
    start = time.perf_counter()
    done = subprocess.run(["taskset", "-c", "0", binary, "--check-level", arg], capture_output=True, text=True)
    return time.perf_counter() - start, done.returncode

def code(rows):
    raw = "".join(r + "\n" for r in rows).encode()
    return "Q1-" + base64.urlsafe_b64encode(zlib.compress(raw, 9)).decode().rstrip("=")

rng = random.Random(2027)
randoms = []
for _ in range(count):
    rows = []
    for r in range(12):
        cells = [str(rng.randint(1, 6)) for _ in range(9 - r % 2)]
        rows.append("".join(cells) + ("0" if r % 2 else ""))
    randoms.append(code(rows))

for name, args in (("built-in levels", sorted(glob.glob("resources/levels/[0-9][0-9][0-9].txt"))),
                   ("random 12-row levels", randoms)):
    results = [timed(a) for a in args]
    times = [t for t, _ in results]
    won = sum(1 for _, rc in results if rc == 0)
    bad = sum(1 for _, rc in results if rc not in (0, 1))
    print("check_level: %-20s %3d levels, %3d winnable, %d refused; slowest %.3f s, median %.3f s"
          % (name, len(args), won, bad, max(times), statistics.median(times)))
PY
