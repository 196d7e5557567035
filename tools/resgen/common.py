"""Drawing helpers shared by every picture of the game.

Everything is drawn on supersampled RGBA canvases and reduced with a Lanczos filter, so edges are smooth.
Nothing here draws randomly unless handed a seeded random.Random, so every run gives the same pixels.

Map: colours and fonts | gradients | masks and shapes | shadows, glows and compositing | text |
     glossy bubbles and bubble symbols | buttons and panels | icons
"""
import math
import os
import struct
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor for shapes

# Pixels per design point of the set being drawn: 1 for the ordinary set, 2 for the double-resolution one
# (resources/hd/). Every size, position, radius and blur below is in design points; only the pixels a
# picture is made of are multiplied by it, so both sets show the same picture.
S = 1


def set_scale(scale):
    global S
    S = scale


def px(v):
    """A length in design points as pixels of the set being drawn."""
    return v * S


def at(x, y):
    """An integer pixel position for a point given in design points."""
    return int(x * S), int(y * S)


def pixel_size(w, h):
    return int(w * S), int(h * S)


def units(img):
    """An image's size in design points."""
    return img.width / S, img.height / S


def blur(radius):
    return ImageFilter.GaussianBlur(radius * S)


def grow(radius):
    """A filter that widens a mask by `radius` design points (an odd square)."""
    return ImageFilter.MaxFilter(int(radius * S) * 2 + 1)


class _ScaledDraw:
    """An ImageDraw whose coordinates, radii and line widths are given in design points."""

    def __init__(self, draw, k):
        self._draw, self._k = draw, k

    def _xy(self, xy):
        if isinstance(xy, (int, float)):
            return xy * self._k
        return type(xy)(self._xy(v) for v in xy) if isinstance(xy, tuple) else [self._xy(v) for v in xy]

    def __getattr__(self, name):
        fn = getattr(self._draw, name)

        def call(xy, *args, **kw):
            if "radius" in kw:
                kw["radius"] = kw["radius"] * self._k
            if "width" in kw:
                kw["width"] = max(1, int(round(kw["width"] * self._k)))
            return fn(self._xy(xy), *args, **kw)
        return call


def draw_on(img, k=None):
    """ImageDraw for img with coordinates in design points (the plain one for the ordinary set)."""
    k = S if k is None else k
    d = ImageDraw.Draw(img)
    return d if k == 1 else _ScaledDraw(d, k)


def layer(w, h):
    """A blank L mask of w x h design points and a draw on it in design points."""
    m = Image.new("L", pixel_size(w, h), 0)
    return m, draw_on(m)


def layer_like(img):
    """A blank L mask the size of img and a draw on it in design points."""
    m = Image.new("L", img.size, 0)
    return m, draw_on(m)

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
_fonts = {}


def font(size, weight="bold"):
    names = {"bold": "DejaVuSans-Bold.ttf", "regular": "DejaVuSans.ttf", "condensed": "DejaVuSansCondensed-Bold.ttf",
             "light": "DejaVuSans-ExtraLight.ttf", "serif": "DejaVuSerif-Bold.ttf"}
    key = (int(size), weight)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(os.path.join(FONT_DIR, names[weight]), int(size))
    return _fonts[key]


def rgb(hexstr, a=255):
    hexstr = hexstr.lstrip("#")
    return (int(hexstr[0:2], 16), int(hexstr[2:4], 16), int(hexstr[4:6], 16), a)


def mix(c1, c2, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c1, c2))


