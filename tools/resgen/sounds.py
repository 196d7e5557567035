"""Sound effects and music, synthesised from notes and encoded with lame (mono, 22050 Hz).

Determinism: only IEEE basic arithmetic runs on arrays (sine and decay curves come from tables filled
with Python's math module and are read with linear interpolation), noise comes from a seeded numpy PCG64
generator, and lame 3.100 writes the same bytes for the same samples and options.

Seamless music: a track is rendered into a circular buffer exactly one loop long; a note that rings past the
end wraps around and sounds at the start, so the last sample flows into the first with no fade and no jump.

Map: tables and oscillators | instruments | effects | music | encoding
"""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

SR = 22050

# ---------------------------------------------------------------- tables and oscillators

_SINE_N = 8192
_SINE = np.array([math.sin(2 * math.pi * i / _SINE_N) for i in range(_SINE_N + 1)], dtype=np.float64)
_EXP_X = np.linspace(0.0, 40.0, 40001)
_EXP = np.array([math.exp(-x) for x in _EXP_X], dtype=np.float64)


def sine_of(phase_cycles):
    """sin(2 pi p) for an array of phases in cycles, by table lookup."""
    p = phase_cycles - np.floor(phase_cycles)
    return np.interp(p * _SINE_N, np.arange(_SINE_N + 1, dtype=np.float64), _SINE)


def decay(t, tau):
    """exp(-t / tau), by table lookup (0 beyond 40 tau)."""
    return np.interp(t / tau, _EXP_X, _EXP, right=0.0)


def times(n):
    return np.arange(n, dtype=np.float64) / SR


def tone(freq, dur, partials=((1, 1.0, 1.0),), attack=0.005, tau=0.3, sweep_to=None):
    """A note: partials (ratio, amplitude, decay factor) with an exponential decay after a short linear attack.
    sweep_to: the frequency reached at the end (a linear glide)."""
    n = int(dur * SR)
    t = times(n)
    if sweep_to is None:
        phase = freq * t
    else:
        # integral of a linear glide from freq to sweep_to over dur
        phase = freq * t + (sweep_to - freq) * t * t / (2 * dur)
    out = np.zeros(n)
    for ratio, amp, tf in partials:
        out += amp * sine_of(phase * ratio) * decay(t, tau * tf)
    if attack > 0:
        a = int(attack * SR)
        out[:a] *= np.arange(a, dtype=np.float64) / a
    return out


def noise(n, seed):
    return np.random.Generator(np.random.PCG64(seed)).random(n) * 2.0 - 1.0


def smooth(x, k):
    """Moving average of width k (a gentle low-pass)."""
    if k <= 1:
        return x
    kern = np.ones(k, dtype=np.float64) / k
    return np.convolve(x, kern, mode="same")


def fade_ends(x, ms_in=2.0, ms_out=8.0):
    a, b = int(ms_in * SR / 1000), int(ms_out * SR / 1000)
    if a:
        x[:a] *= np.arange(a, dtype=np.float64) / a
    if b:
        x[-b:] *= np.arange(b, 0, -1, dtype=np.float64) / b
    return x


def mix_at(buf, x, start, wrap=False):
    start = int(start)
    if wrap:
        n = len(buf)
        idx = (np.arange(len(x)) + start) % n
        np.add.at(buf, idx, x)
    else:
        end = min(len(buf), start + len(x))
        buf[start:end] += x[:end - start]
    return buf


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


# ---------------------------------------------------------------- instruments

def bell(f, dur=1.2, amp=1.0):
    return amp * tone(f, dur, ((1, 1.0, 1.0), (2.0, 0.35, 0.5), (2.76, 0.25, 0.35), (5.4, 0.08, 0.2)),
                      attack=0.003, tau=dur * 0.3)


def mallet(f, dur=0.6, amp=1.0):
    return amp * tone(f, dur, ((1, 1.0, 1.0), (4.0, 0.18, 0.15), (2.0, 0.12, 0.4)), attack=0.004, tau=dur * 0.28)


def pluck(f, dur=0.5, amp=1.0):
    return amp * tone(f, dur, ((1, 1.0, 1.0), (2, 0.5, 0.6), (3, 0.25, 0.4), (4, 0.12, 0.3)), attack=0.003,
                      tau=dur * 0.22)


