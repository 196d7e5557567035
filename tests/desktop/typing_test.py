#!/usr/bin/python3
"""Typing into the desktop window, for real: a level code typed on the keyboard imports a level.

The game's script walks by the keys into My levels and presses Import (nothing is on the clipboard, so
the game asks for the code to be typed); a real X keyboard (xdotool, through the X server) then types a
stray character, takes it back with BackSpace, types the code and presses Return. The level must be
imported under its code's rows, and the field gone.

    xvfb-run -a env SDL_AUDIODRIVER=dummy /usr/bin/python3 tests/desktop/typing_test.py BUILD_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The code of the rows "123456123" and "012345610".
CODE = "Q1-eNozNDI2MTUzNDLmMjCEMA24ACfQA6Y"
ROWS = "123456123\n012345610\n"
# Into My levels (the fourth page), from New down to Share and along to Import, and in; then time for the
# keyboard; the dump lands well after it.
SCRIPT = ("wait 2\nkey return\nwait 1.5\nkey right\nwait 1\nkey right\nwait 1\nkey right\nwait 1\n"
          "key return\nwait 1.5\nkey down\nkey right\nkey right\nkey return\nwait 8\ndump {dir}/after.json\n")
TYPE_AT = 10.0  # seconds after the start: the field is open


def window_of(pid, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    raise RuntimeError(f"no window of process {pid}")


def texts(node, out):
    if not node.get("visible", True):
        return out
    if node.get("type") == "GlyphText":
        out.append(node.get("image", "")[5:])
    for c in node.get("children", []):
        texts(c, out)
    return out


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    game = os.path.join(build, "quorvantile")
    work = tempfile.mkdtemp(prefix="qv-typing-")
    failures = []
    try:
        script = os.path.join(work, "script.txt")
        with open(script, "w") as f:
            f.write(SCRIPT.format(dir=work))
        data = os.path.join(work, "data")
        start = time.time()
        player = subprocess.Popen([game, "--window-size", "480x800", "--data-dir", data, "--script", script],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            window = window_of(player.pid)
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False, capture_output=True,
                           timeout=10)
            time.sleep(max(0.0, TYPE_AT - (time.time() - start)))
            for args in (["type", "--delay", "30", "x"], ["key", "BackSpace"], ["type", "--delay", "30", CODE],
                         ["key", "Return"]):
                subprocess.run(["xdotool"] + args, check=True, capture_output=True, timeout=30)
            _, err = player.communicate(timeout=60)
        finally:
            if player.poll() is None:
                player.kill()
                player.wait()
        if player.returncode != 0:
            raise RuntimeError(f"the game ended with status {player.returncode}: {err}")
        with open(os.path.join(work, "after.json")) as f:
            after = json.load(f)
        shown = " ".join(texts(after["scene"], []))
        if "Imported as Imported 1." not in shown:
            failures.append(f"the typed code did not import: {shown[:200]}")
        level = os.path.join(data, "levels", "Imported 1.txt")
        got = open(level).read() if os.path.exists(level) else None
        if got != "name: Imported 1\n" + ROWS:
            failures.append(f"the imported level's file holds {got!r}")
        print(f"typing into the window: {'ok' if not failures else 'FAILED'}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
