#!/usr/bin/env bash
# Installs the Debian packages one task needs, when any is missing.
# Usage: tools/deps.sh [build|test|screenshots|soak|timing]
#   build        building and running the program (tools/run.sh)
#   test         that, and the test tools: benchmarks, PDF reading, a virtual X display,
#                the accessibility bus, the desktop entry and metainfo validators, the
#                source formatter, the release build's hardening-check (tools/test.sh,
#                .ci/run)
#   screenshots  building, and a virtual X display with a window manager to photograph
#                the windows on (tools/screenshots.sh)
#   soak         building, and clang with libFuzzer for the fault campaign (tools/soak.sh)
#   timing       building with the benchmarks, a virtual X display, the X library the
#                start-up timer watches the display with, and a session bus for its
#                --session-bus runs (tools/startup-time.py)
set -euo pipefail

build=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-l10n-tools qt6-translations-l10n
  libfontconfig-dev
  fonts-liberation
)
display=(xvfb xauth x11-utils)

case "${1:-test}" in
  build) packages=("${build[@]}") ;;
  test) packages=("${build[@]}" "${display[@]}" libbenchmark-dev poppler-utils
                  dbus-daemon at-spi2-core python3-pyatspi appstream desktop-file-utils
                  clang-format devscripts) ;;
  screenshots) packages=("${build[@]}" "${display[@]}" openbox xdotool imagemagick) ;;
  soak) packages=("${build[@]}" clang libclang-rt-14-dev llvm) ;;
  timing) packages=("${build[@]}" "${display[@]}" libbenchmark-dev python3-xlib dbus-daemon) ;;
  *) echo "usage: $0 [build|test|screenshots|soak|timing]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