def bass(f, dur=0.5, amp=1.0):
    x = tone(f, dur, ((1, 1.0, 1.0), (2, 0.3, 0.6), (3, 0.1, 0.4)), attack=0.008, tau=dur * 0.5)
    return amp * x


def pad(f, dur, amp=1.0):
    """A soft held chord tone: a few detuned partials with slow attack and release."""
    n = int(dur * SR)
    t = times(n)
    x = np.zeros(n)
    for det in (-0.8, 0.8):
        ph = (f + det) * t
        x += sine_of(ph) + 0.3 * sine_of(ph * 2) + 0.1 * sine_of(ph * 3)
    env = np.minimum(1.0, t / 0.35) * np.minimum(1.0, (dur - t) / 0.5)
    return amp * x * np.clip(env, 0, 1) * 0.25


def kick(amp=1.0):
    n = int(0.25 * SR)
    t = times(n)
    f0, f1 = 120.0, 48.0
    phase = f1 * t + (f0 - f1) * 0.04 * (1 - decay(t, 0.04))
    return amp * sine_of(phase) * decay(t, 0.09)


def hat(seed, amp=1.0, dur=0.06):
    n = int(dur * SR)
    x = noise(n, seed)
    x = x - smooth(x, 3)
    return amp * x * decay(times(n), dur * 0.25)


def shaker(seed, amp=1.0):
    n = int(0.09 * SR)
    x = smooth(noise(n, seed), 2)
    x = x - smooth(x, 6)
    t = times(n)
    return amp * x * np.minimum(1.0, t / 0.02) * decay(t, 0.025)


# ---------------------------------------------------------------- effects

def fx_button():
    x = tone(1320, 0.09, ((1, 1.0, 1.0), (2, 0.2, 0.5)), attack=0.001, tau=0.02, sweep_to=880)
    click = smooth(noise(int(0.006 * SR), 11), 2) * 0.25
    x[:len(click)] += click
    return fade_ends(x * 0.7)


def fx_shoot():
    x = tone(980, 0.2, ((1, 1.0, 1.0), (1.5, 0.3, 0.6)), attack=0.002, tau=0.06, sweep_to=260)
    n = noise(len(x), 12)
    whoosh = (smooth(n, 4) - smooth(n, 30)) * decay(times(len(x)), 0.05) * 0.5
    return fade_ends((x * 0.55 + whoosh) * 0.8)


def fx_pop():
    x = tone(380, 0.08, ((1, 1.0, 1.0), (2, 0.3, 0.5)), attack=0.001, tau=0.018, sweep_to=1400)
    return fade_ends(x * 0.6)


def fx_connect():
    x = tone(1568, 0.16, ((1, 1.0, 1.0), (2.76, 0.25, 0.3)), attack=0.001, tau=0.035)
    b = smooth(noise(int(0.02 * SR), 13), 2) * decay(times(int(0.02 * SR)), 0.004) * 0.4
    x[:len(b)] += b
    return fade_ends(x * 0.45)


def fx_complete():
    buf = np.zeros(int(1.8 * SR))
    for i, n in enumerate([72, 76, 79, 84]):
        mix_at(buf, bell(midi(n), 1.2, 0.5), i * 0.11 * SR)
    for n in (72, 76, 79, 84, 88):
        mix_at(buf, bell(midi(n), 1.3, 0.16), 0.5 * SR)
    mix_at(buf, mallet(midi(96), 0.6, 0.15), 0.5 * SR)
    return fade_ends(buf)


def fx_fail():
    buf = np.zeros(int(1.8 * SR))
    for i, (n, d) in enumerate([(67, 0.32), (66, 0.32), (65, 0.32), (64, 0.9)]):
        f = midi(n)
        x = tone(f, d + 0.3, ((1, 1.0, 1.0), (2, 0.45, 0.7), (3, 0.2, 0.5)), attack=0.02, tau=d * 0.9,
                 sweep_to=f * (0.94 if i == 3 else 0.99))
        mix_at(buf, x * 0.45, i * 0.3 * SR)
    return fade_ends(buf)


