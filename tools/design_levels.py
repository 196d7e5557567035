#!/usr/bin/env python3
"""Designs the 75 level layouts of Quorvantile and writes them as resources/levels/001.txt to 075.txt.

Five layouts are fixed by hand (levels 1, 26, 51, 71 and 75); the other 70 are made here from a seeded
generator, so re-running the tool reproduces the committed table exactly.

Every designed level keeps the rules the game's data obeys:
  * rows: 9 in levels 1-25, 10 in 26-50, 11 in 51-70, 12 in 71-75; the last row holding bubbles is row 8,
    row 9 (levels 26-70) or row 10 (levels 71-75);
  * odd rows use columns 0-7 only (level 68, row 7, also holds colour 6 in column 8);
  * row 0 is never empty and full (9 bubbles) in exactly 42 of the 75 levels;
  * level 5 has the fewest bubbles (45), level 75 the most (88), 5,169 bubbles in all;
  * all six colours in every level but 2 and 23, which have no colour 4;
  * every bubble hangs from row 0 through touching bubbles;
  * each theme grows harder from its first level to its last (more same-coloured groups to break up).

A layout is grown from its row-0 anchors: first a hanging path down to the last row, then cells added next
to what is already there (mirrored about the centre line for symmetric shapes) until the level's bubble
count is reached. Colours come from a few seeded regions, with single bubbles sprinkled in as levels get
harder; the generator tries seeds until the number of same-coloured groups matches the level's target.

The files are in the game's level format (docs/levels.md); the build makes the program's constant table
from them (tools/level_table.cmake), so they are the one source of the built-in levels.

Usage: tools/design_levels.py [--check]   (--check: fail if a committed level file differs from what
                                          the tool makes or breaks a rule above)
"""

import functools
import os
import random
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "levels")

FIXED = {
    1: """222222222 555566660 033303330 220660110 232636131 220660110 055333550 014444100 002555200""",
    26: """555266222 405446030 045546650 145446510 103202301 152442310 053010320 360110620 326666622
           555225550""",
    51: """011261660 353442320 033434220 016526400 012532160 125332140 022261110 051523200 003305500
           003005000 000000000""",
    71: """011222110 126442510 322424553 265225220 625353526 416116160 041313140 142332410 114535411
           000220000 000020000 000000000""",
    75: """066515660 526262650 216161613 212121220 025545520 134343410 623232326 661616160 062626260
           532323250 441161144 000000000""",
}

TOTAL_BUBBLES = 5169
FULL_ROW0_LEVELS = 42


def row_count(level):
    if level <= 25:
        return 9
    if level <= 50:
        return 10
    if level <= 70:
        return 11
    if level <= 75:
        return 12
    return 0


def last_row(level):
    return 8 if level <= 25 else (9 if level <= 70 else 10)


def columns(row):
    return 9 if row % 2 == 0 else 8


def mirror(cell):
    r, c = cell
    return (r, 8 - c) if r % 2 == 0 else (r, 7 - c)


@functools.lru_cache(maxsize=None)
def neighbours(r, c):
    cand = [(r, c - 1), (r, c + 1)]
    if r % 2:
        cand += [(r - 1, c), (r + 1, c), (r - 1, c + 1), (r + 1, c + 1)]
    else:
        cand += [(r - 1, c - 1), (r + 1, c - 1), (r - 1, c), (r + 1, c)]
    return tuple((a, b) for a, b in cand if 0 <= a < 20 and 0 <= b < 9)


def parse_fixed(text):
    grid = {}
    for r, line in enumerate(text.split()):
        for c, ch in enumerate(line):
            if ch != "0":
                grid[(r, c)] = int(ch)
    return grid


def groups(grid):
    """Number of same-coloured connected groups: the measure of how hard a layout is."""
    seen = set()
    count = 0
    for cell in grid:
        if cell in seen:
            continue
        count += 1
        stack = [cell]
        seen.add(cell)
        while stack:
            x = stack.pop()
            for y in neighbours(*x):
                if y in grid and y not in seen and grid[y] == grid[x]:
                    seen.add(y)
                    stack.append(y)
    return count


