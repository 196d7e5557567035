"""The frames of the four sprite sheets, by sheet.

welcome:   start screen and how-to-play (background, title, Play / How to play / More, sound and music toggles)
selectmap: theme selection and level select (backdrop, title, theme cards and their locks, page dots, back
           button, level header and footer, level planks, lock, small star)
gameplay:  play scene (backgrounds, frame, ceiling, score bar, cannon and its firing frames, bubbles, pause
           button), the digit families, level complete / failed panels and their buttons, big star
gamepause: the pause panel and its title

Sizes follow where the screens place each picture on the 480 x 800 screen (see tools/README.md).
"""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

from . import feedback
from . import help as helppage
from .common import (BUBBLE_COLORS, font, fill_mask, glossy_ball, icon, inner_shade, mask_from, new, opacity, panel,
                     paste, paste_center, pill_button, radial, rgb, rrect_mask, shade, shadow_of, slash, star_points,
                     text_image, tile_button, vgradient, with_shadow, desaturate, tint, hgradient, ellipse_mask,
                     at, blur, layer, pixel_size, units, vgradient_pixels)
from . import common
from .scenes import (THEME_ACCENT, THEME_NAMES, play_background, selectmap_background, theme_scene,
                     welcome_background)

NAVY = rgb("#1d2a6b")
GOLD_TOP, GOLD_BOTTOM = rgb("#fff27a"), rgb("#ff9d1c")

# button colour pairs (top, bottom)
GREEN = (rgb("#7cf06e"), rgb("#1ea83c"))
BLUE = (rgb("#6cc8ff"), rgb("#2368e0"))
ORANGE = (rgb("#ffc163"), rgb("#f06a1c"))
PINK = (rgb("#ff8fc0"), rgb("#d9357c"))
PURPLE = (rgb("#c59bff"), rgb("#7440e0"))
RED = (rgb("#ff8a7a"), rgb("#d8323a"))
GREY = (rgb("#dfe6f2"), rgb("#8c98b8"))


def both(fn):
    """(normal, pressed) pictures of a button maker fn(pressed)."""
    return fn(False), fn(True)


def title_text(text, size, max_width=None, stroke=4):
    return text_image(text, size, gradient=[(0, rgb("#ffffff")), (0.45, rgb("#fff6b0")), (1, rgb("#ffb830"))],
                      stroke=stroke, stroke_fill=NAVY, shadow=(0, 4, 3, (10, 20, 70, 140)), max_width=max_width)


def round_toggle(d, kind, on, colors):
    top, bottom = colors if on else GREY
    out = new(d, d)
    body = glossy_ball(d - 8, shade(bottom, 0.15))
    # flatten the ball into a button: coloured disc with gloss, then the icon
    disc = fill_mask(ellipse_mask(d - 8, d - 8), vgradient(d - 8, d - 8, [(0, top), (1, bottom)]))
    disc.alpha_composite(inner_shade(ellipse_mask(d - 8, d - 8), 2.5, (255, 255, 255, 120), 0, 3))
    disc.alpha_composite(inner_shade(ellipse_mask(d - 8, d - 8), 3, shade(bottom, -0.5)[:3] + (150,), 0, -3))
    gm = ellipse_mask(int((d - 8) * 0.7), int((d - 8) * 0.4))
    paste(disc, fill_mask(gm, vgradient_pixels(gm.width, gm.height, [(0, (255, 255, 255, 130)), (1, (255, 255, 255, 10))])),
          (d - 8) * 0.15, (d - 8) * 0.06)
    ring = fill_mask(ellipse_mask(d - 4, d - 4), shade(bottom, -0.45))
    paste(out, shadow_of(ring, 2.5, (0, 0, 0, 120)), 2, 4)
    paste(out, ring, 2, 2)
    paste(out, disc, 4, 4)
    ic = icon(int(d * 0.46), kind)
    if not on:
        ic = slash(ic)
    ic, pad = with_shadow(ic, 0, 2, 1.5, (0, 0, 0, 90))
    paste_center(out, ic, d / 2, d / 2)
    del body
    return out


# ---------------------------------------------------------------- welcome

