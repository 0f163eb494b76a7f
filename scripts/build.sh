#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, ccache): everything, tests and
# benchmarks included, and with clang the fuzz targets in build/fuzz; with
# "app", the app alone.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "app" ]; then
  extras=OFF; cachegen=OFF; targets=(--target kalvane)
else
  extras=ON; cachegen=ON; targets=()
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DKALVANE_BUILD_TESTS=$extras -DKALVANE_BUILD_BENCH=$extras \
  -DKALVANE_QML_CACHEGEN=$cachegen >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}" "${targets[@]}"
if [ "${1:-}" != "app" ]; then
  if command -v clang++ >/dev/null; then
    # libFuzzer needs clang; the main build's ctest runs these too.
    CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKALVANE_FUZZ=ON -DKALVANE_BUILD_BENCH=OFF >/dev/null
    cmake --build build/fuzz --parallel "${JOBS:-$(nproc)}" --target fuzz_targets
  else
    echo "clang++ not found: the fuzz targets are not built (scripts/install-deps.sh --tests installs it)" >&2
  fi
fi
