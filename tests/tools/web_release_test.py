#!/usr/bin/python3
"""The browser release's packing of the start screen's picture: the same pixels, in stored blocks only,
in one chunk; damaged input refused with a reason; the picture named is one the resources hold."""
import io
import os
import struct
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import web_release  # noqa: E402
from PIL import Image  # noqa: E402


def picture(width, height):
    img = Image.new("RGBA", (width, height))
    img.putdata([((x * 37) % 256, (y * 11) % 256, (x * y) % 256, (x + y * 3) % 256)
                 for y in range(height) for x in range(width)])
    out = io.BytesIO()
    img.save(out, "PNG", optimize=True)  # rows of several filters
    return out.getvalue(), img


def stored_blocks(stream):
    """The lengths of the stream's blocks when every one is stored, else None."""
    at, lengths = 2, []
    while True:
        head = stream[at]
        if head & 0x06:
            return None
        length, complement = struct.unpack("<HH", stream[at + 1:at + 5])
        if length ^ 0xFFFF != complement:
            return None
        lengths.append(length)
        at += 5 + length
        if head & 1:
            return lengths if at + 4 == len(stream) else None


class StoredPng(unittest.TestCase):
    def test_same_pixels_in_stored_blocks(self):
        for width, height in ((1, 1), (300, 120)):  # one block; rows across many blocks
            with self.subTest(size=(width, height)):
                png, img = picture(width, height)
                packed = web_release.stored_png(png)
                self.assertEqual(list(Image.open(io.BytesIO(packed)).convert("RGBA").getdata()), list(img.getdata()))
                chunks = web_release.png_chunks(packed)
                data = [body for kind, body in chunks if kind == b"IDAT"]
                self.assertEqual(len(data), 1)
                lengths = stored_blocks(data[0])
                self.assertIsNotNone(lengths)
                self.assertEqual(sum(lengths), height * (width * 4 + 1))
                self.assertEqual(zlib.decompress(data[0]), zlib.decompress(b"".join(
                    body for kind, body in web_release.png_chunks(png) if kind == b"IDAT")))

    def test_damaged_input_is_refused(self):
        png, _ = picture(4, 4)
        for damaged in (b"GIF89a", png[:-20], png[:8]):
            with self.subTest(size=len(damaged)):
                with self.assertRaises(ValueError):
                    web_release.stored_png(damaged)

    def test_the_start_sheet_names_a_shipped_picture(self):
        res = os.path.join(web_release.ROOT, "resources")
        name = web_release.start_sheet_picture(res)
        for folder in (res, os.path.join(res, web_release.HD_FOLDER)):
            self.assertTrue(os.path.isfile(os.path.join(folder, name)), os.path.join(folder, name))


if __name__ == "__main__":
    unittest.main()