def game_title():
    """bubbletitle.png: the game's name over a ribbon."""
    w, h = 460, 170
    out = new(w, h)
    # decorative bubbles behind the name
    for k, (x, y, d) in zip([1, 2, 3, 4, 5, 6], [(40, 40, 40), (420, 36, 44), (86, 132, 28), (384, 132, 30),
                                                 (232, 18, 24), (440, 100, 22)]):
        paste_center(out, glossy_ball(d, BUBBLE_COLORS[k][1], k), x, y)
    t = title_text("Quorvantile", 66, max_width=430, stroke=5)
    paste_center(out, t, w / 2, 66)
    # ribbon
    rw, rh = 250, 40
    rib = new(rw + 40, rh + 10)
    band = fill_mask(rrect_mask(rw, rh, 12), vgradient(rw, rh, [(0, rgb("#ff6fa8")), (1, rgb("#d8336f"))]))
    for side in (0, 1):
        tail = new(40, rh)
        m = mask_from(40, rh, lambda d, s: d.polygon(
            [(0, 0), (40 * s, 0), (26 * s, rh * s / 2), (40 * s, rh * s), (0, rh * s)] if side == 0 else
            [(0, 0), (40 * s, 0), (40 * s, rh * s), (0, rh * s), (14 * s, rh * s / 2)], fill=255))
        tail = fill_mask(m, vgradient(40, rh, [(0, rgb("#c52d63")), (1, rgb("#9c1f4c"))]))
        paste(rib, tail, 0 if side == 0 else rw, 8)
    paste(rib, band, 20, 2)
    txt = text_image("BUBBLE SHOOTER", 18, stroke=0, spacing=2, fill=(255, 255, 255, 255))
    paste_center(rib, txt, 20 + rw / 2, 2 + rh / 2)
    rib, pad = with_shadow(rib, 0, 3, 3, (60, 0, 30, 110))
    paste_center(out, rib, w / 2, 130)
    return out


def welcome_frames():
    f = {}
    f["bubblewelcomebg.png"] = welcome_background()
    f["bubbletitle.png"] = game_title()
    f["bubbleplaybtn1.png"], f["bubbleplaybtn2.png"] = both(
        lambda p: pill_button(236, 104, "Play", *GREEN, pressed=p, text_size=44, icon=icon(40, "play")))
    f["bubblehowtobtn1.png"], f["bubblehowtobtn2.png"] = both(
        lambda p: pill_button(154, 64, "How to play", *BLUE, pressed=p, text_size=19))
    f["bubblemorebtn1.png"], f["bubblemorebtn2.png"] = both(
        lambda p: pill_button(112, 64, "More", *ORANGE, pressed=p, text_size=22))
    f["bubblemusicon.png"] = round_toggle(72, "note", True, PURPLE)
    f["bubblemusicoff.png"] = round_toggle(72, "note", False, PURPLE)
    f["bubblesoundon.png"] = round_toggle(72, "speaker", True, PINK)
    f["bubblesoundoff.png"] = round_toggle(72, "speaker", False, PINK)
    f["bubblehowtoplay.png"] = helppage.howto_picture()
    return f


# ---------------------------------------------------------------- selectmap

def back_button(pressed):
    return pill_button(104, 62, "Back", *ORANGE, pressed=pressed, text_size=20, icon=icon(20, "back"))


def theme_card(t):
    """selectmap%d.png: one world's card, 350 x 380 (the lock picture is centred on it)."""
    w, h = 350, 380
    out = new(w, h)
    pad = 10
    cw, ch = w - 2 * pad, h - 2 * pad - 6
    accent = THEME_ACCENT[t]
    frame = fill_mask(rrect_mask(cw, ch, 30), vgradient(cw, ch, [(0, rgb("#ffffff")), (1, rgb("#dfe6ff"))]))
    paste(out, shadow_of(frame, 6, (5, 10, 50, 140)), pad, pad + 6)
    paste(out, frame, pad, pad)
    iw, ih = cw - 20, ch - 96
    scene = theme_scene(t, iw, ih, seed=200 + t, detail=0.7)
    # a few bubbles of the world on the card
    rng = random.Random(30 + t)
    for i in range(7):
        k = rng.randint(1, 6)
        d = rng.randint(22, 34)
        paste_center(scene, glossy_ball(d, BUBBLE_COLORS[k][1], k), 24 + i * (iw - 48) / 6, 26 + (i % 2) * 22)
    img = fill_mask(rrect_mask(iw, ih, 22), scene)
    img.alpha_composite(inner_shade(rrect_mask(iw, ih, 22), 4, (0, 0, 0, 90), 0, 3))
    paste(out, img, pad + 10, pad + 10)
    # name and level range
    name = text_image(THEME_NAMES[t], 40, fill=(255, 255, 255, 255), stroke=3, stroke_fill=shade(accent, -0.5),
                      shadow=(0, 3, 2, (0, 0, 0, 90)))
    band_w, band_h = cw - 20, 52
    band = fill_mask(rrect_mask(band_w, band_h, 18), vgradient(band_w, band_h, [(0, shade(accent, 0.25)),
                                                                                  (1, shade(accent, -0.15))]))
    band.alpha_composite(inner_shade(rrect_mask(band_w, band_h, 18), 2, (255, 255, 255, 120), 0, 2))
    paste(out, band, pad + 10, pad + ch - band_h - 36)
    paste_center(out, name, w / 2, pad + ch - band_h / 2 - 37)
    lv = text_image("Levels %d - %d" % (25 * (t - 1) + 1, 25 * t), 20, fill=NAVY)
    paste_center(out, lv, w / 2, pad + ch - 18)
    wt = text_image("World %d" % t, 16, fill=(255, 255, 255, 255), stroke=2, stroke_fill=(0, 0, 0, 120))
    paste(out, wt, pad + 22, pad + 20)
    return out


