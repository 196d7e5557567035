"""The frames of the player's levels sheet (bubblemylevels): the "My levels" page on theme selection, the
list screen (title, footer, rows, tick, buttons) and the editor (cell outline, eraser, palette ring, tray),
and a font of glyphs for the names and messages only the running game knows.

Glyphs: "glyph_NN.png" for every printable ASCII code NN (32 to 126), white with a dark outline (for text on
the game's blue), and "glyphd_NN.png" the same characters in navy without an outline (for text on a light
plank); each is its character's whole advance wide and GLYPH_HEIGHT tall, the baseline at the same height
in all, so the game lays a line out by putting one after the other.
"""
import random

from PIL import Image, ImageDraw

from .common import (BUBBLE_COLORS, fill_mask, font, glossy_ball, inner_shade, mask_from, new, paste, paste_center,
                     pill_button, rgb, rrect_mask, shade, shadow_of, text_image, vgradient, ellipse_mask, units,
                     SS)
from . import common
from . import feedback
from .ui import BLUE, GREEN, GREY, NAVY, ORANGE, PURPLE, RED, both, footer_bar, header_bar

GLYPH_SIZE = 20     # the font's size in design points
GLYPH_HEIGHT = 26   # every glyph's height
GLYPH_STROKE = 2

BUTTONS = {
    # frame stem: (label, colours)
    "ml_new": ("New", GREEN),
    "ml_play": ("Play", GREEN),
    "ml_edit": ("Edit", BLUE),
    "ml_share": ("Share", PURPLE),
    "ml_delete": ("Delete", RED),
    "ml_import": ("Import", ORANGE),
    "ml_undo": ("Undo", BLUE),
    "ml_test": ("Test", GREEN),
    "ml_checkbtn": ("Check", ORANGE),
    "ml_save": ("Save", PURPLE),
    "ml_prev": ("<", GREY),
    "ml_next": (">", GREY),
}
BUTTON_W, BUTTON_H = 140, 60


