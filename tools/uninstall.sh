#!/usr/bin/env bash
# Removes what tools/run.sh installed: the program, its translations, the linksmere command,
# the menu entry, the icon and the metainfo. The data files stay where they are.
set -euo pipefail

data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
config_home="${XDG_CONFIG_HOME:-$HOME/.config}"
bin_dir="$HOME/.local/bin"
app_id=com.quillmoor.linksmere
program_dir="$data_home/Linksmere"

files=(
  "$program_dir/Linksmere"
  "$bin_dir/linksmere"
  "$data_home/applications/$app_id.desktop"
  "$data_home/metainfo/$app_id.metainfo.xml"
  "$data_home/icons/hicolor/scalable/apps/$app_id.svg"
)
for size in 16 24 32 48 64 128 256; do
  files+=("$data_home/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for qm in "$program_dir"/translations/linksmere_*.qm; do
  files+=("$qm")
done

removed=0
for f in "${files[@]}"; do
  if [ -e "$f" ] || [ -L "$f" ]; then
    rm -f "$f"
    echo "Removed $f"
    removed=$((removed + 1))
  fi
done
[ "$removed" -gt 0 ] || echo "Linksmere was not installed for this user; nothing removed."

# The program's directory goes only when no data file is left in it.
rmdir "$program_dir/translations" 2>/dev/null || true
rmdir "$program_dir" 2>/dev/null || true

kept=()
for f in "$program_dir/Players.ini" "$program_dir/Courses.ini" "$config_home/Linksmere.ini"; do
  [ -e "$f" ] && kept+=("$f")
done
if [ ${#kept[@]} -gt 0 ]; then
  echo
  echo "Your data files are kept where they are:"
  printf '  %s\n' "${kept[@]}"
  echo "Installing Linksmere again (bash tools/run.sh) finds them; delete them yourself when"
  echo "you no longer want them."
fi