def theme_lock(t):
    """selectmap%d_lock.png: a veil with a padlock, exactly covering the card."""
    w, h = 350, 380
    pad = 10
    cw, ch = w - 2 * pad, h - 2 * pad - 6
    out = new(w, h)
    veil = fill_mask(rrect_mask(cw, ch, 30), {2: (70, 20, 10, 120), 3: (20, 8, 60, 130)}[t])
    paste(out, veil, pad, pad)
    d = 130
    disc = fill_mask(ellipse_mask(d, d), vgradient(d, d, [(0, (255, 255, 255, 235)), (1, (220, 228, 250, 235))]))
    ring = fill_mask(ellipse_mask(d + 10, d + 10), shade(THEME_ACCENT[t], -0.2))
    badge = new(d + 10, d + 10)
    paste(badge, ring, 0, 0)
    paste(badge, disc, 5, 5)
    lk = padlock(58, shade(THEME_ACCENT[t], -0.1))
    paste_center(badge, lk, (d + 10) / 2, (d + 10) / 2 - 14)
    msg = text_image("Locked", 18, fill=shade(THEME_ACCENT[t], -0.45))
    paste_center(badge, msg, (d + 10) / 2, (d + 10) / 2 + 36)
    badge, bp = with_shadow(badge, 0, 5, 5, (0, 0, 0, 130))
    paste_center(out, badge, w / 2, h / 2 - 4)
    return out


def padlock(size, color, body=None):
    """A glossy padlock picture, size px tall."""
    w, h = int(size * 0.84), int(size)
    out = new(w, h)
    sw = w * 0.14
    shackle = mask_from(w, h, lambda d, s: d.arc([w * 0.2 * s, h * 0.02 * s, w * 0.8 * s, h * 0.62 * s], 180, 360,
                                                  fill=255, width=int(sw * s)))
    legs = mask_from(w, h, lambda d, s: (d.rectangle([w * 0.2 * s, h * 0.3 * s, (w * 0.2 + sw) * s, h * 0.5 * s], fill=255),
                                         d.rectangle([(w * 0.8 - sw) * s, h * 0.3 * s, w * 0.8 * s, h * 0.5 * s], fill=255)))
    metal = vgradient(w, h, [(0, rgb("#f4f6fb")), (0.5, rgb("#9aa6c2")), (1, rgb("#6c7896"))])
    out.alpha_composite(fill_mask(shackle, metal))
    out.alpha_composite(fill_mask(legs, metal))
    bh = h * 0.56
    bm = rrect_mask(w, int(bh), w * 0.16)
    body_img = fill_mask(bm, vgradient(w, int(bh), [(0, shade(color, 0.3)), (1, shade(color, -0.3))]))
    body_img.alpha_composite(inner_shade(bm, 2, (255, 255, 255, 140), 0, 2))
    kh = mask_from(w, int(bh), lambda d, s: (d.ellipse([w * 0.4 * s, bh * 0.28 * s, w * 0.6 * s, bh * 0.52 * s], fill=255),
                                             d.polygon([(w * 0.44 * s, bh * 0.45 * s), (w * 0.56 * s, bh * 0.45 * s),
                                                        (w * 0.58 * s, bh * 0.78 * s), (w * 0.42 * s, bh * 0.78 * s)],
                                                       fill=255)))
    body_img.alpha_composite(fill_mask(kh, shade(color, -0.65)))
    paste(out, body_img, 0, h - bh)
    return out


def dot(d, color, glow_col=None):
    side = d + 8
    out = new(side, side)
    if glow_col:
        # The glow fades from the ball's edge to nothing at the frame's inscribed circle, so it never
        # ends in the frame's square edges.
        clear = glow_col[:3] + (0,)
        out.alpha_composite(radial(side, side, side / 2, side / 2, side / 2,
                                   [(0, glow_col), (d / side, glow_col), (1, clear)]))
    paste(out, glossy_ball(d, color), 4, 4)
    return out


def header_bar(w, h, text, colors=(rgb("#5b7cff"), rgb("#2f3fb8"))):
    """selectlevelbg.png: the level select's top bar (its lower edge curves down a little)."""
    out = new(w, h)
    body_h = h - 14
    m = mask_from(w, body_h, lambda d, s: d.rounded_rectangle([-40 * s, -40 * s, (w + 40) * s, body_h * s - 1],
                                                               radius=34 * s, fill=255))
    body = fill_mask(m, vgradient(w, body_h, [(0, colors[1]), (1, colors[0])]))
    body.alpha_composite(inner_shade(m, 3, (255, 255, 255, 120), 0, -3))
    paste(out, shadow_of(body, 5, (0, 0, 40, 130)), 0, 6)
    paste(out, body, 0, 0)
    t = title_text(text, 40, stroke=3)
    paste_center(out, t, w / 2, body_h / 2 + 4)
    return out