def shade(c, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    if f < 0:
        return mix(c, (0, 0, 0, c[3]), -f)
    return mix(c, (255, 255, 255, c[3]), f)


# ---------------------------------------------------------------- gradients

def _stops_array(stops, t):
    """Interpolates colour stops [(pos, rgba), ...] at the positions t (numpy array in 0..1)."""
    pos = np.array([p for p, _ in stops], dtype=np.float64)
    cols = np.array([c for _, c in stops], dtype=np.float64)
    out = np.empty(t.shape + (4,), dtype=np.float64)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def to_image(arr):
    return Image.fromarray(np.clip(np.rint(arr), 0, 255).astype(np.uint8), "RGBA")


def vgradient(w, h, stops):
    """Vertical gradient, stops from top (0) to bottom (1)."""
    return vgradient_pixels(*pixel_size(w, h), stops)


def vgradient_pixels(w, h, stops):
    t = (np.arange(h, dtype=np.float64) + 0.5) / h
    col = _stops_array(stops, t)
    return to_image(np.broadcast_to(col[:, None, :], (h, w, 4)).copy())


def hgradient(w, h, stops):
    w, h = pixel_size(w, h)
    t = (np.arange(w, dtype=np.float64) + 0.5) / w
    col = _stops_array(stops, t)
    return to_image(np.broadcast_to(col[None, :, :], (h, w, 4)).copy())


def radial(w, h, cx, cy, radius, stops):
    return radial_pixels(*pixel_size(w, h), px(cx), px(cy), px(radius), stops)


def radial_pixels(w, h, cx, cy, radius, stops):
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    d = np.sqrt((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) / radius
    return to_image(_stops_array(stops, np.clip(d, 0, 1)))


# ---------------------------------------------------------------- masks and shapes

def new(w, h, color=(0, 0, 0, 0)):
    return Image.new("RGBA", (int(w * S), int(h * S)), color)


def mask_from(w, h, draw_fn, ss=SS):
    """An anti-aliased L mask: draw_fn(ImageDraw, s) draws in white at scale s."""
    size = int(w * S), int(h * S)
    m = Image.new("L", (size[0] * ss, size[1] * ss), 0)
    draw_fn(ImageDraw.Draw(m), ss * S)
    return m.resize(size, Image.LANCZOS)


def rrect_mask(w, h, r, inset=0.0):
    def fn(d, s):
        d.rounded_rectangle([inset * s, inset * s, (w - inset) * s - 1, (h - inset) * s - 1],
                            radius=max(0, r - inset) * s, fill=255)
    return mask_from(w, h, fn)


def ellipse_mask(w, h, inset=0.0):
    def fn(d, s):
        d.ellipse([inset * s, inset * s, (w - inset) * s - 1, (h - inset) * s - 1], fill=255)
    return mask_from(w, h, fn)


def poly_mask(w, h, points):
    def fn(d, s):
        d.polygon([(x * s, y * s) for x, y in points], fill=255)
    return mask_from(w, h, fn)


def fill_mask(mask, fill):
    """Paints `fill` (an RGBA colour tuple or an RGBA image of the mask's size) through the mask."""
    if isinstance(fill, tuple):
        img = Image.new("RGBA", mask.size, fill)
    else:
        img = fill.copy()
    a = np.asarray(img.getchannel("A"), dtype=np.uint16) * np.asarray(mask, dtype=np.uint16) // 255
    img.putalpha(Image.fromarray(a.astype(np.uint8), "L"))
    return img


def paste(dst, src, x, y):
    """Alpha-composites src onto dst with src's top-left at (x, y) (may lie partly outside)."""
    x, y = int(round(px(x))), int(round(px(y)))
    canvas = Image.new("RGBA", dst.size, (0, 0, 0, 0))
    canvas.paste(src, (x, y))
    dst.alpha_composite(canvas)
    return dst


def paste_center(dst, src, cx, cy):
    w, h = units(src)
    return paste(dst, src, cx - w / 2, cy - h / 2)


def mask_mul(img, mask):
    """Multiplies img's alpha by mask."""
    a = np.asarray(img.getchannel("A"), dtype=np.uint16) * np.asarray(mask, dtype=np.uint16) // 255
    out = img.copy()
    out.putalpha(Image.fromarray(a.astype(np.uint8), "L"))
    return out


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_points(cx, cy, size, steps=80):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 34.0, cy - y * size / 34.0 - size * 0.05))
    return pts


# ---------------------------------------------------------------- shadows, glows and compositing

