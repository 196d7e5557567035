"""Particle descriptions under par/ and their textures.

effect_bubble_N: a short burst (0.15 s of emission, particles live < 0.8 s) in the colour of the bubble kind
that uses it: kinds 1 to 5 use effect_bubble_1..5, kind 6 uses effect_bubble_0, so effect_bubble_0 takes kind
6's colour. lineappear: a looping red glow along the fail line (a thin band 440 px wide). wingame1..3:
confetti, stars and sparkles falling from the top of the screen, each for 2.5 s.
"""
from PIL import Image, ImageDraw, ImageFilter

from .common import BUBBLE_COLORS, fill_mask, mask_from, new, radial, star_points

BLEND_SRC_ALPHA, BLEND_ONE, BLEND_ONE_MINUS_SRC_ALPHA = 0x0302, 1, 0x0303


def textures():
    t = {}
    # a soft round glow
    t["par/particle.png"] = radial(32, 32, 16, 16, 16, [(0, (255, 255, 255, 255)), (0.35, (255, 255, 255, 200)),
                                                        (1, (255, 255, 255, 0))])
    # a five-point star with a soft edge
    m = mask_from(32, 32, lambda d, s: d.polygon(star_points(16 * s, 17 * s, 15 * s, 6.5 * s), fill=255))
    t["par/star.png"] = fill_mask(m, (255, 255, 255, 255))
    # confetti: a small rounded strip
    m = mask_from(16, 32, lambda d, s: d.rounded_rectangle([2 * s, 2 * s, 14 * s, 30 * s], radius=3 * s, fill=255))
    t["par/confetti.png"] = fill_mask(m, (255, 255, 255, 255))
    return t


def _fmt(v):
    if isinstance(v, bool):
        return "<true/>" if v else "<false/>"
    if isinstance(v, int):
        return "<integer>%d</integer>" % v
    if isinstance(v, float):
        s = ("%.6f" % v).rstrip("0")
        if s.endswith("."):
            s += "0"
        return "<real>%s</real>" % s
    return "<string>%s</string>" % v