def footer_bar(w, h, hint="Swipe to scroll"):
    """lan.png: the level select's bottom bar (with a hint on its right, unless hint is None)."""
    out = new(w, h)
    body_h = h - 10
    m = mask_from(w, body_h, lambda d, s: d.rounded_rectangle([-40 * s, 0, (w + 40) * s, (body_h + 40) * s],
                                                               radius=30 * s, fill=255))
    body = fill_mask(m, vgradient(w, body_h, [(0, rgb("#3d4fc4")), (1, rgb("#1f2a78"))]))
    body.alpha_composite(inner_shade(m, 3, (255, 255, 255, 110), 0, 3))
    paste(out, shadow_of(body, 5, (0, 0, 40, 120)), 0, 6)
    paste(out, body, 0, 10)
    if hint:
        paste_center(out, text_image(hint, 16, fill=(220, 230, 255, 220)), w * 0.62, 10 + body_h / 2)
    return out


STAR_SLOTS = [(103, 25), (146, 25), (188, 25)]


def level_plank(locked):
    """bangzi.png / bangzi_lock.png: a level button, 440 x 84, centred on its node; the number badge sits at
    (-172, -4), the best score around (-20, -15), star slots at the offsets where the stars go."""
    w, h = 440, 84
    cx, cy = w / 2, h / 2
    out = new(w, h)
    cw, ch = w - 8, 72
    top, bottom = (rgb("#ffffff"), rgb("#dbe5ff")) if not locked else (rgb("#e6e9f0"), rgb("#b7bfd0"))
    border = rgb("#5a6fd6") if not locked else rgb("#8a93aa")
    card = fill_mask(rrect_mask(cw + 6, ch + 6, 24), border)
    inner_m = rrect_mask(cw, ch, 21)
    inner = fill_mask(inner_m, vgradient(cw, ch, [(0, top), (1, bottom)]))
    inner.alpha_composite(inner_shade(inner_m, 2.5, (255, 255, 255, 200), 0, 2))
    paste(out, shadow_of(card, 3, (0, 0, 40, 110)), 1, 10)
    paste(out, card, 1, 7)
    paste(out, inner, 4, 10)
    # the tab that holds the star slots grows out of the card's top edge: no edge of it shows inside
    xs = [cx + sx for sx, _ in STAR_SLOTS]
    feedback.star_tab(out, (xs[0] + xs[-1]) / 2, cy - STAR_SLOTS[0][1] + 3, xs[-1] - xs[0] + 44, 40, border, top)
    paste(out, inner, 4, 10)
    # number badge
    bd = 58
    bcol = (rgb("#6cc8ff"), rgb("#2368e0")) if not locked else (rgb("#c9cfdc"), rgb("#8d96ad"))
    badge = fill_mask(ellipse_mask(bd, bd), vgradient(bd, bd, [(0, bcol[0]), (1, bcol[1])]))
    badge.alpha_composite(inner_shade(ellipse_mask(bd, bd), 2, (255, 255, 255, 140), 0, 2))
    badge.alpha_composite(inner_shade(ellipse_mask(bd, bd), 3, (0, 0, 60, 110), 0, -2))
    paste_center(out, badge, cx - 172, cy + 4 + 2)
    # star slots: empty stars on the tab, each reads as a star still to win
    for sx, sy in STAR_SLOTS:
        paste_center(out, feedback.star_slot(34, locked), cx + sx, cy - sy + 1)
    # best-score label (a locked plank shows no score)
    if locked:
        lab = text_image("Locked", 15, fill=(105, 110, 130, 255))
        paste(out, lab, cx - 100, cy + 2 - units(lab)[1] / 2)
    else:
        lab = text_image("BEST", 13, fill=(70, 90, 170, 255))
        paste(out, lab, cx - 100, cy + 15 - units(lab)[1])
    return out


def small_star(d=36):
    out = new(d, d)
    m = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.47 * s, d * 0.21 * s),
                                                fill=255))
    ring = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.5 * s, d * 0.24 * s),
                                                   fill=255))
    out.alpha_composite(fill_mask(ring, rgb("#b8560a")))
    body = fill_mask(m, vgradient(d, d, [(0, GOLD_TOP), (1, GOLD_BOTTOM)]))
    body.alpha_composite(inner_shade(m, 1.2, (255, 255, 255, 180), 0, 1))
    out.alpha_composite(body)
    return out


def selectmap_frames():
    f = {}
    f["selectmap.png"] = selectmap_background()
    f["selectmaptitle.png"] = title_text("Choose a world", 46, max_width=420)
    for t in (1, 2, 3):
        f["selectmap%d.png" % t] = theme_card(t)
    f["selectmap2_lock.png"] = theme_lock(2)
    f["selectmap3_lock.png"] = theme_lock(3)
    f["dian1.png"] = dot(20, rgb("#ffffff"), (255, 255, 255, 170))
    f["dian2.png"] = opacity(dot(16, rgb("#3a4aa8")), 0.9)
    f["bubblebackbtn1.png"], f["bubblebackbtn2.png"] = both(back_button)
    f["selectlevelbg.png"] = header_bar(480, 118, "Select level")
    f["lan.png"] = footer_bar(480, 96)
    f["bangzi.png"] = level_plank(False)
    f["bangzi_lock.png"] = level_plank(True)
    f["lock.png"] = padlock(44, rgb("#f2a81c"))
    f["starstar.png"] = small_star(36)
    return f


