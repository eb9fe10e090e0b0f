#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, installs Linksmere into a
# directory of the user's own and starts it from there.
#
# Players.ini and Courses.ini live beside the installed program, in
#   ${XDG_DATA_HOME:-$HOME/.local/share}/Linksmere
# outside the source tree, so that no rebuild, clean or fresh clone can touch them; installing
# again replaces only the program itself.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh
cmake --preset release
cmake --build --preset release

destination="${XDG_DATA_HOME:-$HOME/.local/share}/Linksmere"
mkdir -p "$destination"
cmake --install build/release --prefix "$destination"

echo
echo "Linksmere is installed in $destination"
echo "Your data files Players.ini and Courses.ini are kept there; back them up from there."
exec "$destination/Linksmere"
