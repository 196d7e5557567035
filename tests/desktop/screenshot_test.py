#!/usr/bin/python3
"""The desktop window against the headless run: same pictures at the same places.

For every case the game runs twice with the same script: once in a real window (under Xvfb), once
headless through the software rasteriser (as the desktop shows the game: --host desktop). Every case runs in the window both ways the desktop draws:
with the game's own pixels (what a machine without graphics hardware uses) and through the GL renderer
(QV_RENDERER=pixels and =gl). The two screenshots must agree within a
small tolerance (mean difference per channel, share of pixels that are close), and the two state dumps
must show the same scene tree and store: a scripted desktop run plays the same game.

Windows of other shapes (1280 x 800, 480 x 1000, 800 x 800) keep the picture's shape: the screenshot is
the whole window, the design's rectangle in it (the same fit as the game's) must match the headless
picture undistorted, and the bands around it must be of one dark colour that is not black.

Where no sound device answers (the run without SDL_AUDIODRIVER), the terminal shows the game's one
warning and none of the sound library's own lines.

A window resized while the game runs (to a wide and to a tall shape, as a player drags its corner) must
go on running and end with the picture of the new shape, the same as the headless one: the first frames
after a new size are swapped whole, never copied in parts out of a buffer of the old size. And a run
started with --fullscreen must end well even where no window manager gives the window the screen's size
(Xvfb alone): nothing is copied in parts while the real window and the drawable differ in size.
A window asked larger than the screen (4000 x 3000) opens no larger than what a fullscreen run shows.
What the X window itself shows, read back from the server mid-run, is the game's picture: through
shared memory, through SDL's window surface (QV_PRESENT=surface) and on an X server of its own without
shared memory (Xvfb without MIT-SHM) with the game's own pixels, and through GL.

    xvfb-run -a env SDL_AUDIODRIVER=dummy /usr/bin/python3 tests/desktop/screenshot_test.py BUILD_DIR

The screenshots stay in BUILD_DIR/desktop-screenshots/ to be looked at. Needs python3-pil.
"""
import ctypes
import ctypes.util
import json
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat

MEAN_LIMIT = 3.0      # mean absolute difference per channel, in levels of 255
CLOSE_SHARE = 0.995   # share of pixels whose channels all differ by CLOSE_LEVELS or less
CLOSE_LEVELS = 16
# A picture left behind where something moved (a trail, a stale patch) is small but far off: at most
# this share of pixels may differ by more than FAR_LEVELS in some channel.
FAR_SHARE = 0.0002
FAR_LEVELS = 64

# name, extra arguments, script (None: no script, the first frame on the stage)
CASES = [
    ("sample-first", ["--sample"], None),
    ("sample-tap", ["--sample"], "frames 20\ntap 240 400\nframes 10\n"),
    ("sample-pressed", ["--sample"], "frames 45\ndown 240 400\nframes 2\n"),
    ("start-screen", [], "frames 30\n"),
    ("theme-select", [], "frames 60\ntap 240 415\nframes 60\n"),
    # The play field with a shot in flight (partial redraws on the way, the last frame drawn whole).
    ("level-shot", ["--level", "1"], "frames 30\ntap 200 500\nframes 12\n"),
    # Aimed with the keyboard and fired with Space.
    ("level-keys", ["--level", "1"], "frames 30\nkeydown left\nwait 0.4\nkeyup left\nkey space\nframes 8\n"),
    # The player's levels: the page after the worlds, then the editor with a painted row (its lettering and
    # its grid of cells).
    ("my-levels-editor", [], "frames 60\ntap 240 415\nframes 60\n" +
     "down 300 400\nframes 1\nmove 200 400\nframes 1\nup 200 400\nframes 40\n" * 3 +
     "tap 240 400\nframes 60\ntap 88 218\nframes 60\n" +
     "down 69 731\nframes 1\nmove 437 731\nframes 1\nup 437 731\nframes 3\ntap 240 114\nframes 5\n"),
]

RENDERERS = ["pixels", "gl"]
DESIGN = (480, 800)
WINDOW_SIZES = [(1280, 800), (480, 1000), (800, 800)]
SHAPED_SCREENS = [("start-screen", [], "frames 30\n"), ("level", ["--level", "1"], "frames 30\ntap 200 500\nframes 12\n")]
for _w, _h in WINDOW_SIZES:
    for _name, _extra, _script in SHAPED_SCREENS:
        CASES.append((f"{_name}-{_w}x{_h}", _extra + ["--window-size", f"{_w}x{_h}"], _script))