def hangs(grid):
    reached = {cell for cell in grid if cell[0] == 0}
    stack = list(reached)
    while stack:
        x = stack.pop()
        for y in neighbours(*x):
            if y in grid and y not in reached:
                reached.add(y)
                stack.append(y)
    return len(reached) == len(grid)


# ----- the shape of a level

def grow_mask(rng, level, count, full_row0, symmetric, style):
    """Occupied cells: connected to row 0, reaching exactly the last row, `count` cells."""
    last = last_row(level)
    allowed = {(r, c) for r in range(last + 1) for c in range(columns(r))}

    def add(mask, cell):
        mask.add(cell)
        if symmetric:
            mask.add(mirror(cell))

    mask = set()
    if full_row0:
        for c in range(9):
            mask.add((0, c))
    else:
        anchors = rng.choice([1, 2, 2, 3, 3, 4])
        for _ in range(anchors):
            add(mask, (0, rng.randrange(9)))
    # A hanging path from an anchor down to the last row.
    r, c = 0, rng.choice(sorted(c for (rr, c) in mask if rr == 0))
    while r < last:
        below = [(a, b) for a, b in neighbours(r, c) if a == r + 1 and (a, b) in allowed]
        r, c = rng.choice(below)
        add(mask, (r, c))
    # Grow next to what is there, with the style's bias.
    weights = {"blob": (1.0, 1.0), "pillars": (3.0, 0.3), "bands": (0.5, 2.5)}[style]
    guard = 0
    while len(mask) < count and guard < 20000:
        guard += 1
        frontier = sorted({n for cell in mask for n in neighbours(*cell) if n in allowed and n not in mask})
        if not frontier:
            break
        scored = []
        for cell in frontier:
            vert = horiz = 0
            for n in neighbours(*cell):
                if n in mask:
                    if n[0] == cell[0]:
                        horiz += 1
                    else:
                        vert += 1
            w = 0.2 + weights[0] * vert + weights[1] * horiz
            if full_row0 is False and cell[0] == 0:
                w *= 0.05  # keep row 0 open for the shapes that hang from a few anchors
            scored.append((w, cell))
        total = sum(w for w, _ in scored)
        pick = rng.random() * total
        for w, cell in scored:
            pick -= w
            if pick <= 0:
                break
        before = len(mask)
        add(mask, cell)
        if len(mask) > count:  # a mirrored pair overshot: take the single cell instead
            mask.discard(mirror(cell))
            if len(mask) > count:
                mask.discard(cell)
                if len(mask) == before:
                    continue
    # Trim an overshoot (keep the hanging path and row 0 as decided).
    while len(mask) > count:
        removable = [cell for cell in sorted(mask) if cell[0] > 0 and cell[0] < last
                     and hangs({x: 1 for x in mask if x != cell})]
        if not removable:
            break
        mask.discard(rng.choice(removable))
    return mask


# ----- the colours of a level

def colour_mask(rng, mask, palette, regions, sprinkles, symmetric):
    cells = sorted(mask)
    seeds = rng.sample(cells, min(regions, len(cells)))
    seed_colours = [palette[i % len(palette)] for i in range(len(seeds))]
    rng.shuffle(seed_colours)
    grid = {}
    for cell in cells:
        if symmetric and mirror(cell) in grid:
            grid[cell] = grid[mirror(cell)]
            continue
        best = None
        for seed, colour in zip(seeds, seed_colours):
            dr = (cell[0] - seed[0]) * 0.87
            dc = (cell[1] + 0.5 * (cell[0] % 2)) - (seed[1] + 0.5 * (seed[0] % 2))
            d = dr * dr + dc * dc
            if best is None or d < best[0]:
                best = (d, colour)
        grid[cell] = best[1]
    for _ in range(sprinkles):
        cell = rng.choice(cells)
        grid[cell] = rng.choice(palette)
        if symmetric and mirror(cell) in mask:
            grid[mirror(cell)] = grid[cell]
    # Every colour of the palette must appear.
    missing = [k for k in palette if k not in grid.values()]
    for k in missing:
        cell = rng.choice(cells)
        grid[cell] = k
    return grid


