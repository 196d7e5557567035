#!/usr/bin/env bash
# The game on 64-bit ARM, as a phone's arm64-v8a library runs it: cross-built with Debian's cross compiler
# (tools/aarch64-linux-gnu.cmake) and run under the user-mode emulator (qemu-aarch64-static).
#
#   1. the unit suites (framework, game rules, host bridge) built for arm64 into build-arm64/ and run;
#   2. the phone library's own configuration built for arm64 into build-phone-arm64/ and inspected as
#      tools/phone.sh inspects it (what it needs at run time, its exports, no automation, no path of this
#      machine, 16 KB load segments, no fused multiply-add);
#   3. the Java host check on that arm64 library, in Debian's arm64 JVM, with the arm64 check library
#      and Mesa's arm64 software GL. Under emulation the whole check takes 11 min 20 s on two cores (a JVM
#      and a GL rasteriser both emulated), so the stage runs its short form: the launch and the start
#      screen's picture against the rasteriser's, the design's shape on 1080 x 2400 and 1440 x 3120
#      surfaces against the window's picture and between reported system bars, a nativeInit without a
#      context, the background and back, and Play.
#
# The stage costs about 3 min 50 s on two cores: cross-building 120 s, the suites 7 s, the phone library
# and the short Java check 100 s.
#
#   bash tools/arm64.sh          (QV_JOBS the parallel jobs; QV_ARM64_JAVA_CHECK=whole runs the whole
#                                 host check instead of the short one)
#
# Needs the arm64 packages tools/setup.sh installs (dpkg --add-architecture arm64).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${QV_JOBS:-2}
BUILD_DIR=build-arm64
TOOLCHAIN=tools/aarch64-linux-gnu.cmake
EMULATOR=qemu-aarch64-static
ARM_JAVA=/usr/lib/jvm/java-17-openjdk-arm64/bin/java

fail() { echo "arm64: $*" >&2; exit 1; }
command -v aarch64-linux-gnu-g++ >/dev/null || fail "no aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu)"
command -v "$EMULATOR" >/dev/null || fail "no $EMULATOR (qemu-user-static)"
[[ -x "$ARM_JAVA" ]] || fail "no arm64 JVM at $ARM_JAVA (openjdk-17-jre-headless:arm64)"

stamp() { date +%s; }
t0=$(stamp)
# The desktop needs SDL2, which is not installed for arm64; the benchmarks are not run here.
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON \
  -DQV_DESKTOP=OFF -DQV_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target fw_tests game_tests bridge_tests quorvantile_native_open \
  quorvantile_check host_java
t1=$(stamp)
for suite in tests/fw_tests tests/game_tests tests/host/bridge_tests; do
  "$EMULATOR" "$BUILD_DIR/$suite" --gtest_brief=1 || fail "$suite failed on arm64"
done
t2=$(stamp)

# The check's own arm64 library comes from build-arm64; the JVM is the arm64 one, under the emulator.
# Mesa draws on the calling thread (no rasteriser threads to emulate), and the JVM compiles with its
# quick compiler only, which is what pays under emulation.
java_options="-XX:TieredStopAtLevel=1 -XX:+UseSerialGC"
mode=(--short)
[[ "${QV_ARM64_JAVA_CHECK:-short}" == whole ]] && mode=()
QV_JOBS=$JOBS QV_PHONE_BUILD_DIR=build-phone-arm64 QV_PHONE_CMAKE_ARGS="-DCMAKE_TOOLCHAIN_FILE=$TOOLCHAIN" \
  QV_NM=aarch64-linux-gnu-nm QV_CHECK_BUILD_DIR="$BUILD_DIR" LP_NUM_THREADS=0 \
  QV_CHECK_JAVA="$EMULATOR $ARM_JAVA $java_options" QV_CHECK_MODE="${mode[*]:-}" bash tools/phone.sh
t3=$(stamp)
echo "arm64: built in $((t1 - t0)) s, unit suites ran in $((t2 - t1)) s, phone library and Java host check in $((t3 - t2)) s"
