#!/usr/bin/env python3
"""Writes a script that plays a level with a shot every 1.5 s, aimed so that the shots burst groups.

    python3 bench/burst_script.py BUILD/quorvantile OUT.txt [--level N] [--seconds S] [--clock-start S]

The aims are chosen with the game itself, run headless: before each shot every aim on an arc over the
cannon is tried (the script so far, the shot, the 89 frames to the next one, a state dump), and the
shot that bursts the fewest bubbles is taken, so the level goes on bursting for the whole run instead
of being won early. When no aim bursts, the one that leaves the fewest bubbles is taken. A lost level is
started again with its Replay button. The desktop window plays the same game from the same script
(virtual time, the same clock start), so the bursts counted here are the ones it draws.

Prints one line: how many of the shots burst.
"""
import argparse
import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

FRAMES_PER_SHOT = 90          # a shot every 1.5 s at 60 frames a second
SETTLE_FRAMES = 30            # the play scene's entrance before the first shot
CANNON = (240, 115)           # design points, origin lower left
# The taps lie on a half ellipse over the cannon, inside the field, clear of the swap bubble and the
# pause button.
AIM_HALF_WIDTH, AIM_HEIGHT = 225, 320
AIM_ANGLES = range(14, 167, 4)
REPLAY_TAP = "tap 320 310"    # the failed level's Replay button
WAIT = "frames %d" % (FRAMES_PER_SHOT - 1)  # a tap takes one frame
SWAP_TAP = "tap 376 129"      # the waiting bubble: it changes places with the ready one
SWAP_FRAMES = 15              # the hop between the two places


def aims():
    for a in AIM_ANGLES:
        r = math.radians(a)
        yield "tap %d %d" % (round(CANNON[0] + AIM_HALF_WIDTH * math.cos(r)), round(CANNON[1] + AIM_HEIGHT * math.sin(r)))


def shots():
    """Every shot that can be made: each aim with the ready bubble, and each after swapping it for the
    waiting one. A shot takes FRAMES_PER_SHOT frames in all."""
    for t in aims():
        yield [t, WAIT]
    for t in aims():
        yield [SWAP_TAP, "frames %d" % SWAP_FRAMES, t, "frames %d" % (FRAMES_PER_SHOT - SWAP_FRAMES - 3)]


LAST_ERROR = [""]  # the last failed run's reason, for the message


def run(binary, level, clock, lines):
    """The game's state after the script `lines`, played headless; None when the run failed (the reason
    in LAST_ERROR)."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        path = f.name
    try:
        out = subprocess.run([binary, "--headless", "--level", str(level), "--clock-start", str(clock),
                              "--script", path, "--dump", "-"], capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            LAST_ERROR[0] = (out.stderr.strip().splitlines() or ["exit status %d" % out.returncode])[-1]
            return None
        game = json.loads(out.stdout).get("game")
        if game is None:
            LAST_ERROR[0] = (out.stderr.strip().splitlines() or ["no play scene"])[-1]
        return game
    except (OSError, subprocess.TimeoutExpired, json.JSONDecodeError) as e:
        LAST_ERROR[0] = str(e)
        return None
    finally:
        os.unlink(path)


def can_burst(pool, a, lines, game):
    """Whether some aim, tried on a coarser arc, bursts after the script `lines` that ended in `game`."""
    if game["gameOver"]:
        return False
    before = bubbles(game)
    tried = [t for i, t in enumerate(shots()) if i % 2 == 0]
    results = pool.map(lambda t: run(a.binary, a.level, a.clock_start, lines + t), tried)
    return any(g is not None and g["shotCount"] > game["shotCount"] and bubbles(g) < before for g in results)


def bubbles(game):
    return sum(c != "." for row in game["board"] for c in row)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("binary")
    p.add_argument("out")
    p.add_argument("--level", type=int, default=1)
    p.add_argument("--seconds", type=int, default=30)
    p.add_argument("--clock-start", type=int, default=1700000000)
    a = p.parse_args()
    if a.seconds * 60 < SETTLE_FRAMES + FRAMES_PER_SHOT:
        sys.exit("burst_script: --seconds must leave room for one shot")

    lines = ["frames %d" % SETTLE_FRAMES]
    start = run(a.binary, a.level, a.clock_start, lines)
    if start is None:
        sys.exit("burst_script: the game does not run headless (%s --headless --level %d): %s"
                 % (a.binary, a.level, LAST_ERROR[0]))
    count = (a.seconds * 60 - SETTLE_FRAMES) // FRAMES_PER_SHOT
    burst = 0
    last_burst = False
    pattern = ""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        game = start
        for _ in range(count):
            if game["gameOver"]:
                lines += [REPLAY_TAP, WAIT]
                pattern += "r"
                last_burst = False
                game = run(a.binary, a.level, a.clock_start, lines)
                if game is None:
                    sys.exit("burst_script: the replayed level does not run")
                continue
            before = bubbles(game)
            tried = list(shots())
            results = list(pool.map(lambda t: run(a.binary, a.level, a.clock_start, lines + t), tried))
            scored = []
            # After a burst the next shot keeps the field (bursting every other shot lasts the whole
            # run); after a shot that did not burst, the smallest burst is taken.
            want_burst = not last_burst
            for tap, g in zip(tried, results):
                if g is None or g["shotCount"] <= game["shotCount"]:
                    continue  # the tap did not fire
                left = bubbles(g)
                bursts = left < before  # the shot's own bubble and more went
                scored.append((bursts != want_burst, -left, tap, g))
            if not scored:
                sys.exit("burst_script: no aim fires a shot after %d shots" % (game["shotCount"] - 1))
            scored.sort(key=lambda s: s[:2])
            best = scored[0]
            if not want_burst:
                # Of the shots that keep the field, the first after which some aim bursts.
                for s in scored:
                    if s[0]:
                        break
                    if can_burst(pool, a, lines + s[2], s[3]):
                        best = s
                        break
            last_burst = bubbles(best[3]) < before
            burst += last_burst
            pattern += "B" if last_burst else "."
            lines += best[2]
            game = best[3]
    lines.append("frames %d" % (a.seconds * 60 - SETTLE_FRAMES - count * FRAMES_PER_SHOT))
    with open(a.out, "w") as f:
        f.write("# level %d from clock start %d: a shot every 1.5 s, aimed to burst (bench/burst_script.py)\n"
                % (a.level, a.clock_start))
        f.write("\n".join(lines) + "\n")
    print("burst_script: %d of %d shots burst (%s: B burst, . did not, r replay); the level ended with score %d, "
          "%d bubbles left" % (burst, count, pattern, game["score"], bubbles(game)))


if __name__ == "__main__":
    main()
