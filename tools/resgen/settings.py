"""The pictures of the settings panel and of the screens that explain a loss: the gear buttons, the panel,
its sliders and switches, the plain quit confirmation, the fail panel's reason, the HURRY banner and the
control bar's drop meter.
"""
import math

from .common import (ellipse_mask, fill_mask, hgradient, mask_from, new, panel, paste, paste_center, pill_button,
                     rgb, rrect_mask, shade, shadow_of, text_image, units, vgradient, with_shadow, inner_shade)
from .ui import BLUE, GREEN, GREY, NAVY, PURPLE, RED, panel_title, round_toggle, title_text

VOLUME_STEPS = 10  # setbar0.png (off) to setbar10.png (100 %); the game's gamesettings::kVolumeStep is 10 %
TEAL = (rgb("#7fe3e6"), rgb("#1c9ea3"))


def gear(size, color=(255, 255, 255, 255), teeth=8):
    """A cog wheel with a round hole."""
    def fn(d, k):
        S = size * k
        c = S / 2
        r_out, r_in, r_hole = S * 0.48, S * 0.36, S * 0.15
        pts = []
        for i in range(teeth * 4):
            a = 2 * math.pi * i / (teeth * 4) - math.pi / 2
            r = r_out if i % 4 in (1, 2) else r_in
            pts.append((c + r * math.cos(a), c + r * math.sin(a)))
        d.polygon(pts, fill=255)
        d.ellipse([c - r_in * 0.98, c - r_in * 0.98, c + r_in * 0.98, c + r_in * 0.98], fill=255)
        d.ellipse([c - r_hole, c - r_hole, c + r_hole, c + r_hole], fill=0)
    return fill_mask(mask_from(size, size, fn, ss=8), color)


def sign(size, plus, color=(255, 255, 255, 255)):
    def fn(d, k):
        S = size * k
        w = S * 0.2
        d.rounded_rectangle([S * 0.12, S / 2 - w / 2, S * 0.88, S / 2 + w / 2], radius=w / 2, fill=255)
        if plus:
            d.rounded_rectangle([S / 2 - w / 2, S * 0.12, S / 2 + w / 2, S * 0.88], radius=w / 2, fill=255)
    return fill_mask(mask_from(size, size, fn, ss=8), color)


def round_with(d, picture, colors, pressed):
    """A round glossy button (the start screen's toggles) carrying a picture of its own."""
    top, bottom = colors if not pressed else (shade(colors[0], -0.2), shade(colors[1], -0.2))
    out = new(d, d)
    button = round_toggle(d, "question", True, (top, bottom))  # "question" draws no icon
    ic, _ = with_shadow(picture, 0, 2, 1.5, (0, 0, 0, 90))
    paste_center(button, ic, d / 2, d / 2)
    if pressed:
        paste(out, button.resize(button.size), 0, 2)
    else:
        paste(out, button, 0, 0)
    return out


def volume_bar(step, w=212, h=40):
    """setbar%d.png: a slider at `step` tenths: the track filled to the knob, and the level beside it."""
    out = new(w, h)
    tw, th = 128, 14
    tx, ty = 10, (h - th) / 2
    track = fill_mask(rrect_mask(tw, th, th / 2), (40, 60, 140, 90))
    track.alpha_composite(inner_shade(rrect_mask(tw, th, th / 2), 2, (10, 20, 70, 120), 0, 2))
    paste(out, track, tx, ty)
    kd = 28
    kx = tx - 2 + (tw + 4 - kd) * step / VOLUME_STEPS  # the knob stays on the track
    fill_w = kx + kd / 2 - tx
    if step > 0:
        filled = fill_mask(rrect_mask(fill_w, th, th / 2),
                           vgradient(fill_w, th, [(0, rgb("#7cf06e")), (1, rgb("#1ea83c"))]))
        paste(out, filled, tx, ty)
    knob = fill_mask(ellipse_mask(kd, kd), vgradient(kd, kd, [(0, rgb("#ffffff")), (1, rgb("#c9d4f5"))]))
    rim = fill_mask(ellipse_mask(kd + 4, kd + 4), NAVY)
    paste(out, shadow_of(rim, 2, (0, 0, 30, 110)), kx - 2, (h - kd) / 2)
    paste(out, rim, kx - 2, (h - kd) / 2 - 2)
    paste(out, knob, kx, (h - kd) / 2)
    label = text_image("Off" if step == 0 else "%d%%" % (step * 10), 20, fill=NAVY)
    paste(out, label, w - 4 - units(label)[0], (h - units(label)[1]) / 2)
    return out


def switch(on, w=96, h=48):
    """setswitchon.png / setswitchoff.png: a sliding switch, green with the knob right when on."""
    out = new(w, h)
    top, bottom = GREEN if on else GREY
    m = rrect_mask(w - 8, h - 10, (h - 10) / 2)
    ring = fill_mask(rrect_mask(w - 4, h - 6, (h - 6) / 2), shade(bottom, -0.4))
    paste(out, shadow_of(ring, 2.5, (0, 0, 30, 110)), 2, 5)
    paste(out, ring, 2, 2)
    body = fill_mask(m, vgradient(w - 8, h - 10, [(0, top), (1, bottom)]))
    body.alpha_composite(inner_shade(m, 2, (0, 0, 0, 70), 0, 2))
    paste(out, body, 4, 4)
    kd = h - 16
    knob = fill_mask(ellipse_mask(kd, kd), vgradient(kd, kd, [(0, rgb("#ffffff")), (1, rgb("#dfe6f2"))]))
    kx = w - 8 - kd if on else 8
    paste(out, shadow_of(knob, 2, (0, 0, 30, 120)), kx, 9)
    paste(out, knob, kx, 8)
    word = text_image("On" if on else "Off", 16, fill=(255, 255, 255, 255), stroke=2, stroke_fill=shade(bottom, -0.5))
    paste_center(out, word, (8 + kd + (w - 8)) / 2 if not on else (8 + (w - 8 - kd)) / 2, h / 2 - 1)
    return out


