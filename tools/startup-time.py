#!/usr/bin/python3
"""Start-up time of Linksmere to a visible main window, with data files and without.

Runs the built program on an X display again and again, alternating a data directory
holding copies of the given Players.ini and Courses.ini (copied just before each start, as
after a restore) with an empty one, and times each start from launch to the mapping of the
main window. Prints the medians, their ratio, and the median of each turn's own ratio: the
starts of one turn run moments apart, so that figure holds when the machine as a whole speeds
up or slows down between turns.

With --bare BARE, a bare Qt window of the same size and caption (the benchmark build's
linksmere_bare_window) is timed in the same turns, as the floor of any start-up.

With --history HISTORY, a copy of that History.ini goes beside the other two each time.

With --session-bus, every start runs on a private session bus (dbus-run-session), as in a
desktop session. Without one, Qt's accessibility bridge waits at the first control for
libdbus's attempt to start a bus, which a desktop session never makes.

usage: startup-time.py [--session-bus] [--bare BARE] [--history HISTORY] BINARY PLAYERS.ini COURSES.ini [ROUNDS]
       (DISPLAY must be set; `bash tools/deps.sh timing` installs what this needs)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

CAPTION = "Quillmoor Software's Linksmere"


def names_of(window):
    """The window's name and its children's: a window manager maps its frame, not the
    program's own window."""
    names = []
    try:
        names.append(window.get_wm_name())
        for child in window.query_tree().children:
            names.append(child.get_wm_name())
    except Exception:
        pass
    return names


def start_once(binary, data, home, conn, root):
    """Seconds from launch to the main window's mapping."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               LANG="en_US.UTF-8", QT_QPA_PLATFORM="xcb")
    began = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        deadline = began + 20
        while time.monotonic() < deadline:
            while conn.pending_events():
                ev = conn.next_event()
                if ev.type != X.MapNotify:
                    continue
                if CAPTION in names_of(ev.window):
                    return time.monotonic() - began
            time.sleep(0.0005)
        raise RuntimeError("the main window did not appear")
    finally:
        proc.kill()
        proc.wait()
        conn.sync()
        while conn.pending_events():
            conn.next_event()


def main():
    args = sys.argv[1:]
    if args[:1] == ["--session-bus"]:
        # Run again inside a bus of its own, which the starts inherit.
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, __file__]
                  + args[1:])
    bare = None
    history = None
    while len(args) >= 2 and args[0] in ("--bare", "--history"):
        if args[0] == "--bare":
            bare = args[1]
        else:
            history = args[1]
        args = args[2:]
    if len(args) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    binary, players, courses = args[:3]
    rounds = int(args[3]) if len(args) > 3 else 15
    conn = display.Display()
    root = conn.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    conn.sync()
    work = tempfile.mkdtemp()
    kinds = ["data", "empty"] + (["bare"] if bare else [])
    times = {kind: [] for kind in kinds}
    try:
        for kind in kinds:
            os.makedirs(os.path.join(work, kind, "home"))
            shutil.copy(bare if kind == "bare" else binary, os.path.join(work, kind, "Linksmere"))
        for i in range(rounds + 1):
            for kind in kinds if i % 2 == 0 else reversed(kinds):
                base = os.path.join(work, kind)
                if kind == "data":
                    shutil.copy(players, os.path.join(base, "Players.ini"))
                    shutil.copy(courses, os.path.join(base, "Courses.ini"))
                    if history:
                        shutil.copy(history, os.path.join(base, "History.ini"))
                seconds = start_once(os.path.join(base, "Linksmere"), base,
                                     os.path.join(base, "home"), conn, root)
                if i > 0:  # the first round warms the caches
                    times[kind].append(seconds)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    data = statistics.median(times["data"]) * 1000
    empty = statistics.median(times["empty"]) * 1000
    print(f"start-up with data    {data:8.1f} ms (median of {rounds})")
    print(f"start-up without data {empty:8.1f} ms")
    print(f"ratio                 {data / empty:8.2f}")
    turns = statistics.median(d / e for d, e in zip(times["data"], times["empty"]))
    print(f"median of turn ratios {turns:8.2f}")
    if bare:
        floor = statistics.median(times["bare"]) * 1000
        print(f"bare Qt window        {floor:8.1f} ms")
        print(f"without data / bare   {empty / floor:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