# ---------------------------------------------------------------- digits

def digit_family(pattern, w, h, size, gradient, stroke, stroke_fill, weight="bold"):
    """Ten digit pictures of one size, each drawn from its bottom-left corner on a common baseline."""
    out = {}
    s = 4 * common.S
    fnt = font(size * s, weight)
    for d in range(10):
        ch = str(d)
        W, H = w * s, h * s
        glyph = Image.new("L", (W, H), 0)
        outline = Image.new("L", (W, H), 0)
        box = fnt.getbbox(ch)
        gw = box[2] - box[0]
        gx = (W - gw) / 2 - box[0]
        # baseline so that the digit's bottom sits stroke + 2 px above the frame's bottom
        base = H - (stroke + 2) * s
        gy = base - box[3]
        ImageDraw.Draw(glyph).text((gx, gy), ch, font=fnt, fill=255)
        ImageDraw.Draw(outline).text((gx, gy), ch, font=fnt, fill=255, stroke_width=stroke * s, stroke_fill=255)
        img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        img.alpha_composite(fill_mask(outline, stroke_fill))
        top = gy + box[1]
        g = vgradient_pixels(W, H, [(0, gradient[0]), (max(0.0, top / H), gradient[0]), (1, gradient[1])])
        img.alpha_composite(fill_mask(glyph, g))
        out[pattern % d] = img.resize(pixel_size(w, h), Image.LANCZOS)
    return out


# ---------------------------------------------------------------- gameplay