def hurry_banner(w=300, h=58):
    """hurry.png: a red ribbon with "HURRY!" between two down arrows, shown before the field moves down."""
    out = new(w, h)
    bw, bh = w - 12, h - 14
    m = rrect_mask(bw, bh, bh / 2)
    band = fill_mask(m, vgradient(bw, bh, [(0, rgb("#ff8a5c")), (0.5, rgb("#f0424f")), (1, rgb("#b3202c"))]))
    band.alpha_composite(inner_shade(m, 2.5, (255, 255, 255, 140), 0, 3))
    ring = fill_mask(rrect_mask(bw + 6, bh + 6, bh / 2 + 3), rgb("#fff27a"))
    paste(out, shadow_of(ring, 3, (60, 0, 20, 130)), 3, 6)
    paste(out, ring, 3, 3)
    paste(out, band, 6, 6)
    word = title_text("HURRY!", 30, stroke=3)
    paste_center(out, word, w / 2, 6 + bh / 2)

    def arrow(d, k):
        S = 22 * k
        d.polygon([(S * 0.15, S * 0.35), (S * 0.85, S * 0.35), (S * 0.5, S * 0.9)], fill=255)
        d.rectangle([S * 0.36, S * 0.05, S * 0.64, S * 0.4], fill=255)
    arrow_img = fill_mask(mask_from(22, 22, arrow, ss=8), (255, 246, 176, 255))
    for x in (34, w - 34):
        paste_center(out, arrow_img, x, 6 + bh / 2)
    return out


def drop_meter_track(w=76, h=22):
    """dropmeterbg.png: the control bar's meter of the time to the next drop: a dark track with a small
    down arrow; dropmeterfill.png fills it from the left."""
    out = new(w, h)
    m = rrect_mask(w, h, h / 2)
    out.alpha_composite(fill_mask(m, (16, 24, 80, 200)))
    out.alpha_composite(inner_shade(m, 2, (255, 255, 255, 90), 0, 2))

    def arrow(d, k):
        S = 14 * k
        d.polygon([(S * 0.1, S * 0.4), (S * 0.9, S * 0.4), (S * 0.5, S * 0.95)], fill=255)
        d.rectangle([S * 0.34, S * 0.02, S * 0.66, S * 0.45], fill=255)
    paste_center(out, fill_mask(mask_from(14, 14, arrow, ss=8), (255, 255, 255, 230)), 12, h / 2)
    slot = fill_mask(rrect_mask(w - 30, 10, 5), (0, 0, 30, 160))
    paste(out, slot, 24, (h - 10) / 2)
    return out


def drop_meter_fill(w=46, h=10):
    return vgradient(w, h, [(0, rgb("#fff27a")), (1, rgb("#ff7a1c"))])


def quit_prompt():
    """exit/quitprompt.png: the plain quit confirmation's panel (no promotion)."""
    out = panel(440, 300, r=36)
    paste_center(out, text_image("Leave the game?", 32, fill=NAVY), 220, 96)
    paste_center(out, text_image("Your progress is saved.", 22, fill=rgb("#4a5894"), weight="regular"), 220, 150)
    return out


def welcome_frames():
    f = {}
    for p in (0, 1):
        f["bubblesettingsbtn%d.png" % (p + 1)] = round_with(72, gear(38), TEAL, bool(p))
    return f


def gamepause_frames():
    f = {"settingsbg.png": panel(430, 540, r=34, header=(64, rgb("#6f8cff"), rgb("#3d55d6"))),
         "settings.png": panel_title("Settings", 44, 300)}
    for name, label in [("setmusic", "Music"), ("seteffects", "Effects"), ("setfullscreen", "Fullscreen"),
                        ("setcalm", "Calm effects")]:
        f[name + ".png"] = text_image(label, 24, fill=NAVY)
    f["setcalmnote.png"] = text_image("Smaller stars, no trembling", 15, fill=rgb("#4a5894"), weight="regular")
    for p in (0, 1):
        f["setminus%d.png" % (p + 1)] = round_with(56, sign(24, False), BLUE, bool(p))
        f["setplus%d.png" % (p + 1)] = round_with(56, sign(24, True), BLUE, bool(p))
        f["setdone%d.png" % (p + 1)] = pill_button(170, 66, "Done", *GREEN, pressed=bool(p), text_size=26)
        f["pausesettings%d.png" % (p + 1)] = pill_button(180, 56, "Settings", *PURPLE, pressed=bool(p), text_size=20,
                                                        icon=gear(22))
    for i in range(VOLUME_STEPS + 1):
        f["setbar%d.png" % i] = volume_bar(i)
    f["setswitchon.png"] = switch(True)
    f["setswitchoff.png"] = switch(False)
    f["failreason.png"] = text_image("The bubbles reached the line", 20, fill=rgb("#b4232c"))
    return f


def gameplay_frames():
    return {"hurry.png": hurry_banner(), "dropmeterbg.png": drop_meter_track(), "dropmeterfill.png": drop_meter_fill()}


def exit_files():
    f = {"exit/quitprompt.png": quit_prompt()}
    for p in (0, 1):
        f["exit/exitquitbtn%d.png" % (p + 1)] = pill_button(148, 66, "Quit", *RED, pressed=bool(p), text_size=22)
    return f