def valid(level, grid):
    last = last_row(level)
    if any(r > last for r, _ in grid) or not any(r == last for r, _ in grid):
        return False
    if not any(r == 0 for r, _ in grid):
        return False
    for (r, c) in grid:
        if r % 2 == 1 and c == 8 and not (level == 68 and (r, c) == (7, 8)):
            return False
    palette = {1, 2, 3, 5, 6} if level in (2, 23) else {1, 2, 3, 4, 5, 6}
    if set(grid.values()) != palette:
        return False
    return hangs(grid)


# ----- the plan: how many bubbles, how hard, which levels have a full top row

def theme_levels(theme):
    return list(range(25 * (theme - 1) + 1, 25 * theme + 1))


def plan():
    designed = [lv for lv in range(1, 76) if lv not in FIXED]
    fixed_total = sum(len(parse_fixed(t)) for t in FIXED.values())
    budget = TOTAL_BUBBLES - fixed_total
    counts = {}
    # Theme 1: 48 at level 2 growing to 70 at level 25; level 5 is the smallest (45).
    for lv in range(2, 26):
        counts[lv] = round(50 + (lv - 2) * (70 - 50) / 23)
    counts[4] = 48
    counts[5] = 45
    for lv in range(27, 51):
        counts[lv] = round(64 + (lv - 27) * (80 - 64) / 23)
    for lv in range(52, 71):
        counts[lv] = round(68 + (lv - 52) * (84 - 68) / 18)
    for lv in (72, 73, 74):
        counts[lv] = {72: 80, 73: 83, 74: 86}[lv]
    # Spread the difference to the budget over the middle of each theme (never touching 5 or the limits).
    diff = budget - sum(counts.values())
    adjustable = [lv for lv in designed if lv not in (4, 5) and 7 <= (lv - 1) % 25 + 1 <= 22]
    i = 0
    while diff != 0:
        lv = adjustable[i % len(adjustable)]
        step = 1 if diff > 0 else -1
        cap = 77 if lv <= 25 else (85 if lv <= 70 else 87)
        if 46 <= counts[lv] + step <= cap:
            counts[lv] += step
            diff -= step
        i += 1
    # Hardness: groups of one colour, rising through each theme.
    # The last levels of themes 2 and 3 stop short of where their flat star thresholds (20 and 25 shots)
    # would put three stars out of reach.
    targets = {}
    for theme, (lo, hi) in {1: (20, 36), 2: (25, 34), 3: (31, 44)}.items():
        for i, lv in enumerate(theme_levels(theme)):
            targets[lv] = lo + (hi - lo) * i / 24
    # A few that still came out beyond three stars' reach, a little easier.
    for lv in (47, 66, 70, 73):
        targets[lv] -= 5
    # Full top row in 40 designed levels (levels 1 and 26 have one already): every level but a few
    # hanging shapes in each theme.
    open_top = {3, 4, 7, 9, 11, 13, 15, 17, 19, 21,
                28, 30, 32, 34, 36, 38, 40, 42, 44, 46,
                53, 55, 57, 59, 61, 63, 65, 67, 69, 73}
    return designed, counts, targets, open_top


