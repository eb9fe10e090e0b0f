#!/usr/bin/env bash
# Starts a built Linksmere from a scratch directory and checks that it comes up: offscreen,
# that it reaches its message loop without errors on its output and without creating any
# data file; and, where Xvfb and xwininfo are installed, that its main window appears on an
# X display with its caption.
# Usage: tools/smoke.sh <path-to-built-Linksmere>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-built-Linksmere>" >&2
  exit 2
fi

caption="Quillmoor Software's Linksmere"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program keeps Players.ini and Courses.ini beside itself: run a copy, so that no real
# data is read or touched, with a home directory of its own for Linksmere.ini.
mkdir -p "$work/app" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$1" "$work/app/Linksmere"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export LANG=en_US.UTF-8

QT_QPA_PLATFORM=offscreen "$work/app/Linksmere" >"$work/output" 2>&1 &
pid=$!

# A start-up that fails (missing library or platform plugin, crash, abort) ends the process
# at once; a running message loop keeps it alive.
for _ in 1 2 3 4 5 6; do
  sleep 0.5
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    echo "smoke: Linksmere ended during start-up (status $status)" >&2
    cat "$work/output" >&2
    exit 1
  fi
done
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""

# The offscreen platform's own notice about size hints is no message of the program.
if grep -v -e 'does not support propagateSizeHints' "$work/output" | grep -q .; then
  echo "smoke: unexpected output:" >&2
  cat "$work/output" >&2
  exit 1
fi
# Reading creates no data file; only the program itself belongs in its directory.
unexpected="$(ls -A "$work/app" | grep -v -x Linksmere || true)"
if [ -n "$unexpected" ]; then
  echo "smoke: unexpected files beside the program: $unexpected" >&2
  exit 1
fi
echo "smoke: Linksmere started offscreen and ran its message loop"

if ! command -v xvfb-run >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "smoke: Xvfb or xwininfo not installed, main window caption not checked"
  exit 0
fi
# On a virtual X display: wait for a top-level window with the main window's caption.
export SMOKE_APP="$work/app/Linksmere" SMOKE_CAPTION="$caption"
if ! xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$SMOKE_APP" >/dev/null 2>&1 &
    app=$!
    found=1
    for _ in $(seq 1 20); do
      sleep 0.5
      kill -0 "$app" 2>/dev/null || break
      if xwininfo -root -tree 2>/dev/null | grep -F -q "\"$SMOKE_CAPTION\""; then found=0; break; fi
    done
    # The window icon goes to the window manager in every size it shows.
    if [ $found -eq 0 ]; then
      icons="$(xprop -name "$SMOKE_CAPTION" _NET_WM_ICON 2>/dev/null | grep -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " ")"
      expected="Icon (16 x 16) Icon (24 x 24) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) "
      if [ "$icons" != "$expected" ]; then echo "smoke: window icon sizes: ${icons:-none}" >&2; found=2; fi
    fi
    kill -TERM "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    exit $found'; then
  echo "smoke: no window \"$caption\" with its icon appeared on the X display" >&2
  exit 1
fi
echo "smoke: the main window \"$caption\" appeared with its icon"
