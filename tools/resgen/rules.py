"""The game's rule values as the program has them: read from src/rules/Rules.h, so a picture that shows
a number (the how-to-play sheet) is drawn from the same value the game plays by."""
import os
import re

RULES_H = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                       "src", "rules", "Rules.h")

_CONSTANT = re.compile(r"^\s*constexpr\s+(?:int|float|double)\s+(k\w+)\s*=\s*([0-9.]+)f?\s*;", re.M)


def values(path=RULES_H):
    """{name: number} of every plain numeric constant of the rules header."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = {}
    for name, literal in _CONSTANT.findall(text):
        out[name] = float(literal)
    return out


def seconds(value):
    """A number of seconds as the pictures write it: '18 s', '2.5 s'."""
    return ("%d" % value if float(value).is_integer() else ("%g" % value)) + " s"