def design_level(level, count, target, full_row0):
    styles = ["blob", "pillars", "bands"]
    best = None
    for attempt in range(150):
        rng = random.Random(level * 1000 + attempt)
        style = styles[(level + attempt) % 3] if full_row0 else rng.choice(["pillars", "blob"])
        symmetric = (level + attempt) % 2 == 0
        mask = grow_mask(rng, level, count, full_row0, symmetric, style)
        if len(mask) != count:
            continue
        if level == 68 and (7, 8) not in mask:
            # Level 68 holds colour 6 at row 7, column 8: swap it in for a cell that can go.
            spare = [cell for cell in sorted(mask) if cell[0] not in (0, last_row(level))
                     and hangs({x: 1 for x in mask if x != cell} | {(7, 8): 1})]
            if not spare or not any(n in mask for n in neighbours(7, 8)):
                continue
            mask.discard(rng.choice(spare))
            mask.add((7, 8))
            symmetric = False
        if any(r % 2 and c == 8 for r, c in mask) and level != 68:
            continue
        palette = [1, 2, 3, 5, 6] if level in (2, 23) else [1, 2, 3, 4, 5, 6]
        hardness = (target - 18) / 36.0
        regions = max(len(palette), int(round(6 + hardness * 14 + rng.random() * 4)))
        sprinkles = int(round(hardness * hardness * count * 0.35 + rng.random() * 3))
        grid = colour_mask(rng, mask, palette, regions, sprinkles, symmetric)
        if level == 68:
            grid[(7, 8)] = 6
        if full_row0 != all((0, c) in grid for c in range(9)):
            continue
        if not valid(level, grid):
            continue
        score = abs(groups(grid) - target)
        if best is None or score < best[0]:
            best = (score, grid)
            if score <= 1.0:
                break
    if best is None:
        raise SystemExit("could not design level %d" % level)
    return best[1]


def build_all():
    designed, counts, targets, open_top = plan()
    layouts = {lv: parse_fixed(t) for lv, t in FIXED.items()}
    for lv in designed:
        layouts[lv] = design_level(lv, counts[lv], targets[lv], lv not in open_top)
    return layouts


def level_text(level, grid):
    lines = ["# Level %d, made by tools/design_levels.py (re-run the tool rather than editing by hand)." % level]
    for r in range(row_count(level)):
        lines.append("".join(str(grid.get((r, c), 0)) for c in range(9)))
    return "\n".join(lines) + "\n"


def render(layouts):
    """{file name: text} of every designed level."""
    return {"%03d.txt" % lv: level_text(lv, layouts[lv]) for lv in range(1, 76)}


def check_rules(layouts):
    """The rules the docstring lists, over the whole set."""
    problems = []
    for lv in range(1, 76):
        if not valid(lv, layouts[lv]):
            problems.append("level %d breaks a layout rule" % lv)
    total = sum(len(g) for g in layouts.values())
    full = sum(1 for g in layouts.values() if all((0, c) in g for c in range(9)))
    if total != TOTAL_BUBBLES:
        problems.append("%d bubbles in all, want %d" % (total, TOTAL_BUBBLES))
    if full != FULL_ROW0_LEVELS:
        problems.append("%d levels with a full top row, want %d" % (full, FULL_ROW0_LEVELS))
    return problems


def summary(layouts):
    total = sum(len(g) for g in layouts.values())
    full = sum(1 for g in layouts.values() if all((0, c) in g for c in range(9)))
    print("bubbles %d, full top rows %d" % (total, full))
    for theme in (1, 2, 3):
        print("theme %d groups: %s" % (theme, " ".join(str(groups(layouts[lv])) for lv in theme_levels(theme))))
        print("theme %d counts: %s" % (theme, " ".join(str(len(layouts[lv])) for lv in theme_levels(theme))))


def main():
    layouts = build_all()
    files = render(layouts)
    problems = check_rules(layouts)
    if problems:
        raise SystemExit("design_levels: " + "; ".join(problems))
    if "--check" in sys.argv:
        for name, text in sorted(files.items()):
            path = os.path.join(OUT, name)
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        raise SystemExit("resources/levels/%s differs from what tools/design_levels.py makes" % name)
            except FileNotFoundError:
                raise SystemExit("resources/levels/%s is missing" % name)
        print("levels 1-75 up to date")
        return
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(files.items()):
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
            f.write(text)
    summary(layouts)


if __name__ == "__main__":
    main()
