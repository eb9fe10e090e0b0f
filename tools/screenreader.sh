#!/usr/bin/env bash
# Reads a built Linksmere through the accessibility bus as a screen reader does (AT-SPI, on a
# virtual X display with a private D-Bus session) and checks that the player list, the course
# grid of Golf Courses and the course selector of New Round say what they are, and that the
# selector shows the chosen course as its text.
# Usage: tools/screenreader.sh <path-to-built-Linksmere>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $0 <path-to-built-Linksmere>" >&2
  exit 2
fi

# pyatspi is a package of the system's Python, whatever python3 comes first on PATH.
python=/usr/bin/python3
for tool in xvfb-run dbus-run-session "$python"; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenreader: $tool not installed, not checked"
    exit 0
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "screenreader: at-spi2-core or python3-pyatspi not installed, not checked"
  exit 0
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A copy of the program beside copies of the test players and courses, with a home of its own.
mkdir -p "$work/app" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$1" "$work/app/Linksmere"
cp "$root/tests/ui/fixtures/main/players.ini" "$work/app/Players.ini"
cp "$root/tests/ui/fixtures/main/courses.ini" "$work/app/Courses.ini"

cat >"$work/read.py" <<'PYTHON'
import sys
import time

import pyatspi

failures = []


def wait_for(find, what, timeout=10.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.05)
    sys.exit(f"screenreader: {what} did not appear")


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Linksmere":
            return app
    return None


def window(title):
    app = application()
    for frame in app or []:
        if frame is not None and frame.name == title and \
                frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


def control(root, role, name=None, description=None):
    found = pyatspi.findDescendant(
        root, lambda a: a is not None and a.getRoleName() == role and
        (name is None or a.name == name) and
        (description is None or a.description == description))
    if found is None:
        sys.exit(f"screenreader: no {role} {name or description or ''} in {root.name}")
    return found


def press(button):
    button.queryAction().doAction(0)


def expect(what, actual, expected):
    if actual != expected:
        failures.append(f"{what} reads {actual!r}, expected {expected!r}")


main = wait_for(lambda: window("Quillmoor Software's Linksmere"), "the main window")
expect("the player list", control(main, "list").name, "Players")

press(control(main, "push button", "Courses..."))
courses = wait_for(lambda: window("Golf Courses"), "Golf Courses")
expect("the course grid", control(courses, "table").name, "Courses")
press(control(courses, "push button", "OK"))
wait_for(lambda: True if window("Golf Courses") is None else None, "Golf Courses closing")

press(control(main, "push button", "New...", description="New Round"))
new_round = wait_for(lambda: window("New Round"), "New Round")
selector = control(new_round, "combo box")
expect("the course selector", selector.name, "Course")
courses_listed = [item.name for item in selector.getChildAtIndex(0)]
try:
    text = selector.queryText()
    shown = text.getText(0, text.characterCount)
except NotImplementedError:
    shown = None
if shown not in courses_listed:
    failures.append(f"the course selector shows {shown!r} as text, not one of {courses_listed}")
press(control(new_round, "push button", "Cancel"))

for failure in failures:
    print("screenreader: " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PYTHON

cat >"$work/session.sh" <<'SESSION'
"$SCREENREADER_APP" >"$SCREENREADER_WORK/output" 2>&1 &
app=$!
status=0
"$SCREENREADER_PYTHON" "$SCREENREADER_WORK/read.py" || status=$?
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
exit $status
SESSION

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
export LANG=en_US.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export SCREENREADER_APP="$work/app/Linksmere" SCREENREADER_WORK="$work" SCREENREADER_PYTHON="$python"
# The bus daemons report every service they start; keep that for a failure.
if ! timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" \
    dbus-run-session -- bash "$work/session.sh" >"$work/bus" 2>&1; then
  cat "$work/bus" >&2
  echo "screenreader: the accessibility tree did not read as expected" >&2
  exit 1
fi
echo "screenreader: player list, course grid and course selector read by name"
