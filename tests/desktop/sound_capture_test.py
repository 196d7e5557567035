#!/usr/bin/python3
"""The desktop's mixed sound never reaches full scale, even where effects pile onto the music; and the
settings' music volume is heard as set.

A scripted run of level 1 fires thirty shots, 0.6 s apart, into the field (bursts, falls, the shot and
landing sounds over the level's music) in a real window, with SDL's disk audio driver writing the mixer's
output to a file. Every sample of the capture must stay below full scale; the capture must hold sound
(the music and the effects did play) and the run must have burst bubbles.

Then the volume: one run sets the music to 30 % on the settings panel (the gear, seven steps down);
the title music of the next run, read from that store, must be 30 % as loud (RMS) as the title music of
a run with a fresh store, over the same seconds of the piece.

    xvfb-run -a /usr/bin/python3 tests/desktop/sound_capture_test.py BUILD_DIR
"""
import array
import json
import math
import os
import subprocess
import sys
import tempfile

SHOTS = 30
XS = [120, 300, 200, 260, 160, 320, 240, 100, 220, 280, 140, 180, 330, 110, 250]  # clear of the pause button
FULL_SCALE = 32767
MIN_BURSTS = 10


def script():
    lines = ["frames 30"]
    for k in range(SHOTS):
        lines += [f"tap {XS[k % len(XS)]} {600 + (k * 37) % 150}", "wait 0.6"]
    return "\n".join(lines) + "\n"


VOLUME_SET = ["frames 30", "tap 412 213", "frames 10"] + ["tap 96 556", "frames 4"] * 7 + ["tap 240 222", "frames 30"]
VOLUME_LISTEN = 5.0  # seconds of title music per capture
VOLUME_WINDOW = (1.0, 4.5)  # the seconds compared
VOLUME_EXPECTED, VOLUME_TOLERANCE = 0.30, 0.05


def capture_run(binary, tmp, name, data_dir, lines):
    """The disk-audio capture (16-bit stereo samples) and the dump of one scripted window run."""
    capture = os.path.join(tmp, name + ".raw")
    script_path = os.path.join(tmp, name + ".txt")
    dump = os.path.join(tmp, name + ".json")
    with open(script_path, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
    proc = subprocess.run([binary, "--script", script_path, "--data-dir", data_dir, "--dump", dump], env=env,
                          capture_output=True, text=True, timeout=300)
    if proc.returncode != 0:
        return None, None, f"the {name} run exited with {proc.returncode}: {proc.stderr.strip()}"
    samples = array.array("h")
    with open(capture, "rb") as f:
        samples.frombytes(f.read())
    with open(dump) as f:
        return samples, json.load(f), None


def rms(samples, start_s, end_s):
    part = samples[int(start_s * 44100) * 2:int(end_s * 44100) * 2]
    return math.sqrt(sum(v * v for v in part) / len(part)) if part else 0.0


def volume_check(binary, tmp):
    """Problems with the music volume set to 30 % on the settings panel (empty when it is heard as set)."""
    listen = [f"wait {VOLUME_LISTEN}"]
    full, _, error = capture_run(binary, tmp, "full", os.path.join(tmp, "full"), listen)
    if error:
        return [error]
    quiet_dir = os.path.join(tmp, "quiet")
    _, state, error = capture_run(binary, tmp, "set", quiet_dir, VOLUME_SET)
    if error:
        return [error]
    if state["store"].get("musicvolume") != 30 or state["store"].get("fwqewe") is False:
        return [f"the settings panel stored {state['store']} instead of the music at 30 %"]
    quiet, _, error = capture_run(binary, tmp, "quiet", quiet_dir, listen)
    if error:
        return [error]
    loud, soft = rms(full, *VOLUME_WINDOW), rms(quiet, *VOLUME_WINDOW)
    ratio = soft / loud if loud else 0.0
    print(f"# title music RMS {loud:.0f} at 100 %, {soft:.0f} at 30 %: ratio {ratio:.3f}")
    if loud < 100:
        return ["the title music was not heard at 100 %"]
    if abs(ratio - VOLUME_EXPECTED) > VOLUME_TOLERANCE:
        return [f"the music at 30 % sounds at {ratio * 100:.0f} % of full"]
    return []


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.join(sys.argv[1], "quorvantile")
    if not os.environ.get("DISPLAY"):
        print("sound capture test: no display (run it under xvfb-run)")
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        capture = os.path.join(tmp, "mix.raw")
        script_path = os.path.join(tmp, "script.txt")
        dump = os.path.join(tmp, "end.json")
        with open(script_path, "w") as f:
            f.write(script())
        env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=capture)
        proc = subprocess.run([binary, "--level", "1", "--script", script_path, "--data-dir", os.path.join(tmp, "d"),
                               "--dump", dump], env=env, capture_output=True, text=True, timeout=300)
        if proc.returncode != 0:
            print(f"FAIL the run exited with {proc.returncode}: {proc.stderr.strip()}")
            return 1
        # The mixer's own format: signed 16-bit samples in the machine's order, two channels.
        samples = array.array("h")
        with open(capture, "rb") as f:
            samples.frombytes(f.read())
        with open(dump) as f:
            state = json.load(f)
    bursts = sum(1 for r in state["audio"] if r.get("file") == "sound/bubbleconnectsnd.mp3")
    peak = max((abs(v) for v in samples), default=0)
    at_full = sum(1 for v in samples if v >= FULL_SCALE or v <= -FULL_SCALE)
    seconds = len(samples) / 2 / 44100
    peak_db = 20 * math.log10(peak / 32768) if peak else float("-inf")
    print(f"# {seconds:.1f} s captured, {bursts} burst sounds asked for, peak {peak_db:.1f} dBFS, "
          f"{at_full} samples at full scale")
    problems = []
    if seconds < SHOTS * 0.6 * 0.8:
        problems.append(f"only {seconds:.1f} s of sound were captured")
    if bursts < MIN_BURSTS:
        problems.append(f"only {bursts} bursts: the run is not the burst-heavy one it should be")
    if peak < 0.05 * 32768:
        problems.append("the capture is nearly silent")
    if at_full:
        problems.append(f"{at_full} samples at full scale")
    with tempfile.TemporaryDirectory() as tmp:
        problems += volume_check(binary, tmp)
    for p in problems:
        print("FAIL " + p)
    if not problems:
        print("sound capture test: ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