def frame_overlay():
    """gameplayk.png: the side rails, the fail line at y = 225, the deck and the waiting bubble's socket."""
    w, h = 480, 800
    out = new(w, h)
    for x0, x1 in [(0, 20), (460, 480)]:
        rw = x1 - x0
        rail = hgradient(rw, h, [(0, (255, 255, 255, 120)), (0.5, (210, 225, 255, 70)), (1, (255, 255, 255, 120))])
        edge = new(rw, h)
        paste(edge, rail, 0, 0)
        out.alpha_composite(shadow_of(edge, 3, (0, 0, 40, 70)), at(x0 + (3 if x0 == 0 else -3), 0))
        out.alpha_composite(edge, at(x0, 0))
    # fail line: dashes at screen y = 225 (row 575)
    ly = 800 - 225
    m, d = layer(w, h)
    for x in range(24, 460, 22):
        d.rounded_rectangle([x, ly - 2, x + 12, ly + 2], radius=2, fill=200)
    out.alpha_composite(fill_mask(m, (255, 90, 90, 255)))
    out.alpha_composite(fill_mask(m.filter(blur(3)), (255, 60, 60, 120)))
    # deck at the bottom (below the cannon's base)
    deck_h = 40
    dm = mask_from(w, deck_h + 30, lambda dr, s: dr.rounded_rectangle([-30 * s, 0, (w + 30) * s, (deck_h + 60) * s],
                                                                      radius=28 * s, fill=255))
    deck = fill_mask(dm, vgradient(w, deck_h + 30, [(0, rgb("#5567d8")), (1, rgb("#27318a"))]))
    deck.alpha_composite(inner_shade(dm, 2.5, (255, 255, 255, 120), 0, 3))
    out.alpha_composite(shadow_of(deck, 5, (0, 0, 30, 110)), at(0, h - deck_h - 6))
    out.alpha_composite(deck, at(0, h - deck_h))
    # waiting bubble socket at (376, 129) and its label
    sd = 62
    sock = fill_mask(ellipse_mask(sd, sd), (255, 255, 255, 70))
    sock.alpha_composite(inner_shade(ellipse_mask(sd, sd), 3, (0, 0, 50, 120), 0, 2))
    ring = fill_mask(ellipse_mask(sd + 6, sd + 6), (255, 255, 255, 150))
    paste_center(out, ring, 376, 800 - 129)
    paste_center(out, fill_mask(ellipse_mask(sd, sd), (0, 0, 0, 0)), 376, 800 - 129)
    cut = ellipse_mask(sd, sd)
    # punch the socket's middle so the ring stays a ring
    corner = at(376 - sd // 2, 671 - sd // 2)
    region = out.crop(corner + (corner[0] + cut.width, corner[1] + cut.height))
    a = region.getchannel("A")
    import numpy as np
    a = Image.fromarray((np.asarray(a, dtype=np.uint16) * (255 - np.asarray(cut, dtype=np.uint16)) // 255)
                        .astype(np.uint8), "L")
    region.putalpha(a)
    region.alpha_composite(sock)
    out.paste(region, corner)
    lab = text_image("NEXT", 14, fill=(255, 255, 255, 255), stroke=2, stroke_fill=(20, 30, 90, 220))
    paste_center(out, lab, 376, 800 - 129 + sd / 2 + 14)
    sw = text_image("tap to swap", 11, fill=(255, 255, 255, 230), stroke=2, stroke_fill=(20, 30, 90, 200))
    paste_center(out, sw, 376, 800 - 129 + sd / 2 + 29)
    return out


def ceiling():
    """zaw.png: the ceiling. Its centre sits 203 points above the screen's top and the field hangs from
    its lower edge: 480 x 518, opaque down to 8 px above its bottom (y = 752 on screen, just over the top
    of row 0), then a short soft shadow."""
    w, h = 480, 518
    out = new(w, h)
    body_h = h - 8
    body = vgradient(w, body_h, [(0, rgb("#1b2466")), (0.8, rgb("#2c3a94")), (0.95, rgb("#4052c0")),
                                 (1, rgb("#3040a8"))])
    # a faint honeycomb of bubble imprints, in the field's own packing
    m = Image.new("L", pixel_size(w * 2, body_h * 2), 0)
    d = common.draw_on(m)
    row = 0
    y = body_h - 40
    while y > -46:
        off = 23 if row % 2 else 0
        for x in range(-23 + off, w + 46, 46):
            d.ellipse([(x - 19) * 2, (y - 19) * 2, (x + 19) * 2, (y + 19) * 2], outline=46, width=3)
        y -= 40
        row += 1
    m = m.resize(pixel_size(w, body_h), Image.LANCZOS)
    body.alpha_composite(fill_mask(m, (255, 255, 255, 255)))
    body.alpha_composite(vgradient(w, body_h, [(0, (0, 0, 0, 0)), (0.9, (0, 0, 0, 0)),
                                               (0.965, (255, 255, 255, 60)), (1, (255, 255, 255, 0))]))
    # trim band with rivets along the bottom
    trim_h = 16
    trim = vgradient(w, trim_h, [(0, rgb("#fff1a6")), (0.5, rgb("#ffc94a")), (1, rgb("#d98a12"))])
    paste(body, trim, 0, body_h - trim_h)
    rv, d = layer(w, body_h)
    for x in range(18, w, 46):
        d.ellipse([x - 3, body_h - trim_h / 2 - 3, x + 3, body_h - trim_h / 2 + 3], fill=255)
    body.alpha_composite(fill_mask(rv, rgb("#9c5c08")))
    sh = vgradient(w, 8, [(0, (0, 0, 30, 120)), (1, (0, 0, 30, 0))])
    out.paste(body, at(0, 0))
    paste(out, sh, 0, body_h)
    return out


def score_bar():
    """scorebg2.png: 400 x 44 at the top left; level digits from x = 82, score digits from x = 242."""
    w, h = 400, 44
    out = new(w, h)
    m = mask_from(w, h, lambda d, s: d.rounded_rectangle([-30 * s, -30 * s, w * s - 1, h * s - 1], radius=20 * s,
                                                         fill=255))
    body = fill_mask(m, vgradient(w, h, [(0, rgb("#27318a")), (1, rgb("#4a5fd6"))]))
    body.alpha_composite(inner_shade(m, 2, (255, 255, 255, 110), 0, -2))
    out.alpha_composite(body)
    for x0, x1 in [(30, 130), (160, 392)]:
        pm = rrect_mask(x1 - x0, 32, 16)
        pill = fill_mask(pm, (10, 16, 60, 110))
        pill.alpha_composite(inner_shade(pm, 2, (0, 0, 0, 120), 0, 2))
        paste(out, pill, x0, 6)
    lab = text_image("SCORE", 15, fill=(255, 226, 120, 255))
    paste(out, lab, 236 - units(lab)[0], 22 - units(lab)[1] / 2)
    return out


def level_label():
    """lv.png: "Lv" before the level digits (which start at x = 82)."""
    return text_image("Lv", 22, fill=(255, 226, 120, 255), stroke=2, stroke_fill=(10, 16, 60, 200))


def cannon_frame(recoil=0.0, flash=0.0):
    """cannon.png (and the shooter frames): 96 x 200, pivot at the centre, pointing up. The ready bubble
    sits in the ring at the centre; the barrel reaches 74 px up."""
    w, h = 96, 200
    s = 4
    cx, cy = w / 2, h / 2
    out = new(w, h)
    # wings: a crescent under the ring
    wings = mask_from(w, h, lambda d, k: (d.pieslice([(cx - 46) * k, (cy - 40) * k, (cx + 46) * k, (cy + 48) * k],
                                                     10, 170, fill=255),
                                          d.ellipse([(cx - 36) * k, (cy - 36) * k, (cx + 36) * k, (cy + 30) * k],
                                                    fill=0)))
    wimg = fill_mask(wings, vgradient(w, h, [(0, rgb("#6f8cf0")), (0.62, rgb("#3a48b0")), (1, rgb("#1f2a78"))]))
    wimg.alpha_composite(inner_shade(wings, 1.5, (255, 225, 120, 200), 0, -2))
    out.alpha_composite(shadow_of(wimg, 3, (0, 0, 30, 110)), at(0, 3))
    out.alpha_composite(wimg)
    # barrel: tapers from the ring up to a gold muzzle
    by = recoil
    bw0, bwt, bw1 = 40, 28, 36
    top = cy - 76 + by
    barrel = mask_from(w, h, lambda d, k: d.polygon([((cx - bw0 / 2) * k, (cy - 18 + by) * k),
                                                     ((cx + bw0 / 2) * k, (cy - 18 + by) * k),
                                                     ((cx + bwt / 2) * k, (top + 8) * k),
                                                     ((cx - bwt / 2) * k, (top + 8) * k)], fill=255))
    metal = hgradient(w, h, [(0, rgb("#1f2a78")), (0.34, rgb("#5d78e6")), (0.46, rgb("#c8d8ff")),
                             (0.56, rgb("#7d98f4")), (0.7, rgb("#3a48b0")), (1, rgb("#1a2266"))])
    bimg = fill_mask(barrel, metal)
    out.alpha_composite(shadow_of(bimg, 2.5, (0, 0, 30, 120)), at(0, 2))
    out.alpha_composite(bimg)
    muzzle = mask_from(w, h, lambda d, k: d.rounded_rectangle([(cx - bw1 / 2) * k, top * k, (cx + bw1 / 2) * k,
                                                               (top + 12) * k], radius=5 * k, fill=255))
    gold = hgradient(w, h, [(0, rgb("#a8650a")), (0.4, rgb("#ffe27a")), (0.55, rgb("#fff4c0")), (1, rgb("#b8700c"))])
    out.alpha_composite(fill_mask(muzzle, gold))
    band = mask_from(w, h, lambda d, k: d.rectangle([(cx - 17) * k, (cy - 48 + by) * k,
                                                     (cx + 17) * k, (cy - 43 + by) * k], fill=255))
    out.alpha_composite(fill_mask(band, gold))
    # ring around the ready bubble
    ro, ri = 35, 25
    ring = mask_from(w, h, lambda d, k: (d.ellipse([(cx - ro) * k, (cy - ro) * k, (cx + ro) * k, (cy + ro) * k],
                                                   fill=255),
                                         d.ellipse([(cx - ri) * k, (cy - ri) * k, (cx + ri) * k, (cy + ri) * k],
                                                   fill=0)))
    rg = radial(w, h, cx - 10, cy - 14, ro * 1.6, [(0, rgb("#dfe8ff")), (0.45, rgb("#6f8cf0")), (1, rgb("#1f2a78"))])
    ringimg = fill_mask(ring, rg)
    ringimg.alpha_composite(inner_shade(ring, 2, (255, 255, 255, 120), 0, 2))
    out.alpha_composite(shadow_of(ringimg, 3, (0, 0, 30, 110)), at(0, 3))
    out.alpha_composite(ringimg)
    # gold studs on the ring
    st, d = layer(w, h)
    for a in range(0, 360, 45):
        x, y = cx + math.cos(math.radians(a)) * 30, cy + math.sin(math.radians(a)) * 30
        d.ellipse([x - 2.2, y - 2.2, x + 2.2, y + 2.2], fill=255)
    out.alpha_composite(fill_mask(st, rgb("#ffd45a")))
    # inner socket shadow (under the bubble)
    sock = mask_from(w, h, lambda d, k: d.ellipse([(cx - ri) * k, (cy - ri) * k, (cx + ri) * k, (cy + ri) * k],
                                                  fill=255))
    out.alpha_composite(fill_mask(sock, (10, 16, 60, 120)))
    if flash > 0:
        fl, d = layer(w, h)
        r = 10 + 14 * flash
        fy = top - 4
        d.polygon(star_points(cx, fy, r * 1.3, r * 0.45, 6, rot=-90), fill=int(255 * min(1, flash * 1.3)))
        fl = fl.filter(blur(1.5))
        out.alpha_composite(fill_mask(fl.filter(blur(4)), (255, 200, 80, 255)))
        out.alpha_composite(fill_mask(fl, (255, 250, 220, 255)))
    return out


def panel_title(text, size, max_width):
    return text_image(text, size, gradient=[(0, rgb("#ffffff")), (1, rgb("#ffe27a"))], stroke=4, stroke_fill=NAVY,
                      shadow=(0, 3, 2, (0, 0, 40, 140)), max_width=max_width)


def big_star(d=100):
    out = new(d, d)
    ring = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.48 * s, d * 0.23 * s),
                                                   fill=255))
    m = mask_from(d, d, lambda dr, s: dr.polygon(star_points(d / 2 * s, d * 0.53 * s, d * 0.42 * s, d * 0.195 * s),
                                                fill=255))
    out.alpha_composite(fill_mask(ring, rgb("#a84a06")))
    body = fill_mask(m, vgradient(d, d, [(0, GOLD_TOP), (0.6, rgb("#ffc437")), (1, GOLD_BOTTOM)]))
    body.alpha_composite(inner_shade(m, 2.5, (255, 255, 255, 200), 0, 2))
    body.alpha_composite(inner_shade(m, 3, (160, 60, 0, 120), 0, -2))
    out.alpha_composite(body)
    hl = mask_from(d, d, lambda dr, s: dr.ellipse([d * 0.36 * s, d * 0.3 * s, d * 0.5 * s, d * 0.44 * s], fill=255))
    out.alpha_composite(fill_mask(hl.filter(blur(d * 0.02)), (255, 255, 255, 200)))
    return out


