#!/usr/bin/env bash
# Whole-game throughput: the autoplayer plays levels 1 to 75 headless; printed at the end:
#
#   - simulated frames per CPU second (goal: above 200,000), from the report's frames and CPU seconds,
#     and from the process's user + system time as /usr/bin/time measures it (launch included)
#   - peak resident memory of the process
#   - levels won and lost, and the three-star count
#
#   bash bench/autoplay_throughput.sh [BUILD_DIR]     (default build/; needs /usr/bin/time)
#   QV_BENCH_RUNS=3 bash bench/autoplay_throughput.sh build-rel    (best of 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build}
BIN=$BUILD/quorvantile
RUNS=${QV_BENCH_RUNS:-1}
[[ -x $BIN ]] || { echo "autoplay_throughput: no $BIN (build first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "autoplay_throughput: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

for ((run = 1; run <= RUNS; run++)); do
  /usr/bin/time -v -o "$TMP/time$run.txt" "$BIN" --headless --autoplay 1-75 --report "$TMP/report$run.json" \
    >"$TMP/out$run.txt"
done

python3 - "$TMP" "$RUNS" <<'EOF'
import json, re, sys
tmp, runs = sys.argv[1], int(sys.argv[2])
best = None
for run in range(1, runs + 1):
    report = json.load(open(f"{tmp}/report{run}.json"))
    timing = open(f"{tmp}/time{run}.txt").read()
    user = float(re.search(r"User time \(seconds\): ([\d.]+)", timing).group(1))
    system = float(re.search(r"System time \(seconds\): ([\d.]+)", timing).group(1))
    rss_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing).group(1))
    row = (report["frames"] / report["cpuSeconds"], report, user + system, rss_kb)
    if best is None or row[0] > best[0]:
        best = row
rate, report, process_cpu, rss_kb = best
three = sum(1 for l in report["levels"] if l["stars"] == 3)
print(f"levels won {report['won']}, lost {report['lost']}, three stars in {three}")
print(f"simulated frames {report['frames']}, CPU seconds {report['cpuSeconds']:.3f}")
print(f"frames per CPU second: {rate:,.0f} (goal > 200,000); whole process "
      f"{report['frames'] / process_cpu:,.0f} ({process_cpu:.2f} s user + system)")
print(f"peak resident memory: {rss_kb / 1024:.1f} MiB")
EOF
