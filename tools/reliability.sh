#!/usr/bin/env bash
# Reliability checks beyond the ordinary test run.
#
#   bash tools/reliability.sh [STAGE...]        default: sanitize threads fuzz longplay
#
# Stages:
#   sanitize    builds with AddressSanitizer and UndefinedBehaviorSanitizer (-DQV_SANITIZE=ON, -O1) in
#               build-asan/, runs the whole ctest suite there, then the autoplay of all 75 levels; any
#               sanitizer report fails the stage (every report is fatal in that build)
#   threads     builds with ThreadSanitizer (-DQV_TSAN=ON, -O1) in build-tsan/ only what runs threads: the
#               phone library with the Java host test (touches, Back, pause and resume sent from a UI
#               thread while the drawing thread renders), the framework tests that decode pictures side
#               by side and ahead on threads or draw a large picture in bands of rows, and the desktop's
#               sound device opened and its music decoded beside the frames; any report fails the stage
#   fuzz        builds the libFuzzer targets with clang in build-fuzz/ and runs each for QV_FUZZ_SECONDS
#               (default 20), as many at once as there are cores, seeded from fuzz/seeds/, fuzz/regressions/
#               and the resource files; a finding fails the stage and is left in build-fuzz/findings/
#   durability  the SIGKILL test of the store (QV_DURABILITY_KILLS kills, default 200)
#   damaged     every resource file removed or cut in half
#   longplay    all levels played QV_LONGPLAY_PASSES times (default 20) in one process: resident memory and
#               live nodes must not grow (a normal build: build/, or QV_BUILD_DIR)
#   lifecycle   background and foreground 1,000 times during play, pause and the overlays
#   leaving     the win left at once (Back 1, 60 and 125 frames after it, SIGTERM and SIGINT half a
#               second after it), the store held by a stopped process at launch and in play, two copies on
#               one data folder switching music and sound
#   limits      what the store refuses and keeps (the size limit on writing, set-aside numbering past
#               planted names, a symlinked store, other copies' values but never the running level's
#               own, no claim in the log that was not done), the pictures, particles, clock, window and
#               script limits, and the autoplayer's report of progress that was not saved
#   bionic      the store and data-folder tests under two preloaded shims with the phone C library's
#               rules (faccessat refusing flags, hard links refused with EACCES; also in ctest), and the
#               Java host check under each
#   all         every stage above
#
# The durability, damaged and lifecycle tests are also part of the ordinary ctest suite (and so of the
# sanitizer stage); their stages here run them alone, for example with more kills:
#     QV_DURABILITY_KILLS=5000 bash tools/reliability.sh durability
# Fuzz longer by hand:
#     QV_FUZZ_SECONDS=600 bash tools/reliability.sh fuzz
#     build-fuzz/fuzz/fuzz_plist build-fuzz/corpus/plist fuzz/seeds/plist      (runs until stopped)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

JOBS=${QV_JOBS:-$(nproc)}
BUILD_DIR=${QV_BUILD_DIR:-build}
ASAN_DIR=${QV_ASAN_DIR:-build-asan}
TSAN_DIR=${QV_TSAN_DIR:-build-tsan}
FUZZ_DIR=${QV_FUZZ_BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${QV_FUZZ_SECONDS:-20}

# Each heading carries the time of day, so a log shows what each stage took.
say() { printf '\n== %s   [%s]\n' "$*" "$(date +%T)"; }
die() { printf 'reliability: %s\n' "$*" >&2; exit 1; }

# Every sanitizer report is fatal, with a stack; leaks are reports too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# What the leak check leaves out, each with its reason (tools/lsan.supp).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}

# ----- sanitizers

stage_sanitize() {
  say "reliability: AddressSanitizer + UndefinedBehaviorSanitizer build in $ASAN_DIR/"
  cmake -S . -B "$ASAN_DIR" -DQV_SANITIZE=ON -DQV_WERROR=ON -DQV_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
  cmake --build "$ASAN_DIR" -j"$JOBS"
  say "reliability: the test suite under the sanitizers"
  # The GL renderer's cases load the system's GL driver, which keeps memory to the end of the process
  # in a library it has already unloaded (no symbols to suppress by): they run with the leak check off.
  # The cases labelled script run none of this build's code (the Python checks, the browser page in
  # chromium): the ordinary run has them, so they are left out here.
  (cd "$ASAN_DIR" && ctest --output-on-failure -j"$JOBS" -LE '^script$' -E '^GlRenderer[.]')
  (cd "$ASAN_DIR" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j"$JOBS" -LE '^script$' -R '^GlRenderer[.]' --no-tests=ignore)
  autoplay_under_sanitizers
}

autoplay_under_sanitizers() {
  say "reliability: the autoplay of levels 1-75 under the sanitizers"
  local report="$ASAN_DIR/autoplay-report.json" log="$ASAN_DIR/autoplay.log" status=0
  "$ASAN_DIR/quorvantile" --headless --autoplay 1-75 --report "$report" >"$log" 2>&1 || status=$?
  if [[ $status -eq 2 ]] && grep -qiE "autoplay not available|unknown option '--autoplay'" "$log"; then
    echo "SKIPPED: this build has no autoplay ('--autoplay' is refused: $(head -1 "$log"))"
    return 0
  fi
  if [[ $status -ne 0 ]] || grep -qE "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$log"; then
    tail -60 "$log"
    die "the autoplay under the sanitizers failed (status $status; log: $log)"
  fi
  python3 - "$report" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))