def fx_star(i):
    base = [76, 79, 84][i]
    buf = np.zeros(int(0.9 * SR))
    mix_at(buf, bell(midi(base), 0.8, 0.55), 0)
    mix_at(buf, bell(midi(base + 12), 0.6, 0.18), 0.04 * SR)
    n = noise(int(0.25 * SR), 20 + i)
    sh = (n - smooth(n, 3)) * decay(times(len(n)), 0.05) * 0.12
    mix_at(buf, sh, 0)
    return fade_ends(buf)


def fx_danger():
    """dagersnd.wav: the field moves down a step: a low thump with a short rumble."""
    n = int(0.55 * SR)
    t = times(n)
    phase = 45.0 * t + 50.0 * 0.05 * (1 - decay(t, 0.05))
    x = sine_of(phase) * decay(t, 0.14) * 0.9
    r = smooth(noise(n, 14), 40) * 4.0 * decay(t, 0.12)
    x += r * 0.5
    clank = tone(220, 0.3, ((1, 1.0, 1.0), (2.4, 0.5, 0.5), (3.9, 0.3, 0.3)), attack=0.002, tau=0.06) * 0.25
    x[:len(clank)] += clank
    return fade_ends(x * 0.8)


# ---------------------------------------------------------------- music

SCALES = {"major": [0, 2, 4, 5, 7, 9, 11], "minor": [0, 2, 3, 5, 7, 8, 10], "dorian": [0, 2, 3, 5, 7, 9, 10]}

# (name, bpm, key root, scale, chord degrees per two bars, melody instrument, seed, swing of hats)
TRACKS = {
    "welcomebgsnd": dict(bpm=105, root=60, scale="major", chords=[0, 5, 3, 4, 0, 5, 3, 4], lead="bell", seed=1,
                         bars=12),
    "bg_game_1": dict(bpm=108, root=62, scale="major", chords=[0, 3, 5, 4, 0, 3, 4, 0], lead="mallet", seed=2,
                      bars=12),
    "bg_game_2": dict(bpm=100, root=57, scale="dorian", chords=[0, 3, 6, 4, 0, 3, 6, 4], lead="pluck", seed=3,
                      bars=10),
    "bg_game_3": dict(bpm=90, root=64, scale="minor", chords=[0, 5, 2, 6, 0, 5, 3, 4], lead="bell", seed=4,
                      bars=8),
}


def degree_note(root, scale, deg):
    s = SCALES[scale]
    octave, idx = divmod(deg, len(s))
    return root + 12 * octave + s[idx]


