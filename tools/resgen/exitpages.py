"""The separate image files: the dimming picture "dowawq.png" and everything under exit/.

The exit page is laid out on the 480 x 800 screen; the more-games page on its own 720 x 1280 design
(its openers scale it by 2/3 x 0.625). The promoted games are our own made-up titles."""
import random

from PIL import Image, ImageDraw

from . import common
from .common import (BUBBLE_COLORS, fill_mask, glossy_ball, icon, inner_shade, mask_from, new, panel, paste,
                     paste_center, pill_button, radial, rgb, rrect_mask, shade, shadow_of, star_points, text_image,
                     vgradient, ellipse_mask, with_shadow, at, blur, layer, pixel_size)
from .ui import BLUE, GREEN, GREY, NAVY, ORANGE, PURPLE, RED, panel_title, round_toggle, title_text

GAMES = [
    ("Tilewind", "Slide tiles, ride the wind", "#2f7cf6", "tiles"),
    ("Orbitto", "Keep the planets spinning", "#a352f2", "orbit"),
    ("Crumble Cove", "Dig for treasure, block by block", "#ff8a1f", "blocks"),
    ("Hopsy Frog", "Leap across a thousand ponds", "#3ccf5c", "frog"),
    ("Lumen Lines", "Connect the lights", "#f7c531", "lines"),
    ("Pebble Pop", "A calm stone-matching puzzle", "#2ec4c6", "pebbles"),
    ("Kite Rally", "Race kites over the hills", "#f0424f", "kite"),
    ("Moss Garden", "Grow a tiny world", "#5bbf4a", "leaf"),
    ("Starloom", "Weave the constellations", "#4a5fd6", "star"),
    ("Fizz Factory", "Mix, shake and fizz", "#ff5fa2", "bottle"),
]


def dim_picture():
    """dowawq.png: a dark, opaque shade; drawn at opacity 150-200 it dims whatever is under it. 1200 tall,
    so it covers the screen even when centred at (240, 560); one point wide, as its colours change only
    from top to bottom: the game stretches it across the screen (a few kilobytes decoded, not 2 MiB)."""
    return vgradient(1, 1200, [(0, rgb("#0b1030")), (1, rgb("#141a48"))])


def app_icon(i, d=88):
    name, _, col, motif = GAMES[i]
    c = rgb(col)
    out = new(d, d)
    m = rrect_mask(d - 4, d - 4, 20)
    body = fill_mask(m, vgradient(d - 4, d - 4, [(0, shade(c, 0.3)), (1, shade(c, -0.3))]))
    body.alpha_composite(inner_shade(m, 2.5, (255, 255, 255, 130), 0, 2))
    s = d - 4
    lay = Image.new("L", pixel_size(s * 4, s * 4), 0)
    dr = ImageDraw.Draw(lay)
    S = lay.width
    if motif == "tiles":
        for ix in range(3):
            for iy in range(3):
                if (ix, iy) != (2, 2):
                    dr.rounded_rectangle([S * (0.16 + ix * 0.24), S * (0.16 + iy * 0.24), S * (0.36 + ix * 0.24),
                                          S * (0.36 + iy * 0.24)], radius=S * 0.03, fill=255)
    elif motif == "orbit":
        dr.ellipse([S * 0.36, S * 0.36, S * 0.64, S * 0.64], fill=255)
        dr.ellipse([S * 0.12, S * 0.3, S * 0.88, S * 0.7], outline=255, width=int(S * 0.04))
        dr.ellipse([S * 0.74, S * 0.56, S * 0.86, S * 0.68], fill=255)
    elif motif == "blocks":
        for (x, y) in [(0.15, 0.55), (0.42, 0.55), (0.28, 0.3), (0.6, 0.3)]:
            dr.rectangle([S * x, S * y, S * (x + 0.24), S * (y + 0.22)], fill=255)
    elif motif == "frog":
        dr.ellipse([S * 0.18, S * 0.34, S * 0.82, S * 0.84], fill=255)
        dr.ellipse([S * 0.18, S * 0.16, S * 0.42, S * 0.4], fill=255)
        dr.ellipse([S * 0.58, S * 0.16, S * 0.82, S * 0.4], fill=255)
        dr.ellipse([S * 0.25, S * 0.22, S * 0.35, S * 0.32], fill=0)
        dr.ellipse([S * 0.65, S * 0.22, S * 0.75, S * 0.32], fill=0)
    elif motif == "lines":
        pts = [(0.2, 0.25), (0.5, 0.5), (0.8, 0.3), (0.7, 0.78), (0.3, 0.72)]
        dr.line([(S * x, S * y) for x, y in pts], fill=255, width=int(S * 0.05))
        for x, y in pts:
            dr.ellipse([S * (x - 0.07), S * (y - 0.07), S * (x + 0.07), S * (y + 0.07)], fill=255)
    elif motif == "pebbles":
        for (x, y, r) in [(0.35, 0.4, 0.16), (0.64, 0.45, 0.13), (0.45, 0.7, 0.12)]:
            dr.ellipse([S * (x - r), S * (y - r * 0.8), S * (x + r), S * (y + r * 0.8)], fill=255)
    elif motif == "kite":
        dr.polygon([(S * 0.5, S * 0.1), (S * 0.78, S * 0.4), (S * 0.5, S * 0.72), (S * 0.22, S * 0.4)], fill=255)
        dr.line([(S * 0.5, S * 0.72), (S * 0.44, S * 0.8), (S * 0.56, S * 0.86), (S * 0.48, S * 0.94)], fill=255,
                width=int(S * 0.03))
    elif motif == "leaf":
        dr.ellipse([S * 0.22, S * 0.14, S * 0.78, S * 0.86], fill=255)
        dr.line([(S * 0.5, S * 0.22), (S * 0.5, S * 0.92)], fill=0, width=int(S * 0.04))
    elif motif == "star":
        dr.polygon(star_points(S * 0.5, S * 0.53, S * 0.38, S * 0.16), fill=255)
    elif motif == "bottle":
        dr.rounded_rectangle([S * 0.3, S * 0.36, S * 0.7, S * 0.88], radius=S * 0.1, fill=255)
        dr.rectangle([S * 0.42, S * 0.14, S * 0.58, S * 0.4], fill=255)
        for (x, y, r) in [(0.45, 0.6, 0.04), (0.58, 0.72, 0.05), (0.5, 0.5, 0.03)]:
            dr.ellipse([S * (x - r), S * (y - r), S * (x + r), S * (y + r)], fill=0)
    lay = lay.resize(pixel_size(s, s), Image.LANCZOS)
    sh = Image.new("L", lay.size, 0)
    sh.paste(lay.filter(blur(2)), at(0, 2))
    body.alpha_composite(fill_mask(sh, shade(c, -0.6)[:3] + (120,)))
    body.alpha_composite(fill_mask(lay, (255, 255, 255, 255)))
    paste(out, shadow_of(body, 2, (0, 0, 30, 110)), 2, 4)
    paste(out, body, 2, 2)
    return out


