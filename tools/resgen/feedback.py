"""The pictures of the play feedback: the aiming guide's dot and ring, the countdown ring before the field
moves down, the floating points and combo label, the empty star slots and the level-complete panel's
labels of the shots needed.
"""
from .common import ellipse_mask, fill_mask, mask_from, new, paste_center, rgb, star_points, text_image, units

NAVY = rgb("#1d2a6b")
GOLD = [(0, rgb("#fff27a")), (1, rgb("#ff9d1c"))]
WARN_STEPS = 12  # warnring0.png (empty) to warnring12.png (full); the game's DescentWarning::kRingSteps


def aim_dot(d=10):
    """A small white dot with a thin navy rim, readable over sky and over bubbles."""
    out = new(d, d)
    out.alpha_composite(fill_mask(ellipse_mask(d, d), (20, 30, 90, 150)))
    out.alpha_composite(fill_mask(ellipse_mask(d, d, inset=1.6), (255, 255, 255, 245)))
    return out


def aim_ring(d=48, width=3.0):
    """The faint ring on the cell the bubble would snap into (drawn at reduced opacity by the game)."""
    def fn(dr, s):
        dr.ellipse([1.5 * s, 1.5 * s, (d - 1.5) * s - 1, (d - 1.5) * s - 1], outline=255, width=int(width * s))
    out = new(d, d)
    out.alpha_composite(fill_mask(mask_from(d, d, fn), (255, 255, 255, 255)))
    return out


def warn_ring(step, d=44):
    """The countdown ring: a dark track that fills clockwise from the top in warm colours, with a small
    down arrow in the middle."""
    out = new(d, d)
    out.alpha_composite(fill_mask(ellipse_mask(d, d), (20, 30, 90, 170)))
    track = mask_from(d, d, lambda dr, s: dr.ellipse([4 * s, 4 * s, (d - 4) * s - 1, (d - 4) * s - 1],
                                                    outline=255, width=int(5 * s)))
    out.alpha_composite(fill_mask(track, (255, 255, 255, 70)))
    if step > 0:
        end = -90 + 360.0 * step / WARN_STEPS
        arc = mask_from(d, d, lambda dr, s: dr.arc([4 * s, 4 * s, (d - 4) * s - 1, (d - 4) * s - 1], -90, end,
                                                  fill=255, width=int(5 * s)))
        t = step / WARN_STEPS
        col = (255, int(215 - 120 * t), int(60 - 40 * t), 255)
        out.alpha_composite(fill_mask(arc, col))
    c = d / 2
    arrow = mask_from(d, d, lambda dr, s: dr.polygon([((c - 7) * s, (c - 2) * s), ((c + 7) * s, (c - 2) * s),
                                                      (c * s, (c + 7) * s)], fill=255))
    out.alpha_composite(fill_mask(arrow, (255, 255, 255, 235)))
    stem = mask_from(d, d, lambda dr, s: dr.rectangle([(c - 2.5) * s, (c - 9) * s, (c + 2.5) * s, (c - 1) * s],
                                                     fill=255))
    out.alpha_composite(fill_mask(stem, (255, 255, 255, 235)))
    return out


def points_glyph(ch, size=26):
    return text_image(ch, size, gradient=GOLD, stroke=3, stroke_fill=NAVY)


def empty_star(d, rim, body):
    """An empty star slot: a soft outline star with a pale inside, the size and shape of the earned star."""
    out = new(d, d)
    ring = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.48 * s, d * 0.23 * s),
                                                   fill=255))
    inner = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.40 * s,
                                                                 d * 0.18 * s), fill=255))
    out.alpha_composite(fill_mask(ring, rim))
    hole = fill_mask(inner, body)
    out.alpha_composite(hole)
    return out


def star_row(n, size=14):
    """n small gold stars side by side followed by "≤" (the panel's "three stars up to N shots")."""
    d = size + 2
    label = text_image("\u2264", size + 2, fill=NAVY)
    lw, lh = units(label)
    out = new(n * d + 4 + lw, max(d, lh))
    for i in range(n):
        m = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.5 * s, d * 0.22 * s),
                                                    fill=255))
        star = fill_mask(m, (255, 196, 55, 255))
        rim = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.5 * s,
                                                                   d * 0.22 * s), outline=255, width=s))
        star.alpha_composite(fill_mask(rim, (168, 74, 6, 255)))
        paste_center(out, star, i * d + d / 2, units(out)[1] / 2)
    paste_center(out, label, n * d + 4 + lw / 2, units(out)[1] / 2)
    return out


def gameplay_frames():
    f = {"aimdot.png": aim_dot(), "aimring.png": aim_ring()}
    for i in range(WARN_STEPS + 1):
        f["warnring%d.png" % i] = warn_ring(i)
    f["ptsplus.png"] = points_glyph("+")
    for d in range(10):
        f["pts%d.png" % d] = points_glyph(str(d))
    f["combo.png"] = text_image("Combo \u00d7", 24, fill=(255, 255, 255, 255), stroke=3, stroke_fill=rgb("#c2410c"))
    return f


def gamepause_frames():
    return {
        "bigstar_empty.png": empty_star(100, (40, 60, 140, 110), (255, 255, 255, 150)),
        "lcshots.png": text_image("Shots fired", 16, fill=NAVY),
        "lcstars3.png": star_row(3),
        "lcstars2.png": star_row(2),
    }


def star_slot(d=34, locked=False):
    """An empty star on a level button: the plank draws it where the earned star goes."""
    rim, body = ((40, 60, 140, 120), (255, 255, 255, 200)) if not locked else ((60, 60, 80, 110),
                                                                                (235, 237, 242, 200))
    return empty_star(d, rim, body)


def star_tab(img, cx, cy, w, h, border, top):
    """A raised tab on the plank's top edge that holds the three star slots."""
    iw, ih = units(img)
    m = mask_from(iw, ih, lambda dr, s: dr.rounded_rectangle(
        [(cx - w / 2) * s, (cy - h / 2) * s, (cx + w / 2) * s - 1, (cy + h / 2) * s - 1], radius=int(h / 2 * s),
        fill=255))
    img.alpha_composite(fill_mask(m, border))
    inner = mask_from(iw, ih, lambda dr, s: dr.rounded_rectangle(
        [(cx - w / 2 + 3) * s, (cy - h / 2 + 3) * s, (cx + w / 2 - 3) * s - 1, (cy + h / 2 - 3) * s - 1],
        radius=int((h / 2 - 3) * s), fill=255))
    img.alpha_composite(fill_mask(inner, top))

