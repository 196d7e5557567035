"""Packing frames into an atlas and writing the sprite sheet's property list (format 2).

The packer is a skyline (bottom-left) packer: frames sorted by height then width, each put where the skyline
is lowest, trying a handful of atlas widths and keeping the smallest area. 2 px padding, no rotation.
"""
from xml.sax.saxutils import escape

from PIL import Image

MAX_SIZE = 2048
PAD = 2


def _skyline_pack(sizes, width):
    """Positions for the (w, h) sizes in an atlas of the given width, or None when one does not fit."""
    sky = [(0, width, 0)]  # segments (x, w, y)
    placed = {}
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    for i in order:
        w, h = sizes[i][0] + PAD, sizes[i][1] + PAD
        if w > width:
            return None
        best = None
        for si in range(len(sky)):
            x = sky[si][0]
            if x + w > width:
                break
            # the highest segment under [x, x + w)
            y = 0
            sj = si
            while sj < len(sky) and sky[sj][0] < x + w:
                y = max(y, sky[sj][2])
                sj += 1
            if best is None or (y + h, x) < (best[0] + h, best[1]):
                best = (y, x)
        if best is None:
            return None
        y, x = best
        placed[i] = (x, y)
        # update the skyline: cut [x, x + w) and insert the new segment
        new_sky = []
        for sx, sw, sy in sky:
            ex = sx + sw
            if ex <= x or sx >= x + w:
                new_sky.append((sx, sw, sy))
                continue
            if sx < x:
                new_sky.append((sx, x - sx, sy))
            if ex > x + w:
                new_sky.append((x + w, ex - (x + w), sy))
        new_sky.append((x, w, y + h))
        new_sky.sort()
        merged = []
        for seg in new_sky:
            if merged and merged[-1][2] == seg[2] and merged[-1][0] + merged[-1][1] == seg[0]:
                merged[-1] = (merged[-1][0], merged[-1][1] + seg[1], seg[2])
            else:
                merged.append(seg)
        sky = merged
    height = max(y + sizes[i][1] + PAD for i, (x, y) in placed.items())
    return placed, height


def pack(frames):
    """frames: {name: image}. Returns (atlas image, {name: (x, y, w, h)})."""
    names = sorted(frames)
    sizes = [frames[n].size for n in names]
    best = None
    widest = max(w for w, _ in sizes) + PAD
    for width in range(max(256, widest), MAX_SIZE + 1, 16):
        r = _skyline_pack(sizes, width - PAD)
        if r is None:
            continue
        placed, height = r
        if height + PAD > MAX_SIZE:
            continue
        area = width * (height + PAD)
        # prefer squarer atlases on ties
        key = (area, abs(width - height))
        if best is None or key < best[0]:
            best = (key, width, height + PAD, placed)
    if best is None:
        raise SystemExit("frames do not fit in a %dx%d atlas" % (MAX_SIZE, MAX_SIZE))
    _, width, height, placed = best
    height = (height + 3) // 4 * 4
    atlas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    rects = {}
    for i, n in enumerate(names):
        x, y = placed[i]
        x += PAD
        y += PAD
        atlas.paste(frames[n], (x, y))
        rects[n] = (x, y) + frames[n].size
    return atlas, rects


def scaled_layout(frames, rects, atlas_size, scale):
    """The atlas of `frames` (each `scale` times the size of its rectangle in `rects`) laid out as `rects`
    at `scale` times: the same sheet at a higher resolution, without packing it again."""
    atlas = Image.new("RGBA", (atlas_size[0] * scale, atlas_size[1] * scale), (0, 0, 0, 0))
    out = {}
    for name in sorted(rects):
        x, y, w, h = (v * scale for v in rects[name])
        assert frames[name].size == (w, h), name
        atlas.paste(frames[name], (x, y))
        out[name] = (x, y, w, h)
    return atlas, out


def plist_text(rects, atlas_name, atlas_size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>', '    <key>frames</key>', '    <dict>']
    for name in sorted(rects):
        x, y, w, h = rects[name]
        out += ['        <key>%s</key>' % escape(name),
                '        <dict>',
                '            <key>frame</key>',
                '            <string>{{%d,%d},{%d,%d}}</string>' % (x, y, w, h),
                '            <key>offset</key>',
                '            <string>{0,0}</string>',
                '            <key>rotated</key>',
                '            <false/>',
                '            <key>sourceColorRect</key>',
                '            <string>{{0,0},{%d,%d}}</string>' % (w, h),
                '            <key>sourceSize</key>',
                '            <string>{%d,%d}</string>' % (w, h),
                '        </dict>']
    out += ['    </dict>', '    <key>metadata</key>', '    <dict>',
            '        <key>format</key>', '        <integer>2</integer>',
            '        <key>realTextureFileName</key>', '        <string>%s</string>' % escape(atlas_name),
            '        <key>size</key>', '        <string>{%d,%d}</string>' % atlas_size,
            '        <key>textureFileName</key>', '        <string>%s</string>' % escape(atlas_name),
            '    </dict>', '</dict>', '</plist>', '']
    return "\n".join(out)
