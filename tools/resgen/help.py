"""bubblehowtoplay.png: the how-to-play sheet, six small pictures with short words: aim (with the dotted
guide and its ring), fire, swap, burst three, drop what hangs loose, and the field that comes down (with the
countdown ring before it does, and the red line it must stay above). Its numbers are the game's rule values
(src/rules/Rules.h, read by resgen/rules.py), so the sheet cannot say something the game does not do."""
import math

from PIL import Image

from . import feedback, rules
from .common import (BUBBLE_COLORS, fill_mask, glossy_ball, mask_from, new, panel, paste, paste_center, rgb,
                     rrect_mask, shade, star_points, text_image, vgradient, inner_shade, icon, at, blur, grow, layer_like,
                     pixel_size, units)

NAVY = rgb("#1d2a6b")
W, H = 440, 580


def ball(k, d=30):
    return glossy_ball(d, BUBBLE_COLORS[k][1], k)


def dotted(img, pts, color=(255, 255, 255, 230), r=2.2, gap=9):
    m, d = layer_like(img)
    carry = 0.0
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        L = math.hypot(x1 - x0, y1 - y0)
        t = carry
        while t < L:
            x, y = x0 + (x1 - x0) * t / L, y0 + (y1 - y0) * t / L
            d.ellipse([x - r, y - r, x + r, y + r], fill=255)
            t += gap
        carry = t - L
    img.alpha_composite(fill_mask(m, color))


def arrow(img, x0, y0, x1, y1, color=(255, 255, 255, 255), width=4, head=10):
    def fn(d, s):
        d.line([(x0 * s, y0 * s), (x1 * s, y1 * s)], fill=255, width=int(width * s))
        a = math.atan2(y1 - y0, x1 - x0)
        p1 = (x1 + math.cos(a) * head * 0.6, y1 + math.sin(a) * head * 0.6)
        p2 = (x1 + math.cos(a + 2.5) * head, y1 + math.sin(a + 2.5) * head)
        p3 = (x1 + math.cos(a - 2.5) * head, y1 + math.sin(a - 2.5) * head)
        d.polygon([(p[0] * s, p[1] * s) for p in (p1, p2, p3)], fill=255)
    m = mask_from(*units(img), fn)
    sh = Image.new("L", img.size, 0)
    sh.paste(m.filter(blur(1.5)), at(0, 2))
    img.alpha_composite(fill_mask(sh, (0, 0, 40, 90)))
    img.alpha_composite(fill_mask(m, color))


def curved_arrow(img, cx, cy, r, a0, a1, color=(255, 255, 255, 255), width=4):
    def fn(d, s):
        d.arc([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], start=a0, end=a1, fill=255,
              width=int(width * s))
        a = math.radians(a1)
        x, y = cx + r * math.cos(a), cy + r * math.sin(a)
        t = a + math.pi / 2
        head = 9
        p1 = (x + math.cos(t) * head, y + math.sin(t) * head)
        p2 = (x + math.cos(t + 2.4) * head, y + math.sin(t + 2.4) * head)
        p3 = (x + math.cos(t - 2.4) * head, y + math.sin(t - 2.4) * head)
        d.polygon([(p[0] * s, p[1] * s) for p in (p1, p2, p3)], fill=255)
    img.alpha_composite(fill_mask(mask_from(*units(img), fn), color))


def finger(size):
    """A pointing hand (index finger up)."""
    w, h = int(size * 0.8), int(size)
    def fn(d, s):
        d.rounded_rectangle([w * 0.36 * s, 0, w * 0.6 * s, h * 0.62 * s], radius=w * 0.12 * s, fill=255)
        d.rounded_rectangle([w * 0.12 * s, h * 0.42 * s, w * 0.92 * s, h * 0.98 * s], radius=w * 0.2 * s, fill=255)
    m = mask_from(w, h, fn)
    ring = m.filter(grow(2))
    out = new(w + 4, h + 4)
    paste(out, fill_mask(ring, NAVY), 0, 2)
    hand = fill_mask(m, vgradient(w, h, [(0, rgb("#ffe9d6")), (1, rgb("#f3b98f"))]))
    paste(out, hand, 0, 2)
    return out


