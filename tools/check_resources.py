#!/usr/bin/python3
"""Checks resources/: that it is complete and that it is what the generator makes.

    /usr/bin/python3 tools/check_resources.py [--resources DIR] [--skip-regen] [--src DIR]

1. Completeness: every name in tools/resource_names.txt exists (frames in the sheet named there, files
   under resources/), and every resource name quoted in the game code (src/**/*.cpp, *.h: strings ending in
   .png, .jpg, .plist, .mp3 or .wav; printf patterns such as "bubble_%d.png" are expanded over 0..10 and
   must match at least one picture) is a frame of one of the sheets or a file. Also: each sheet's atlas
   exists, is at most 2048 x 2048 and holds all its frames; each particle description names an existing
   texture.
   The double-resolution set: every picture has its twin under resources/hd/, exactly twice as wide and as
   tall; every sheet has its twin there with the same frame names, each frame at twice the rectangle; an
   atlas there is at most 4096 x 4096; nothing under hd/ lacks its ordinary picture.
2. Reproducibility: the generator is run into a temporary folder and its output compared with resources/,
   byte for byte, in both directions (missing, extra and differing files are listed).
3. With --game BIN (or $QV_GAME): the game is driven headless through every screen and overlay it can reach
   by script (start screen and its toggles, theme selection on every page, level select, how-to-play, the
   exit page and both more-games pages, play scenes of each world with a shot, a burst, the pause panel,
   the warning line and the level-failed overlay with its more-games page, the settings panel from the start
   screen and from the pause panel, the desktop's plain quit confirmation, the player's levels and the
   editor, and three sessions with the sharp set, --hd); any log line about a missing or
   damaged frame, image, sheet or particle description fails the check, and so does a sound it plays that
   resources/ lacks.

4. Sound levels: every sound under resources/sound, decoded (the MP3s with lame), peaks below -1 dBFS, so
   that the game's mix has headroom before anything reaches full scale.

Exit status 0 when everything holds, 1 otherwise, with one line per problem.
"""
import argparse
import array
import filecmp
import os
import re
import subprocess
import sys
import tempfile
import wave
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
SHEETS = ["bubblewelcome.plist", "bubbleselectmap.plist", "bubblegameplay.plist", "bubblegamepause.plist",
          "bubblemylevels.plist"]
NAME_RE = re.compile(r'"([A-Za-z0-9_./%-]+\.(?:png|jpg|plist|mp3|wav))"')


def plist_root(path):
    root = ET.parse(path).getroot()
    return parse_value(root.find("dict"))


def parse_value(el):
    if el.tag == "dict":
        out, key = {}, None
        for ch in el:
            if ch.tag == "key":
                key = ch.text or ""
            else:
                out[key] = parse_value(ch)
        return out
    if el.tag == "array":
        return [parse_value(ch) for ch in el]
    if el.tag in ("true", "false"):
        return el.tag == "true"
    if el.tag == "integer":
        return int(el.text)
    if el.tag == "real":
        return float(el.text)
    return el.text or ""


HD_FOLDER, HD_SCALE = "hd", 2
MAX_ATLAS = 2048
PICTURE_EXT = (".png", ".jpg")


def read_sheets(res, problems, max_atlas=MAX_ATLAS):
    return {sheet: set(rects) for sheet, rects in sheet_rects(res, problems, max_atlas).items()}


