#!/usr/bin/python3
"""Draws the game's icon, packaging/quorvantile.png: a cluster of glossy bubbles on a night-blue tile.

    /usr/bin/python3 packaging/make_icon.py     (needs python3-pil)
"""
import os

from PIL import Image, ImageDraw, ImageFilter

SIZE = 256
SCALE = 4  # drawn large and scaled down for smooth edges


def bubble(draw, cx, cy, r, colour):
    dark = tuple(int(c * 0.55) for c in colour)
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=dark)
    draw.ellipse([cx - r * 0.9, cy - r * 0.95, cx + r * 0.85, cy + r * 0.8], fill=colour)
    hr = r * 0.32
    hx, hy = cx - r * 0.35, cy - r * 0.4
    draw.ellipse([hx - hr, hy - hr * 0.8, hx + hr, hy + hr * 0.8], fill=(255, 255, 255))


def main():
    s = SIZE * SCALE
    tile = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(tile)
    d.rounded_rectangle([0, 0, s - 1, s - 1], radius=s // 6, fill=(22, 34, 92))
    # A soft glow behind the cluster.
    glow = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([s * 0.18, s * 0.12, s * 0.82, s * 0.76], fill=(70, 120, 200, 120))
    tile = Image.alpha_composite(tile, glow.filter(ImageFilter.GaussianBlur(s // 14)))
    d = ImageDraw.Draw(tile)
    r = s * 0.13
    step = r * 2.02
    rows = [
        [(255, 90, 80), (255, 200, 60), (90, 200, 120)],
        [(80, 160, 255), (210, 110, 230)],
    ]
    top = s * 0.28
    for i, row in enumerate(rows):
        y = top + i * r * 1.75
        x0 = s / 2 - (len(row) - 1) * step / 2
        for j, colour in enumerate(row):
            bubble(d, x0 + j * step, y, r, colour)
    # The shot on its way up.
    bubble(d, s * 0.5, s * 0.8, r * 0.9, (255, 200, 60))
    icon = tile.resize((SIZE, SIZE), Image.LANCZOS)
    icon.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "quorvantile.png"))


if __name__ == "__main__":
    main()