def mini_cannon(img, cx, cy, angle=0.0, k=2):
    from .ui import cannon_frame
    c = cannon_frame().resize(pixel_size(48, 100), Image.LANCZOS).rotate(-angle, resample=Image.BICUBIC, expand=True)
    paste_center(img, c, cx, cy)
    paste_center(img, ball(k, 24), cx, cy)


def cell_scene(i, w, h):
    """The little picture of step i (w x h)."""
    img = new(w, h)
    bg = fill_mask(rrect_mask(w, h, 16), vgradient(w, h, [(0, rgb("#78b8ff")), (1, rgb("#3d6fe0"))]))
    bg.alpha_composite(inner_shade(rrect_mask(w, h, 16), 3, (0, 0, 50, 110), 0, 3))
    img.alpha_composite(bg)
    if i == 0:  # aim: the dots show the path and the ring the cell it lands in
        for j, k in enumerate([5, 1, 3]):
            paste_center(img, ball(k, 22), w * 0.6 + (j - 1.5) * 23, 12)
        dotted(img, [(w * 0.3, h * 0.7), (w * 0.6, 31)])
        ring, d = layer_like(img)
        d.ellipse([w * 0.6 - 11, 20, w * 0.6 + 11, 42], outline=255, width=2)
        img.alpha_composite(fill_mask(ring, (255, 255, 255, 200)))
        mini_cannon(img, w * 0.3, h * 0.7, angle=35, k=2)
        paste_center(img, finger(34), w * 0.78, h * 0.3)
        curved_arrow(img, w * 0.78, h * 0.42, 26, 200, 250)
    elif i == 1:  # fire, bounce off the wall
        pts = [(w * 0.35, h * 0.72), (w * 0.92, h * 0.45), (w * 0.55, h * 0.12)]
        dotted(img, pts)
        mini_cannon(img, w * 0.35, h * 0.72, angle=58, k=4)
        paste_center(img, ball(4, 24), w * 0.62, h * 0.17)
        m, d = layer_like(img)
        d.rounded_rectangle([w - 10, 6, w - 4, h - 6], radius=3, fill=220)
        img.alpha_composite(fill_mask(m, (255, 255, 255, 255)))
    elif i == 2:  # swap
        paste_center(img, ball(1, 34), w * 0.32, h * 0.6)
        paste_center(img, ball(5, 30), w * 0.7, h * 0.6)
        curved_arrow(img, w * 0.51, h * 0.62, w * 0.2, 200, 340)
        curved_arrow(img, w * 0.51, h * 0.58, w * 0.2, 20, 160)
        paste_center(img, finger(30), w * 0.78, h * 0.86)
    elif i == 3:  # burst three
        for j, (x, y) in enumerate([(0.22, 0.3), (0.42, 0.3), (0.32, 0.58)]):
            paste_center(img, ball(3, 30), w * x, h * y)
        arrow(img, w * 0.52, h * 0.45, w * 0.64, h * 0.45)
        sp, d = layer_like(img)
        for (x, y, r) in [(0.78, 0.3, 12), (0.86, 0.58, 9), (0.72, 0.62, 7), (0.9, 0.28, 6)]:
            d.polygon(star_points(w * x, h * y, r, r * 0.4, 5), fill=255)
        img.alpha_composite(fill_mask(sp.filter(blur(3)), (255, 220, 80, 255)))
        img.alpha_composite(fill_mask(sp, (255, 250, 200, 255)))
        t = text_image("3+", 22, fill=(255, 255, 255, 255), stroke=3, stroke_fill=NAVY)
        paste_center(img, t, w * 0.32, h * 0.84)
    elif i == 4:  # drop the loose ones
        for j in range(5):
            paste_center(img, ball(2 if j != 2 else 6, 26), w * (0.16 + j * 0.17), h * 0.16)
        paste_center(img, ball(6, 26), w * 0.5, h * 0.16)
        for j, (x, y, k) in enumerate([(0.34, 0.52, 5), (0.56, 0.62, 1), (0.75, 0.48, 4)]):
            paste_center(img, ball(k, 26), w * x, h * y)
            arrow(img, w * x, h * y + 18, w * x, h * y + 36, width=3, head=8)
        t = text_image("x", 20, fill=(255, 80, 80, 255), stroke=3, stroke_fill=(255, 255, 255, 255))
        paste_center(img, t, w * 0.5, h * 0.34)
    else:  # the field comes down every advance interval; keep it above the line
        m, d = layer_like(img)
        d.rounded_rectangle([6, 6, w - 6, 22], radius=6, fill=255)
        img.alpha_composite(fill_mask(m, rgb("#2c3a94")))
        for j in range(5):
            paste_center(img, ball([1, 2, 3, 4, 5][j], 24), w * (0.17 + j * 0.165), 36)
        for x in (0.2, 0.5, 0.8):
            arrow(img, w * x, 54, w * x, 74, width=3, head=8)
        ln, d = layer_like(img)
        for x in range(10, w - 10, 16):
            d.rounded_rectangle([x, h * 0.8 - 2, x + 9, h * 0.8 + 2], radius=2, fill=255)
        img.alpha_composite(fill_mask(ln, (255, 90, 90, 255)))
        # the ceiling trembles and the ring fills in the last seconds before the drop
        tr, d = layer_like(img)
        for x in (0.12, 0.88):
            for dy in (-4, 4):
                d.line([(w * x - 5, 14 + dy), (w * x + 5, 14 + dy)], fill=255, width=2)
        img.alpha_composite(fill_mask(tr, (255, 255, 255, 230)))
        t = text_image(rules.seconds(RULES["kAdvanceInterval"]), 18, fill=(255, 255, 255, 255), stroke=3,
                       stroke_fill=NAVY)
        paste_center(img, t, w * 0.34, h * 0.68)
        paste_center(img, feedback.warn_ring(8, 24), w * 0.655, h * 0.68)
    return img