def shadow_of(img, blur_radius, color=(0, 0, 0, 110), spread=0):
    """A blurred silhouette of img in `color` (same size as img)."""
    a = img.getchannel("A")
    if spread:
        a = a.filter(grow(spread))
    if blur_radius:
        a = a.filter(blur(blur_radius))
    sh = Image.new("RGBA", img.size, color[:3] + (255,))
    arr = np.asarray(a, dtype=np.uint16) * color[3] // 255
    sh.putalpha(Image.fromarray(arr.astype(np.uint8), "L"))
    return sh


def with_shadow(img, dx=0, dy=4, blur=5, color=(0, 0, 0, 110), pad=None):
    """img on a larger canvas over its own drop shadow; returns (image, pad) — img sits at (pad, pad)."""
    if pad is None:
        pad = int(blur * 2 + max(abs(dx), abs(dy)) + 1)
    w, h = units(img)
    big = new(w + 2 * pad, h + 2 * pad)
    big.paste(img, at(pad, pad))
    sh = shadow_of(big, blur, color)
    out = Image.new("RGBA", big.size, (0, 0, 0, 0))
    paste(out, sh, dx, dy)
    out.alpha_composite(big)
    return out, pad


def under_shadow(dst, img, x, y, dx=0, dy=4, blur=5, color=(0, 0, 0, 110)):
    """Pastes img at (x, y) on dst with a drop shadow."""
    im, pad = with_shadow(img, dx, dy, blur, color)
    return paste(dst, im, x - pad, y - pad)


def glow(img, blur, color):
    return shadow_of(img, blur, color, spread=1)


def inner_shade(mask, blur_radius, color, dx=0, dy=0):
    """A shade along the inside edge of the mask (for bevels): colour where the mask's blurred, shifted
    complement overlaps it."""
    inv = Image.eval(mask, lambda v: 255 - v)
    b = inv.filter(blur(blur_radius))
    shifted = Image.new("L", mask.size, 255)
    shifted.paste(b, at(dx, dy))
    a = np.asarray(shifted, dtype=np.uint32) * np.asarray(mask, dtype=np.uint32) * color[3] // (255 * 255)
    out = Image.new("RGBA", mask.size, color[:3] + (255,))
    out.putalpha(Image.fromarray(a.astype(np.uint8), "L"))
    return out


def opacity(img, f):
    a = (np.asarray(img.getchannel("A"), dtype=np.float64) * f)
    out = img.copy()
    out.putalpha(Image.fromarray(np.clip(np.rint(a), 0, 255).astype(np.uint8), "L"))
    return out


def tint(img, color):
    """The silhouette of img filled with color, keeping its alpha."""
    out = Image.new("RGBA", img.size, color[:3] + (255,))
    a = np.asarray(img.getchannel("A"), dtype=np.uint16) * color[3] // 255
    out.putalpha(Image.fromarray(a.astype(np.uint8), "L"))
    return out


def desaturate(img, amount=1.0, darken=0.0):
    arr = np.asarray(img, dtype=np.float64).copy()
    grey = arr[..., 0] * 0.3 + arr[..., 1] * 0.59 + arr[..., 2] * 0.11
    for ch in range(3):
        arr[..., ch] = arr[..., ch] * (1 - amount) + grey * amount
        arr[..., ch] *= (1 - darken)
    return to_image(arr)


# ---------------------------------------------------------------- text

def text_size(text, f, stroke=0):
    box = f.getbbox(text, stroke_width=stroke)
    return box[2] - box[0], box[3] - box[1], box


