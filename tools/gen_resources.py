#!/usr/bin/python3
"""Writes every picture, sprite sheet, particle description and sound of Quorvantile into resources/.

    /usr/bin/python3 tools/gen_resources.py [--out DIR] [--jobs N] [--only sheets|images|particles|sounds]

Every picture, sheet and particle texture is also drawn at twice the resolution into resources/hd/, under
the same names and with the same frame names: each picture there is exactly twice as wide and as tall as
its ordinary one, and each sheet keeps the ordinary sheet's layout at twice the scale, so a game drawn at
1.5 times its design size or more can show the sharper set with nothing else changed.

Needs Debian's python3-pil and python3-numpy, fonts-dejavu-core and lame. The output is the same, byte for
byte, on every run (tools/check_resources.py verifies it). See tools/README.md for what each file is for.
"""
import argparse
import multiprocessing
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import Image  # noqa: E402

from resgen import common, exitpages, feedback, mylevels, particles, settings, sheets, sounds, ui  # noqa: E402

HD_FOLDER = "hd"  # the double-resolution set, beside the ordinary one
HD_SCALE = 2

SHEETS = {
    "bubblewelcome": lambda: {**ui.welcome_frames(), **settings.welcome_frames()},
    "bubbleselectmap": ui.selectmap_frames,
    "bubblegameplay": lambda: {**ui.gameplay_frames(), **feedback.gameplay_frames(), **settings.gameplay_frames()},
    "bubblegamepause": lambda: {**ui.gamepause_frames(), **feedback.gamepause_frames(),
                                **settings.gamepause_frames()},
    "bubblemylevels": mylevels.frames,
}


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def save_image(img, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if path.endswith(".jpg"):
        img.convert("RGB").save(path, "JPEG", quality=86, optimize=False, progressive=False, subsampling=2)
    else:
        common.save_png(img, path)


def drawn_at(scale, make):
    """What make() draws with `scale` pixels per design point."""
    common.set_scale(scale)
    try:
        return make()
    finally:
        common.set_scale(1)


def double_set(make):
    """{name: picture} drawn by make() at 1x and at 2x, the 2x pictures exactly twice the 1x sizes (a text
    cropped to its ink can come out a pixel off at the larger size: it is fitted, so that a sprite shows the
    same size in points from either set)."""
    ordinary = drawn_at(1, make)
    sharp = drawn_at(HD_SCALE, make)
    assert sorted(ordinary) == sorted(sharp), "both sets hold the same names"
    for name, img in ordinary.items():
        size = (img.width * HD_SCALE, img.height * HD_SCALE)
        if sharp[name].size != size:
            sharp[name] = sharp[name].resize(size, Image.LANCZOS)
    return ordinary, sharp


def job_sheet(out, name):
    frames, hd_frames = double_set(SHEETS[name])
    atlas, rects = sheets.pack(frames)
    save_image(atlas, os.path.join(out, name + ".png"))
    write_text(os.path.join(out, name + ".plist"), sheets.plist_text(rects, name + ".png", atlas.size))
    hd_atlas, hd_rects = sheets.scaled_layout(hd_frames, rects, atlas.size, HD_SCALE)
    save_image(hd_atlas, os.path.join(out, HD_FOLDER, name + ".png"))
    write_text(os.path.join(out, HD_FOLDER, name + ".plist"),
               sheets.plist_text(hd_rects, name + ".png", hd_atlas.size))
    return ["%s.plist (%d frames, %dx%d; 2x %dx%d)" % (name, len(frames), atlas.width, atlas.height,
                                                        hd_atlas.width, hd_atlas.height)]


def save_both(out, ordinary, sharp):
    for rel, img in sorted(ordinary.items()):
        save_image(img, os.path.join(out, rel))
        save_image(sharp[rel], os.path.join(out, HD_FOLDER, rel))


def job_images(out):
    files, hd_files = double_set(lambda: {**exitpages.exit_files(), **settings.exit_files()})
    save_both(out, files, hd_files)
    return ["%d separate images (and their 2x)" % len(files)]


def job_particles(out):
    save_both(out, *double_set(particles.textures))
    d = particles.descriptions()
    for rel, text in d.items():
        write_text(os.path.join(out, rel), text)
    return ["%d particle descriptions" % len(d)]


def all_jobs(only=None):
    jobs = []
    if only in (None, "sheets"):
        jobs += [("sheet " + n, job_sheet, (n,)) for n in SHEETS]
    if only in (None, "images"):
        jobs.append(("images", job_images, ()))
    if only in (None, "particles"):
        jobs.append(("particles", job_particles, ()))
    if only in (None, "sounds"):
        for rel, fn in sounds.sound_jobs():
            jobs.append((rel, _sound, (rel,)))
    return jobs


_SOUNDS = None


def _sound(out, rel):
    global _SOUNDS
    if _SOUNDS is None:
        _SOUNDS = dict(sounds.sound_jobs())
    _SOUNDS[rel](out)
    return [rel]


def _run(args):
    title, fn, fargs, out = args
    t = time.time()
    res = fn(out, *fargs)
    return title, res, time.time() - t


def generate(out, jobs_n=None, only=None, verbose=True):
    out = os.path.abspath(out)
    os.makedirs(out, exist_ok=True)
    jobs = [(t, f, a, out) for t, f, a in all_jobs(only)]
    # the slowest first, so the pool finishes together
    jobs.sort(key=lambda j: 0 if j[0].startswith("sheet") else 1 if j[0] == "images" else 2)
    n = jobs_n or min(len(jobs), os.cpu_count() or 1)
    if n <= 1:
        results = [_run(j) for j in jobs]
    else:
        with multiprocessing.get_context("fork").Pool(n) as pool:
            results = pool.map(_run, jobs, chunksize=1)
    if verbose:
        for title, res, dt in results:
            print("  %-32s %5.1fs  %s" % (title, dt, "; ".join(res)))
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--out", default=os.path.join(here, "..", "resources"))
    ap.add_argument("--jobs", type=int, default=None)
    ap.add_argument("--only", choices=["sheets", "images", "particles", "sounds"])
    ap.add_argument("--quiet", action="store_true")
    a = ap.parse_args()
    t = time.time()
    generate(a.out, a.jobs, a.only, not a.quiet)
    if not a.quiet:
        print("resources written to %s in %.1fs" % (os.path.normpath(a.out), time.time() - t))


if __name__ == "__main__":
    main()
