#!/usr/bin/env bash
# Installs what building and running need, builds the release configuration, installs
# Linksmere for this user and starts it.
#
# Under the user's XDG directories:
#   ${XDG_DATA_HOME:-~/.local/share}/Linksmere/Linksmere   the program; Players.ini and
#                                                         Courses.ini are kept beside it
#   ~/.local/bin/linksmere                                the command that starts it
#   ${XDG_DATA_HOME:-~/.local/share}/applications, icons/hicolor, metainfo
#                                                         menu entry, icon, metainfo
# Installing again replaces only the program and its launchers, never the data files;
# tools/uninstall.sh removes them again.
set -euo pipefail
cd "$(dirname "$0")/.."

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
bin_dir="$HOME/.local/bin"

bash tools/deps.sh build
cmake --preset release -DCMAKE_INSTALL_PREFIX="$HOME/.local" \
  -DCMAKE_INSTALL_DATADIR="$data_home" -DCMAKE_INSTALL_BINDIR="$bin_dir"
cmake --build --preset release
cmake --install build/release
# Menus and icon themes notice the new entry and icon by their directories' times.
touch "$data_home/applications" "$data_home/icons/hicolor"

program="$data_home/Linksmere/Linksmere"
echo
echo "Linksmere is installed in $data_home/Linksmere"
echo "Start it again from the applications menu (Linksmere) or with the command: linksmere"
case ":$PATH:" in
  *":$bin_dir:"*) ;;
  *) echo "  ($bin_dir is not on your PATH yet; it is after you log in again, or run $program)" ;;
esac
echo "Your data files Players.ini and Courses.ini are kept in $data_home/Linksmere;"
echo "back them up from there. Remove the program with: bash tools/uninstall.sh"
exec "$program"