def text_image(text, size, fill=(255, 255, 255, 255), weight="bold", stroke=0, stroke_fill=(0, 0, 0, 255),
               shadow=None, gradient=None, max_width=None, spacing=0):
    """Tightly cropped text (with stroke and optional drop shadow (dx, dy, blur, rgba)).
    gradient: colour stops applied top to bottom over the glyphs instead of `fill`.
    max_width: shrinks the font until the text fits."""
    reduce = SS // 2  # text is drawn at double size and reduced
    s = reduce * S
    while True:
        f = font(size * s, weight)
        w, h, box = text_size(text, f, stroke * s)
        if spacing:
            w += spacing * s * (len(text) - 1)
        if max_width is None or w / s <= max_width or size <= 8:
            break
        size -= 1
    pad = stroke * s + 4 * s
    W, H = w + 2 * pad, h + 2 * pad
    glyph = Image.new("L", (W, H), 0)
    outline = Image.new("L", (W, H), 0)
    d1, d2 = ImageDraw.Draw(glyph), ImageDraw.Draw(outline)
    if spacing:
        x = pad - box[0]
        for ch in text:
            d1.text((x, pad - box[1]), ch, font=f, fill=255)
            if stroke:
                d2.text((x, pad - box[1]), ch, font=f, fill=255, stroke_width=stroke * s, stroke_fill=255)
            x += f.getlength(ch) + spacing * s
    else:
        d1.text((pad - box[0], pad - box[1]), text, font=f, fill=255)
        if stroke:
            d2.text((pad - box[0], pad - box[1]), text, font=f, fill=255, stroke_width=stroke * s, stroke_fill=255)
    img = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    if stroke:
        img.alpha_composite(fill_mask(outline, stroke_fill))
    if gradient:
        g = vgradient_pixels(W, H, [(pad / H + p * (h / H), c) for p, c in gradient])
        img.alpha_composite(fill_mask(glyph, g))
    else:
        img.alpha_composite(fill_mask(glyph, fill))
    img = img.resize((max(1, W // reduce), max(1, H // reduce)), Image.LANCZOS)
    if shadow:
        dx, dy, blur, col = shadow
        img, _ = with_shadow(img, dx, dy, blur, col)
    bbox = img.getchannel("A").getbbox()
    return img.crop(bbox) if bbox else img


# ---------------------------------------------------------------- glossy bubbles and symbols

def symbol_mask(kind, d):
    """The white symbol of a bubble kind, as a d x d mask centred in the square."""
    c = d / 2.0
    r = d * 0.26

    def fn(dr, s):
        cs, rs = c * s, r * s
        if kind == 0:  # ring
            dr.ellipse([cs - rs, cs - rs, cs + rs, cs + rs], fill=255)
            ri = rs * 0.52
            dr.ellipse([cs - ri, cs - ri, cs + ri, cs + ri], fill=0)
        elif kind == 1:  # triangle
            pts = [(cs, cs - rs * 1.05), (cs + rs * 1.0, cs + rs * 0.72), (cs - rs * 1.0, cs + rs * 0.72)]
            dr.polygon(pts, fill=255)
        elif kind == 2:  # square
            q = rs * 0.78
            dr.rounded_rectangle([cs - q, cs - q, cs + q, cs + q], radius=q * 0.22, fill=255)
        elif kind == 3:  # diamond
            dr.polygon([(cs, cs - rs * 1.08), (cs + rs * 0.8, cs), (cs, cs + rs * 1.08), (cs - rs * 0.8, cs)], fill=255)
        elif kind == 4:  # star
            dr.polygon(star_points(cs, cs + rs * 0.06, rs * 1.08, rs * 0.45), fill=255)
        elif kind == 5:  # heart
            dr.polygon(heart_points(cs, cs + rs * 0.05, rs * 2.05), fill=255)
        elif kind == 6:  # cross
            t = rs * 0.36
            dr.rounded_rectangle([cs - rs, cs - t, cs + rs, cs + t], radius=t * 0.5, fill=255)
            dr.rounded_rectangle([cs - t, cs - rs, cs + t, cs + rs], radius=t * 0.5, fill=255)
    return mask_from(d, d, fn, ss=8)


# kind -> (name, base colour); kind 6 burst uses effect_bubble_0, so that effect takes kind 6's colour
BUBBLE_COLORS = {
    0: ("teal", rgb("#2ec4c6")),
    1: ("red", rgb("#f0424f")),
    2: ("blue", rgb("#2f7cf6")),
    3: ("yellow", rgb("#f7c531")),
    4: ("green", rgb("#3ccf5c")),
    5: ("purple", rgb("#a352f2")),
    6: ("orange", rgb("#ff8a1f")),
}


def glossy_ball(d, base, symbol_kind=None, ss=4):
    """A glossy sphere d px across with a soft highlight; optional white symbol of a bubble kind."""
    D = int(d * S) * ss
    c = D / 2.0
    # body: radial gradient offset to the upper left
    body = radial_pixels(D, D, c * 0.78, c * 0.7, D * 0.78,
                  [(0.0, shade(base, 0.35)), (0.45, base), (0.85, shade(base, -0.35)), (1.0, shade(base, -0.55))])
    m = Image.new("L", (D, D), 0)
    ImageDraw.Draw(m).ellipse([ss * 0.5, ss * 0.5, D - ss * 0.5 - 1, D - ss * 0.5 - 1], fill=255)
    ball = fill_mask(m, body)
    # rim light at the bottom right
    rim = Image.new("L", (D, D), 0)
    ImageDraw.Draw(rim).ellipse([D * 0.1, D * 0.14, D * 0.98, D * 0.99], fill=0)
    rim_ring = Image.new("L", (D, D), 0)
    ImageDraw.Draw(rim_ring).ellipse([D * 0.06, D * 0.06, D * 0.96, D * 0.96], fill=255)
    inv = Image.eval(rim_ring, lambda v: 255 - v).filter(ImageFilter.GaussianBlur(D * 0.03))
    rl = fill_mask(Image.fromarray((np.asarray(inv, dtype=np.uint16) * np.asarray(m) // 255 * 110 // 255)
                                   .astype(np.uint8), "L"), shade(base, 0.55))
    ball.alpha_composite(rl)
    # symbol
    if symbol_kind is not None:
        sm = symbol_mask(symbol_kind, d).resize((D, D), Image.LANCZOS)
        shadow = Image.new("L", (D, D), 0)
        shadow.paste(sm.filter(ImageFilter.GaussianBlur(ss * S * 0.9)), (0, int(ss * S * 0.8)))
        ball.alpha_composite(fill_mask(shadow, shade(base, -0.7)[:3] + (170,)))
        ball.alpha_composite(fill_mask(sm, (255, 255, 255, 240)))
    # highlight: soft white ellipse at the upper left
    hl = Image.new("L", (D, D), 0)
    ImageDraw.Draw(hl).ellipse([D * 0.2, D * 0.1, D * 0.62, D * 0.4], fill=200)
    hl = hl.filter(ImageFilter.GaussianBlur(D * 0.04))
    ball.alpha_composite(fill_mask(hl, (255, 255, 255, 255)))
    spot = Image.new("L", (D, D), 0)
    ImageDraw.Draw(spot).ellipse([D * 0.28, D * 0.16, D * 0.40, D * 0.26], fill=235)
    ball.alpha_composite(fill_mask(spot.filter(ImageFilter.GaussianBlur(D * 0.012)), (255, 255, 255, 255)))
    return ball.resize((int(d * S), int(d * S)), Image.LANCZOS)


# ---------------------------------------------------------------- buttons and panels

def gloss_fill(w, h, top, bottom, r, pressed=False):
    """A rounded shape with a vertical gradient, top gloss and bevel."""
    m = rrect_mask(w, h, r)
    if pressed:
        top, bottom = shade(top, -0.18), shade(bottom, -0.18)
    body = fill_mask(m, vgradient(w, h, [(0, top), (1, bottom)]))
    # bevel: light along the top inside, dark along the bottom inside
    body.alpha_composite(inner_shade(m, max(1.5, h * 0.05), (255, 255, 255, 110 if not pressed else 50), 0, h * 0.06))
    body.alpha_composite(inner_shade(m, max(1.5, h * 0.06), shade(bottom, -0.5)[:3] + (140,), 0, -h * 0.07))
    if not pressed:
        gm = rrect_mask(w - h * 0.16, h * 0.46, max(1, r - h * 0.08))
        gloss = fill_mask(gm, vgradient_pixels(gm.width, gm.height, [(0, (255, 255, 255, 120)), (1, (255, 255, 255, 12))]))
        paste(body, gloss, h * 0.08, h * 0.06)
    return body


def pill_button(w, h, label, top, bottom, pressed=False, text_size=None, icon=None, radius=None, text_color=None):
    """A glossy rounded button (w x h including its shadow margin) with a centred label.
    The pressed variant sits 3 px lower, darker, with a smaller shadow."""
    margin = 6
    bw, bh = w - 2 * margin, h - 2 * margin - 3
    r = bh / 2 if radius is None else radius
    out = new(w, h)
    off = 3 if pressed else 0
    body = gloss_fill(bw, bh, top, bottom, r, pressed)
    # outline ring
    ring = fill_mask(rrect_mask(bw + 4, bh + 4, r + 2), shade(bottom, -0.45))
    sh = shadow_of(ring, 3, (0, 0, 0, 90 if pressed else 120))
    paste(out, sh, margin - 2, margin - 2 + (2 if pressed else 5))
    paste(out, ring, margin - 2, margin - 2 + off)
    paste(out, body, margin, margin + off)
    content = []
    if icon is not None:
        content.append(icon)
    if label:
        ts = text_size or int(bh * 0.46)
        t = text_image(label, ts, fill=text_color or (255, 255, 255, 255), stroke=2,
                       stroke_fill=shade(bottom, -0.55), shadow=(0, 2, 1.5, (0, 0, 0, 90)),
                       max_width=bw - (units(icon)[0] + 10 if icon else 0) - bh * 0.5)
        content.append(t)
    if content:
        gap = 8
        total = sum(units(c)[0] for c in content) + gap * (len(content) - 1)
        x = margin + (bw - total) / 2
        for c in content:
            paste(out, c, x, margin + off + (bh - units(c)[1]) / 2 - 1)
            x += units(c)[0] + gap
    return out


def tile_button(size, label, top, bottom, icon_fn, pressed=False):
    """A square rounded button with an icon over a short word."""
    margin = 5
    b = size - 2 * margin
    bh = b - 3
    out = new(size, size)
    off = 3 if pressed else 0
    ring = fill_mask(rrect_mask(b + 2, bh + 2, b * 0.28), shade(bottom, -0.45))
    paste(out, shadow_of(ring, 3, (0, 0, 0, 100 if pressed else 130)), margin - 1, margin - 1 + (2 if pressed else 4))
    paste(out, ring, margin - 1, margin - 1 + off)
    paste(out, gloss_fill(b, bh, top, bottom, b * 0.27, pressed), margin, margin + off)
    ic = icon_fn(int(bh * 0.52))
    ic, pad = with_shadow(ic, 0, 2, 1.5, shade(bottom, -0.6)[:3] + (150,))
    paste(out, ic, margin + (b - units(ic)[0]) / 2, margin + off + bh * 0.1 - pad + 2)
    t = text_image(label, int(bh * 0.2), stroke=1, stroke_fill=shade(bottom, -0.55), max_width=b - 8)
    tw, th = units(t)
    paste(out, t, margin + (b - tw) / 2, margin + off + bh * 0.73 - th / 2)
    return out


def panel(w, h, r=28, top=rgb("#ffffff"), bottom=rgb("#e7ecfb"), border=rgb("#5a6fd6"), border_w=5, shadow=True,
          header=None):
    """A rounded panel: border, soft gradient fill, inner highlight and a drop shadow inside the canvas.
    header: (height, top colour, bottom colour) of a coloured band along the top."""
    pad = 14 if shadow else 0
    out = new(w, h)
    pw, ph = w - 2 * pad, h - 2 * pad
    outer = fill_mask(rrect_mask(pw, ph, r), vgradient(pw, ph, [(0, shade(border, 0.15)), (1, shade(border, -0.25))]))
    if shadow:
        paste(out, shadow_of(outer, 7, (10, 20, 60, 120)), pad, pad + 6)
    paste(out, outer, pad, pad)
    iw, ih = pw - 2 * border_w, ph - 2 * border_w
    im = rrect_mask(iw, ih, r - border_w)
    inner = fill_mask(im, vgradient(iw, ih, [(0, top), (1, bottom)]))
    if header:
        hh, ht, hb = header
        band = fill_mask(im, vgradient(iw, ih, [(0, ht), (hh / ih, hb), (hh / ih + 0.0001, (0, 0, 0, 0)), (1, (0, 0, 0, 0))]))
        inner.alpha_composite(band)
    inner.alpha_composite(inner_shade(im, 3, (255, 255, 255, 160), 0, 3))
    inner.alpha_composite(inner_shade(im, 4, shade(bottom, -0.3)[:3] + (90,), 0, -3))
    paste(out, inner, pad + border_w, pad + border_w)
    return out


# ---------------------------------------------------------------- icons (white, on transparent)

def icon(size, kind, color=(255, 255, 255, 255)):
    s = size

    def fn(d, k):
        S = s * k
        if kind == "play":
            d.polygon([(S * 0.28, S * 0.15), (S * 0.86, S * 0.5), (S * 0.28, S * 0.85)], fill=255)
        elif kind == "home":
            d.polygon([(S * 0.5, S * 0.08), (S * 0.95, S * 0.5), (S * 0.82, S * 0.5), (S * 0.82, S * 0.92),
                       (S * 0.18, S * 0.92), (S * 0.18, S * 0.5), (S * 0.05, S * 0.5)], fill=255)
            d.rectangle([S * 0.41, S * 0.6, S * 0.59, S * 0.92], fill=0)
        elif kind == "replay":
            w = S * 0.14
            d.arc([S * 0.12, S * 0.12, S * 0.88, S * 0.88], start=-60, end=230, fill=255, width=int(w))
            # arrow head at the end of the arc (start angle -60 deg)
            a = math.radians(-60)
            cx, cy = S * 0.5 + S * 0.38 * math.cos(a), S * 0.5 + S * 0.38 * math.sin(a)
            d.polygon([(cx - S * 0.2, cy - S * 0.06), (cx + S * 0.14, cy - S * 0.14), (cx + S * 0.06, cy + S * 0.2)],
                      fill=255)
        elif kind == "pause":
            d.rounded_rectangle([S * 0.22, S * 0.15, S * 0.42, S * 0.85], radius=S * 0.05, fill=255)
            d.rounded_rectangle([S * 0.58, S * 0.15, S * 0.78, S * 0.85], radius=S * 0.05, fill=255)
        elif kind == "back":
            d.polygon([(S * 0.08, S * 0.5), (S * 0.48, S * 0.12), (S * 0.48, S * 0.34), (S * 0.92, S * 0.34),
                       (S * 0.92, S * 0.66), (S * 0.48, S * 0.66), (S * 0.48, S * 0.88)], fill=255)
        elif kind == "grid":
            q = S * 0.36
            for ix in range(2):
                for iy in range(2):
                    x0, y0 = S * 0.1 + ix * (q + S * 0.08), S * 0.1 + iy * (q + S * 0.08)
                    d.rounded_rectangle([x0, y0, x0 + q, y0 + q], radius=q * 0.25, fill=255)
        elif kind == "close":
            w = S * 0.16
            d.line([(S * 0.2, S * 0.2), (S * 0.8, S * 0.8)], fill=255, width=int(w))
            d.line([(S * 0.8, S * 0.2), (S * 0.2, S * 0.8)], fill=255, width=int(w))
            for (x, y) in [(0.2, 0.2), (0.8, 0.8), (0.8, 0.2), (0.2, 0.8)]:
                d.ellipse([S * x - w / 2, S * y - w / 2, S * x + w / 2, S * y + w / 2], fill=255)
        elif kind == "note":
            d.ellipse([S * 0.1, S * 0.62, S * 0.42, S * 0.88], fill=255)
            d.ellipse([S * 0.56, S * 0.52, S * 0.88, S * 0.78], fill=255)
            d.rectangle([S * 0.33, S * 0.14, S * 0.42, S * 0.76], fill=255)
            d.rectangle([S * 0.79, S * 0.06, S * 0.88, S * 0.66], fill=255)
            d.polygon([(S * 0.33, S * 0.14), (S * 0.88, S * 0.04), (S * 0.88, S * 0.2), (S * 0.33, S * 0.3)], fill=255)
        elif kind == "speaker":
            d.polygon([(S * 0.08, S * 0.36), (S * 0.28, S * 0.36), (S * 0.52, S * 0.14), (S * 0.52, S * 0.86),
                       (S * 0.28, S * 0.64), (S * 0.08, S * 0.64)], fill=255)
            w = int(S * 0.08)
            d.arc([S * 0.42, S * 0.3, S * 0.72, S * 0.7], start=-50, end=50, fill=255, width=w)
            d.arc([S * 0.4, S * 0.14, S * 0.92, S * 0.86], start=-50, end=50, fill=255, width=w)
        elif kind == "question":
            pass
        elif kind == "exit":
            w = int(S * 0.11)
            d.arc([S * 0.14, S * 0.16, S * 0.86, S * 0.88], start=-55, end=235, fill=255, width=w)
            d.rounded_rectangle([S * 0.445, S * 0.04, S * 0.555, S * 0.52], radius=S * 0.05, fill=255)
        elif kind == "lock":
            w = int(S * 0.12)
            d.arc([S * 0.24, S * 0.06, S * 0.76, S * 0.62], start=180, end=360, fill=255, width=w)
            d.rectangle([S * 0.24, S * 0.33, S * 0.24 + w, S * 0.5], fill=255)
            d.rectangle([S * 0.76 - w, S * 0.33, S * 0.76, S * 0.5], fill=255)
            d.rounded_rectangle([S * 0.12, S * 0.44, S * 0.88, S * 0.96], radius=S * 0.1, fill=255)
            d.ellipse([S * 0.44, S * 0.58, S * 0.56, S * 0.7], fill=0)
            d.rectangle([S * 0.475, S * 0.64, S * 0.525, S * 0.82], fill=0)
    m = mask_from(s, s, fn, ss=8)
    return fill_mask(m, color)


def slash(img, color=(255, 255, 255, 255), under=(200, 40, 40, 255)):
    """Crosses an icon out with a diagonal bar (for the off toggles)."""
    s = units(img)[0]
    out = img.copy()

    def fn(d, k, width):
        d.line([(s * 0.12 * k, s * 0.12 * k), (s * 0.88 * k, s * 0.88 * k)], fill=255, width=int(width * k))
    out.alpha_composite(fill_mask(mask_from(s, s, lambda d, k: fn(d, k, s * 0.22), ss=8), under))
    out.alpha_composite(fill_mask(mask_from(s, s, lambda d, k: fn(d, k, s * 0.1), ss=8), color))
    return out


def save_png(img, path):
    """Writes a PNG whose rows are all stored unfiltered (filter type 0), deflated at level 9.

    Pillow picks a filter per row (mostly Paeth), which makes files a little smaller but nearly doubles the
    time the game's decoder spends on the big atlases at start-up; unfiltered rows cost about a tenth more
    bytes and decode in about half the time. The bytes depend only on the pixels and zlib, so re-running
    the generator reproduces them.
    """
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if img.mode not in ("L", "LA", "RGB", "RGBA"):
        img = img.convert("RGBA")
    colour_type = {"L": 0, "RGB": 2, "LA": 4, "RGBA": 6}[img.mode]
    width, height = img.size
    stride = width * len(img.mode)
    raw = img.tobytes()
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))
