#!/usr/bin/env bash
# Builds build-web/lossless.html: the page, its script and the engine compiled
# to WebAssembly (inlined), one file that works opened from disk.
#
#   bash web/build.sh
#
# Needs Debian's emscripten (apt-get install emscripten) and node.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v emcmake > /dev/null 2>&1; then
  echo "web/build.sh: emscripten is not installed (Debian: apt-get install emscripten)" >&2
  exit 1
fi
# Debian's emscripten finds its node modules (acorn) where Debian puts them;
# a node of its own does not look there.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
mkdir -p build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DLOSSLESS_TESTS=OFF > build-web/configure.log 2>&1 \
  || { cat build-web/configure.log >&2; exit 1; }
cmake --build build-web -j 2 --target lossless-web
node web/assemble.mjs build-web/lossless-web.js build-web/lossless.html
