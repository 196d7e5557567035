#!/usr/bin/python3
"""The desktop window losing the keyboard focus to another window, for real.

A level is played in the game's window; a second X client (the game's sample scene in a window of its
own) then takes the keyboard focus, and the focus later comes back. The level must be paused with its
pause panel up from the loss on, and stay paused after the focus returns (the player presses Continue).
On the start screen the same loss changes nothing. Both with no window manager (Xvfb alone: the focus
is moved with XSetInputFocus) and under a window manager (openbox: the window is activated as a click
on it would).

    xvfb-run -a env SDL_AUDIODRIVER=dummy /usr/bin/python3 tests/desktop/focus_loss_test.py BUILD_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The game's script: the dumps land well before and well after the focus moves (the desktop runs its
# frames in real time).
SCRIPT = "wait 1.5\ndump {dir}/before.json\nwait 5\ndump {dir}/after.json\n"
LOSE_AT = 2.5     # seconds after the start: the other window takes the focus
RETURN_AT = 4.5   # and gives it back


def window_of(pid, timeout=15.0):
    """The X window id of a process's visible window."""
    end = time.time() + timeout
    while time.time() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError(f"no window of process {pid}")


def give_focus(window, managed):
    # A window manager is asked to activate the window; without one the focus is set directly.
    subprocess.run(["xdotool", "windowactivate" if managed else "windowfocus", "--sync", window],
                   check=False, capture_output=True, timeout=10)


def contains(node, kind):
    return node.get("type") == kind or any(contains(c, kind) for c in node.get("children", []))


def run_case(game, managed, level):
    work = tempfile.mkdtemp(prefix="qv-focus-")
    try:
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write(SCRIPT.format(dir=work))
        args = [game, "--window-size", "480x800", "--data-dir", os.path.join(work, "data"), "--script", script]
        if level:
            args += ["--level", "1"]
        start = time.time()
        player = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        other = None
        try:
            mine = window_of(player.pid)
            give_focus(mine, managed)
            time.sleep(max(0.0, LOSE_AT - (time.time() - start)))
            other = subprocess.Popen([game, "--sample", "--window-size", "300x300", "--frames", "600",
                                      "--data-dir", os.path.join(work, "other")],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            give_focus(window_of(other.pid), managed)
            time.sleep(max(0.0, RETURN_AT - (time.time() - start)))
            give_focus(mine, managed)
            _, err = player.communicate(timeout=30)
        finally:
            for p in (player, other):
                if p and p.poll() is None:
                    p.kill()
                    p.wait()
        if player.returncode != 0:
            raise RuntimeError(f"the game ended with status {player.returncode}: {err}")
        with open(os.path.join(work, "before.json")) as f:
            before = json.load(f)
        with open(os.path.join(work, "after.json")) as f:
            after = json.load(f)
        return before, after
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    game = os.path.join(build, "quorvantile")
    failures = []
    for managed in (False, True):
        wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) if managed else None
        if wm:
            time.sleep(1.0)
        try:
            where = "with a window manager" if managed else "without a window manager"
            before, after = run_case(game, managed, level=True)
            if before["director"]["paused"] or contains(before["scene"], "PauseLayer"):
                failures.append(f"{where}: the level was paused before the focus moved")
            if not after["director"]["paused"] or not contains(after["scene"], "PauseLayer"):
                failures.append(f"{where}: the level is not paused after losing the focus (and getting it back)")
            if sum(line == "applicationDidLoseFocus" for line in after["log"]) != 1:
                failures.append(f"{where}: the game did not hear of the focus loss exactly once")
            before, after = run_case(game, managed, level=False)
            if after["director"]["paused"] or len(after["scene"]["children"]) != len(before["scene"]["children"]):
                failures.append(f"{where}: the start screen changed on losing the focus")
            print(f"focus loss {where}: {'ok' if not failures else 'FAILED'}")
        finally:
            if wm:
                wm.terminate()
                wm.wait()
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
