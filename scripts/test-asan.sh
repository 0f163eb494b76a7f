#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer into ./build-asan and runs the
# unit label with the leak checker on. Leaks inside system libraries we do not
# own are named in tests/lsan.supp. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVANE_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address -fno-omit-frame-pointer" >/dev/null
# Only what the unit label runs: the whole tree under the sanitizer is slow to build.
mapfile -t tests < <(ctest --test-dir build-asan -N -L unit | sed -n 's/^ *Test *#[0-9]*: //p')
mapfile -t known < <(ninja -C build-asan -t targets all | sed -n 's/^\([^:]*\): .*/\1/p')
targets=()
for t in "${tests[@]}"; do
  for k in "${known[@]}"; do
    if [ "$t" = "$k" ]; then targets+=("$t"); break; fi
  done
done
cmake --build build-asan --parallel "${JOBS:-$(nproc)}" --target "${targets[@]}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# Qt's own event loop, so glib frames in a report are glib's (see tests/lsan.supp).
export QT_NO_GLIB=1
cd build-asan
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- \
  ctest -L unit --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 900 "$@"
