#!/usr/bin/python3
"""Exit time of Linksmere: right after start-up, and after a session of work.

Runs the built program on an X display again and again with fresh copies of the given
Players.ini and Courses.ini beside it, alternating two kinds of run: one that closes the
main window (its close box) as soon as it has been shown, and one that first works a
session through the keyboard (player switches, two New Rounds, one Export Rounds as CSV)
and then closes it. Each exit is timed from the close to the end of the process. Every run
starts without a settings file, so each exit writes Linksmere.ini anew. Prints the medians,
their ratio and the memory the process held when it was closed.

usage: exit-time.py BINARY PLAYERS.ini COURSES.ini [ROUNDS]
       (DISPLAY must be set; `bash tools/deps.sh timing` installs what this needs)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display
from Xlib.protocol import event
from Xlib.ext import xtest

CAPTION = "Quillmoor Software's Linksmere"


class Screen:
    def __init__(self):
        self.conn = display.Display()
        self.root = self.conn.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.conn.sync()

    def drain(self):
        self.conn.sync()
        while self.conn.pending_events():
            self.conn.next_event()

    def wait_for(self, caption, kind=X.MapNotify, timeout=60):
        """The window of that caption once it is mapped (or unmapped)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            while self.conn.pending_events():
                ev = self.conn.next_event()
                if ev.type != kind:
                    continue
                if caption in names_of(ev.window):
                    return ev.window
            time.sleep(0.0005)
        raise RuntimeError(f"no window {caption!r}")

    def close(self, window):
        """What the close box of the title bar sends (Alt+X would add the button's 100 ms
        press animation)."""
        protocols = self.conn.intern_atom("WM_PROTOCOLS")
        delete = self.conn.intern_atom("WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.conn.sync()

    def key(self, name, *modifiers):
        codes = [self.conn.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.conn.keysym_to_keycode(XK.string_to_keysym(name))
        for m in codes:
            xtest.fake_input(self.conn, X.KeyPress, m)
        xtest.fake_input(self.conn, X.KeyPress, code)
        xtest.fake_input(self.conn, X.KeyRelease, code)
        for m in reversed(codes):
            xtest.fake_input(self.conn, X.KeyRelease, m)
        self.conn.sync()


def names_of(window):
    names = []
    try:
        names.append(window.get_wm_name())
        for child in window.query_tree().children:
            names.append(child.get_wm_name())
    except Exception:
        pass
    return [n for n in names if n]


def wait_changed(path, before, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if os.stat(path).st_mtime_ns != before:
                return
        except FileNotFoundError:
            pass
        time.sleep(0.002)
    raise RuntimeError(f"{path} was not written")


def mtime(path):
    try:
        return os.stat(path).st_mtime_ns
    except FileNotFoundError:
        return None


def focus(screen, window):
    # Without a window manager the focus goes back to the root when a dialog closes.
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    screen.conn.sync()
    time.sleep(0.1)


def session(screen, window, base, home):
    """Player switches, two New Rounds and one export, each waited for to its end."""
    players = os.path.join(base, "Players.ini")
    for _ in range(2):
        screen.key("Down")
        time.sleep(0.1)
        screen.key("n", "Control_L")
        focus(screen, screen.wait_for("New Round"))
        before = mtime(players)
        screen.key("Return")
        wait_changed(players, before)
        time.sleep(0.3)
        focus(screen, window)
    screen.key("e", "Control_L")
    focus(screen, screen.wait_for("Export Rounds as CSV"))
    exported = os.path.join(home, "Rounds.csv")
    screen.key("Return")
    wait_changed(exported, None)
    time.sleep(0.5)
    focus(screen, window)


def memory_of(pid):
    """The process's resident memory in MB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def run_once(screen, binary, base, home, work):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               LANG="en_US.UTF-8", QT_QPA_PLATFORM="xcb")
    screen.drain()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        window = screen.wait_for(CAPTION)
        time.sleep(0.5)
        focus(screen, window)
        if work:
            session(screen, window, base, home)
        resident = memory_of(proc.pid)
        screen.close(window)
        began = time.monotonic()
        proc.wait(timeout=30)
        return time.monotonic() - began, resident
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    args = sys.argv[1:]
    if len(args) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    binary, players, courses = args[:3]
    rounds = int(args[3]) if len(args) > 3 else 9
    screen = Screen()
    work = tempfile.mkdtemp()
    times = {"start": [], "session": []}
    memory = {"start": [], "session": []}
    try:
        base = os.path.join(work, "run")
        os.makedirs(base)
        shutil.copy(binary, os.path.join(base, "Linksmere"))
        for i in range(rounds + 1):
            for kind in ("start", "session") if i % 2 == 0 else ("session", "start"):
                shutil.copy(players, os.path.join(base, "Players.ini"))
                shutil.copy(courses, os.path.join(base, "Courses.ini"))
                if os.path.exists(os.path.join(base, "History.ini")):
                    os.remove(os.path.join(base, "History.ini"))
                home = os.path.join(work, "home")
                shutil.rmtree(home, ignore_errors=True)
                os.makedirs(os.path.join(home, ".config"))
                seconds, resident = run_once(screen, os.path.join(base, "Linksmere"), base, home,
                                             kind == "session")
                if i > 0:  # the first round warms the caches
                    times[kind].append(seconds)
                    memory[kind].append(resident)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    start = statistics.median(times["start"]) * 1000
    after = statistics.median(times["session"]) * 1000
    print(f"exit right after start  {start:8.1f} ms (median of {rounds}), "
          f"{statistics.median(memory['start']):.0f} MB resident")
    print(f"exit after a session    {after:8.1f} ms, "
          f"{statistics.median(memory['session']):.0f} MB resident")
    print(f"ratio                   {after / start:8.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
