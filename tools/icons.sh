#!/usr/bin/env bash
# Renders the PNG sizes of the program icon from its SVG into desktop/icons/<size>/, where
# the build installs them from. Run again after changing the SVG, and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v rsvg-convert >/dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y -qq --no-install-recommends librsvg2-bin
fi

svg=desktop/icons/com.quillmoor.linksmere.svg
for size in 16 24 32 48 64 128 256; do
  mkdir -p "desktop/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "desktop/icons/${size}x${size}/com.quillmoor.linksmere.png"
done
echo "icons: PNG sizes rendered from $svg"
