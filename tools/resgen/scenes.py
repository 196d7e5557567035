"""Backgrounds and theme art: the three worlds (Lagoon, Canyon, Nebula), the start screen's sky and the
theme selection's backdrop. All scenery is painted from seeded random numbers."""
import math
import random

import numpy as np

from .common import (blur, fill_mask, glossy_ball, layer, mask_from, new, opacity, paste, paste_center, radial, rgb,
                     shade, star_points, units, vgradient)

THEME_NAMES = {1: "Lagoon", 2: "Canyon", 3: "Nebula"}
THEME_ACCENT = {1: rgb("#18a3c4"), 2: rgb("#e0663a"), 3: rgb("#8a4bf0")}


def _blob(w, h, x, y, rx, ry, color, radius):
    m, d = layer(w, h)
    d.ellipse([x - rx, y - ry, x + rx, y + ry], fill=color[3])
    if radius:
        m = m.filter(blur(radius))
    return fill_mask(m, color[:3] + (255,))


def _cloud(img, x, y, s, alpha=230):
    w, h = units(img)
    m, d = layer(w, h)
    for dx, dy, r in [(-0.8, 0.12, 0.4), (-0.35, -0.15, 0.55), (0.3, -0.08, 0.5), (0.8, 0.14, 0.38)]:
        d.ellipse([x + (dx - r) * s, y + (dy - r) * s, x + (dx + r) * s, y + (dy + r) * s], fill=alpha)
    d.rounded_rectangle([x - 1.15 * s, y + 0.0 * s, x + 1.15 * s, y + 0.52 * s], radius=0.26 * s, fill=alpha)
    m = m.filter(blur(max(1, s * 0.05)))
    body = fill_mask(m, vgradient(w, h, [(0, (255, 255, 255, 255)), (1, (220, 236, 250, 255))]))
    img.alpha_composite(body)


def _bokeh(img, rng, n, rmin, rmax, colors, alpha=(25, 70), area=None):
    w, h = units(img)
    x0, y0, x1, y1 = area or (0, 0, w, h)
    for _ in range(n):
        r = rng.uniform(rmin, rmax)
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        c = rng.choice(colors)
        a = rng.randint(*alpha)
        ring, d = layer(w, h)
        d.ellipse([x - r, y - r, x + r, y + r], fill=a)
        d.ellipse([x - r * 0.8, y - r * 0.8, x + r * 0.8, y + r * 0.8], fill=int(a * 0.45))
        ring = ring.filter(blur(1.2))
        img.alpha_composite(fill_mask(ring, c))
        hl, d = layer(w, h)
        d.ellipse([x - r * 0.55, y - r * 0.62, x - r * 0.1, y - r * 0.3], fill=min(255, a * 2))
        img.alpha_composite(fill_mask(hl.filter(blur(max(1, r * 0.08))), (255, 255, 255, 255)))


def _stars(img, rng, n, area=None, big=0.06):
    w, h = units(img)
    x0, y0, x1, y1 = area or (0, 0, w, h)
    dots, d = layer(w, h)
    for _ in range(n):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        r = rng.choice([0.6, 0.8, 1.0, 1.3])
        d.ellipse([x - r, y - r, x + r, y + r], fill=rng.randint(120, 255))
    img.alpha_composite(fill_mask(dots, (255, 255, 255, 255)))
    for _ in range(int(n * big)):
        x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
        s = rng.uniform(4, 8)
        m, d = layer(w, h)
        d.polygon(star_points(x, y, s, s * 0.22, 4, rot=0), fill=230)
        img.alpha_composite(fill_mask(m.filter(blur(0.6)), (255, 255, 255, 255)))
        img.alpha_composite(_blob(w, h, x, y, s * 0.9, s * 0.9, (200, 220, 255, 70), s * 0.5))