RULES = rules.values()

STEPS = [
    ("1  Aim", "Drag above the cannon; the\ndots show where it lands"),
    ("2  Fire", "Let go above the cannon;\nbubbles bounce off walls"),
    ("3  Swap", "Tap the NEXT bubble\nto swap the two"),
    ("4  Burst", "Join 3 or more of the\nsame kind to burst them"),
    ("5  Drop", "Bubbles cut loose from\nthe top fall for bonus"),
    ("6  Hurry", "Every %s the field drops;\npast the red line you lose" % rules.seconds(RULES["kAdvanceInterval"])),
]


def howto_picture():
    out = panel(W, H, r=32, header=(78, rgb("#6f8cff"), rgb("#3d55d6")))
    t = text_image("How to play", 40, gradient=[(0, rgb("#ffffff")), (1, rgb("#ffe27a"))], stroke=4, stroke_fill=NAVY,
                   shadow=(0, 3, 2, (0, 0, 40, 140)))
    paste_center(out, t, W / 2, 14 + 5 + 39)
    cw, ch = 190, 84
    x0s = [W / 2 - cw - 6, W / 2 + 6]
    y0 = 108
    row_h = 148
    for i, (head, text) in enumerate(STEPS):
        x = x0s[i % 2]
        y = y0 + (i // 2) * row_h
        paste(out, cell_scene(i, cw, ch), x, y)
        hd = text_image(head, 17, fill=NAVY)
        paste(out, hd, x + 4, y + ch + 4)
        yy = y + ch + 4 + 22
        for line in text.split("\n"):
            lt = text_image(line, 13, fill=rgb("#34427e"), weight="regular", max_width=cw - 4)
            paste(out, lt, x + 4, yy)
            yy += 17
    return out
