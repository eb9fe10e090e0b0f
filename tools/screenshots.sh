#!/usr/bin/env bash
# Makes the README's screenshots again: builds the program, starts it on a virtual X display
# under a window manager with the players and courses of tests/data/fixtures/screenshots,
# and photographs the main window, the report preview and the Handicap Trend window of the
# first player into docs/screenshots/.
# The report shows the date and time it was made.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

bash tools/deps.sh screenshots
cmake --preset release >/dev/null
cmake --build --preset release

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home" "$work/runtime" docs/screenshots
chmod 700 "$work/runtime"
cp build/release/ui/Linksmere "$work/app/"
cp tests/data/fixtures/screenshots/Players.ini tests/data/fixtures/screenshots/Courses.ini "$work/app/"

export SHOTS_APP="$work/app/Linksmere" SHOTS_OUT="$root/docs/screenshots"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export LANG=en_US.UTF-8
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  openbox >/dev/null 2>&1 &
  wm=$!
  # The window manager is up once it has named itself on the root window.
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.2
  done
  "$SHOTS_APP" >/dev/null 2>&1 &
  app=$!
  trap "kill $app $wm 2>/dev/null || true" EXIT

  # Waits for a window by its exact caption and prints its id.
  window() {
    local id=""
    for _ in $(seq 1 100); do
      id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
      [ -n "$id" ] && break
      sleep 0.2
    done
    [ -n "$id" ] || { echo "screenshots: no window \"$1\"" >&2; exit 1; }
    echo "$id"
  }
  settle() { sleep 1.5; }   # painting and the window manager'\''s framing

  main="$(window "Quillmoor Software'\''s Linksmere")"
  settle
  import -window "$main" -frame "$SHOTS_OUT/main-window.png"

  # Ctrl+P: the report preview of the player shown.
  xdotool windowactivate --sync "$main" key ctrl+p
  report="$(window "Linksmere Report")"
  settle
  import -window "$report" -frame "$SHOTS_OUT/report.png"
  xdotool windowclose "$report"

  # Ctrl+T in the main window, for the player it shows.
  xdotool windowactivate --sync "$main" key ctrl+t
  trend="$(window "Handicap Trend - Alice Moreno")"
  settle
  import -window "$trend" -frame "$SHOTS_OUT/trend.png"
  kill $app; wait $app 2>/dev/null || true

  # The same program in German, its Round menu open (the menu is a window of its own, so
  # the picture is of the screen where the main window lies).
  LANG=de_DE.UTF-8 LANGUAGE=de "$SHOTS_APP" >/dev/null 2>&1 &
  app=$!
  trap "kill $app $wm 2>/dev/null || true" EXIT
  main="$(window "Linksmere von Quillmoor Software")"
  settle
  import -window "$main" -frame "$SHOTS_OUT/main-window-de.png"
  xdotool windowactivate --sync "$main" key alt+r
  settle
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "$((WIDTH + 16))x$((HEIGHT + 40))+$((X - 8))+$((Y - 32))" \
    "$SHOTS_OUT/menu-de.png"
  xdotool key Escape
'
shots=(main-window report trend main-window-de menu-de)
for f in "${shots[@]}"; do
  mogrify -strip "docs/screenshots/$f.png"
done
echo "screenshots: ${shots[*]/%/.png} in docs/screenshots/"