def result_panel():
    """gameoverbg.png: the level complete / failed panel, 410 x 420 centred on the screen."""
    return panel(410, 420, r=34, header=(70, rgb("#6f8cff"), rgb("#3d55d6")))


def gameplay_frames():
    f = {"spritebg1.png": play_background(1)}
    f["gameplayk.png"] = frame_overlay()
    f["zaw.png"] = ceiling()
    f["scorebg2.png"] = score_bar()
    f["lv.png"] = level_label()
    f["cannon.png"] = cannon_frame()
    recoil = [9, 7, 5, 3.5, 2, 1, 0.4, 0]
    flash = [1.0, 0.8, 0.55, 0.32, 0.15, 0.05, 0, 0]
    for i in range(8):
        f["shooter%d.png" % (i + 1)] = cannon_frame(recoil[i], flash[i])
    for k in range(7):
        f["bubble_%d.png" % k] = glossy_ball(46, BUBBLE_COLORS[k][1], k)
    f["pausebtn1.png"], f["pausebtn2.png"] = both(lambda p: square_glass(76, "pause", p))
    # digits
    f.update(digit_family("gameovernum%d.png", 28, 44, 40, ((255, 255, 255, 255), (200, 225, 255, 255)), 3,
                          (10, 16, 60, 255)))
    f.update(digit_family("gv%d.png", 25, 40, 36, (rgb("#ffe27a"), rgb("#ff9d1c")), 3, NAVY, "condensed"))
    f.update(digit_family("sl%d.png", 21, 40, 36, ((255, 255, 255, 255), (220, 235, 255, 255)), 3,
                          rgb("#1b3a9a"), "condensed"))
    return f


