#!/usr/bin/env bash
# Configures and builds the project (Release with debug info), in build/ or in the folder given
# first; further arguments go to the configuration, e.g.
#   scripts/build.sh build-asan -DZK_SANITIZE=ON
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)"