RIM = 2  # the lighter rim along the design's edge, in pixels
# Resized while it runs: (name, new window size). The script runs long enough for the resize to land in
# the middle of it; the start screen's bubbles keep moving, so partial redraws follow the new size. The
# design keeps its scale in both, so the picture compares pixel for pixel with the headless one.
RESIZES = [("start-resized-wide", (900, 800)), ("start-resized-tall", (480, 1000))]
RESIZE_SCRIPT = "frames 420\n"


def fit(width, height):
    """The design's rectangle (left, top, right, bottom) in a drawable of this size, as the game fits it."""
    scale = min(width / DESIGN[0], height / DESIGN[1])
    w = max(1, min(width, round(DESIGN[0] * scale)))
    h = max(1, min(height, round(DESIGN[1] * scale)))
    x, y = (width - w) // 2, (height - h) // 2
    return (x, y, x + w, y + h)


def band_problems(picture):
    """What is wrong with the bands around the design: they must be one dark colour, not black."""
    box = fit(*picture.size)
    if box == (0, 0) + picture.size:
        return []
    inner = (box[0] - RIM, box[1] - RIM, box[2] + RIM, box[3] + RIM)
    colours = set()
    for y in range(0, picture.size[1], 4):
        for x in range(0, picture.size[0], 4):
            if not (inner[0] <= x < inner[2] and inner[1] <= y < inner[3]):
                colours.add(picture.getpixel((x, y)))
    if len(colours) != 1:
        return [f"the bands hold {len(colours)} colours"]
    colour = colours.pop()
    if max(colour) < 8:
        return ["the bands are black"]
    return []


class X11:
    """Just enough of Xlib to find the game's window by its title and give it another size."""

    def __init__(self):
        self.lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 4
        self.lib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.lib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # A window can go between listing it and asking its name (the GL set-up opens and closes one of
        # its own): such an error says only that the window is gone, so it is not the process's end, as
        # Xlib's own handler would make it.
        handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._ignore_errors = handler(lambda display, event: 0)  # kept alive with the object
        self.lib.XSetErrorHandler.argtypes = [handler]
        self.lib.XSetErrorHandler.restype = ctypes.c_void_p
        self.lib.XSetErrorHandler(self._ignore_errors)
        self.display = self.lib.XOpenDisplay(None)
        if not self.display:
            raise AssertionError("cannot open the X display")

    def find(self, title, window=None):
        window = window or self.lib.XDefaultRootWindow(self.display)
        name = ctypes.c_char_p()
        if self.lib.XFetchName(self.display, window, ctypes.byref(name)) and name.value:
            found = name.value.decode(errors="replace") == title
            self.lib.XFree(name)
            if found:
                return window
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.lib.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent),
                                   ctypes.byref(children), ctypes.byref(count)):
            return None
        try:
            for i in range(count.value):
                hit = self.find(title, children[i])
                if hit:
                    return hit
        finally:
            if children:
                self.lib.XFree(children)
        return None

    def resize(self, window, size):
        self.lib.XResizeWindow(self.display, window, size[0], size[1])
        self.lib.XFlush(self.display)

    def close(self):
        self.lib.XCloseDisplay(self.display)