def square_glass(d, kind, pressed):
    """A white glass rounded square with a navy icon (the pause button sits over the field, so it must not
    look like a bubble)."""
    out = new(d, d)
    b = d - 10
    off = 3 if pressed else 0
    m = rrect_mask(b, b - 2, 18)
    top, bottom = ((255, 255, 255, 235), (205, 218, 250, 235)) if not pressed else ((215, 225, 250, 240),
                                                                                  (175, 190, 235, 240))
    body = fill_mask(m, vgradient(b, b - 2, [(0, top), (1, bottom)]))
    body.alpha_composite(inner_shade(m, 2, (255, 255, 255, 200), 0, 2))
    body.alpha_composite(inner_shade(m, 3, (40, 60, 140, 120), 0, -2))
    ring = fill_mask(rrect_mask(b + 4, b + 2, 20), NAVY)
    paste(out, shadow_of(ring, 3, (0, 0, 30, 120)), 3, 6 if not pressed else 5)
    paste(out, ring, 3, 3 + off)
    paste(out, body, 5, 5 + off)
    ic = icon(int(b * 0.5), kind, NAVY)
    paste_center(out, ic, d / 2, 5 + off + (b - 2) / 2)
    return out


def round_pressed(d, kind, colors):
    img = round_toggle(d, kind, True, (shade(colors[0], -0.2), shade(colors[1], -0.2)))
    out = new(d, d)
    paste(out, img.resize(pixel_size(d - 4, d - 4), Image.LANCZOS), 2, 4)
    return out


def gamepause_frames():
    """The panels over the play field (pause, level complete, level failed) with their buttons, and two of
    the three play backgrounds: the play scene draws from both of its sheets, and splitting its pictures
    evenly lets the two atlases decode side by side at start-up instead of one large one holding up the rest."""
    f = {"spritebg2.png": play_background(2), "spritebg3.png": play_background(3)}
    # level complete / failed
    f["gameoverbg.png"] = result_panel()
    f["completed.png"] = panel_title("Level complete", 40, 340)
    f["failure.png"] = panel_title("Level failed", 42, 340)
    f["gameoverlevel.png"] = text_image("Level", 28, fill=NAVY)
    f["gameoverscore.png"] = text_image("Score", 28, fill=NAVY)
    f["homebtn1.png"], f["homebtn2.png"] = both(lambda p: tile_button(86, "Home", *BLUE, lambda s: icon(s, "home"), p))
    f["returnbtn1.png"], f["returnbtn2.png"] = both(
        lambda p: tile_button(86, "Replay", *ORANGE, lambda s: icon(s, "replay"), p))
    f["continuebtn1.png"], f["continuebtn2.png"] = both(
        lambda p: tile_button(86, "Continue", *GREEN, lambda s: icon(s, "play"), p))
    f["morebtn1.png"], f["morebtn2.png"] = both(lambda p: tile_button(86, "More", *PURPLE, lambda s: icon(s, "grid"), p))
    f["bigstar.png"] = big_star(100)
    f["pausebg.png"] = panel(390, 290, r=34, header=(64, rgb("#6f8cff"), rgb("#3d55d6")))
    f["pause.png"] = panel_title("Pause", 44, 300)
    return f
