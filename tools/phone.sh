#!/usr/bin/env bash
# Builds the phone's native library with the phone configuration (-DQV_PHONE=ON) into build-phone/ and
# checks that it is what a phone app can ship: the configuration found no SDL2, no automation, no test or
# benchmark library and no XML or JSON library of the system; the library needs nothing at run time but
# what a phone has (the C library and its parts, the C++ runtime, GLESv2 and EGL, Android's log and
# native-app libraries); it exports its entries and nothing else, carries no automation code and no path of this
# machine, its load segments are aligned for 16 KB pages, and every source was compiled without fused
# multiply-add. Where the main build (build/, or QV_CHECK_BUILD_DIR) has the Java host check, that check
# then runs on this configuration's open copy of the library (open/: the same code with every name
# visible, which the check's own library reaches the framework through): the check's library was linked
# against the main build's, and this one has the same framework (only the property-list reader inside
# one file differs), so it loads in its place.
#
#   bash tools/phone.sh          (QV_PHONE_BUILD_DIR picks the folder, QV_JOBS the parallel jobs;
#                                 QV_PHONE_CMAKE_ARGS adds configuration options, QV_CHECK_JAVA the
#                                 java command, QV_CHECK_MODE a mode of the short check,
#                                 QV_CHECK_SKIP_JAVA=1 only builds and inspects)
#
# On this machine the JNI headers are the JDK's; the Android NDK brings its own (see host/android/).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${QV_PHONE_BUILD_DIR:-build-phone}
JOBS=${QV_JOBS:-4}
LIB="$BUILD_DIR/src/libquorvantile.so"

fail() { echo "phone: $*" >&2; exit 1; }

# shellcheck disable=SC2086  # the extra options are words
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_PHONE=ON -DQV_WERROR=ON ${QV_PHONE_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"
[[ -f "$LIB" ]] || fail "the configuration built no $LIB"

# Nothing but the game's own code was looked for.
if found=$(grep -E '^(SDL2|SDL2_mixer|GTest|benchmark|pugixml|nlohmann_json)_DIR:' "$BUILD_DIR/CMakeCache.txt"); then
  fail "the phone configuration looked for libraries a phone does not have: $found"
fi
targets=$(cmake --build "$BUILD_DIR" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
for target in fw_automation fw_headless fw_sdl2 qv_autoplay quorvantile; do
  if grep -qx "$target" <<<"$targets"; then fail "the phone configuration builds $target"; fi
done

# What the library needs at run time: what a phone has (Android's names: its C library and its parts,
# GLESv2 and EGL, the log, the native-app library, the C++ runtime shipped beside the library), and the
# glibc equivalents of a Linux build.
while read -r needed; do
  case "$needed" in
    libc.so | libm.so | libdl.so | liblog.so | libandroid.so | libGLESv2.so | libEGL.so | libc++_shared.so) ;;
    libGLESv2.so.* | libEGL.so.* | libstdc++.so.* | libm.so.* | libgcc_s.so.* | libc.so.* | ld-linux*.so*) ;;
    *) fail "$LIB needs $needed at run time" ;;
  esac
done < <(readelf -d "$LIB" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

NM=${QV_NM:-nm}
cmake -DNM="$NM" -DLIBRARY="$LIB" -P tests/host/NoAutomationInLibrary.cmake
cmake -DNM="$NM" -DLIBRARY="$LIB" -DSOURCE=src/shell/NativeEntries.cpp -P tests/host/ExportsOnlyEntries.cmake

# No folder of this machine inside the binary (debug information included).
if grep -qaF "$PWD/" "$LIB"; then fail "$LIB carries paths of this machine ($PWD/...)"; fi
# Every load segment aligned for 16 KB pages (what current phones require of a 64-bit library).
while read -r align; do
  (( align >= 0x4000 )) || fail "$LIB has a load segment aligned to $align bytes, below 16 KB"
done < <(readelf -lW "$LIB" | awk '$1 == "LOAD" { print $NF }')
# Every source compiled without fused multiply-add, so flights are the same on every architecture.
if uncontracted=$(grep '"command"' "$BUILD_DIR/compile_commands.json" | grep -v -- '-ffp-contract=off'); then
  fail "sources compiled without -ffp-contract=off: $uncontracted"
fi

# The Java host check on this very library.
HOST_DIR="${QV_CHECK_BUILD_DIR:-build}/tests/host"
OPEN_LIB="$BUILD_DIR/src/open/libquorvantile.so"
JAVA=${QV_CHECK_JAVA:-java}
if [[ "${QV_CHECK_SKIP_JAVA:-0}" == 1 ]]; then
  echo "phone: the Java host check is not run here (QV_CHECK_SKIP_JAVA)"
elif [[ -f "$HOST_DIR/libquorvantile_check.so" && -d "$HOST_DIR/app-classes" && -f "$OPEN_LIB" ]] && command -v "${JAVA%% *}" >/dev/null; then
  log=$(mktemp)
  # shellcheck disable=SC2086  # QV_CHECK_JAVA may carry an emulator before the java command
  if ! $JAVA -Xcheck:jni -cp "$HOST_DIR/launcher-classes" com.pellomirca.hostlauncher.Launcher "$HOST_DIR/app-classes" \
      "$(realpath "$OPEN_LIB")" "$(realpath "$HOST_DIR/libquorvantile_check.so")" resources \
      "$HOST_DIR/bridge_config.properties" ${QV_CHECK_MODE:-} >"$log" 2>&1 ||
      grep -qE 'WARNING in native method|FATAL ERROR in native method|WARNING: JNI local refs|Exception in thread' "$log"; then
    cat "$log" >&2
    rm -f "$log"
    fail "the Java host check failed on $LIB"
  fi
  grep -E '^host check:' "$log"
  rm -f "$log"
else
  echo "phone: no Java host check in $HOST_DIR (build the main configuration first); only built and inspected"
fi
echo "phone: $LIB built and checked"