def run_resized(binary, args, env, size):
    """Runs the desktop game and resizes its window as soon as it shows; fails when the game fails."""
    proc = subprocess.Popen([binary] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    x11 = X11()
    try:
        window = None
        while window is None and proc.poll() is None:
            window = x11.find("Quorvantile")
            time.sleep(0.05)
        if window is not None:
            time.sleep(1.0)  # a few frames at the first size, partial redraws included
            x11.resize(window, size)
        _, err = proc.communicate(timeout=120)
    finally:
        x11.close()
        if proc.poll() is None:
            proc.kill()
    if proc.returncode != 0:
        raise AssertionError(f"the resized desktop run exited with {proc.returncode}: {err.strip()}")


def check_resizes(binary, env, out_dir, drawing):
    """The resized cases; returns (checked, failures)."""
    failures = 0
    for case_name, size in RESIZES:
        name = f"{case_name}-{drawing}"
        with tempfile.TemporaryDirectory() as tmp:
            script_path = os.path.join(tmp, "script.txt")
            with open(script_path, "w") as f:
                f.write(RESIZE_SCRIPT)
            desktop_png = os.path.join(out_dir, name + "-desktop.png")
            headless_png = os.path.join(out_dir, name + "-headless.png")
            try:
                run_resized(binary, ["--script", script_path, "--data-dir", os.path.join(tmp, "d"),
                                     "--screenshot", desktop_png], env, size)
                run(binary, ["--headless", "--host", "desktop", "--script", script_path, "--data-dir",
                             os.path.join(tmp, "h"), "--screenshot", headless_png], env, "the headless run")
            except AssertionError as e:
                print(f"FAIL {name}: {e}")
                failures += 1
                continue
            shot = Image.open(desktop_png).convert("RGB")
            problems = [] if shot.size == size else [f"the screenshot is {shot.size}, not the new size {size}"]
            figures, error = compare(desktop_png, headless_png)
            if error:
                problems.append(error)
            else:
                mean, close, far, _ = figures
                if mean >= MEAN_LIMIT or close < CLOSE_SHARE or far > FAR_SHARE:
                    problems.append(f"the picture differs: mean {mean:.2f} levels, {close:.2%} close, {far:.3%} far off")
            problems += band_problems(shot)
            print(("FAIL " if problems else "ok   ") + name + ("; " + "; ".join(problems) if problems else ""))
            failures += bool(problems)
    return len(RESIZES), failures


def check_fullscreen(binary, env):
    """--fullscreen with the start screen's moving bubbles; returns (checked, failures)."""
    with tempfile.TemporaryDirectory() as tmp:
        script_path = os.path.join(tmp, "script.txt")
        with open(script_path, "w") as f:
            f.write(RESIZE_SCRIPT)
        try:
            run(binary, ["--fullscreen", "--script", script_path, "--data-dir", os.path.join(tmp, "d")], env,
                "the fullscreen desktop run")
        except AssertionError as e:
            print(f"FAIL fullscreen: {e}")
            return 1, 1
    print("ok   fullscreen: the run ended well")
    return 1, 0


def check_held_to_display(binary, env):
    """A window asked larger than the screen opens at what the screen shows (its pixels would cost memory
    unseen); the screen's size is what a fullscreen run's screenshot has. Returns (checked, failures)."""
    with tempfile.TemporaryDirectory() as tmp:
        shots = {}
        for what, args in (("fullscreen", ["--fullscreen"]), ("big", ["--window-size", "4000x3000"])):
            shots[what] = os.path.join(tmp, what + ".png")
            try:
                run(binary, args + ["--frames", "20", "--data-dir", os.path.join(tmp, "d"), "--screenshot",
                                    shots[what]], env, f"the {what} run")
            except AssertionError as e:
                print(f"FAIL held to the display: {e}")
                return 1, 1
        screen, size = Image.open(shots["fullscreen"]).size, Image.open(shots["big"]).size
    if size[0] > screen[0] or size[1] > screen[1]:
        print(f"FAIL held to the display: asked 4000 x 3000, the window is {size} on a {screen} screen")
        return 1, 1
    print(f"ok   held to the display: asked 4000 x 3000, the window is {size} on a {screen} screen")
    return 1, 0


def check_window_shows_picture(binary, env, out_dir, drawing):
    """What reaches the X window itself (read back from the server) is the picture the game drew: the
    game's own screenshot comes from its picture in memory, so this is the check on the way the pixels
    go to the window (through shared memory, and through SDL's window surface with QV_PRESENT=surface;
    GL's buffers for GL), and where the X server has no shared memory. Level 1 at rest, read back
    mid-run; returns (checked, failures)."""
    ways = [("shared memory", {}), ("window surface", {"QV_PRESENT": "surface"})] if drawing == "pixels" else [
        ("GL", {})]
    if drawing == "pixels":
        ways.append(("a server without shared memory", None))
    checked = failures = 0
    for way, extra_env in ways:
        checked += 1
        name = f"window-{drawing}-{way.replace(' ', '-')}"
        server = None
        if extra_env is None:
            # An X server of its own without the shared-memory extension: the window falls back to SDL's
            # way by itself.
            server, display = start_server_without_shm()
            if server is None:
                print(f"FAIL {name}: no X server without shared memory could be started ({display})")
                failures += 1
                continue
            extra_env = {"DISPLAY": display}
        env_way = dict(env, **extra_env)
        try:
            failures += window_against_picture(binary, env_way, out_dir, name)
        finally:
            if server is not None:
                server.terminate()
                server.wait(timeout=30)
    return checked, failures


def start_server_without_shm():
    """Xvfb on a free display without MIT-SHM; (process, ":N"), or (None, why)."""
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                                   "-extension", "MIT-SHM", "-nolisten", "tcp"], pass_fds=(write_end,),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError as e:
        os.close(read_end)
        os.close(write_end)
        return None, str(e)
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    if not number.isdigit():
        server.kill()
        return None, "Xvfb named no display"
    return server, ":" + number