def _waves(img, y0, y1, rng, color):
    w, h = units(img)
    m, d = layer(w, h)
    y = y0
    while y < y1:
        t = (y - y0) / max(1, (y1 - y0))
        amp = 1.5 + 3 * t
        step = 14 + 30 * t
        x = rng.uniform(-step, 0)
        while x < w:
            seg = rng.uniform(step * 0.6, step * 1.8)
            d.arc([x, y - amp, x + seg, y + amp], start=200, end=340, fill=int(90 + 90 * t), width=1 + int(t * 2))
            x += seg + rng.uniform(step * 0.5, step * 2.5)
        y += 6 + 22 * t
    img.alpha_composite(fill_mask(m.filter(blur(0.5)), color))


def _ridge(w, h, rng, base_y, amp, rough, color_top, color_bottom, mesa=False):
    """A mountain or mesa silhouette (mask painted with a vertical gradient)."""
    pts = [(0, h)]
    x = 0
    y = base_y
    while x <= w:
        pts.append((x, y))
        if mesa and rng.random() < 0.35:
            top = base_y - amp * rng.uniform(0.6, 1.0)
            width = rng.uniform(30, 80)
            pts += [(x + 6, top), (x + width, top), (x + width + 6, base_y + rng.uniform(-amp * 0.2, amp * 0.2))]
            x += width + 12
            y = pts[-1][1]
        else:
            x += rng.uniform(12, 26)
            y = base_y + rng.uniform(-amp, amp) * rough
        pts.append((x, y))
    pts += [(w, h)]
    m, d = layer(w, h)
    d.polygon(pts, fill=255)
    top = int(min(p[1] for p in pts))
    g = vgradient(w, h, [(0, color_top), (max(0.01, top / h), color_top), (1, color_bottom)])
    return fill_mask(m.filter(blur(0.7)), g)