def description(i):
    """exit/desc%d.png: the game's name and one line about it, 470 x 90, left aligned (the icon is on the
    left of the row, the Get badge on the right)."""
    name, blurb, col, _ = GAMES[i]
    out = new(470, 90)
    n = text_image(name, 34, fill=NAVY)
    b = text_image(blurb, 22, fill=rgb("#4a5894"), weight="regular", max_width=340)
    paste(out, n, 40, 14)
    paste(out, b, 40, 58)
    # five little stars of rating under nothing: keep the row light
    return out


def promo_picture():
    """exit/bgbgbg.jpg: the promoted game's poster, 400 x 480."""
    w, h = 400, 480
    rng = random.Random(5)
    img = vgradient(w, h, [(0, rgb("#ff9ac4")), (0.5, rgb("#b58cff")), (1, rgb("#5a6df0"))])
    for i in range(16):
        k = rng.randint(0, 6)
        d = rng.randint(26, 56)
        x = rng.uniform(w * 0.02, w * 0.13) if i % 2 else rng.uniform(w * 0.87, w * 0.98)
        paste_center(img, glossy_ball(d, BUBBLE_COLORS[k][1], k), x, rng.uniform(h * 0.05, h * 0.66))
    for i in range(9):
        k = rng.randint(0, 6)
        paste_center(img, glossy_ball(44, BUBBLE_COLORS[k][1], k), 24 + i * 44, h - 30 - (i % 2) * 30)
    img.alpha_composite(vgradient(w, h, [(0, (0, 0, 0, 0)), (0.55, (0, 0, 0, 0)), (1, (20, 10, 60, 120))]))
    ic = app_icon(0, 130)
    paste_center(img, ic, w / 2, 130)
    t = title_text(GAMES[0][0], 52, max_width=360)
    paste_center(img, t, w / 2, 250)
    sub = text_image("Our newest puzzle - free to try", 20, stroke=2, stroke_fill=(40, 20, 90, 200))
    paste_center(img, sub, w / 2, 300)
    btn = pill_button(230, 74, "Get it", *GREEN, text_size=30)
    paste_center(img, btn, w / 2, 400)
    frame = new(w, h)
    m, d = layer(w, h)
    d.rectangle([0, 0, w - 1 / common.S, h - 1 / common.S], outline=255, width=4)
    frame.alpha_composite(fill_mask(m, (255, 255, 255, 200)))
    img.alpha_composite(frame)
    return img.convert("RGB")