levels = r["levels"]
assert len(levels) == 75, f"{len(levels)} levels in the report"
print(f"autoplay under the sanitizers: {r['won']} won, {r['lost']} lost, {r['frames']} frames")
EOF
}

# ----- threads

stage_threads() {
  say "reliability: ThreadSanitizer build of the threaded parts in $TSAN_DIR/"
  cmake -S . -B "$TSAN_DIR" -DQV_TSAN=ON -DQV_WERROR=ON -DQV_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
  cmake --build "$TSAN_DIR" -j"$JOBS" --target fw_tests host_java desktop_tests
  say "reliability: the threaded tests under ThreadSanitizer"
  TSAN_OPTIONS="halt_on_error=1:exitcode=66" "$TSAN_DIR/tests/fw_tests" \
    --gtest_filter='*Texture*:*Sprite*:*Sheet*:*Particle*:*Bands*' --gtest_brief=1
  TSAN_OPTIONS="halt_on_error=1:exitcode=66" "$TSAN_DIR/tests/desktop/desktop_tests" \
    --gtest_filter='*Audio*' --gtest_brief=1
  (cd "$TSAN_DIR" && ctest --output-on-failure -R '^java_host$' --no-tests=error)
}

# ----- fuzzing

# The fuzz targets and the resource files that seed each, read from fuzz/FuzzTargets.cmake (the one list
# the libFuzzer build and the test suite's replay use too).
read -r -a FUZZ_TARGETS <<<"$(sed -n 's/^set(QV_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/FuzzTargets.cmake)"
[[ ${#FUZZ_TARGETS[@]} -gt 0 ]] || die "no fuzz targets found in fuzz/FuzzTargets.cmake"
fuzz_resource_suffix() {
  sed -n "s/^set(QV_FUZZ_SUFFIX_$1 \(.*\))$/\1/p" fuzz/FuzzTargets.cmake | tr ',' ' '
}

stage_fuzz() {
  command -v clang++ >/dev/null || die "the fuzz stage needs clang (apt-get install clang libclang-rt-14-dev)"
  say "reliability: libFuzzer targets in $FUZZ_DIR/"
  local flags="-fsanitize=fuzzer-no-link -Wno-unknown-warning-option"
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_DIR" -DQV_FUZZ=ON -DQV_SANITIZE=ON -DQV_TESTS=OFF -DQV_BENCH=OFF \
    -DQV_DESKTOP=OFF -DQV_JNI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" >/dev/null
  cmake --build "$FUZZ_DIR" -j"$JOBS" --target fuzz_all

  local work="$FUZZ_DIR" t suffix
  rm -rf "$work/findings" "$work/logs" "$work/resource-seeds"
  for t in "${FUZZ_TARGETS[@]}"; do
    mkdir -p "$work/corpus/$t" "$work/findings/$t" "$work/logs" "$work/resource-seeds/$t"
    for suffix in $(fuzz_resource_suffix "$t"); do
      [[ -d resources ]] || continue
      # Flattened: a picture's double-resolution copy under hd/ keeps a name of its own.
      find resources -type f -name "*$suffix" | while read -r f; do
        cp "$f" "$work/resource-seeds/$t/$(echo "${f#resources/}" | tr / _)"
      done
    done
  done
  say "reliability: fuzzing ${#FUZZ_TARGETS[@]} targets for ${FUZZ_SECONDS}s each, $JOBS at a time"
  export FUZZ_DIR FUZZ_SECONDS ROOT
  printf '%s\n' "${FUZZ_TARGETS[@]}" | xargs -P "$JOBS" -I{} bash -c '
    t={}
    dirs=("$FUZZ_DIR/corpus/$t" "$ROOT/fuzz/seeds/$t" "$FUZZ_DIR/resource-seeds/$t")
    [[ -d "$ROOT/fuzz/regressions/$t" ]] && dirs+=("$ROOT/fuzz/regressions/$t")
    if "$FUZZ_DIR/fuzz/fuzz_$t" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
         -print_final_stats=1 -artifact_prefix="$FUZZ_DIR/findings/$t/" "${dirs[@]}" \
         >"$FUZZ_DIR/logs/$t.log" 2>&1; then
      runs=$(grep -oE "stat::number_of_executed_units: *[0-9]+" "$FUZZ_DIR/logs/$t.log" | grep -oE "[0-9]+$" || true)
      echo "fuzz $t: clean after ${runs:-?} runs"
    else
      echo "fuzz $t: FOUND A FAULT (log: $FUZZ_DIR/logs/$t.log)"
    fi
  ' | tee "$work/logs/summary.txt"
  if grep -q "FOUND A FAULT" "$work/logs/summary.txt"; then
    local f
    for f in "$work"/findings/*/*; do
      [[ -e $f ]] || continue
      echo "finding: $f"
    done
    for t in "${FUZZ_TARGETS[@]}"; do
      if grep -q "FOUND A FAULT" <(grep "^fuzz $t:" "$work/logs/summary.txt"); then
        echo "---- $t"
        grep -E "ERROR|runtime error|fuzz check failed|SUMMARY|#[0-9]+ 0x" "$work/logs/$t.log" | head -30
      fi
    done
    die "the fuzzers found faults: fix them and keep each input as fuzz/regressions/<target>/<name> (the test suite replays them)"
  fi
}

# ----- the tests of tests/reliability, alone

# One test binary of the normal build (brought up to date first), with a filter.
suite_tests() {
  local target=$1 binary=$2 filter=$3
  [[ -f "$BUILD_DIR/CMakeCache.txt" ]] || cmake -S . -B "$BUILD_DIR" >/dev/null
  cmake --build "$BUILD_DIR" -j"$JOBS" --target "$target" quorvantile
  "$BUILD_DIR/$binary" --gtest_filter="$filter"
}

reliability_tests() { suite_tests reliability_tests tests/reliability/reliability_tests "$1"; }

stage_durability() {
  say "reliability: the store against SIGKILL (${QV_DURABILITY_KILLS:-200} kills)"
  reliability_tests 'StoreDurability.*'
}

stage_damaged() {
  say "reliability: every resource file removed or cut in half"
  reliability_tests '*DamagedResources*'
}

stage_lifecycle() {
  say "reliability: background and foreground during play, pause and the overlays"
  reliability_tests 'LifecycleAbuse.*'
}

stage_leaving() {
  say "reliability: wins left at once, a held store, two copies on one folder"
  reliability_tests 'WinKept.*:HeldStore.*:TwoCopies.*'
}

stage_limits() {
  say "reliability: what the store refuses and keeps, the limits on pictures, particles and run options"
  suite_tests fw_tests tests/fw_tests \
    'StoreSafety.*:StoreTest.*:TextureLimits.*:ParticlesTest.ValuesBeyond*:ParticlesTest.AHeldValue*:HeadlessScript.*:HeadlessOptions.*:WallClockSeed.*'
  suite_tests flow_tests tests/flow_tests 'AutoplayRun.ProgressThatWasNotSaved*:AutoplayReportText.*'
}

stage_bionic() {
  say "reliability: the store under the phone C library's rules (preloaded shims)"
  cmake -S . -B "$BUILD_DIR" >/dev/null
  cmake --build "$BUILD_DIR" -j"$JOBS" --target fw_tests reliability_tests
  (cd "$BUILD_DIR" && ctest --output-on-failure -R '^bionic_rules_')
  # The Java host check (the library in a VM, its store in the folder the host named) under each shim,
  # where the build has it (a JDK was found).
  if (cd "$BUILD_DIR" && ctest -N -R '^java_host$' | grep -q 'java_host'); then
    cmake --build "$BUILD_DIR" -j"$JOBS" --target host_java
    local shim
    for shim in bionic_faccessat link_eacces; do
      say "reliability: the Java host check under the $shim shim"
      (cd "$BUILD_DIR" && LD_PRELOAD="$PWD/tests/reliability/libqv_shim_$shim.so" \
        ctest --output-on-failure -R '^java_host$' --no-tests=error)
    done
  else
    echo "SKIPPED: the Java host check (no JDK in this build)"
  fi
}

stage_longplay() {
  say "reliability: long play (${QV_LONGPLAY_PASSES:-20} passes over every level in one process)"
  cmake -S . -B "$BUILD_DIR" >/dev/null
  cmake --build "$BUILD_DIR" -j"$JOBS" --target reliability_tests quorvantile
  QV_LONGPLAY=1 "$BUILD_DIR/tests/reliability/reliability_tests" --gtest_filter='LongPlay.*'
}

# ----- main

stages=("$@")
if [[ ${#stages[@]} -eq 0 ]]; then
  stages=(sanitize threads fuzz longplay)
elif [[ ${stages[0]} == all ]]; then
  stages=(sanitize threads fuzz durability damaged longplay lifecycle leaving limits bionic)
fi
for s in "${stages[@]}"; do
  declare -F "stage_$s" >/dev/null || die "unknown stage '$s' (sanitize threads fuzz durability damaged longplay lifecycle leaving limits bionic all)"
done
for s in "${stages[@]}"; do
  "stage_$s"
done
say "reliability: ${stages[*]}: passed"
