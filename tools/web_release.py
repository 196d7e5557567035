#!/usr/bin/python3
"""Finishes the browser build in BUILD_DIR (after emscripten built quorvantile.js and .wasm there) into a
folder any static host can serve as an installable web app.

    /usr/bin/python3 tools/web_release.py BUILD_DIR [--resources DIR]

1. Two data packages: data-1x (the ordinary pictures) and data-2x (the double-resolution ones of hd/); both
   hold the sounds, sheets and particle descriptions. The page fetches only the one it shows. The picture
   of the start screen's own sheet (StartLayer::kOwnSheet) is packed with its rows stored, not deflated:
   the same PNG pixels, which the first frame copies instead of inflating (50-60 ms less before the
   phone's first frame); the server's gzip compresses them on the way, so the package is about as large
   to fetch.
2. A build id: the first 12 hex digits of the SHA-256 of everything the page loads. The page asks for
   every file with "?v=<id>", so a browser never mixes files of two builds, and the service worker keeps
   the build's files in a cache named after it (a new build replaces the cache).
3. index.html and sw.js from web/ with the id written in, and in sw.js the SHA-256 of every other file of a
   deployment (web/deployment.txt), which the service worker checks before it takes up the build; the
   icons of the manifest (192 and 512 pixels).
4. A gzip copy (NAME.gz, deflate level 9, no time stamp) of every file worth compressing, for servers
   that send precompressed files (web/serve.py does).

The output depends only on its inputs: running it twice gives the same bytes.
"""
import argparse
import gzip
import hashlib
import json
import os
import plistlib
import re
import shutil
import struct
import subprocess
import sys
import zlib

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
HD_FOLDER = "hd"
PICTURES = (".png", ".jpg")
PACKAGES = ("1x", "2x")
ICON_SIZES = (192, 512)
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest")


def resource_files(res):
    out = []
    for dirpath, dirs, files in os.walk(res):
        dirs.sort()
        out += [os.path.relpath(os.path.join(dirpath, f), res) for f in sorted(files)]
    return out


def package_contents(res, scale):
    """{path inside /resources: file} of one package."""
    files = resource_files(res)
    twins = {f[len(HD_FOLDER) + 1:] for f in files if f.startswith(HD_FOLDER + os.sep)}
    out = {}
    for f in files:
        in_hd = f.startswith(HD_FOLDER + os.sep)
        if scale == "1x" and not in_hd:
            out[f] = f
        elif scale == "2x" and (in_hd or not (f.endswith(PICTURES) and f in twins)):
            out[f] = f
    return out


def start_sheet_picture(res):
    """The picture file of the start screen's own sheet (StartLayer::kOwnSheet, read from the game's header;
    the picture is the one the sheet's description names)."""
    with open(os.path.join(ROOT, "src", "screens", "StartLayer.h"), encoding="utf-8") as f:
        m = re.search(r'kOwnSheet\s*=\s*"([^"]+)"', f.read())
    if not m:
        sys.exit("web_release: kOwnSheet not found in src/screens/StartLayer.h")
    with open(os.path.join(res, m.group(1)), "rb") as f:
        picture = plistlib.load(f).get("metadata", {}).get("textureFileName")
    if not picture:
        sys.exit("web_release: %s names no picture (metadata/textureFileName)" % m.group(1))
    return picture