def window_against_picture(binary, env, out_dir, name):
    """One run of level 1 read back from its window mid-run against its own screenshot; 1 on failure."""
    from PIL import ImageGrab
    with tempfile.TemporaryDirectory() as tmp:
        script_path, shot_path = os.path.join(tmp, "script.txt"), os.path.join(tmp, "shot.png")
        with open(script_path, "w") as f:
            f.write("frames 420\n")
        proc = subprocess.Popen([binary, "--level", "1", "--script", script_path, "--data-dir",
                                 os.path.join(tmp, "d"), "--screenshot", shot_path],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                text=True)
        try:
            time.sleep(4)  # the level shown and at rest
            found = subprocess.run(["xdotool", "search", "--name", "^Quorvantile$", "getwindowgeometry",
                                    "--shell"], env=env, capture_output=True, text=True, timeout=30).stdout
            geometry = dict(line.split("=", 1) for line in found.split() if "=" in line)
            box = tuple(int(geometry[k]) for k in ("X", "Y")) if "X" in geometry else None
            grabbed = ImageGrab.grab(xdisplay=env["DISPLAY"]).convert("RGB") if box else None
            _, err = proc.communicate(timeout=60)
        except (OSError, subprocess.TimeoutExpired) as e:
            proc.kill()
            print(f"FAIL {name}: {e}")
            return 1
        if proc.returncode != 0 or box is None:
            print(f"FAIL {name}: the run exited with {proc.returncode}, window found: {box is not None}; "
                  f"{err.strip()[-300:]}")
            return 1
        shot = Image.open(shot_path).convert("RGB")
        window_png = os.path.join(out_dir, name + ".png")
        grabbed.crop((box[0], box[1], box[0] + shot.size[0], box[1] + shot.size[1])).save(window_png)
        figures, error = compare(window_png, shot_path)
    if error:
        print(f"FAIL {name}: {error}")
        return 1
    mean, close, far, _ = figures
    bad = mean >= MEAN_LIMIT or close < CLOSE_SHARE
    print(f"{'FAIL' if bad else 'ok  '} {name}: what the window shows against the game's picture: mean "
          f"difference {mean:.2f} levels, {close:.2%} of pixels close")
    return int(bad)


def check_quiet_without_sound(binary, env):
    """Where no sound device answers, the terminal gets the game's one warning and nothing of the sound
    libraries' own; returns (checked, failures)."""
    quiet_env = {k: v for k, v in env.items() if k != "SDL_AUDIODRIVER"}
    with tempfile.TemporaryDirectory() as tmp:
        try:
            proc = run(binary, ["--frames", "30", "--data-dir", os.path.join(tmp, "d")], quiet_env,
                       "the run on the system's own sound")
        except AssertionError as e:
            print(f"FAIL quiet terminal: {e}")
            return 1, 1
    foreign = [line for line in proc.stderr.splitlines() if line.startswith("ALSA lib")]
    if foreign:
        print(f"FAIL quiet terminal: {len(foreign)} lines of the sound library's own, first: {foreign[0]}")
        return 1, 1
    print(f"ok   quiet terminal: {len(proc.stderr.splitlines())} lines, none of the sound library's own")
    return 1, 0


def run(binary, args, env, what):
    proc = subprocess.run([binary] + args, env=env, capture_output=True, text=True, timeout=120)
    if proc.returncode != 0:
        raise AssertionError(f"{what} exited with {proc.returncode}: {proc.stderr.strip()}")
    return proc


def compare(desktop_png, headless_png):
    a = Image.open(desktop_png).convert("RGB")
    b = Image.open(headless_png).convert("RGB")
    if a.size != b.size and b.size == DESIGN:
        a = a.crop(fit(*a.size))  # a window of another shape: its design rectangle
    if a.size != b.size:
        return None, f"sizes differ: {a.size} against {b.size}"
    diff = ImageChops.difference(a, b)
    mean = sum(ImageStat.Stat(diff).mean) / 3
    pixels = a.size[0] * a.size[1]
    worst = [max(p) for p in diff.getdata()]
    close = sum(1 for w in worst if w <= CLOSE_LEVELS) / pixels
    far = sum(1 for w in worst if w > FAR_LEVELS) / pixels
    colours = len(set(b.getdata()))
    return (mean, close, far, colours), None


