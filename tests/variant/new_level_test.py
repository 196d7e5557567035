#!/usr/bin/env python3
"""A level 076 and a fourth theme row added to a copy of the levels (add_level.cmake) give a level that
plays with its theme's background and music, earns stars when won, and has its button in the level list
of its theme's page on theme selection.

Usage: new_level_test.py QUORVANTILE_076
"""
import json
import os
import subprocess
import sys
import tempfile


def run(game, args, script, folder):
    script_path = os.path.join(folder, "script.txt")
    with open(script_path, "w") as f:
        f.write(script)
    dump = os.path.join(folder, "dump.json")
    subprocess.run([game, "--headless", *args, "--script", script_path, "--dump", dump], check=True,
                   stdout=subprocess.DEVNULL)
    with open(dump) as f:
        return json.load(f)


def nodes(node, out=None):
    out = [] if out is None else out
    if node:
        out.append(node)
        for c in node.get("children", []):
            nodes(c, out)
    return out


def main():
    game = sys.argv[1]
    problems = []

    def expect(ok, what):
        if not ok:
            problems.append(what)

    with tempfile.TemporaryDirectory(prefix="qv-076-") as tmp:
        data = os.path.join(tmp, "data")
        # The level plays in its theme: the third theme's background and music, its own rows.
        d = run(game, ["--level", "76", "--data-dir", data], "wait 1\n", tmp)
        expect(d.get("game", {}).get("level") == 76, "level 76 has no play scene")
        expect(d["game"]["board"][:2] == ["111111111", "........."], "level 76's rows: %s" % d["game"]["board"][:2])
        images = {n.get("image") for n in nodes(d["scene"])}
        expect("spritebg3.png" in images, "no background on level 76")
        music = [a.get("file") for a in d["audio"] if a["op"] == "playMusic"]
        expect("sound/bg_game_3.mp3" in music, "level 76 plays %s" % music)
        # Won with one shot (the top row bursts and the rest falls): stars and the score are kept.
        d = run(game, ["--level", "76", "--data-dir", data], "wait 1\ntap 240 600\nwait 6\n", tmp)
        store = d["store"]
        expect(store.get("xinxinnumber76") == 3, "level 76 won earns %s stars" % store.get("xinxinnumber76"))
        expect(store.get("levelscore76", 0) > 0, "level 76 keeps no score")
        expect(store.get("maxlevelpop") == 77, "maxlevelpop after level 76: %s" % store.get("maxlevelpop"))
        # Theme selection opens on the fourth page (the theme of the max level); entering it lists level 76.
        d = run(game, ["--data-dir", data], "wait 1\ntap 240 415\nwait 1\n", tmp)
        dots = [n for n in nodes(d["scene"]) if n.get("image") == "dian2.png"]
        # one a theme, and one for the player's levels after them
        expect(len(dots) == 5, "theme selection shows %d page dots" % len(dots))
        d = run(game, ["--data-dir", data], "wait 1\ntap 240 415\nwait 1\ntap 240 415\nwait 1\n", tmp)
        buttons = [n for n in nodes(d["scene"]) if n.get("type") == "LevelMenu"]
        expect(len(buttons) == 1, "the fourth theme's list has %d buttons" % len(buttons))
        planks = [n for b in buttons for n in nodes(b) if n.get("image") == "bangzi.png"]
        expect(len(planks) == 1, "level 76's button is not unlocked")
    for p in problems:
        print("new_level_test: " + p)
    print("new_level_test: " + ("FAILED" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
