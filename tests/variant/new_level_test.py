#!/usr/bin/env python3
"""One level past the shipped set and a theme row of its own, added to a copy of the levels
(add_level.cmake), give a level that plays with its theme's background and music, earns stars when won,
and has its button in the level list of its theme's page on theme selection.

Usage: new_level_test.py QUORVANTILE_GROWN LEVELS_FOLDER   (the grown copy the program was built from)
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


def theme_rows(folder):
    """The theme table's rows as word lists, in order."""
    with open(os.path.join(folder, "themes.txt"), encoding="utf-8") as f:
        return [line.split() for line in f if line[:1].isdigit()]


def main():
    game, folder = sys.argv[1], sys.argv[2]
    problems = []
    themes = theme_rows(folder)
    level = sum(int(t[0]) for t in themes)  # the added level, the last one
    background, music = themes[-1][1], themes[-1][2]
    what = "level %d" % level

    def expect(ok, message):
        if not ok:
            problems.append(message)

    with tempfile.TemporaryDirectory(prefix="qv-grown-") as tmp:
        data = os.path.join(tmp, "data")
        # The level plays in its theme: the theme row's background and music, its own rows.
        d = run(game, ["--level", str(level), "--data-dir", data], "wait 1\n", tmp)
        expect(d.get("game", {}).get("level") == level, what + " has no play scene")
        expect(d["game"]["board"][:2] == ["111111111", "........."], what + "'s rows: %s" % d["game"]["board"][:2])
        images = {n.get("image") for n in nodes(d["scene"])}
        expect(background in images, "no background %s on %s" % (background, what))
        played = [a.get("file") for a in d["audio"] if a["op"] == "playMusic"]
        expect(music in played, "%s plays %s, want %s" % (what, played, music))
        # Won with one shot (the top row bursts and the rest falls): stars and the score are kept.
        d = run(game, ["--level", str(level), "--data-dir", data], "wait 1\ntap 240 600\nwait 6\n", tmp)
        store = d["store"]
        stars = store.get("xinxinnumber%d" % level)
        expect(stars == 3, "%s won earns %s stars" % (what, stars))
        expect(store.get("levelscore%d" % level, 0) > 0, what + " keeps no score")
        expect(store.get("maxlevelpop") == level + 1, "maxlevelpop after %s: %s" % (what, store.get("maxlevelpop")))
        # Theme selection opens on the new theme's page (the theme of the max level); entering it lists the level.
        d = run(game, ["--data-dir", data], "wait 1\ntap 240 415\nwait 1\n", tmp)
        dots = [n for n in nodes(d["scene"]) if n.get("image") == "dian2.png"]
        # one a theme, and one for the player's levels after them
        expect(len(dots) == len(themes) + 1, "theme selection shows %d page dots for %d themes" % (len(dots), len(themes)))
        d = run(game, ["--data-dir", data], "wait 1\ntap 240 415\nwait 1\ntap 240 415\nwait 1\n", tmp)
        buttons = [n for n in nodes(d["scene"]) if n.get("type") == "LevelMenu"]
        expect(len(buttons) == 1, "the new theme's list has %d buttons" % len(buttons))
        planks = [n for b in buttons for n in nodes(b) if n.get("image") == "bangzi.png"]
        expect(len(planks) == 1, what + "'s button is not unlocked")
    for p in problems:
        print("new_level_test: " + p)
    print("new_level_test: " + ("FAILED" if problems else "ok"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