def sheet_rects(res, problems, max_atlas=MAX_ATLAS):
    frames = {}  # sheet -> {frame name: (x, y, w, h)}
    for sheet in SHEETS:
        path = os.path.join(res, sheet)
        if not os.path.isfile(path):
            problems.append("missing sprite sheet %s" % sheet)
            frames[sheet] = {}
            continue
        try:
            d = plist_root(path)
        except ET.ParseError as e:
            problems.append("sprite sheet %s is not a valid property list: %s" % (sheet, e))
            frames[sheet] = {}
            continue
        meta = d.get("metadata", {})
        tex = meta.get("textureFileName", "")
        size = tuple(int(v) for v in re.findall(r"-?\d+", meta.get("size", "")))
        tex_path = os.path.join(res, os.path.dirname(sheet), tex)
        if not tex or not os.path.isfile(tex_path):
            problems.append("sprite sheet %s: atlas %r is missing" % (sheet, tex))
        else:
            from PIL import Image
            with Image.open(tex_path) as im:
                if im.size != size:
                    problems.append("sprite sheet %s: atlas is %dx%d, the sheet says %s" % ((sheet,) + im.size + (size,)))
                if im.width > max_atlas or im.height > max_atlas:
                    problems.append("sprite sheet %s: atlas %dx%d is larger than %dx%d" % (
                        (sheet,) + im.size + (max_atlas, max_atlas)))
        names = {}
        for name, fr in d.get("frames", {}).items():
            x, y, w, h = (int(v) for v in re.findall(r"-?\d+", fr.get("frame", "")))
            names[name] = (x, y, w, h)
            if len(size) == 2 and (x < 0 or y < 0 or x + w > size[0] or y + h > size[1]):
                problems.append("sprite sheet %s: frame %s lies outside the atlas" % (sheet, name))
        frames[sheet] = names
    return frames


