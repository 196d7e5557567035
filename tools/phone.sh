#!/usr/bin/env bash
# Builds the phone's native library with the phone configuration (-DQV_PHONE=ON) into build-phone/ and
# checks that it is what a phone app can ship: the configuration found no SDL2, no automation, no test or
# benchmark library and no XML or JSON library of the system, the library needs nothing at run time but
# the C and C++ runtime and GLESv2, and it carries no automation code. Where the main build (build/, or
# QV_CHECK_BUILD_DIR) has the Java host check, that check then runs on this library: the check's own
# library was linked against the main build's game library, and this one has the same framework (only
# the property-list reader inside one file differs), so it loads in its place.
#
#   bash tools/phone.sh          (QV_PHONE_BUILD_DIR picks the folder, QV_JOBS the parallel jobs)
#
# On this machine the JNI headers are the JDK's; the Android NDK brings its own (see host/android/).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${QV_PHONE_BUILD_DIR:-build-phone}
JOBS=${QV_JOBS:-4}
LIB="$BUILD_DIR/src/libquorvantile.so"

fail() { echo "phone: $*" >&2; exit 1; }

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_PHONE=ON -DQV_WERROR=ON >/dev/null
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

# What the library needs at run time.
while read -r needed; do
  case "$needed" in
    libGLESv2.so* | libEGL.so* | libstdc++.so* | libm.so* | libgcc_s.so* | libc.so* | ld-linux*.so*) ;;
    *) fail "$LIB needs $needed at run time" ;;
  esac
done < <(readelf -d "$LIB" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

cmake -DNM=nm -DLIBRARY="$LIB" -P tests/host/NoAutomationInLibrary.cmake

# The Java host check on this very library.
HOST_DIR="${QV_CHECK_BUILD_DIR:-build}/tests/host"
if [[ -f "$HOST_DIR/libquorvantile_check.so" && -d "$HOST_DIR/app-classes" ]] && command -v java >/dev/null; then
  log=$(mktemp)
  if ! java -Xcheck:jni -cp "$HOST_DIR/launcher-classes" com.pellomirca.hostlauncher.Launcher "$HOST_DIR/app-classes" \
      "$(realpath "$LIB")" "$(realpath "$HOST_DIR/libquorvantile_check.so")" resources \
      "$HOST_DIR/bridge_config.properties" >"$log" 2>&1 ||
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
