#!/usr/bin/env bash
# Installs the built app into a temporary prefix, checks the desktop entry and
# the icon, and starts the installed binary until its main window shows.
# Usage: install_check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

bin=$prefix/bin/kalvane
entry=$prefix/share/applications/kalvane.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/kalvane.svg
[ -x "$bin" ] || fail "no binary at $bin"
[ -s "$icon" ] || fail "no icon at $icon"
[ -f "$entry" ] || fail "no desktop entry at $entry"

# desktop-file-validate exits 0 on mere hints; any error or warning fails here.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop entry invalid: $report"
if grep -Eq 'error|warning' <<<"$report"; then fail "desktop entry: $report"; fi
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Exec | cut -d' ' -f1)" = kalvane ] || fail "Exec is not the installed binary's name"
[ "$(value Icon)" = kalvane ] || fail "Icon does not name the installed icon"
[ "$(value Categories)" = "AudioVideo;Video;Player;TV;" ] || fail "Categories: $(value Categories)"
grep -q '<svg' "$icon" || fail "icon is not an SVG picture"

# Start it in a fresh home, so that no settings of this machine are read.
mkdir -p "$work/home"
log=$work/kalvane.log
if [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null; then
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=xcb "$bin" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the installed binary ended before showing a window"; }
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      echo "installed binary showed its window"
      exit 0
    fi
    sleep 0.1
  done
  cat "$log" >&2
  fail "no window of the installed binary within 30 s"
else
  # Offscreen: a QML load failure ends the app at once with status 1.
  env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
    XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=offscreen "$bin" >"$log" 2>&1 &
  pid=$!
  sleep 8
  kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "the installed binary ended on its own"; }
  echo "installed binary still running after 8 s"
fi