def theme_scene(t, w, h, seed, detail=1.0):
    """The painted world of theme t on a w x h canvas."""
    rng = random.Random(seed)
    if t == 1:  # Lagoon: a bright sky over a turquoise sea
        hz = int(h * 0.56)
        img = vgradient(w, h, [(0, rgb("#5ec2f2")), (hz / h * 0.9, rgb("#c9efff")), (hz / h, rgb("#e9fbff")),
                               (hz / h + 0.005, rgb("#40c8d2")), (1, rgb("#0b6a9c"))])
        img.alpha_composite(_blob(w, h, w * 0.8, h * 0.14, w * 0.14, w * 0.14, (255, 250, 210, 255), w * 0.01))
        img.alpha_composite(_blob(w, h, w * 0.8, h * 0.14, w * 0.4, w * 0.4, (255, 246, 200, 110), w * 0.12))
        for _ in range(int(5 * detail)):
            _cloud(img, rng.uniform(0, w), rng.uniform(h * 0.08, hz * 0.8), rng.uniform(w * 0.06, w * 0.13))
        # distant islands
        isl = _ridge(w, h, rng, hz - 2, h * 0.012, 1.0, rgb("#2f9f8f"), rgb("#2f9f8f"))
        island_mask, d = layer(w, h)
        d.ellipse([w * 0.05, hz - h * 0.035, w * 0.38, hz + h * 0.02], fill=255)
        d.ellipse([w * 0.6, hz - h * 0.02, w * 0.78, hz + h * 0.01], fill=255)
        d.rectangle([0, hz, w, h], fill=0)
        img.alpha_composite(fill_mask(island_mask.filter(blur(1)), rgb("#3aa592")))
        del isl
        img.alpha_composite(_blob(w, h, w * 0.8, hz + h * 0.08, w * 0.12, h * 0.12, (255, 255, 230, 90), w * 0.04))
        _waves(img, hz + 4, h, rng, (255, 255, 255, 150))
        _bokeh(img, rng, int(10 * detail), w * 0.02, w * 0.06, [(255, 255, 255, 255)], (30, 80),
               (0, hz, w, h))
    elif t == 2:  # Canyon: a warm dusk over layered mesas
        img = vgradient(w, h, [(0, rgb("#ff7a7f")), (0.3, rgb("#ffab7a")), (0.55, rgb("#ffe0a0")), (1, rgb("#ffd08a"))])
        img.alpha_composite(_blob(w, h, w * 0.3, h * 0.42, w * 0.16, w * 0.16, (255, 246, 196, 255), w * 0.008))
        img.alpha_composite(_blob(w, h, w * 0.3, h * 0.42, w * 0.5, w * 0.45, (255, 240, 190, 100), w * 0.14))
        for i, (y, a, c1, c2, mesa) in enumerate([
                (0.50, 0.07, "#e58a7a", "#d77774", True), (0.60, 0.06, "#c45c6d", "#b04f68", True),
                (0.72, 0.05, "#8f3e68", "#7a345f", True), (0.85, 0.04, "#5d2a5c", "#47204f", False)]):
            img.alpha_composite(_ridge(w, h, rng, h * y, h * a, 0.5, rgb(c1), rgb(c2), mesa))
        # birds
        m, d = layer(w, h)
        for _ in range(int(6 * detail)):
            x, y, s = rng.uniform(w * 0.45, w * 0.95), rng.uniform(h * 0.12, h * 0.35), rng.uniform(4, 8)
            d.arc([x - s, y - s * 0.5, x, y + s * 0.5], start=200, end=340, fill=200, width=2)
            d.arc([x, y - s * 0.5, x + s, y + s * 0.5], start=200, end=340, fill=200, width=2)
        img.alpha_composite(fill_mask(m, rgb("#7a3a5a")))
        _bokeh(img, rng, int(8 * detail), w * 0.015, w * 0.05, [(255, 240, 210, 255)], (25, 60), (0, 0, w, h * 0.5))
    else:  # Nebula: a deep violet night with glowing clouds, stars and a ringed planet
        img = vgradient(w, h, [(0, rgb("#0a0630")), (0.5, rgb("#24105c")), (1, rgb("#3b1470"))])
        for _ in range(int(9 * detail)):
            c = rng.choice([(236, 72, 170), (80, 140, 255), (160, 80, 255), (60, 220, 220)])
            img.alpha_composite(_blob(w, h, rng.uniform(0, w), rng.uniform(0, h), rng.uniform(w * 0.2, w * 0.45),
                                      rng.uniform(h * 0.06, h * 0.16), c + (rng.randint(40, 80),), w * 0.09))
        _stars(img, rng, int(w * h / 900 * detail), big=0.05)
        # planet with a ring
        px, py, pr = w * 0.76, h * 0.2, w * 0.1
        ring_back, d = layer(w, h)
        d.ellipse([px - pr * 1.9, py - pr * 0.42, px + pr * 1.9, py + pr * 0.42], outline=200,
                                          width=max(2, int(pr * 0.12)))
        img.alpha_composite(fill_mask(ring_back.filter(blur(0.6)), (255, 210, 160, 255)))
        planet = radial(int(pr * 2), int(pr * 2), pr * 0.7, pr * 0.6, pr * 1.6,
                        [(0, rgb("#ffc3a0")), (0.5, rgb("#e36c8a")), (1, rgb("#5a2270"))])
        pm = mask_from(int(pr * 2), int(pr * 2), lambda d, s: d.ellipse([0, 0, pr * 2 * s - 1, pr * 2 * s - 1], fill=255))
        paste(img, fill_mask(pm, planet), px - pr, py - pr)
        front, d = layer(w, h)
        d.arc([px - pr * 1.9, py - pr * 0.42, px + pr * 1.9, py + pr * 0.42], start=0, end=180,
                                  fill=220, width=max(2, int(pr * 0.12)))
        img.alpha_composite(fill_mask(front.filter(blur(0.6)), (255, 220, 170, 255)))
        _bokeh(img, rng, int(8 * detail), w * 0.015, w * 0.05, [(180, 160, 255, 255), (120, 220, 255, 255)],
               (25, 60))
    return img


