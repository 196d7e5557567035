#!/usr/bin/env bash
# Builds the browser version with emscripten into build-web/ and, with "serve", serves it on 127.0.0.1.
#
#   bash tools/web.sh              build build-web/ (index.html, sw.js, quorvantile.js/.wasm, the data
#                                  packages data-1x and data-2x, their .gz copies; see tools/web_release.py)
#   bash tools/web.sh serve [PORT] build, then serve it and print the address (default port 8080)
#
# Needs Debian's emscripten, nlohmann-json3-dev, librapidxml-dev, libstb-dev and python3
# (tools/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${QV_WEB_BUILD_DIR:-build-web}
# emcc's JavaScript optimiser finds its modules through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

for tool in emcmake emcc; do
  command -v "$tool" >/dev/null || { echo "web: $tool is missing (apt-get install emscripten)" >&2; exit 1; }
done

# The stb headers sit outside emscripten's sysroot, where the toolchain does not search.
emcmake cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DSTB_INCLUDE_DIR=/usr/include/stb >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
/usr/bin/python3 tools/web_release.py "$BUILD_DIR"

if [[ "${1:-}" == serve ]]; then
  exec python3 web/serve.py "$BUILD_DIR" --port "${2:-8080}"
fi
echo "web: built $BUILD_DIR/index.html"