def comparable(dump_path):
    with open(dump_path) as f:
        state = json.load(f)
    return {k: state.get(k) for k in ("frame", "scene", "store", "director")}


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = sys.argv[1]
    binary = os.path.join(build, "quorvantile")
    out_dir = os.path.join(build, "desktop-screenshots")
    os.makedirs(out_dir, exist_ok=True)
    base_env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    if not base_env.get("DISPLAY"):
        print("screenshot test: no display (run it under xvfb-run)")
        return 1

    checked, failures = check_quiet_without_sound(binary, base_env)
    for drawing in RENDERERS:
        env = dict(base_env, QV_RENDERER=drawing)
        print(f"# the window drawing with {drawing}")
        more_checked, more_failures = check_cases(binary, env, out_dir, drawing)
        checked += more_checked
        failures += more_failures
    if checked == 0:
        print("screenshot test: no case had a picture to compare")
        return 1
    print(f"screenshot test: {checked} compared, {failures} failed; pictures in {out_dir}")
    return 1 if failures else 0


def check_cases(binary, env, out_dir, drawing):
    """Every case, the resizes and fullscreen with one way of drawing; returns (checked, failures)."""
    failures = 0
    checked = 0
    for case_name, extra, script in CASES:
        name = f"{case_name}-{drawing}"
        with tempfile.TemporaryDirectory() as tmp:
            args = list(extra)
            if script is not None:
                script_path = os.path.join(tmp, "script.txt")
                with open(script_path, "w") as f:
                    f.write(script)
                args += ["--script", script_path]
            desktop_png = os.path.join(out_dir, name + "-desktop.png")
            headless_png = os.path.join(out_dir, name + "-headless.png")
            desktop_dump = os.path.join(tmp, "desktop.json")
            headless_dump = os.path.join(tmp, "headless.json")
            try:
                run(binary, args + ["--data-dir", os.path.join(tmp, "d"), "--screenshot", desktop_png,
                                    "--dump", desktop_dump], env, "the desktop run")
                run(binary, ["--headless", "--host", "desktop"] + args +
                    ["--data-dir", os.path.join(tmp, "h"), "--screenshot", headless_png, "--dump", headless_dump],
                    env, "the headless run")
            except AssertionError as e:
                print(f"FAIL {name}: {e}")
                failures += 1
                continue
            figures, error = compare(desktop_png, headless_png)
            if error:
                print(f"FAIL {name}: {error}")
                failures += 1
                continue
            mean, close, far, colours = figures
            if colours <= 1:
                # Nothing drawn yet (the game's screens are not there): there is no picture to compare.
                print(f"skip {name}: the headless picture is a single colour")
                continue
            checked += 1
            problems = []
            if mean >= MEAN_LIMIT:
                problems.append(f"mean difference {mean:.2f} levels (limit {MEAN_LIMIT})")
            if close < CLOSE_SHARE:
                problems.append(f"only {close:.2%} of pixels close (need {CLOSE_SHARE:.1%})")
            if far > FAR_SHARE:
                problems.append(f"{far:.3%} of pixels far off (at most {FAR_SHARE:.2%})")
            if "--window-size" in extra:
                shot = Image.open(desktop_png).convert("RGB")
                wanted = extra[extra.index("--window-size") + 1]
                if "x".join(map(str, shot.size)) != wanted:
                    problems.append(f"the screenshot is {shot.size}, not the window's {wanted}")
                problems += band_problems(shot)
            if comparable(desktop_dump) != comparable(headless_dump):
                problems.append("the desktop and headless state dumps differ (scene, store or frame)")
            status = "FAIL" if problems else "ok  "
            print(f"{status} {name}: mean difference {mean:.2f} levels, {close:.2%} of pixels close, "
                  f"{far:.3%} far off"
                  + ("; " + "; ".join(problems) if problems else ""))
            failures += bool(problems)
    for more_checked, more_failures in (check_resizes(binary, env, out_dir, drawing), check_fullscreen(binary, env),
                                             check_held_to_display(binary, env),
                                             check_window_shows_picture(binary, env, out_dir, drawing)):
        checked += more_checked
        failures += more_failures
    return checked, failures


if __name__ == "__main__":
    sys.exit(main())