def play_background(t):
    """spritebg%d.png: the world behind the play field, calmer over the field, with a darker shooting zone."""
    w, h = 480, 800
    img = theme_scene(t, w, h, seed=100 + t)
    veil = {1: (255, 255, 255, 70), 2: (255, 240, 230, 60), 3: (20, 10, 60, 60)}[t]
    # soften the field (from the top down to the fail line at y = 225 on screen, i.e. row 575 here)
    v = vgradient(w, h, [(0, veil), (575 / h, veil), (575 / h + 0.02, veil[:3] + (0,)), (1, veil[:3] + (0,))])
    img.alpha_composite(v)
    zone = {1: (6, 58, 96, 120), 2: (60, 20, 50, 120), 3: (10, 4, 30, 130)}[t]
    img.alpha_composite(vgradient(w, h, [(0, zone[:3] + (0,)), (575 / h, zone[:3] + (0,)), (590 / h, zone), (1, zone)]))
    return img.convert("RGBA")


def welcome_background():
    """bubblewelcomebg.png: the start screen's bright sky full of drifting bubbles."""
    w, h = 480, 800
    rng = random.Random(7)
    img = vgradient(w, h, [(0, rgb("#3f6ff0")), (0.45, rgb("#6aa7ff")), (0.8, rgb("#9fd8ff")), (1, rgb("#c4f0ff"))])
    img.alpha_composite(radial(w, h, w * 0.5, h * 0.22, h * 0.6,
                               [(0, (255, 255, 255, 110)), (0.6, (255, 255, 255, 0)), (1, (255, 255, 255, 0))]))
    # light rays from the top centre
    rays, d = layer(w, h)
    cx, cy = w * 0.5, -h * 0.05
    for i in range(14):
        a0 = math.radians(20 + i * 10.5)
        a1 = a0 + math.radians(4.5)
        d.polygon([(cx, cy), (cx + math.cos(a0) * h * 1.4, cy + math.sin(a0) * h * 1.4),
                   (cx + math.cos(a1) * h * 1.4, cy + math.sin(a1) * h * 1.4)], fill=30)
    img.alpha_composite(fill_mask(rays.filter(blur(6)), (255, 255, 255, 255)))
    # soft hills at the bottom
    for y, c, ph in [(0.87, "#8edc8f", 0.5), (0.93, "#52c46e", 2.1)]:
        m, d = layer(w, h)
        pts = [(0, h)] + [(x, h * y + math.sin(x / w * 5.2 + ph) * h * 0.018 + math.sin(x / w * 11 + ph * 3) * h * 0.006)
                          for x in range(0, w + 8, 8)] + [(w, h)]
        d.polygon(pts, fill=255)
        img.alpha_composite(fill_mask(m.filter(blur(0.8)),
                                      vgradient(w, h, [(0, rgb(c)), (y - 0.03, rgb(c)), (1, shade(rgb(c), -0.25))])))
    _bokeh(img, rng, 26, 8, 34, [(255, 255, 255, 255), (210, 240, 255, 255)], (35, 95))
    # a few real bubbles drifting in the corners
    from .common import BUBBLE_COLORS
    for k, (x, y, d0) in zip([1, 2, 3, 4, 5, 6, 0], [(36, 300, 40), (446, 286, 50), (436, 640, 34), (52, 600, 44),
                                                        (455, 735, 40), (30, 760, 34), (250, 34, 26)]):
        b = opacity(glossy_ball(d0, BUBBLE_COLORS[k][1], k), 0.9)
        paste_center(img, b, x, y)
    return img


def selectmap_background():
    """selectmap.png: the calm backdrop of theme selection and level select."""
    w, h = 480, 800
    rng = random.Random(11)
    img = vgradient(w, h, [(0, rgb("#24317e")), (0.5, rgb("#3b5bd0")), (1, rgb("#6fa6f5"))])
    img.alpha_composite(radial(w, h, w * 0.5, h * 0.45, h * 0.55,
                               [(0, (255, 255, 255, 60)), (1, (255, 255, 255, 0))]))
    # diagonal soft stripes
    st, d = layer(w, h)
    for i in range(-10, 20):
        x = i * 60
        d.polygon([(x, 0), (x + 28, 0), (x + 28 - h * 0.5, h), (x - h * 0.5, h)], fill=14)
    img.alpha_composite(fill_mask(st, (255, 255, 255, 255)))
    _bokeh(img, rng, 22, 6, 28, [(255, 255, 255, 255), (180, 220, 255, 255)], (25, 70))
    return img
