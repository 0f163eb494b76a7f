#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, ccache): everything, tests and
# benchmarks included; with "app", the app alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "app" ]; then
  extras=OFF; targets=(--target kalvane)
else
  extras=ON; targets=()
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DKALVANE_BUILD_TESTS=$extras -DKALVANE_BUILD_BENCH=$extras >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
