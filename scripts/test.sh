#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test headless
# (a private X server and a private D-Bus session bus).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
bash scripts/build.sh
cd build
exec xvfb-run -a -s "-screen 0 1920x1080x24" \
  dbus-run-session -- \
  ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600 "$@"