def png_chunks(data):
    """[(type, body)] of a PNG's bytes; ValueError naming what is wrong."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    chunks, at = [], 8
    while at + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if at + 12 + length > len(data):
            raise ValueError("cut short")
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
        if kind == b"IEND":
            return chunks
    raise ValueError("no end chunk")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def stored_png(data):
    """The same PNG with its picture data in one chunk of stored deflate blocks: the rows as they were
    (filter bytes and all), nothing to inflate."""
    chunks = png_chunks(data)
    rows = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    stream = bytearray(b"\x78\x01")  # deflate, a 32 KiB window, no dictionary, the fastest level
    for at in range(0, len(rows), 0xFFFF):
        block = rows[at:at + 0xFFFF]
        last = at + 0xFFFF >= len(rows)
        stream += struct.pack("<BHH", 1 if last else 0, len(block), len(block) ^ 0xFFFF) + block
    stream += struct.pack(">I", zlib.adler32(rows))
    out, written = bytearray(data[:8]), False
    for kind, body in chunks:
        if kind != b"IDAT":
            out += chunk(kind, body)
        elif not written:
            out += chunk(b"IDAT", bytes(stream))
            written = True
    return bytes(out)


def stage(res, contents, folder, stored=()):
    shutil.rmtree(folder, ignore_errors=True)
    for inside, f in contents.items():
        dst = os.path.join(folder, inside)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if os.path.basename(f) in stored and f.endswith(".png"):
            with open(os.path.join(res, f), "rb") as src:
                try:
                    packed = stored_png(src.read())
                except (ValueError, zlib.error) as e:
                    sys.exit("web_release: %s: %s" % (f, e))
            with open(dst, "wb") as out:
                out.write(packed)
        else:
            shutil.copyfile(os.path.join(res, f), dst)


def file_packager():
    emcc = shutil.which("emcc")
    candidates = [os.path.join(os.path.dirname(os.path.realpath(emcc)), "tools", "file_packager.py")] if emcc else []
    candidates.append("/usr/share/emscripten/tools/file_packager.py")
    for c in candidates:
        if os.path.isfile(c):
            return c
    sys.exit("web_release: emscripten's tools/file_packager.py is missing (apt-get install emscripten)")


def make_package(build, res, scale):
    folder = os.path.join(build, "web-stage", scale)
    stage(res, package_contents(res, scale), folder, stored=(start_sheet_picture(res),))
    name = "data-" + scale
    r = subprocess.run([sys.executable, file_packager(), name + ".data", "--preload", folder + "@/resources",
                        "--js-output=" + name + ".js", "--export-name=Module", "--no-node"],
                       cwd=build, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("web_release: packing %s failed:\n%s" % (name, r.stderr))
    steady_package_id(os.path.join(build, name + ".js"), os.path.join(build, name + ".data"))
    return [name + ".js", name + ".data"]


def steady_package_id(loader, data):
    """The packer names each package with a random id (used only by a cache we do not use): take one made
    from the package's bytes instead, so the same resources give the same loader."""
    with open(data, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    steady = "%s-%s-%s-%s-%s" % (digest[:8], digest[8:12], digest[12:16], digest[16:20], digest[20:32])
    with open(loader, encoding="utf-8") as f:
        text = f.read()
    text, n = re.subn(r'"package_uuid": "[0-9a-f-]+"', '"package_uuid": "%s"' % steady, text)
    if n != 1:
        sys.exit("web_release: %s: the package id is not where it was expected" % loader)
    with open(loader, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def build_id(build, names):
    h = hashlib.sha256()
    for n in names:
        with open(os.path.join(build, n), "rb") as f:
            h.update(n.encode() + b"\0" + f.read())
    return h.hexdigest()[:12]


def hd_from_drawn_scale():
    """The drawn scale from which the sharp set is shown: the game's own constant, read from its header."""
    with open(os.path.join(ROOT, "framework", "include", "fw", "Files.h"), encoding="utf-8") as f:
        m = re.search(r"kHdFromDrawnScale\s*=\s*([0-9.]+)f?;", f.read())
    if not m:
        sys.exit("web_release: kHdFromDrawnScale not found in framework/include/fw/Files.h")
    return m.group(1)


def write_from_template(src, dst, build, files=None):
    with open(src, encoding="utf-8") as f:
        text = f.read()
    assert "%BUILD%" in text, src
    text = text.replace("%BUILD%", build)
    text = text.replace("%HD_FROM_DRAWN_SCALE%", hd_from_drawn_scale())
    if files is not None:
        assert "%FILES%" in text, src
        text = text.replace("%FILES%", json.dumps(files, sort_keys=True))
    with open(dst, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def deployment_files():
    with open(os.path.join(ROOT, "web", "deployment.txt"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.startswith("#")]


def file_hashes(build, names):
    """{name: SHA-256 hex} of the deployment's files, the service worker's own file aside."""
    out = {}
    for n in names:
        if n == "sw.js":
            continue
        path = os.path.join(build, n)
        if not os.path.isfile(path):
            sys.exit("web_release: %s is missing from the deployment" % path)
        with open(path, "rb") as f:
            out[n] = hashlib.sha256(f.read()).hexdigest()
    return out


def write_icons(build):
    with Image.open(os.path.join(ROOT, "packaging", "quorvantile.png")) as icon:
        icon = icon.convert("RGBA")
        for size in ICON_SIZES:
            icon.resize((size, size), Image.LANCZOS).save(os.path.join(build, "icon-%d.png" % size), optimize=True)


def compress(build):
    total = 0
    for n in sorted(os.listdir(build)):
        path = os.path.join(build, n)
        if not os.path.isfile(path) or not n.endswith(COMPRESSED):
            continue
        with open(path, "rb") as f:
            data = gzip.compress(f.read(), 9, mtime=0)
        with open(path + ".gz", "wb") as f:
            f.write(data)
        total += len(data)
    return total


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("--resources", default=os.path.join(ROOT, "resources"))
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    for n in ("quorvantile.js", "quorvantile.wasm"):
        if not os.path.isfile(os.path.join(build, n)):
            sys.exit("web_release: %s/%s is missing: build it with emscripten first" % (build, n))
    loaded = ["quorvantile.js", "quorvantile.wasm"]
    for scale in PACKAGES:
        loaded += make_package(build, os.path.abspath(a.resources), scale)
    shutil.rmtree(os.path.join(build, "web-stage"), ignore_errors=True)
    write_icons(build)
    shutil.copyfile(os.path.join(ROOT, "web", "manifest.webmanifest"), os.path.join(build, "manifest.webmanifest"))
    bid = build_id(build, loaded + ["icon.png", "icon-192.png", "icon-512.png", "manifest.webmanifest"])
    bid = hashlib.sha256((bid + open(os.path.join(ROOT, "web", "index.html"), encoding="utf-8").read() +
                          open(os.path.join(ROOT, "web", "sw.js"), encoding="utf-8").read()).encode()).hexdigest()[:12]
    write_from_template(os.path.join(ROOT, "web", "index.html"), os.path.join(build, "index.html"), bid)
    write_from_template(os.path.join(ROOT, "web", "sw.js"), os.path.join(build, "sw.js"), bid,
                        file_hashes(build, deployment_files()))
    with open(os.path.join(build, "build-id.txt"), "w") as f:
        f.write(bid + "\n")
    compress(build)
    print("web: build %s in %s (data-1x %.1f MB, data-2x %.1f MB)" % (
        bid, build, os.path.getsize(os.path.join(build, "data-1x.data")) / 1e6,
        os.path.getsize(os.path.join(build, "data-2x.data")) / 1e6))


if __name__ == "__main__":
    main()