def music(name):
    cfg = TRACKS[name]
    beat = int(round(SR * 60 / cfg["bpm"]))
    bars = cfg["bars"]
    n = beat * 4 * bars
    buf = np.zeros(n)
    rs = np.random.Generator(np.random.PCG64(cfg["seed"]))
    root, scale = cfg["root"], cfg["scale"]
    chords = [cfg["chords"][i % len(cfg["chords"])] for i in range(bars)]
    lead = {"bell": bell, "mallet": mallet, "pluck": pluck}[cfg["lead"]]
    melody_deg = 7
    motif = None
    for bar in range(bars):
        c = chords[bar]
        t0 = bar * 4 * beat
        triad = [degree_note(root - 12, scale, c + k) for k in (0, 2, 4)]
        # pad chord for the whole bar (wraps at the loop end)
        for note in triad:
            mix_at(buf, pad(midi(note), 4 * beat / SR + 0.45, 0.16), t0, wrap=True)
        # bass on beats 1 and 3, a passing note on 4+
        bn = degree_note(root - 24, scale, c)
        mix_at(buf, bass(midi(bn), 0.9 * beat / SR * 1.8, 0.5), t0, wrap=True)
        mix_at(buf, bass(midi(bn), 0.9 * beat / SR * 1.8, 0.42), t0 + 2 * beat, wrap=True)
        mix_at(buf, bass(midi(bn + 7), 0.5 * beat / SR, 0.3), t0 + 3.5 * beat, wrap=True)
        # arpeggio in eighths
        arp = [triad[0] + 12, triad[1] + 12, triad[2] + 12, triad[1] + 12]
        for e in range(8):
            mix_at(buf, pluck(midi(arp[e % 4]), 0.35, 0.1 if e % 2 else 0.14), t0 + e * beat / 2, wrap=True)
        # melody: a two-bar motif, repeated with a variation
        if bar % 4 == 0 or motif is None:
            motif = []
            pos = 0
            while pos < 8:
                length = [1, 1, 2, 0.5, 0.5, 1.5][int(rs.integers(0, 6))]
                if pos + length > 8:
                    length = 8 - pos
                step = int(rs.integers(-2, 3))
                melody_deg = int(min(11, max(4, melody_deg + step)))
                rest = rs.random() < 0.18
                motif.append((pos, length, melody_deg, rest))
                pos += length
        half = (bar % 2) * 4
        for pos, length, deg, rest in motif:
            if rest or not (half <= pos < half + 4):
                continue
            # keep melody notes in the chord on strong beats
            if pos == int(pos) and int(pos) % 2 == 0:
                choices = [c, c + 2, c + 4, c + 7, c + 9, c + 11]
                deg = min(choices, key=lambda d: abs(d - deg))
            note = degree_note(root, scale, deg)
            mix_at(buf, lead(midi(note), max(0.35, length * beat / SR * 1.4), 0.3),
                   t0 + (pos - half) * beat, wrap=True)
        # percussion
        for b in range(4):
            if b in (0, 2):
                mix_at(buf, kick(0.42), t0 + b * beat, wrap=True)
            mix_at(buf, hat(100 + bar * 8 + b, 0.05), t0 + b * beat + beat / 2, wrap=True)
            mix_at(buf, shaker(200 + bar * 8 + b, 0.03), t0 + b * beat, wrap=True)
    # a short feedback echo, applied circularly so the loop stays seamless
    echo = np.zeros(n)
    d = int(beat * 0.75)
    src = buf.copy()
    g = 0.22
    for k in range(1, 4):
        echo += np.roll(src, d * k) * (g ** k)
    buf = buf + echo
    return normalized(buf)


# ---------------------------------------------------------------- encoding

def pcm16(x):
    return np.clip(np.rint(x * 32767.0), -32768, 32767).astype("<i2").tobytes()


def write_wav(path, x):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm16(x))


def write_mp3(path, x, kbps):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.wav")
        write_wav(src, x)
        subprocess.run(["lame", "--quiet", "-m", "m", "--cbr", "-b", str(kbps), "-q", "2", "--noreplaygain",
                        src, path], check=True)


EFFECTS = {
    "sound/buttonsnd.mp3": fx_button,
    "sound/shoot.mp3": fx_shoot,
    "sound/popexit.mp3": fx_pop,
    "sound/bubbleconnectsnd.mp3": fx_connect,
    "sound/completesnd.mp3": fx_complete,
    "sound/failsnd.mp3": fx_fail,
    "sound/star_1.mp3": lambda: fx_star(0),
    "sound/star_2.mp3": lambda: fx_star(1),
    "sound/star_3.mp3": lambda: fx_star(2),
}


# Every sound is scaled to this peak before it is encoded (-3 dBFS): the encoder's ripple lifts a peak by
# well under 2 dB, so the decoded sound stays below -1 dBFS, and the mixer's headroom does the rest.
PEAK = 10 ** (-3.0 / 20)


def normalized(x, peak=PEAK):
    m = float(np.max(np.abs(x)))
    return x * (peak / m) if m > 0 else x


def sound_jobs():
    """(relative path, function writing it into a folder) for every sound."""
    jobs = []
    for rel, fn in EFFECTS.items():
        jobs.append((rel, lambda out, rel=rel, fn=fn: write_mp3(os.path.join(out, rel), normalized(fn()), 40)))
    jobs.append(("sound/dagersnd.wav",
                 lambda out: write_wav(os.path.join(out, "sound/dagersnd.wav"), normalized(fx_danger()))))
    for name in TRACKS:
        rel = "sound/%s.mp3" % name
        jobs.append((rel, lambda out, rel=rel, name=name: write_mp3(os.path.join(out, rel), music(name), 48)))
    return jobs
