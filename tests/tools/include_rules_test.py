#!/usr/bin/env python3
"""The include-rules check against a small tree of its own: each case plants one include and says
whether the check must refuse it."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import check_includes  # noqa: E402

# Headers the small tree has, one in each part.
HEADERS = [
    "framework/include/fw/Node.h",
    "framework/src/Crypt.h",
    "framework/automation/include/fw/automation/Recording.h",
    "framework/automation/src/TextParse.h",
    "framework/backends/headless/include/fw/headless/HeadlessPlatform.h",
    "framework/backends/gles2/include/fw/gles2/GlesRenderer.h",
    "framework/backends/gles2/src/Shaders.h",
    "framework/render/include/fw/render/CpuRenderer.h",
    "framework/render/src/BandWorkers.h",
    "framework/backends/sdl2/include/fw/sdl2/Desktop.h",
    "framework/backends/sdl2/src/Window.h",
    "framework/backends/jni/include/fw/jni/JniSupport.h",
    "src/gameplay/GameScene.h",
    "autoplay/Autoplay.h",
]

# (the including file, the include, what the refusal says or None when it is allowed)
CASES = [
    ("framework/src/Node.cpp", '"fw/Node.h"', None),
    ("framework/src/Node.cpp", '"Crypt.h"', None),
    ("framework/src/Node.cpp", '"fw/automation/Recording.h"', "core includes automation"),
    ("framework/src/Node.cpp", "<SDL.h>", "an SDL header"),
    ("framework/automation/src/Script.cpp", '"TextParse.h"', None),
    ("framework/automation/src/Script.cpp", '"fw/headless/HeadlessPlatform.h"', "automation includes headless"),
    ("framework/backends/sdl2/src/Desktop.cpp", '"Window.h"', None),
    ("framework/backends/sdl2/src/Desktop.cpp", '"fw/gles2/GlesRenderer.h"', None),
    ("framework/backends/sdl2/src/Desktop.cpp", '"fw/automation/Recording.h"', None),
    ("framework/backends/sdl2/src/Desktop.cpp", '"fw/headless/HeadlessPlatform.h"', "sdl2 includes headless"),
    ("framework/backends/sdl2/src/Desktop.cpp", '"fw/render/CpuRenderer.h"', None),
    ("framework/backends/sdl2/src/Desktop.cpp", '"../../gles2/src/Shaders.h"', "a private header of gles2"),
    ("framework/backends/sdl2/src/Desktop.cpp", '"../../../render/src/BandWorkers.h"', "a private header of render"),
    ("framework/backends/gles2/src/GlesRenderer.cpp", '"fw/render/CpuRenderer.h"', None),
    ("framework/backends/gles2/src/GlesRenderer.cpp", '"Shaders.h"', None),
    ("framework/render/src/CpuRenderer.cpp", '"BandWorkers.h"', None),
    ("framework/render/src/CpuRenderer.cpp", '"fw/Node.h"', None),
    ("framework/render/src/CpuRenderer.cpp", '"fw/automation/Recording.h"', "render includes automation"),
    ("framework/render/src/CpuRenderer.cpp", '"fw/gles2/GlesRenderer.h"', "render includes gles2"),
    ("framework/render/src/CpuRenderer.cpp", "<GLES2/gl2.h>", "a GL header"),
    ("framework/render/src/CpuRenderer.cpp", "<SDL.h>", "an SDL header"),
    ("framework/automation/src/Screenshot.cpp", '"fw/render/CpuRenderer.h"', None),
    ("framework/src/Node.cpp", '"fw/render/CpuRenderer.h"', "core includes render"),
    ("app/main.cpp", '"../framework/render/src/BandWorkers.h"', "a private header of render"),
    ("framework/backends/sdl2/src/Desktop.cpp", "<SDL.h>", None),
    ("src/gameplay/GameScene.cpp", '"fw/Node.h"', None),
    ("src/gameplay/GameScene.cpp", '"fw/automation/Recording.h"', "game includes automation"),
    ("src/gameplay/GameScene.cpp", '"autoplay/Autoplay.h"', "game includes autoplay"),
    ("src/gameplay/GameScene.cpp", "<jni.h>", "the JNI header"),
    ("src/gameplay/GameScene.cpp", "<GLES2/gl2.h>", "a GL header"),
    ("src/shell/NativeEntries.cpp", '"fw/jni/JniSupport.h"', None),
    ("src/shell/NativeEntries.cpp", "<jni.h>", None),
    ("src/shell/NativeEntries.cpp", '"fw/headless/HeadlessPlatform.h"', "native includes headless"),
    ("autoplay/Autoplay.cpp", '"fw/headless/HeadlessPlatform.h"', None),
    ("autoplay/Autoplay.cpp", '"gameplay/GameScene.h"', None),
    ("autoplay/Autoplay.cpp", '"fw/sdl2/Desktop.h"', "autoplay includes sdl2"),
    ("app/main.cpp", '"fw/sdl2/Desktop.h"', None),
    ("app/main.cpp", '"gameplay/Missing.h"', "names no file of the tree"),
    ("framework/src/Node.cpp", '"fw/Gone.h"', "names no file of the tree"),
]


def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


class IncludeRules(unittest.TestCase):
    def test_each_planted_include(self):
        for including, include, refusal in CASES:
            with self.subTest(file=including, include=include), tempfile.TemporaryDirectory() as root:
                for header in HEADERS:
                    write(root, header, "#pragma once\n")
                write(root, including, "// a file\n#include %s\n" % include)
                problems, count = check_includes.check(root)
                self.assertEqual(count, 1)
                if refusal is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(refusal, problems[0])
                    self.assertIn(including + ":2", problems[0])

    def test_the_structure_counts_the_includes_of_each_part_by_another(self):
        with tempfile.TemporaryDirectory() as root:
            for header in HEADERS:
                write(root, header, "#pragma once\n")
            write(root, "framework/backends/gles2/src/GlesRenderer.cpp",
                  '#include "fw/render/CpuRenderer.h"\n#include "fw/Node.h"\n#include "Shaders.h"\n')
            write(root, "framework/automation/src/Screenshot.cpp", '#include "fw/render/CpuRenderer.h"\n')
            edges = {}
            check_includes.check(root, edges)
            self.assertEqual(edges, {("gles2", "render"): 1, ("gles2", "core"): 1, ("automation", "render"): 1})

    def test_the_tree_keeps_the_rules(self):
        root = os.path.join(os.path.dirname(__file__), "..", "..")
        problems, count = check_includes.check(root)
        self.assertGreater(count, 100)
        self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