def code_names(src):
    found = {}
    for dirpath, _, files in os.walk(src):
        for fn in sorted(files):
            if not fn.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, fn)
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    for m in NAME_RE.finditer(line):
                        found.setdefault(m.group(1), "%s:%d" % (os.path.relpath(path, ROOT), lineno))
    # The theme table names the play backgrounds, the music and the theme-selection pages.
    themes = os.path.join(ROOT, "resources", "levels", "themes.txt")
    if os.path.isfile(themes):
        with open(themes, encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                if line.strip().startswith("#"):
                    continue
                for word in line.split():
                    if re.fullmatch(r"[A-Za-z0-9_./-]+\.(?:png|jpg|plist|mp3|wav)", word):
                        found.setdefault(word, "resources/levels/themes.txt:%d" % lineno)
    return found


def check_completeness(res, src, problems):
    frames = read_sheets(res, problems)
    all_frames = set().union(*frames.values())

    def exists(name):
        return name in all_frames or os.path.isfile(os.path.join(res, name))

    listed = os.path.join(HERE, "resource_names.txt")
    count = 0
    with open(listed, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            count += 1
            kind = line[0]
            if kind == "sheet" and len(line) == 2:
                if not os.path.isfile(os.path.join(res, line[1])):
                    problems.append("missing sprite sheet %s (resource_names.txt:%d)" % (line[1], lineno))
            elif kind == "frame" and len(line) == 3:
                sheet = line[1] + ".plist"
                if line[2] not in frames.get(sheet, set()):
                    where = [s for s, n in frames.items() if line[2] in n]
                    problems.append("missing frame %s in %s%s (resource_names.txt:%d)" % (
                        line[2], sheet, " (it is in %s)" % ", ".join(where) if where else "", lineno))
            elif kind == "file" and len(line) == 2:
                if not os.path.isfile(os.path.join(res, line[1])):
                    problems.append("missing file %s (resource_names.txt:%d)" % (line[1], lineno))
            else:
                problems.append("resource_names.txt:%d: cannot read %r" % (lineno, " ".join(line)))
    used = code_names(src) if os.path.isdir(src) else {}
    for name, where in sorted(used.items()):
        if "%" in name:
            pattern = re.sub(r"%0?\d*d", "%d", name)
            try:
                hits = [i for i in range(0, 128) if exists(pattern % i)]
            except (TypeError, ValueError):
                problems.append("%s: cannot expand the pattern %r" % (where, name))
                continue
            if not hits:
                problems.append("%s: no picture matches %r" % (where, name))
        elif not exists(name):
            problems.append("%s: %r is neither a frame of the sheets nor a file under resources/" % (where, name))
    # particle textures
    par = os.path.join(res, "par")
    if os.path.isdir(par):
        for fn in sorted(os.listdir(par)):
            if fn.endswith(".plist"):
                try:
                    d = plist_root(os.path.join(par, fn))
                except ET.ParseError as e:
                    problems.append("par/%s is not a valid property list: %s" % (fn, e))
                    continue
                tex = d.get("textureFileName", "")
                if not tex or not os.path.isfile(os.path.join(par, tex)):
                    problems.append("par/%s: texture %r is missing" % (fn, tex))
                if d.get("duration", -1) >= 0 and d.get("particleLifespan", 0) + d.get("particleLifespanVariance", 0) > 5:
                    problems.append("par/%s: a finite burst whose particles live longer than 5 s" % fn)
    return count, len(used)


def pictures(res):
    """Every picture file under res, by its path relative to res (the hd/ folder left out)."""
    out = set()
    for dirpath, dirs, files in os.walk(res):
        if dirpath == res and HD_FOLDER in dirs:
            dirs.remove(HD_FOLDER)
        out.update(os.path.relpath(os.path.join(dirpath, fn), res) for fn in files if fn.endswith(PICTURE_EXT))
    return out


def check_double_set(res, problems):
    """The hd/ twins of every picture and sheet. Returns how many pictures have one."""
    from PIL import Image
    hd = os.path.join(res, HD_FOLDER)
    ordinary, sharp = pictures(res), pictures(hd) if os.path.isdir(hd) else set()
    for rel in sorted(sharp - ordinary):
        problems.append("%s/%s has no ordinary picture %s" % (HD_FOLDER, rel, rel))
    for rel in sorted(ordinary - sharp):
        problems.append("%s has no double-resolution twin %s/%s" % (rel, HD_FOLDER, rel))
    for rel in sorted(ordinary & sharp):
        with Image.open(os.path.join(res, rel)) as a, Image.open(os.path.join(hd, rel)) as b:
            if b.size != (a.width * HD_SCALE, a.height * HD_SCALE):
                problems.append("%s/%s is %dx%d, not twice %s's %dx%d" % ((HD_FOLDER, rel) + b.size + (rel,) + a.size))
    ones = sheet_rects(res, [])
    twos = sheet_rects(hd, problems, MAX_ATLAS * HD_SCALE) if os.path.isdir(hd) else {}
    for sheet, rects in ones.items():
        twin = twos.get(sheet, {})
        if set(twin) != set(rects):
            problems.append("%s/%s: frames differ from %s's (%s)" % (
                HD_FOLDER, sheet, sheet, ", ".join(sorted(set(twin) ^ set(rects))[:5])))
        for name in sorted(set(twin) & set(rects)):
            if twin[name] != tuple(v * HD_SCALE for v in rects[name]):
                problems.append("%s/%s: frame %s is not twice its rectangle in %s" % (HD_FOLDER, sheet, name, sheet))
    return len(ordinary & sharp)


def check_reproduced(res, problems):
    sys.path.insert(0, HERE)
    import gen_resources
    with tempfile.TemporaryDirectory(prefix="qv-resources-") as tmp:
        gen_resources.generate(tmp, verbose=False)
        fresh = set()
        for dirpath, _, files in os.walk(tmp):
            for fn in files:
                fresh.add(os.path.relpath(os.path.join(dirpath, fn), tmp))
        have = set()
        for dirpath, _, files in os.walk(res):
            for fn in files:
                have.add(os.path.relpath(os.path.join(dirpath, fn), res))
        # The levels have their own generator and check (tools/design_levels.py --check).
        have = {rel for rel in have if not rel.startswith("levels" + os.sep)}
        for rel in sorted(fresh - have):
            problems.append("not committed: the generator writes %s, resources/ lacks it" % rel)
        for rel in sorted(have - fresh):
            problems.append("stale: resources/%s is not written by the generator" % rel)
        differ = [rel for rel in sorted(fresh & have)
                  if not filecmp.cmp(os.path.join(tmp, rel), os.path.join(res, rel), shallow=False)]
        for rel in differ:
            problems.append("differs: resources/%s is not what the generator writes now "
                            "(re-run tools/gen_resources.py and commit)" % rel)
        return len(fresh)


def _seconds_to_lost_level():
    """Level 1 left alone crosses the fail line at its fifth timed advance; its panel has long slid in 10 s on."""
    sys.path.insert(0, HERE)
    from resgen import rules
    return 5 * rules.values()["kAdvanceInterval"] + 10


# (name, extra arguments, script)
SESSIONS = [
    ("start screen and toggles", [], "frames 60\ntap 182 276\nframes 5\ntap 182 276\nframes 5\n"
                                     "tap 69 336\nframes 5\ntap 69 336\nframes 5\n"),
    ("theme selection", [], "wait 1\ntap 240 415\nwait 1\ndown 400 400\nmove 200 400\nup 200 400\nwait 1\n"
                            "down 400 400\nmove 200 400\nup 200 400\nwait 1\n"),
    ("level select", [], "wait 1\ntap 240 415\nwait 1\ntap 220 425\nwait 1.5\n"),
    ("how to play", [], "wait 1\ntap 297 273\nwait 1.5\n"),
    ("exit page and its more-games page", [], "wait 1\nback\nwait 1\ntap 240 40\nwait 1.5\n"),
    ("more-games page", [], "wait 1\ntap 414 333\nwait 1.5\n"),
    ("world 1: shot, burst, pause", ["--level", "1"], "wait 1\ntap 240 600\nwait 1\ntap 385 676\nwait 1\n"),
    ("world 2: shot, pause", ["--level", "26"], "wait 1\ntap 240 600\nwait 1\ntap 385 676\nwait 1\n"),
    ("world 3: shot, pause", ["--level", "51"], "wait 1\ntap 240 600\nwait 1\ntap 385 676\nwait 1\n"),
    ("warning line, level failed, more", ["--level", "1"],
     "wait %g\ntap 232 303\nwait 1.5\n" % _seconds_to_lost_level()),
    ("settings panel, its switches", ["--host", "desktop"], "wait 1\ntap 412 213\nwait 0.5\ntap 96 556\n"
                                                            "tap 370 390\ntap 370 318\nwait 0.5\n"),
    ("settings over the pause panel", ["--level", "1"], "wait 1\ntap 385 676\nwait 1\ntap 240 250\nwait 0.5\n"),
    ("plain quit confirmation", ["--host", "desktop"], "wait 1\nback\nwait 1\n"),
    ("my levels and the editor", [], "wait 1\ntap 240 415\nwait 1\n" +
     "down 400 400\nmove 200 400\nup 200 400\nwait 1\n" * 3 +
     "tap 240 400\nwait 1\ntap 88 218\nwait 1\ntap 69 731\nframes 3\ntap 240 114\nframes 3\n"),
    ("sharp set: my levels and the editor", ["--hd"], "wait 1\ntap 240 415\nwait 1\n" +
     "down 400 400\nmove 200 400\nup 200 400\nwait 1\n" * 3 +
     "tap 240 400\nwait 1\ntap 88 218\nwait 1\ntap 69 731\nframes 3\n"),
    # the sharp set: every sheet (the start screen loads them all) and the play scene's effects
    ("sharp set: start screen, how to play", ["--hd"], "wait 1\ntap 297 273\nwait 1.5\n"),
    ("sharp set: world 1, shot, pause", ["--hd", "--level", "1"], "wait 1\ntap 240 600\nwait 1\ntap 385 676\nwait 1\n"),
]
BAD_LOG = re.compile(r"not found|cannot load|cannot decode|malformed|missing|damaged|not a PNG", re.I)


def check_game(game, res, problems):
    import json
    import subprocess
    with tempfile.TemporaryDirectory(prefix="qv-sessions-") as tmp:
        for i, (name, extra, script) in enumerate(SESSIONS):
            dump = os.path.join(tmp, "dump%d.json" % i)
            cmd = [game, "--headless", "--resources", res, "--data-dir", os.path.join(tmp, "data%d" % i),
                   "--script", "-", "--dump", dump] + extra
            r = subprocess.run(cmd, input=script, capture_output=True, text=True, timeout=120)
            if r.returncode != 0:
                problems.append("session %r: the game exited with status %d: %s" % (
                    name, r.returncode, (r.stderr or r.stdout).strip().splitlines()[-1:]))
                continue
            lines = set((r.stdout + r.stderr).splitlines())
            try:
                with open(dump, encoding="utf-8") as f:
                    state = json.load(f)
            except (OSError, ValueError) as e:
                problems.append("session %r: no state dump (%s)" % (name, e))
                continue
            lines.update(state.get("log", []))
            for line in sorted(lines):
                if BAD_LOG.search(line):
                    problems.append("session %r: %s" % (name, line))
            for ev in state.get("audio", []):
                f = ev.get("file")
                if f and not os.path.isfile(os.path.join(res, f)):
                    problems.append("session %r: plays %s, which resources/ lacks" % (name, f))
    return len(SESSIONS)


PEAK_LIMIT_DBFS = -1.0


def wav_peak(path):
    """The highest absolute sample of a 16-bit WAV file, as a share of full scale."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("not 16-bit")
        samples = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        samples.byteswap()
    return max((abs(v) for v in samples), default=0) / 32768.0


def check_sound_levels(res, problems):
    """Every sound's decoded peak stays below PEAK_LIMIT_DBFS. Returns how many were measured."""
    folder = os.path.join(res, "sound")
    limit = 10 ** (PEAK_LIMIT_DBFS / 20)
    measured = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            path = os.path.join(folder, name)
            if name.endswith(".mp3"):
                decoded = os.path.join(tmp, name + ".wav")
                done = subprocess.run(["lame", "--quiet", "--decode", path, decoded], capture_output=True)
                if done.returncode != 0:
                    problems.append("sound/%s cannot be decoded: %s" % (name, done.stderr.decode().strip()))
                    continue
                path = decoded
            elif not name.endswith(".wav"):
                continue
            try:
                peak = wav_peak(path)
            except (wave.Error, ValueError, EOFError) as e:
                problems.append("sound/%s cannot be read: %s" % (name, e))
                continue
            measured += 1
            if peak >= limit:
                problems.append("sound/%s peaks at %.2f of full scale, not below %.0f dBFS" % (name, peak, PEAK_LIMIT_DBFS))
    return measured


def main():
    ap = argparse.ArgumentParser(description="Checks that resources/ is complete and reproducible.")
    ap.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    ap.add_argument("--src", default=os.path.join(ROOT, "src"))
    ap.add_argument("--skip-regen", action="store_true", help="only check completeness")
    ap.add_argument("--game", default=os.environ.get("QV_GAME"),
                    help="the quorvantile executable: also walk the screens headless")
    a = ap.parse_args()
    problems = []
    listed, used = check_completeness(a.resources, a.src, problems)
    twins = check_double_set(a.resources, problems)
    sounds = check_sound_levels(a.resources, problems)
    generated = None
    if not a.skip_regen:
        generated = check_reproduced(a.resources, problems)
    sessions = None
    if a.game:
        sessions = check_game(os.path.abspath(a.game), os.path.abspath(a.resources), problems)
    problems = list(dict.fromkeys(problems))
    for p in problems:
        print("check_resources: " + p)
    if problems:
        print("check_resources: FAILED (%d problem%s)" % (len(problems), "" if len(problems) == 1 else "s"))
        return 1
    print("check_resources: ok: %d listed names, %d names used by the game code, %d pictures with their 2x twin, "
          "%d sounds below %.0f dBFS%s%s" % (
        listed, used, twins, sounds, PEAK_LIMIT_DBFS, "" if generated is None else ", %d files reproduced byte for byte" % generated,
        "" if sessions is None else ", %d headless sessions without a missing resource" % sessions))
    return 0


if __name__ == "__main__":
    sys.exit(main())