def plist(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for k in sorted(d):
        lines.append("    <key>%s</key>" % k)
        lines.append("    " + _fmt(d[k]))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def base(**kw):
    d = {
        "maxParticles": 30, "duration": 0.15, "emitterType": 0, "angle": 90.0, "angleVariance": 180.0,
        "speed": 160.0, "speedVariance": 60.0, "particleLifespan": 0.5, "particleLifespanVariance": 0.15,
        "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 18.0, "startParticleSizeVariance": 6.0, "finishParticleSize": 4.0,
        "finishParticleSizeVariance": 2.0, "sourcePositionVariancex": 6.0, "sourcePositionVariancey": 6.0,
        "gravityx": 0.0, "gravityy": -300.0, "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "rotatePerSecond": 0.0,
        "rotatePerSecondVariance": 0.0, "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0,
        "rotationEndVariance": 0.0, "blendFuncSource": BLEND_SRC_ALPHA, "blendFuncDestination": BLEND_ONE,
        "textureFileName": "particle.png",
    }
    d.update(kw)
    return d


def _color(prefix, c, a=1.0):
    return {prefix + "Red": round(c[0] / 255.0, 4), prefix + "Green": round(c[1] / 255.0, 4),
            prefix + "Blue": round(c[2] / 255.0, 4), prefix + "Alpha": a}


def descriptions():
    out = {}
    for n in range(6):
        kind = 6 if n == 0 else n
        c = BUBBLE_COLORS[kind][1]
        light = tuple(min(255, int(v + (255 - v) * 0.35)) for v in c[:3])
        # A few large sparks rather than many small ones: a landing can burst a dozen bubbles at once.
        d = base(maxParticles=24, duration=0.15, emissionRate=160.0, speed=190.0, speedVariance=70.0,
                 particleLifespan=0.42, particleLifespanVariance=0.15, startParticleSize=28.0,
                 startParticleSizeVariance=8.0, finishParticleSize=3.0, radialAcceleration=-120.0,
                 blendFuncDestination=BLEND_ONE_MINUS_SRC_ALPHA)
        d.update(_color("startColor", light, 1.0))
        d.update(_color("finishColor", c, 0.0))
        d.update({"startColorVarianceRed": 0.08, "startColorVarianceGreen": 0.08, "startColorVarianceBlue": 0.08})
        out["par/effect_bubble_%d.plist" % n] = plist(d)
    # the warning along the fail line: a long, slow, looping band of red glow
    d = base(maxParticles=90, duration=-1.0, emissionRate=60.0, angle=90.0, angleVariance=20.0, speed=14.0,
             speedVariance=8.0, particleLifespan=1.5, particleLifespanVariance=0.4, startParticleSize=26.0,
             startParticleSizeVariance=10.0, finishParticleSize=10.0, finishParticleSizeVariance=4.0,
             sourcePositionVariancex=215.0, sourcePositionVariancey=2.0, gravityy=0.0,
             blendFuncDestination=BLEND_ONE_MINUS_SRC_ALPHA)
    d.update(_color("startColor", (255, 40, 40), 0.8))
    d.update(_color("finishColor", (255, 120, 40), 0.0))
    out["par/lineappear.plist"] = plist(d)
    # celebration from the top of the screen (emitters sit at (240, 800))
    d = base(maxParticles=120, duration=2.5, emissionRate=48.0, angle=270.0, angleVariance=25.0, speed=150.0,
             speedVariance=60.0, particleLifespan=3.5, particleLifespanVariance=0.8, startParticleSize=16.0,
             startParticleSizeVariance=4.0, finishParticleSize=14.0, finishParticleSizeVariance=4.0,
             sourcePositionVariancex=240.0, sourcePositionVariancey=4.0, gravityy=-90.0, rotatePerSecond=0.0,
             rotationStart=0.0, rotationStartVariance=180.0, rotationEnd=540.0, rotationEndVariance=360.0,
             blendFuncDestination=BLEND_ONE_MINUS_SRC_ALPHA, textureFileName="confetti.png",
             startColorVarianceRed=0.5, startColorVarianceGreen=0.5, startColorVarianceBlue=0.5)
    d.update(_color("startColor", (200, 160, 200), 1.0))
    d.update(_color("finishColor", (200, 160, 200), 0.9))
    d.update({"finishColorVarianceRed": 0.5, "finishColorVarianceGreen": 0.5, "finishColorVarianceBlue": 0.5})
    out["par/wingame1.plist"] = plist(d)
    d = base(maxParticles=60, duration=2.5, emissionRate=24.0, angle=270.0, angleVariance=35.0, speed=120.0,
             speedVariance=50.0, particleLifespan=3.2, particleLifespanVariance=0.6, startParticleSize=26.0,
             startParticleSizeVariance=8.0, finishParticleSize=18.0, finishParticleSizeVariance=6.0,
             sourcePositionVariancex=220.0, sourcePositionVariancey=4.0, gravityy=-70.0,
             rotationStartVariance=180.0, rotationEnd=360.0, rotationEndVariance=180.0, textureFileName="star.png")
    d.update(_color("startColor", (255, 228, 90), 1.0))
    d.update(_color("finishColor", (255, 160, 40), 0.0))
    out["par/wingame2.plist"] = plist(d)
    d = base(maxParticles=80, duration=2.5, emissionRate=32.0, angle=270.0, angleVariance=40.0, speed=90.0,
             speedVariance=50.0, particleLifespan=2.6, particleLifespanVariance=0.8, startParticleSize=22.0,
             startParticleSizeVariance=10.0, finishParticleSize=2.0, sourcePositionVariancex=240.0,
             sourcePositionVariancey=4.0, gravityy=-50.0, startColorVarianceRed=0.3, startColorVarianceGreen=0.3,
             startColorVarianceBlue=0.0)
    d.update(_color("startColor", (200, 230, 255), 1.0))
    d.update(_color("finishColor", (255, 255, 255), 0.0))
    out["par/wingame3.plist"] = plist(d)
    return out
