#!/usr/bin/env bash
# Installs the built program into temporary prefixes and checks the tree: the program, the
# linksmere command, the translations beside the program, a desktop entry that starts the installed program, the icon in every
# size, the metainfo; then that tools/uninstall.sh removes all of it and keeps the data.
# Usage: tree.sh <cmake> <build-dir> <source-dir>
set -uo pipefail
cmake="$1" build="$2" source="$3"
app_id=com.quillmoor.linksmere
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

check_tree() { # <root as written> <prefix as the files name it>
  local root="$1" prefix="$2"
  local program="$root/share/Linksmere/Linksmere"
  [ -x "$program" ] || fail "no program at $program"
  local command="$root/bin/linksmere"
  [ -L "$command" ] || fail "no linksmere command link"
  [ "$(readlink -f "$command")" = "$(readlink -f "$program")" ] || fail "linksmere does not lead to the program"

  # One built catalogue for each translation source, where the program looks for it.
  local ts qm
  for ts in "$source"/translations/linksmere_*.ts; do
    qm="$root/share/Linksmere/translations/$(basename "$ts" .ts).qm"
    if [ -f "$qm" ]; then
      [ "$(od -An -tx1 -N16 "$qm" | tr -d ' \n')" = 3cb86418caef9c95cd211cbf60a1bddd ] \
        || fail "$qm is no Qt translation"
    else
      fail "no translation $qm"
    fi
  done

  local desktop="$root/share/applications/$app_id.desktop"
  if [ -f "$desktop" ]; then
    grep -qx "Exec=\"$prefix/share/Linksmere/Linksmere\"" "$desktop" \
      || fail "Exec does not name the installed program: $(grep '^Exec=' "$desktop")"
    grep -qx "Icon=$app_id" "$desktop" || fail "Icon is not $app_id"
    if command -v desktop-file-validate >/dev/null; then
      out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
      [ -z "$out" ] || fail "desktop-file-validate has hints: $out"
    fi
  else
    fail "no desktop entry $desktop"
  fi

  local size
  for size in 16 24 32 48 64 128 256; do
    local png="$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    if [ -f "$png" ]; then
      [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
    else
      fail "no icon $png"
    fi
  done
  grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null \
    || fail "no scalable icon"

  local metainfo="$root/share/metainfo/$app_id.metainfo.xml"
  if [ -f "$metainfo" ]; then
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" \
      || fail "the metainfo does not launch the desktop entry"
    if command -v appstreamcli >/dev/null; then
      out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli validate: $out"
    fi
  else
    fail "no metainfo $metainfo"
  fi
}

# A prefix whose path needs quoting in the desktop entry.
prefix="$work/a prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "install into $prefix"
check_tree "$prefix" "$prefix"

# Staged (as a package build does): the files name the prefix, not the staging directory.
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /opt/linksmere >/dev/null \
  || fail "staged install"
check_tree "$work/stage/opt/linksmere" /opt/linksmere

# Installed for a user as tools/run.sh does, then uninstalled: only the data files remain.
home="$work/home"
mkdir -p "$home/.config"
"$cmake" --install "$build" --prefix "$home/.local" >/dev/null || fail "install into home"
for data in Players.ini Courses.ini; do
  echo "[kept]" > "$home/.local/share/Linksmere/$data"
done
echo "[RoundColumn]" > "$home/.config/Linksmere.ini"
before="$(cd "$work" && find home -type f -o -type l | sort)"
output="$(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" bash "$source/tools/uninstall.sh")" \
  || fail "uninstall failed"
left="$(cd "$work" && find home -type f -o -type l | sort)"
expected="$(printf '%s\n' home/.config/Linksmere.ini home/.local/share/Linksmere/Courses.ini \
  home/.local/share/Linksmere/Players.ini)"
[ "$left" = "$expected" ] || fail "after uninstall: $left"
[ "$before" != "$left" ] || fail "uninstall removed nothing"
for data in Players.ini Courses.ini Linksmere.ini; do
  grep -q "$data" <<<"$output" || fail "uninstall does not say that $data is kept"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "install tree: program, translations, command, desktop entry, icons and metainfo; uninstall keeps the data"