def glyph(code, dark=False):
    """One character at the font's size: its advance wide, GLYPH_HEIGHT tall, white over a navy outline
    (or navy alone when dark)."""
    k = SS // 2 * common.S
    f = font(GLYPH_SIZE * k)
    ch = chr(code)
    w = max(1, int(round(f.getlength(ch) / k)))
    W, H = int(w * common.S) * (SS // 2), int(GLYPH_HEIGHT * common.S) * (SS // 2)
    ascent = f.getmetrics()[0]
    y = (H - ascent) // 2 - int(1 * k)
    fill = Image.new("L", (W, H), 0)
    outline = Image.new("L", (W, H), 0)
    ImageDraw.Draw(fill).text((0, y), ch, font=f, fill=255)
    ImageDraw.Draw(outline).text((0, y), ch, font=f, fill=255, stroke_width=GLYPH_STROKE * k, stroke_fill=255)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    if dark:
        img.alpha_composite(fill_mask(fill, rgb("#283890")))
    else:
        img.alpha_composite(fill_mask(outline, NAVY[:3] + (230,)))
        img.alpha_composite(fill_mask(fill, (255, 255, 255, 255)))
    img = img.resize((int(w * common.S), int(GLYPH_HEIGHT * common.S)), Image.LANCZOS)
    if code == 32:  # nothing to see: one almost clear pixel keeps the frame's size in the sheet
        img = Image.new("RGBA", img.size, (0, 0, 0, 0))
        img.putpixel((0, 0), (255, 255, 255, 1))
    return img


def page_card():
    """ml_page.png: the page after the worlds, 350 x 380 as a world's card."""
    w, h = 350, 380
    out = new(w, h)
    pad = 10
    cw, ch = w - 2 * pad, h - 2 * pad - 6
    accent = PURPLE[1]
    frame = fill_mask(rrect_mask(cw, ch, 30), vgradient(cw, ch, [(0, rgb("#ffffff")), (1, rgb("#efe6ff"))]))
    paste(out, shadow_of(frame, 6, (5, 10, 50, 140)), pad, pad + 6)
    paste(out, frame, pad, pad)
    iw, ih = cw - 20, ch - 96
    scene = vgradient(iw, ih, [(0, rgb("#3b2a8c")), (1, rgb("#7d5ce8"))])
    # a honeycomb of bubbles being laid, some cells still empty
    rng = random.Random(75)
    d = 34
    for r in range(5):
        for c in range(8):
            x = 26 + c * (d + 2) + (d / 2 if r % 2 else 0)
            y = 26 + r * d * 0.87
            if x > iw - 18:
                continue
            if r < 3 or rng.random() < 0.35:
                k = rng.randint(1, 6)
                paste_center(scene, glossy_ball(d, BUBBLE_COLORS[k][1], k), x, y)
            else:
                ring = mask_from(d, d, lambda dr, s: dr.ellipse([2 * s, 2 * s, (d - 2) * s, (d - 2) * s],
                                                               outline=255, width=int(2 * s)))
                paste_center(scene, fill_mask(ring, (255, 255, 255, 110)), x, y)
    img = fill_mask(rrect_mask(iw, ih, 22), scene)
    img.alpha_composite(inner_shade(rrect_mask(iw, ih, 22), 4, (0, 0, 0, 90), 0, 3))
    paste(out, img, pad + 10, pad + 10)
    name = text_image("My levels", 40, fill=(255, 255, 255, 255), stroke=3, stroke_fill=shade(accent, -0.5),
                      shadow=(0, 3, 2, (0, 0, 0, 90)))
    band_w, band_h = cw - 20, 52
    band = fill_mask(rrect_mask(band_w, band_h, 18), vgradient(band_w, band_h, [(0, shade(accent, 0.25)),
                                                                                  (1, shade(accent, -0.15))]))
    band.alpha_composite(inner_shade(rrect_mask(band_w, band_h, 18), 2, (255, 255, 255, 120), 0, 2))
    paste(out, band, pad + 10, pad + ch - band_h - 36)
    paste_center(out, name, w / 2, pad + ch - band_h / 2 - 37)
    paste_center(out, text_image("Make, play and share", 20, fill=NAVY), w / 2, pad + ch - 18)
    return out


def row_plank(selected):
    """ml_row.png / ml_row_on.png: one level of the list, 440 x 70 (the chosen one warmer)."""
    w, h = 440, 70
    out = new(w, h)
    cw, ch = w - 8, h - 12
    top, bottom = (rgb("#ffffff"), rgb("#dbe5ff")) if not selected else (rgb("#fffbe6"), rgb("#ffe39a"))
    border = rgb("#5a6fd6") if not selected else rgb("#f08a1c")
    card = fill_mask(rrect_mask(cw + 6, ch + 6, 22), border)
    inner_m = rrect_mask(cw, ch, 19)
    inner = fill_mask(inner_m, vgradient(cw, ch, [(0, top), (1, bottom)]))
    inner.alpha_composite(inner_shade(inner_m, 2.5, (255, 255, 255, 200), 0, 2))
    paste(out, shadow_of(card, 3, (0, 0, 40, 110)), 1, 6)
    paste(out, card, 1, 3)
    paste(out, inner, 4, 6)
    return out


def tick_badge(d=34):
    """ml_tick.png: the mark of a level proven winnable."""
    out = new(d, d)
    body = fill_mask(ellipse_mask(d, d), vgradient(d, d, [(0, GREEN[0]), (1, GREEN[1])]))
    body.alpha_composite(inner_shade(ellipse_mask(d, d), 2, (255, 255, 255, 140), 0, 2))
    out.alpha_composite(body)
    tick = mask_from(d, d, lambda dr, s: dr.line([(d * 0.26 * s, d * 0.52 * s), (d * 0.43 * s, d * 0.7 * s),
                                                  (d * 0.75 * s, d * 0.32 * s)], fill=255, width=int(d * 0.13 * s),
                                                 joint="curve"))
    out.alpha_composite(fill_mask(tick, (255, 255, 255, 255)))
    return out


def cell_outline(d=46):
    """ml_cell.png: an empty cell of the field in the editor."""
    m = mask_from(d, d, lambda dr, s: dr.ellipse([3 * s, 3 * s, (d - 3) * s, (d - 3) * s], outline=255,
                                                 width=int(2 * s)))
    inner = mask_from(d, d, lambda dr, s: dr.ellipse([4 * s, 4 * s, (d - 4) * s, (d - 4) * s], fill=255))
    out = fill_mask(inner, (255, 255, 255, 34))
    out.alpha_composite(fill_mask(m, (255, 255, 255, 120)))
    return out


def eraser(d=46):
    """ml_eraser.png: the palette's eraser, a pale ball crossed out."""
    out = glossy_ball(d, rgb("#c9d2e6"))
    cross = mask_from(d, d, lambda dr, s: (dr.line([(d * 0.3 * s, d * 0.3 * s), (d * 0.7 * s, d * 0.7 * s)], fill=255,
                                                   width=int(d * 0.12 * s)),
                                           dr.line([(d * 0.7 * s, d * 0.3 * s), (d * 0.3 * s, d * 0.7 * s)], fill=255,
                                                   width=int(d * 0.12 * s))))
    out.alpha_composite(fill_mask(cross, RED[1]))
    return out


def palette_ring(d=58):
    """ml_ring.png: the ring around the chosen paint."""
    m = mask_from(d, d, lambda dr, s: dr.ellipse([2 * s, 2 * s, (d - 2) * s, (d - 2) * s], outline=255,
                                                 width=int(4 * s)))
    out = new(d, d)
    out.alpha_composite(shadow_of(fill_mask(m, (255, 200, 60, 255)), 2, (255, 180, 0, 160)))
    out.alpha_composite(fill_mask(m, rgb("#ffd24a")))
    return out


def tray(w=480, h=262):
    """ml_tray.png: the editor's band under the field that holds the palette, the message and the buttons."""
    out = new(w, h)
    m = mask_from(w, h - 8, lambda d, s: d.rounded_rectangle([-40 * s, 0, (w + 40) * s, (h + 40) * s],
                                                              radius=30 * s, fill=255))
    body = fill_mask(m, vgradient(w, h - 8, [(0, rgb("#3d4fc4", 235)), (1, rgb("#1f2a78", 245))]))
    body.alpha_composite(inner_shade(m, 3, (255, 255, 255, 110), 0, 3))
    paste(out, shadow_of(body, 5, (0, 0, 40, 120)), 0, 2)
    paste(out, body, 0, 8)
    return out


def frames():
    f = {}
    f["ml_page.png"] = page_card()
    f["ml_title.png"] = header_bar(480, 118, "My levels")
    f["ml_editortitle.png"] = header_bar(480, 118, "Level editor")
    f["ml_footer.png"] = footer_bar(480, 96, hint=None)
    f["ml_row.png"] = row_plank(False)
    f["ml_row_on.png"] = row_plank(True)
    f["ml_tick.png"] = tick_badge()
    f["ml_cell.png"] = cell_outline()
    f["ml_eraser.png"] = eraser()
    f["ml_ring.png"] = palette_ring()
    f["ml_tray.png"] = tray()
    f["ml_slot.png"] = feedback.star_slot(26)
    for stem, (label, colours) in BUTTONS.items():
        f[stem + "1.png"], f[stem + "2.png"] = both(
            lambda p, label=label, colours=colours: pill_button(BUTTON_W, BUTTON_H, label, *colours, pressed=p,
                                                                text_size=22))
    for code in range(32, 127):
        f["glyph_%d.png" % code] = glyph(code)
        f["glyphd_%d.png" % code] = glyph(code, dark=True)
    return f