def exit_files():
    f = {}
    f["dowawq.png"] = dim_picture()
    f["exit/bgbg.png"] = vgradient(480, 800, [(0, (8, 12, 40, 200)), (1, (20, 26, 72, 215))])
    prompt = panel(460, 640, r=36)
    paste_center(prompt, text_image("Before you go...", 26, fill=NAVY), 230, 44)
    paste_center(prompt, text_image("Thanks for playing!", 26, fill=NAVY), 230, 590)
    f["exit/promptbg.png"] = prompt
    bar = new(480, 40)
    bm = mask_from(480, 40, lambda d, s: d.rounded_rectangle([-30 * s, -30 * s, (480 + 30) * s, 40 * s - 1],
                                                             radius=18 * s, fill=255))
    bar.alpha_composite(fill_mask(bm, vgradient(480, 40, [(0, rgb("#27318a")), (1, rgb("#4a5fd6"))])))
    t = title_text("Exit Quorvantile?", 26, stroke=3)
    paste_center(bar, t, 240, 20)
    f["exit/exittitle.png"] = bar
    f["exit/bgbgbg.jpg"] = promo_picture()
    for name, label, col in [("exitcancelbtn", "Cancel", BLUE), ("exitgamebtn", "Exit", RED),
                             ("exitmorebtn", "More games", PURPLE)]:
        for p in (0, 1):
            f["exit/%s%d.png" % (name, p + 1)] = pill_button(148, 66, label, *col, pressed=bool(p), text_size=22)
    # more-games page, 720 x 1280 design
    top = new(720, 120)
    tm = mask_from(720, 120, lambda d, s: d.rounded_rectangle([-40 * s, -40 * s, 760 * s, 120 * s - 1],
                                                              radius=40 * s, fill=255))
    top.alpha_composite(fill_mask(tm, vgradient(720, 120, [(0, rgb("#27318a")), (1, rgb("#4a5fd6"))])))
    top.alpha_composite(inner_shade(tm, 4, (255, 255, 255, 110), 0, -4))
    t = title_text("More games", 56, stroke=4)
    paste_center(top, t, 360, 60)
    f["exit/topmenubg.png"] = top
    for p in (0, 1):
        f["exit/closebtn%d.png" % (p + 1)] = round_close(96, bool(p))
    for p in (0, 1):
        f["exit/moregamesbtn%d.png" % (p + 1)] = list_row(bool(p))
    foot = new(720, 200)
    fm = rrect_mask(680, 90, 30)
    foot_body = fill_mask(fm, (255, 255, 255, 60))
    paste(foot, foot_body, 20, 6)
    ft = text_image("More games are on their way!", 30, stroke=3, stroke_fill=(20, 30, 90, 200))
    paste_center(foot, ft, 360, 51)
    f["exit/buttonbg.png"] = foot
    for i in range(10):
        f["exit/icon%d.png" % (i + 1)] = app_icon(i)
        f["exit/desc%d.png" % (i + 1)] = description(i)
    return f


def round_close(d, pressed):
    out = new(d, d)
    img = round_toggle(d - (6 if pressed else 0), "close", True,
                       (rgb("#ff8a7a"), rgb("#d8323a")) if not pressed else (rgb("#e0705f"), rgb("#b0222a")))
    paste_center(out, img, d / 2, d / 2 + (3 if pressed else 0))
    return out


def list_row(pressed):
    """exit/moregamesbtn%d.png: one row of the list, 700 x 112, with a Get badge at the right."""
    w, h = 700, 112
    out = new(w, h)
    cw, ch = w - 20, h - 16
    top, bottom = (rgb("#ffffff"), rgb("#e2e9ff")) if not pressed else (rgb("#d9e2fb"), rgb("#bccaf2"))
    ring = fill_mask(rrect_mask(cw + 6, ch + 6, 30), rgb("#5a6fd6"))
    m = rrect_mask(cw, ch, 27)
    body = fill_mask(m, vgradient(cw, ch, [(0, top), (1, bottom)]))
    body.alpha_composite(inner_shade(m, 3, (255, 255, 255, 180), 0, 3))
    off = 3 if pressed else 0
    paste(out, shadow_of(ring, 3, (0, 0, 40, 110)), 7, 11 if not pressed else 9)
    paste(out, ring, 7, 5 + off)
    paste(out, body, 10, 8 + off)
    get = pill_button(118, 62, "Get", *GREEN, pressed=pressed, text_size=26)
    paste(out, get, w - 140, (h - 62) / 2 + off)
    return out
