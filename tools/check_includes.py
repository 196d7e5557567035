#!/usr/bin/env python3
"""Holds the code to the layout's include rules: which part of the tree may include which.

    python3 tools/check_includes.py [ROOT]
    python3 tools/check_includes.py --parts [ROOT]   the structure: which part includes which, how often

Reads every #include line of the game, the framework, the autoplayer and the executable, works out the
part each included file belongs to and prints one line per include that breaks the rules (exit 1), or a
summary (exit 0). An include that names no file of the tree and no system header is an error too: a
missing file must not pass unnoticed. Tests, benchmarks and fuzz targets may include anything and are
not read.

    part                  may include
    core                  nothing outside itself
    render                the core
    automation            the core, render
    each backend          the core, render, automation, gles2 (headless, sdl2, web, gles2, jni)
    game (src/)           the core; src/shell/NativeEntries.cpp also the jni and gles2 backends
    autoplay              the game, the core, automation, headless
    app                   anything

Platform headers (SDL, GL, emscripten, the JNI header) are for the backends only: the core, render, the
automation layer and the game include none of them, except the JNI header in the native entries. A
part's private headers (its src/ folder) are its own: no other part includes them.
"""
import os
import re
import sys

BACKENDS = ("headless", "sdl2", "web", "gles2", "jni")
NATIVE_ENTRIES = "src/shell/NativeEntries.cpp"

ALLOWED = {
    "core": {"core"},
    "render": {"render", "core"},
    "automation": {"automation", "core", "render"},
    "game": {"game", "core"},
    "native": {"native", "game", "core", "jni", "gles2"},
    "autoplay": {"autoplay", "game", "core", "automation", "headless"},
}
for backend in BACKENDS:
    ALLOWED[backend] = {backend, "core", "render", "automation", "gles2"}

# Platform headers by the first part of their name, and the parts that may include them.
PLATFORM_HEADERS = [
    (re.compile(r"^(SDL|SDL2/)"), "an SDL header"),
    (re.compile(r"^(GL|GLES|GLES2|GLES3|EGL)/"), "a GL header"),
    (re.compile(r"^emscripten"), "an emscripten header"),
    (re.compile(r"^jni\.h$"), "the JNI header"),
]
PLATFORM_ALLOWED = {"jni.h": {"jni", "native"}}
NO_PLATFORM = {"core", "render", "automation", "game", "native", "autoplay"}
# The private folders of the framework's parts.
PRIVATE = [("framework/src/", "core"), ("framework/render/src/", "render"), ("framework/automation/src/", "automation")]
PRIVATE += [("framework/backends/%s/src/" % b, b) for b in BACKENDS]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def part_of(path):
    """The part of the tree a file (path relative to the root, with '/') belongs to, or None."""
    if path == NATIVE_ENTRIES:
        return "native"
    if path.startswith("framework/automation/"):
        return "automation"
    if path.startswith("framework/render/"):
        return "render"
    for backend in BACKENDS:
        if path.startswith("framework/backends/%s/" % backend):
            return backend
    if path.startswith("framework/src/") or path.startswith("framework/include/"):
        return "core"
    if path.startswith("src/"):
        return "game"
    if path.startswith("autoplay/"):
        return "autoplay"
    if path.startswith("app/"):
        return "app"
    return None


def include_roots(part):
    """Folders (relative to the root) a quoted include of `part` is looked up in, after its own folder."""
    roots = ["framework/include", "framework/render/include", "framework/automation/include"]
    roots += ["framework/backends/%s/include" % b for b in BACKENDS]
    roots += ["src", "."]
    if part == "core":
        roots.append("framework/src")
    elif part in BACKENDS or part in ("automation", "render"):
        base = "framework/" + part if part in ("automation", "render") else "framework/backends/" + part
        roots.append(base + "/src")
    return roots


def resolve(root, including, name):
    """The included file's path relative to the root, or None when the tree has no such file."""
    here = os.path.dirname(including)
    for folder in [here] + include_roots(part_of(including)):
        candidate = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate.replace(os.sep, "/")
    return None


def sources(root):
    for top in ("framework", "src", "autoplay", "app"):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def check_platform_header(part, name):
    for pattern, what in PLATFORM_HEADERS:
        if pattern.search(name):
            if part in NO_PLATFORM and part not in PLATFORM_ALLOWED.get(name, set()):
                return "includes %s <%s>" % (what, name)
    return None


def check(root, edges=None):
    """(problems, includes read): one text per include that breaks the rules. `edges`, when given, counts
    the includes of one part by another: {(part, included part): n}."""
    problems = []
    count = 0
    for path in sources(root):
        part = part_of(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_LINE.match(line)
                if not m:
                    continue
                count += 1
                kind, name = m.groups()
                where = "%s:%d" % (path, number)
                if kind == "<":
                    problem = check_platform_header(part, name)
                    if problem:
                        problems.append("%s: %s" % (where, problem))
                    continue
                target = resolve(root, path, name)
                if target is None:
                    problems.append('%s: "%s" names no file of the tree' % (where, name))
                    continue
                target_part = part_of(target)
                if edges is not None and target_part and target_part != part:
                    edges[(part, target_part)] = edges.get((part, target_part), 0) + 1
                if target_part == part:
                    continue
                private = [owner for folder, owner in PRIVATE if target.startswith(folder)]
                if private:
                    problems.append('%s: %s includes a private header of %s ("%s")' % (where, part, private[0], name))
                    continue
                if part == "app":
                    continue
                if target_part not in ALLOWED[part]:
                    problems.append('%s: %s includes %s ("%s")' % (where, part, target_part or "a file outside the layout", name))
    return problems, count


def main(argv):
    parts = "--parts" in argv[1:]
    args = [a for a in argv[1:] if a != "--parts"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    edges = {}
    problems, count = check(root, edges)
    if parts:
        for user in sorted({u for u, _ in edges}):
            used = ", ".join("%s (%d)" % (t, n) for (u, t), n in sorted(edges.items()) if u == user)
            print("%s includes %s" % (user, used))
    for p in problems:
        print("include rules: " + p)
    if problems:
        print("include rules: %d of %d includes break the rules" % (len(problems), count))
        return 1
    print("include rules: %d includes read, all within the rules" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
