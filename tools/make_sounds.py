#!/usr/bin/env python3
"""Makes Pelmora's music and sound effects.

Writes
  content/bgm.mp3            the looping background tune (F major, 100 BPM, 8 bars, 19.2 s)
  content/sounds/<name>.wav  the sound effects (16-bit mono, 22050 Hz)

Everything is synthesised here from sine partials, filtered noise and envelopes; the noise
comes from fixed seeds, so every run writes the same files. The files are kept in the tree
and shipped with the game; run this again only after changing a sound here:

    python3 tools/make_sounds.py

from the repository root. Needs Python 3 and the `lame` MP3 encoder.
"""

import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave
import zlib
from array import array

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")

TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------------------------
# Shared building blocks


def midi_freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


_NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5', 'Bb4', 'F#3' -> MIDI number (C4 = 60)."""
    step = _NOTE_STEPS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        step += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def hz(name):
    return midi_freq(note(name))


def damped_partials(sr, freq, partials, n, attack=0.001):
    """Sum of exponentially decaying sines, `partials` = [(ratio, amp, tau_seconds)].

    Uses the two-term recurrence of a damped sine, which is much quicker than calling sin
    for every sample. Partials above 0.45 * sr are left out.
    """
    out = [0.0] * n
    for ratio, amp, tau in partials:
        f = freq * ratio
        if f >= 0.45 * sr or amp == 0.0:
            continue
        w = TAU * f / sr
        r = math.exp(-1.0 / (tau * sr))
        c = 2.0 * r * math.cos(w)
        r2 = r * r
        # y[k] = amp * r^k * sin(w k)
        y1 = 0.0
        y0 = amp * r * math.sin(w)
        m = min(n, int(tau * sr * 9) + 2)
        if m > 1:
            out[1] += y0
        for k in range(2, m):
            y = c * y0 - r2 * y1
            out[k] += y
            y1 = y0
            y0 = y
    a = max(1, int(attack * sr))
    for k in range(min(a, n)):
        out[k] *= 0.5 - 0.5 * math.cos(math.pi * k / a)
    return out


def glide_osc(sr, freq_at, n, harmonics=((1, 1.0),), phase=0.0):
    """An oscillator whose frequency follows freq_at(t); `harmonics` = [(number, amp)]."""
    out = [0.0] * n
    ph = phase
    nyq = 0.45 * sr
    sin = math.sin
    for k in range(n):
        f = freq_at(k / sr)
        s = 0.0
        for h, amp in harmonics:
            if f * h < nyq:
                s += amp * sin(h * ph)
        out[k] = s
        ph += TAU * f / sr
    return out


def env_ad(sr, n, attack, tau, hold=0.0):
    """Raised-cosine attack, optional hold, then exponential decay."""
    a = max(1, int(attack * sr))
    h = int(hold * sr)
    out = [0.0] * n
    for k in range(n):
        if k < a:
            out[k] = 0.5 - 0.5 * math.cos(math.pi * k / a)
        elif k < a + h:
            out[k] = 1.0
        else:
            out[k] = math.exp(-(k - a - h) / (tau * sr))
    return out


def env_shape(sr, n, points):
    """Envelope through the points [(t_seconds, level)], eased with a cosine between them."""
    out = [0.0] * n
    j = 0
    for k in range(n):
        t = k / sr
        while j + 1 < len(points) - 1 and t > points[j + 1][0]:
            j += 1
        (t0, v0), (t1, v1) = points[j], points[min(j + 1, len(points) - 1)]
        if t <= t0:
            out[k] = v0
        elif t >= t1:
            out[k] = v1
        else:
            x = (t - t0) / (t1 - t0)
            x = 0.5 - 0.5 * math.cos(math.pi * x)
            out[k] = v0 + (v1 - v0) * x
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, g):
    return [x * g for x in a]


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(x, sr, fc):
    """One-pole low-pass; fc may be a number or a function of time."""
    out = [0.0] * len(x)
    y = 0.0
    fixed = not callable(fc)
    if fixed:
        a = 1.0 - math.exp(-TAU * fc / sr)
    for k, v in enumerate(x):
        if not fixed:
            a = 1.0 - math.exp(-TAU * fc(k / sr) / sr)
        y += a * (v - y)
        out[k] = y
    return out


def highpass(x, sr, fc):
    lp = lowpass(x, sr, fc)
    return [a - b for a, b in zip(x, lp)]


def svf(x, sr, fc, q=0.707, mode="band"):
    """State-variable filter (trapezoidal form, stable at any cutoff); fc may vary with time."""
    out = [0.0] * len(x)
    ic1 = ic2 = 0.0
    k_damp = 1.0 / q
    fixed = not callable(fc)
    if fixed:
        g = math.tan(math.pi * min(fc, 0.45 * sr) / sr)
    for i, v in enumerate(x):
        if not fixed:
            g = math.tan(math.pi * min(fc(i / sr), 0.45 * sr) / sr)
        a1 = 1.0 / (1.0 + g * (g + k_damp))
        a2 = g * a1
        a3 = g * a2
        v3 = v - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "band":
            out[i] = v1
        elif mode == "low":
            out[i] = v2
        else:
            out[i] = v - k_damp * v1 - v2
    return out


def exp_sweep(f0, f1, dur):
    """Frequency function gliding exponentially from f0 to f1 over dur seconds, then holding."""
    ratio = f1 / f0

    def f(t):
        return f0 * ratio ** min(1.0, t / dur)

    return f


# ---------------------------------------------------------------------------------------------
# Sound effects: 16-bit mono at 22050 Hz

SR = 22050


def n_of(seconds):
    return int(round(seconds * SR))


def layer(total, parts):
    """Mixes [(start_seconds, signal, gain)] into a buffer of `total` seconds.

    Each part is faded over its last 5 ms, so a part cut short while still ringing (by its
    own length or by the end of the buffer) does not click.
    """
    out = [0.0] * n_of(total)
    for start, sig, gain in parts:
        s = n_of(start)
        n = min(len(sig), len(out) - s)
        fade = max(1, min(n // 4, n_of(0.005)))
        for k in range(n):
            g = gain
            if k >= n - fade:
                g *= 0.5 - 0.5 * math.cos(math.pi * (n - 1 - k) / fade)
            out[s + k] += g * sig[k]
    return out


def seed_of(name, part=0):
    return zlib.crc32(f"{name}/{part}".encode())


def noise_burst(name, part, dur, attack, tau, fc=None, q=1.0, mode="band"):
    n = n_of(dur)
    x = noise(n, seed_of(name, part))
    if fc is not None:
        x = svf(x, SR, fc, q, mode)
    return mul(x, env_ad(SR, n, attack, tau))


def glock(freq, dur, tau=0.45, bright=1.0):
    return damped_partials(
        SR,
        freq,
        [(1, 1.0, tau), (2.0, 0.18 * bright, tau * 0.4), (3.0, 0.12 * bright, tau * 0.22),
         (5.4, 0.06 * bright, tau * 0.1)],
        n_of(dur),
    )


def marimba_sfx(freq, dur, tau=0.4):
    return damped_partials(
        SR, freq, [(1, 1.0, tau), (3.93, 0.28, tau * 0.22), (9.2, 0.07, tau * 0.08)], n_of(dur),
        attack=0.0015)


def brass(freq_at, dur, bright_at, attack=0.025, release=0.04, harmonics=10):
    """A soft brass-like voice: harmonics whose upper part opens with bright_at(t) in 0..1."""
    n = n_of(dur)
    out = [0.0] * n
    ph = 0.0
    nyq = 0.45 * SR
    for k in range(n):
        t = k / SR
        f = freq_at(t)
        b = 0.15 + 0.75 * bright_at(t)
        s = 0.0
        amp = 1.0
        for h in range(1, harmonics + 1):
            if f * h >= nyq:
                break
            s += amp * math.sin(h * ph) / h
            amp *= b
        out[k] = s
        ph += TAU * f / SR
    return mul(out, env_shape(SR, n, [(0, 0), (attack, 1), (dur - release, 0.85), (dur, 0)]))


def sfx_click():
    body = damped_partials(SR, 1500, [(1, 1.0, 0.012), (2.03, 0.3, 0.005)], n_of(0.09))
    tick = noise_burst("click", 1, 0.02, 0.0005, 0.003, 4000, 1.2)
    return layer(0.09, [(0, body, 1.0), (0, tick, 0.35)])


def sfx_seicou():
    parts = []
    for i, nm in enumerate(["C6", "E6", "G6"]):
        parts.append((0.08 * i, glock(hz(nm), 1.1, 0.3), 0.7))
    t = 0.26
    for nm, g in [("E6", 0.45), ("G6", 0.5), ("C7", 0.7)]:
        parts.append((t, glock(hz(nm), 1.2 - t, 0.55), g))
    parts.append((t, marimba_sfx(hz("C5"), 0.9, 0.5), 0.5))
    parts.append((t, marimba_sfx(hz("G5"), 0.9, 0.45), 0.35))
    for i, nm in enumerate(["E7", "G7", "C8"]):
        parts.append((0.36 + 0.07 * i, glock(hz(nm), 0.6, 0.15, 0.3), 0.22))
    return layer(1.2, parts)


def sfx_sippai():
    # Four sagging, muted-horn notes, the last one wobbling.
    notes = [("D4", 0.0, 0.25), ("C#4", 0.27, 0.25), ("C4", 0.54, 0.25), ("B3", 0.81, 0.39)]
    parts = []
    for i, (nm, start, dur) in enumerate(notes):
        f0 = hz(nm)
        last = i == len(notes) - 1

        def freq_at(t, f0=f0, last=last, dur=dur):
            sag = 1.0 - 0.02 * t / dur
            if last:
                sag *= 1.0 - 0.04 * t / dur
                sag *= 1.0 + 0.025 * min(1.0, t / 0.08) * math.sin(TAU * 6.5 * t)
            return f0 * sag

        def bright_at(t, dur=dur):
            return math.sin(math.pi * min(1.0, t / dur)) ** 0.7

        parts.append((start, brass(freq_at, dur, bright_at, 0.02, 0.05), 1.0))
    return layer(1.2, parts)


def sfx_get():
    parts = []
    for i, nm in enumerate(["G5", "C6", "E6", "G6", "C7"]):
        parts.append((0.045 * i, glock(hz(nm), 0.55, 0.22), 0.6 + 0.08 * i))
    tail = glock(hz("E7"), 0.45, 0.2, 0.4)
    parts.append((0.24, tail, 0.35))
    swish = mul(glide_osc(SR, exp_sweep(1200, 3200, 0.2), n_of(0.25)),
                env_shape(SR, n_of(0.25), [(0, 0), (0.1, 1), (0.25, 0)]))
    parts.append((0.0, swish, 0.08))
    return layer(0.7, parts)


def sfx_katya():
    click = layer(0.1, [
        (0, noise_burst("katya", 1, 0.03, 0.0005, 0.004, 3500, 3.0), 0.6),
        (0, damped_partials(SR, 2400, [(1, 1.0, 0.02), (1.54, 0.6, 0.012)], n_of(0.1)), 0.4),
    ])
    clack = layer(0.22, [
        (0, noise_burst("katya", 2, 0.05, 0.0008, 0.008, 1500, 2.0), 0.7),
        (0, damped_partials(SR, 900, [(1, 1.0, 0.035), (1.61, 0.7, 0.025), (2.55, 0.4, 0.015)],
                            n_of(0.2)), 0.5),
        (0, damped_partials(SR, 220, [(1, 1.0, 0.03)], n_of(0.2)), 0.4),
    ])
    return layer(0.36, [(0, click, 0.8), (0.11, clack, 1.0)])


def sfx_end():
    def flat(f):
        return lambda t: f

    def vib(f, start, rate):
        return lambda t: f * (1.0 + 0.008 * min(1.0, max(0.0, t - start) / 0.15)
                              * math.sin(TAU * rate * t))

    def opening(t):
        return min(1.0, t / 0.06) * 0.8

    parts = []
    for i, nm in enumerate(["G4", "C5", "E5"]):
        parts.append((0.14 * i, brass(flat(hz(nm)), 0.13, opening, 0.015, 0.03), 0.8))
    long_dur = 1.35 - 0.42
    # the held chord, each voice wavering at its own pace
    for i, (nm, g) in enumerate([("G5", 0.9), ("E5", 0.45), ("C5", 0.45), ("G4", 0.35),
                                 ("C4", 0.4)]):
        sig = brass(vib(hz(nm), 0.25, 5.5 - 0.35 * i), long_dur, lambda t: 0.8 * min(1.0, t / 0.05),
                    0.03, 0.3)
        parts.append((0.42, sig, g))
    parts.append((0.42, glock(hz("C6"), 0.9, 0.5, 0.6), 0.5))
    parts.append((0.5, glock(hz("G6"), 0.8, 0.4, 0.4), 0.3))
    out = layer(1.35, parts)
    # Let the last chord die away gently.
    fade = env_shape(SR, len(out), [(0, 1), (0.9, 1), (1.35, 0)])
    return mul(out, fade)


def sfx_sube():
    n = n_of(0.65)
    whoosh = svf(noise(n, seed_of("sube")), SR, exp_sweep(2600, 450, 0.6), 1.6)
    whoosh = mul(whoosh, env_shape(SR, n, [(0, 0), (0.03, 1), (0.45, 0.8), (0.65, 0)]))
    whistle = glide_osc(SR, lambda t: exp_sweep(1400, 330, 0.55)(t) *
                        (1 + 0.01 * math.sin(TAU * 9 * t)), n, ((1, 1.0), (2, 0.08)))
    whistle = mul(whistle, env_shape(SR, n, [(0, 0), (0.02, 1), (0.5, 0.7), (0.65, 0)]))
    return layer(0.65, [(0, whoosh, 1.0), (0, whistle, 0.3)])


def sfx_tru():
    n = n_of(0.7)

    def f(t):
        wobble = 1.0 + 0.13 * math.sin(TAU * 11 * t) * math.exp(-t / 0.35)
        return 220.0 * (1.0 + 0.5 * math.exp(-t / 0.035)) * wobble

    tone = glide_osc(SR, f, n, ((1, 1.0), (2, 0.4), (3, 0.2), (5, 0.06)))
    twang = damped_partials(SR, 1320, [(1, 1.0, 0.05), (1.5, 0.5, 0.03)], n)
    out = layer(0.7, [(0, tone, 1.0), (0, twang, 0.15)])
    return mul(out, env_ad(SR, n, 0.003, 0.22))


def sfx_wipe():
    parts = []
    for i, (f0, f1) in enumerate([(1700, 3600), (3600, 1700)]):
        n = n_of(0.22)
        x = svf(noise(n, seed_of("wipe", i)), SR, exp_sweep(f0, f1, 0.22), 1.0)
        e = [math.sin(math.pi * k / n) ** 1.5 for k in range(n)]
        parts.append((0.25 * i, mul(x, e), 1.0 if i == 0 else 0.85))
    return layer(0.5, parts)


def sfx_syun():
    n = n_of(0.3)
    x = svf(noise(n, seed_of("syun")), SR, exp_sweep(600, 4800, 0.24), 1.8)
    env = env_shape(SR, n, [(0, 0), (0.19, 1), (0.3, 0)])
    tone = glide_osc(SR, exp_sweep(500, 1500, 0.25), n)
    return layer(0.3, [(0, mul(x, env), 1.0), (0, mul(tone, env), 0.12)])


def sfx_gusa():
    n = n_of(0.3)
    thump = mul(glide_osc(SR, exp_sweep(140, 55, 0.12), n), env_ad(SR, n, 0.003, 0.07))
    body = noise_burst("gusa", 1, 0.3, 0.003, 0.04, 900, 0.7, "low")
    squelch = noise_burst("gusa", 2, 0.15, 0.004, 0.022, 1200, 2.5)
    return layer(0.3, [(0, thump, 1.0), (0, body, 0.9), (0.01, squelch, 0.6)])


def sfx_gatya():
    n = n_of(0.4)
    hit1 = layer(0.4, [
        (0, damped_partials(SR, 160, [(1, 1.0, 0.08), (2.56, 0.8, 0.06), (6.1, 0.5, 0.04),
                                      (10.8, 0.3, 0.025)], n), 0.7),
        (0, noise_burst("gatya", 1, 0.05, 0.0008, 0.008, 2000, 1.5), 0.7),
        (0, damped_partials(SR, 80, [(1, 1.0, 0.05)], n), 0.6),
    ])
    hit2 = layer(0.3, [
        (0, damped_partials(SR, 620, [(1, 1.0, 0.04), (2.16, 0.7, 0.03), (4.27, 0.5, 0.02)],
                            n_of(0.3)), 0.6),
        (0, noise_burst("gatya", 2, 0.04, 0.0006, 0.006, 3000, 2.0), 0.6),
    ])
    return layer(0.5, [(0, hit1, 1.0), (0.1, hit2, 0.8)])


def sfx_uin():
    n = n_of(0.9)

    def f(t):
        return 70.0 + 190.0 * (1.0 - math.exp(-t / 0.3))

    saw = glide_osc(SR, f, n, tuple((h, 1.0 / h) for h in range(1, 13)))
    saw = lowpass(saw, SR, 1800)
    ripple = [1.0 + 0.15 * math.sin(TAU * 31 * k / SR) for k in range(n)]
    whine = glide_osc(SR, lambda t: 8 * f(t), n)
    env = env_shape(SR, n, [(0, 0), (0.06, 0.7), (0.5, 1.0), (0.72, 1.0), (0.9, 0)])
    return layer(0.9, [(0, mul(mul(saw, ripple), env), 1.0), (0, mul(whine, env), 0.05)])


def sfx_dore():
    return layer(0.6, [(0, marimba_sfx(hz("C5"), 0.6, 0.35), 1.0),
                       (0.2, marimba_sfx(hz("D5"), 0.4, 0.4), 1.0),
                       (0, glock(hz("C6"), 0.3, 0.12, 0.3), 0.15),
                       (0.2, glock(hz("D6"), 0.4, 0.15, 0.3), 0.15)])


def sfx_fan():
    n = n_of(1.0)
    air = svf(noise(n, seed_of("fan")), SR, 700, 0.6, "low")
    air = [a + 0.5 * b for a, b in zip(air, svf(noise(n, seed_of("fan", 2)), SR, 300, 1.5))]
    blades = [1.0 + 0.3 * math.sin(TAU * 24 * k / SR) for k in range(n)]
    hum = glide_osc(SR, lambda t: 100.0, n, ((1, 1.0), (2, 0.5), (3, 0.2)))
    env = env_shape(SR, n, [(0, 0), (0.18, 1), (0.65, 0.9), (1.0, 0)])
    return layer(1.0, [(0, mul(mul(air, blades), env), 1.0), (0, mul(hum, env), 0.08)])


def sfx_dosa():
    def thud(dur, part):
        n = n_of(dur)
        boom = mul(glide_osc(SR, exp_sweep(85, 38, 0.15), n, ((1, 1.0), (2, 0.3))),
                   env_ad(SR, n, 0.002, 0.18 * dur / 0.7))
        dust = noise_burst("dosa", part, dur, 0.002, 0.05, 500, 0.7, "low")
        return layer(dur, [(0, boom, 1.0), (0, dust, 0.9)])

    rustle = noise_burst("dosa", 9, 0.35, 0.02, 0.08, 2500, 0.9)
    return layer(0.7, [(0, thud(0.7, 1), 1.0), (0.17, thud(0.4, 2), 0.35),
                       (0.04, rustle, 0.18)])


def sfx_moku():
    def tok(freq, part):
        n = n_of(0.15)
        body = glide_osc(SR, lambda t: freq * (1.0 + 0.12 * math.exp(-t / 0.01)), n,
                         ((1, 1.0), (2.6, 0.25)))
        body = mul(body, env_ad(SR, n, 0.001, 0.03))
        click = noise_burst("moku", part, 0.03, 0.0005, 0.002, 2500, 1.5)
        return layer(0.15, [(0, body, 1.0), (0, click, 0.4)])

    return layer(0.3, [(0, tok(700, 1), 1.0), (0.13, tok(620, 2), 0.6)])


def sfx_huu():
    n = n_of(0.7)
    breath = svf(noise(n, seed_of("huu")), SR, 900, 0.8)
    breath = lowpass(breath, SR, 2500)
    whistle = glide_osc(SR, lambda t: 880.0 - 60 * t, n)
    env = env_shape(SR, n, [(0, 0), (0.1, 1), (0.42, 0.85), (0.7, 0)])
    return layer(0.7, [(0, mul(breath, env), 1.0), (0, mul(whistle, env), 0.03)])


def sfx_ika():
    n = n_of(0.6)
    hiss = highpass(highpass(noise(n, seed_of("ika")), SR, 2500), SR, 2500)
    hiss = [a + 0.6 * b for a, b in zip(hiss, svf(noise(n, seed_of("ika", 2)), SR, 5000, 1.0))]
    flutter = [1.0 + 0.35 * math.sin(TAU * 35 * k / SR) for k in range(n)]
    env = env_shape(SR, n, [(0, 0), (0.01, 1.0), (0.05, 0.7), (0.4, 0.75), (0.6, 0)])
    spit = noise_burst("ika", 3, 0.06, 0.001, 0.012, 1800, 1.2)
    return layer(0.6, [(0, mul(mul(hiss, flutter), env), 1.0), (0, spit, 0.6)])


def sfx_poty():
    def bubble(f0, f1, rise, tau, dur):
        n = n_of(dur)
        return mul(glide_osc(SR, exp_sweep(f0, f1, rise), n), env_ad(SR, n, 0.001, tau))

    splash = noise_burst("poty", 1, 0.08, 0.001, 0.01, 1500, 1.0)
    return layer(0.4, [(0, splash, 0.2), (0, bubble(350, 1100, 0.06, 0.045, 0.3), 1.0),
                       (0.12, bubble(900, 1800, 0.03, 0.025, 0.2), 0.3)])


def sfx_bom():
    n = n_of(1.0)
    cloud = lowpass(noise(n, seed_of("bom")), SR, lambda t: 150 + 3300 * math.exp(-t / 0.12))
    cloud = lowpass(cloud, SR, lambda t: 200 + 3000 * math.exp(-t / 0.15))
    cloud = mul(cloud, env_ad(SR, n, 0.004, 0.25))
    boom = mul(glide_osc(SR, exp_sweep(75, 35, 0.3), n, ((1, 1.0), (2, 0.35))),
               env_ad(SR, n, 0.004, 0.3))
    return layer(1.0, [(0, cloud, 1.6), (0, boom, 0.8)])


def sfx_ice():
    n = n_of(0.9)
    crack1 = highpass(noise_burst("ice", 1, 0.05, 0.0005, 0.005), SR, 3000)
    crack2 = highpass(noise_burst("ice", 2, 0.04, 0.0005, 0.003), SR, 4000)
    parts = [(0, crack1, 0.9), (0.03, crack2, 0.6)]
    for i, (f, tau) in enumerate([(2637, 0.4), (3520, 0.35), (4186, 0.45), (5274, 0.3),
                                  (6272, 0.25)]):
        parts.append((0.02 + 0.02 * i, damped_partials(SR, f, [(1, 1.0, tau)], n), 0.16))
    out = layer(0.9, parts)
    trem = [1.0 - 0.3 * (0.5 + 0.5 * math.sin(TAU * 14 * k / SR)) * min(1.0, k / (0.1 * SR))
            for k in range(n)]
    return mul(out, trem)


def sfx_hip():
    n = n_of(0.25)
    voice = glide_osc(SR, lambda t: 330 + 370 * (1 - math.exp(-t / 0.035)), n,
                      tuple((h, 1.0 / h) for h in range(1, 9)))
    formants = [a + 0.5 * b for a, b in zip(svf(voice, SR, 900, 3.0), svf(voice, SR, 2500, 4.0))]
    env = env_shape(SR, n, [(0, 0), (0.012, 1), (0.1, 0.9), (0.16, 0), (0.25, 0)])
    return mul(formants, env)


def sfx_sei():
    pings = [("C7", 0.0), ("G6", 0.07), ("E7", 0.14), ("A6", 0.21), ("D7", 0.29), ("G7", 0.38),
             ("C7", 0.5)]
    parts = [(t, glock(hz(nm), 1.0 - t, 0.25, 0.5), 0.55) for nm, t in pings]
    n = n_of(1.0)
    shimmer = [math.sin(TAU * 2093 * k / SR) + math.sin(TAU * 2100 * k / SR) for k in range(n)]
    env = env_shape(SR, n, [(0, 0), (0.15, 1), (0.55, 0.6), (1.0, 0)])
    parts.append((0, mul(shimmer, env), 0.08))
    return layer(1.0, parts)


def sfx_swit():
    tik = layer(0.05, [(0, damped_partials(SR, 3200, [(1, 1.0, 0.004)], n_of(0.05)), 0.8),
                       (0, highpass(noise_burst("swit", 1, 0.02, 0.0003, 0.0015), SR, 3000),
                        0.5)])
    chak = layer(0.1, [(0, damped_partials(SR, 1800, [(1, 1.0, 0.008)], n_of(0.1)), 0.6),
                       (0, damped_partials(SR, 950, [(1, 1.0, 0.01)], n_of(0.1)), 0.5),
                       (0, noise_burst("swit", 2, 0.03, 0.0004, 0.003, 2500, 1.5), 0.6)])
    return layer(0.15, [(0, tik, 0.7), (0.03, chak, 1.0)])


def sfx_unl():
    click = layer(0.08, [
        (0, noise_burst("unl", 1, 0.03, 0.0005, 0.004, 3000, 2.5), 0.6),
        (0, damped_partials(SR, 2100, [(1, 1.0, 0.015), (1.6, 0.5, 0.01)], n_of(0.08)), 0.5),
    ])

    def bell(f, dur):
        return damped_partials(SR, f, [(1, 1.0, 0.5), (2.0, 0.3, 0.25), (3.0, 0.15, 0.12),
                                       (4.2, 0.1, 0.06)], n_of(dur))

    return layer(0.9, [(0, click, 0.8), (0.08, bell(hz("G5"), 0.82), 0.6),
                       (0.2, bell(hz("C6"), 0.7), 0.7)])


def sfx_pni():
    n = n_of(0.28)

    def f(t):
        return 260.0 + 270.0 * math.exp(-((t - 0.045) / 0.03) ** 2) \
            + 12.0 * math.sin(TAU * 28 * t) * math.exp(-t / 0.08)

    tone = glide_osc(SR, f, n, ((1, 1.0), (2, 0.3), (3, 0.08)))
    env = env_shape(SR, n, [(0, 0), (0.008, 1), (0.08, 0.75), (0.28, 0)])
    smack = noise_burst("pni", 1, 0.04, 0.002, 0.008, 800, 0.8, "low")
    return layer(0.28, [(0, mul(tone, env), 1.0), (0, smack, 0.3)])


def sfx_kuu():
    n = n_of(0.85)

    def f(t):
        v = 0.015 * min(1.0, max(0.0, t - 0.2) / 0.2) * math.sin(TAU * 5 * t)
        return (520.0 - 110.0 * t / 0.85) * (1.0 + v)

    tone = glide_osc(SR, f, n, ((1, 1.0), (2, 0.15), (3, 0.05)))
    env = env_shape(SR, n, [(0, 0), (0.07, 1), (0.5, 0.8), (0.85, 0)])
    k = noise_burst("kuu", 1, 0.03, 0.001, 0.005, 1800, 1.5)
    return layer(0.85, [(0, mul(tone, env), 1.0), (0, k, 0.15)])


def sfx_tyok():
    n = n_of(0.07)
    body = damped_partials(SR, 2600, [(1, 1.0, 0.006), (0.46, 0.6, 0.008)], n)
    tick = noise_burst("tyok", 1, 0.01, 0.0003, 0.001, 5000, 1.0)
    return layer(0.07, [(0, body, 1.0), (0, tick, 0.3)])


# name -> (maker, level trim in dB: clicks and taps, and the airy hisses and swishes, sit a
# little below the rest)
EFFECTS = {
    "ClickSE": (sfx_click, -3.0),
    "seicouSE": (sfx_seicou, 0.0),
    "sippaiSE": (sfx_sippai, 0.0),
    "getSE": (sfx_get, 0.0),
    "katyaSE": (sfx_katya, 0.0),
    "endSE": (sfx_end, 0.0),
    "subeSE": (sfx_sube, 0.0),
    "truSE": (sfx_tru, 0.0),
    "wipeSE": (sfx_wipe, -1.0),
    "syunSE": (sfx_syun, -1.0),
    "gusaSE": (sfx_gusa, 0.0),
    "gatyaSE": (sfx_gatya, 0.0),
    "uinSE": (sfx_uin, -1.0),
    "doreSE": (sfx_dore, 0.0),
    "fanSE": (sfx_fan, -1.0),
    "dosaSE": (sfx_dosa, 0.0),
    "mokuSE": (sfx_moku, 0.0),
    "huuSE": (sfx_huu, -1.0),
    "ikaSE": (sfx_ika, -2.0),
    "potySE": (sfx_poty, 0.0),
    "bomSE": (sfx_bom, 0.0),
    "iceSE": (sfx_ice, 0.0),
    "hipSE": (sfx_hip, 0.0),
    "seiSE": (sfx_sei, 0.0),
    "switSE": (sfx_swit, -2.0),
    "unlSE": (sfx_unl, 0.0),
    "pniSE": (sfx_pni, 0.0),
    "kuuSE": (sfx_kuu, 0.0),
    "tyokSE": (sfx_tyok, -3.0),
}

PEAK = 0.89  # -1 dBFS
LOUD = 0.16  # target for the loudest 50 ms, measured above the low bass
LOUD_FULL = 0.3  # ... and the same measured over the whole range, so thuds stay polite


def loudness(x, sr, low_cut=150):
    """RMS of the loudest 50 ms window, by default without what a phone speaker cannot play."""
    y = highpass(highpass(x, sr, low_cut), sr, low_cut) if low_cut else x
    win = max(1, int(0.05 * sr))
    hop = max(1, int(0.01 * sr))
    sq = [v * v for v in y]
    best = 0.0
    for s in range(0, max(1, len(sq) - win + 1), hop):
        best = max(best, sum(sq[s:s + win]) / win)
    return math.sqrt(best)


def finish_effect(x, trim_db):
    """Removes DC, fades both ends and sets the level."""
    mean = sum(x) / len(x)
    x = [v - mean for v in x]
    n = len(x)
    fin = max(1, int(0.001 * SR))
    fout = max(1, min(int(0.03 * SR), n // 5))
    for k in range(fin):
        x[k] *= k / fin
    for k in range(fout):
        x[n - 1 - k] *= 0.5 - 0.5 * math.cos(math.pi * k / fout)
    peak = max(abs(v) for v in x)
    gain = min(PEAK / peak, LOUD / loudness(x, SR), LOUD_FULL / loudness(x, SR, 0))
    gain *= 10.0 ** (trim_db / 20.0)
    return [v * gain for v in x]


def write_wav(path, channels, sr):
    """Writes 16-bit PCM; `channels` is a list of equally long float lists in -1..1."""
    frames = array("h")
    for vals in zip(*channels):
        for v in vals:
            frames.append(max(-32767, min(32767, int(round(v * 32767.0)))))
    if sys.byteorder == "big":
        frames.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(sr)
        w.writeframes(frames.tobytes())


def make_effects():
    out_dir = os.path.join(CONTENT, "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, (maker, trim) in EFFECTS.items():
        x = finish_effect(maker(), trim)
        write_wav(os.path.join(out_dir, name + ".wav"), [x], SR)
        print(f"  sounds/{name}.wav  {len(x) / SR:.2f} s")


# ---------------------------------------------------------------------------------------------
# Background music: 44.1 kHz stereo, 8 bars of 4/4 at 100 BPM in F major.
#
# A marimba tune over an oom-pah of pizzicato bass and plucked chords, with a music box
# doubling the tune an octave up in the second half, a soft kick, a shaker and a woodblock.
# 100 BPM makes a beat exactly 26460 samples, so the loop is exactly 32 beats long. Notes
# that ring past the end are wrapped around to the start, and the last beat is kept sparse,
# so the seam is quiet and continuous.

MSR = 44100
BPM = 100
BEAT = MSR * 60 // BPM  # 26460 samples
BARS = 8
LOOP = BARS * 4 * BEAT
SWING = 0.56  # off-beat eighths land slightly late, for a bouncy walk

# (beat in bar, length in beats, note); one list per bar
MELODY = [
    [(0, 1, "C5"), (1, .5, "A4"), (1.5, .5, "C5"), (2, 1, "F5"), (3, .5, "E5"), (3.5, .5, "D5")],
    [(0, 1, "C5"), (1, .5, "E5"), (1.5, .5, "C5"), (2, 1.5, "A4"), (3.5, .5, "A4")],
    [(0, .5, "Bb4"), (.5, .5, "C5"), (1, 1, "D5"), (2, .5, "F5"), (2.5, .5, "D5"), (3, 1, "Bb4")],
    [(0, .5, "G4"), (.5, .5, "A4"), (1, .5, "Bb4"), (1.5, .5, "B4"), (2, 1, "C5"), (3, .5, "E5"),
     (3.5, .5, "D5")],
    [(0, 1, "C5"), (1, .5, "A4"), (1.5, .5, "C5"), (2, 1, "A5"), (3, .5, "G5"), (3.5, .5, "F5")],
    [(0, 1, "F5"), (1, .5, "E5"), (1.5, .5, "D5"), (2, 1.5, "A4"), (3.5, .5, "D5")],
    [(0, .5, "Bb4"), (.5, .5, "D5"), (1, .5, "F5"), (1.5, .5, "D5"), (2, .5, "E5"), (2.5, .5, "G5"),
     (3, .5, "Bb5"), (3.5, .5, "G5")],
    [(0, 1.5, "A5"), (1.5, .5, "G5"), (2, 1, "F5")],
]

# Bass: (beat, length, note)
BASS = [
    [(0, 1, "F2"), (2, 1, "C3")],
    [(0, 1, "A2"), (2, 1, "E2")],
    [(0, 1, "Bb2"), (2, 1, "F2")],
    [(0, 1, "C3"), (2, .5, "G2"), (3, .5, "C3"), (3.5, .5, "E2")],
    [(0, 1, "F2"), (2, 1, "C3")],
    [(0, 1, "D3"), (2, 1, "A2")],
    [(0, 1, "G2"), (2, 1, "C3")],
    [(0, 1, "F2"), (2, .5, "C3"), (3, .25, "C3"), (3.5, .25, "E2")],
]

# Chords on beats 2 and 4 (the "pah"); a second chord, when given, is the one on beat 4
CHORDS = [
    [["A3", "C4", "F4"]],
    [["A3", "C4", "E4"]],
    [["Bb3", "D4", "F4"]],
    [["G3", "C4", "E4"]],
    [["A3", "C4", "F4"]],
    [["A3", "D4", "F4"]],
    [["Bb3", "D4", "F4"], ["Bb3", "E4", "G4"]],
    [["A3", "C4", "F4"], ["Bb3", "E4", "G4"]],
]

MARIMBA = [(1, 1.0, None), (3.93, 0.25, 0.09), (9.2, 0.06, 0.03)]
PLUCK = [(1, 1.0, 0.32), (2, 0.45, 0.16), (3, 0.2, 0.08), (4, 0.08, 0.05)]
PIZZ = [(h, 1.0 / h ** 1.1, 0.34 / h ** 0.6) for h in range(1, 7)]
MUSIC_BOX = [(1, 1.0, 0.9), (2.0, 0.22, 0.3), (5.4, 0.1, 0.05)]


def beat_pos(bar, beat):
    whole = math.floor(beat)
    frac = beat - whole
    if abs(frac - 0.5) < 1e-9:
        frac = SWING
    return int(round((bar * 4 + whole + frac) * BEAT))


_note_cache = {}


def voice(kind, m, gate):
    """One note of an instrument, as a float list; `gate` is the held length in samples."""
    key = (kind, m, gate)
    if key in _note_cache:
        return _note_cache[key]
    f = midi_freq(m)
    if kind == "marimba":
        tau = min(0.7, 0.45 * (440.0 / f) ** 0.5)
        partials = [(r, a, tau if t is None else t) for r, a, t in MARIMBA]
        attack, damp = 0.0015, 0.12
    elif kind == "pluck":
        partials, attack, damp = PLUCK, 0.003, 0.04
    elif kind == "pizz":
        partials, attack, damp = PIZZ, 0.004, 0.06
    else:  # music box
        partials, attack, damp = MUSIC_BOX, 0.001, 0.35
    longest = max(t for _, _, t in partials)
    n = min(gate + int(6 * damp * MSR), int(7 * longest * MSR)) + 1
    sig = damped_partials(MSR, f, partials, n, attack)
    for k in range(gate, n):
        sig[k] *= math.exp(-(k - gate) / (damp * MSR))
    _note_cache[key] = sig
    return sig


def add_circular(bus, start, sig, gain):
    n = len(bus)
    s = start % n
    first = min(len(sig), n - s)
    for k in range(first):
        bus[s + k] += gain * sig[k]
    for k in range(first, len(sig)):
        bus[(s + k) % n] += gain * sig[k]


def drum_kick():
    n = int(0.3 * MSR)
    ph = 0.0
    out = [0.0] * n
    for k in range(n):
        t = k / MSR
        f = 48.0 + 80.0 * math.exp(-t / 0.03)
        out[k] = math.sin(ph) * math.exp(-t / 0.1) * min(1.0, k / (0.002 * MSR))
        ph += TAU * f / MSR
    return out


def drum_shaker(seed):
    n = int(0.09 * MSR)
    x = highpass(highpass(noise(n, seed), MSR, 5000), MSR, 5000)
    return mul(x, env_ad(MSR, n, 0.004, 0.022))


def drum_block():
    return damped_partials(MSR, 820, [(1, 1.0, 0.035), (2.7, 0.45, 0.015)], int(0.2 * MSR))


def pan_gains(p):
    """p = 0 left .. 1 right, constant power."""
    return math.cos(p * math.pi / 2), math.sin(p * math.pi / 2)


def rotate_add(dst, src, delay, gain):
    n = len(dst)
    d = delay % n
    for k in range(n):
        dst[k] += gain * src[k - d]


def loop_lowpass(x, fc):
    """One-pole low-pass on a looped buffer: a first pass settles the filter at the seam."""
    a = 1.0 - math.exp(-TAU * fc / MSR)
    y = 0.0
    for v in x:
        y += a * (v - y)
    out = [0.0] * len(x)
    for k, v in enumerate(x):
        y += a * (v - y)
        out[k] = y
    return out


def make_bgm(lame):
    # One buffer per part; they are panned and summed below
    buses = {name: [0.0] * LOOP for name in ("lead", "box", "chords", "bass", "drums_l",
                                             "drums_r", "kick")}

    for bar, notes in enumerate(MELODY):
        for beat, length, nm in notes:
            start = beat_pos(bar, beat)
            gate = int(length * BEAT * 0.9)
            accent = 1.0 if beat in (0, 2) else 0.85
            add_circular(buses["lead"], start, voice("marimba", note(nm), gate), 0.5 * accent)
            if 4 <= bar <= 6:
                add_circular(buses["box"], start, voice("box", note(nm) + 12, gate),
                             0.16 * accent)
    add_circular(buses["box"], beat_pos(7, 0), voice("box", note("A6"), 2 * BEAT), 0.14)
    add_circular(buses["box"], beat_pos(7, 0), voice("box", note("F6"), 2 * BEAT), 0.1)

    for bar, notes in enumerate(BASS):
        for beat, length, nm in notes:
            gate = int(length * BEAT * 0.8)
            g = 0.5 if beat == 0 else 0.42
            add_circular(buses["bass"], beat_pos(bar, beat), voice("pizz", note(nm), gate), g)

    for bar, chords in enumerate(CHORDS):
        for beat in (1, 3):
            chord = chords[0] if beat == 1 or len(chords) == 1 else chords[1]
            for i, nm in enumerate(chord):
                # a slight strum, lowest note first
                start = beat_pos(bar, beat) + i * int(0.008 * MSR)
                add_circular(buses["chords"], start, voice("pluck", note(nm), int(0.35 * BEAT)),
                             0.2 if beat == 1 else 0.17)

    kick = drum_kick()
    block = drum_block()
    shakers = [drum_shaker(1000 + i) for i in range(4)]
    for bar in range(BARS):
        for beat in (0, 2):
            add_circular(buses["kick"], beat_pos(bar, beat), kick, 0.32 if beat == 0 else 0.24)
        for e in range(8):
            g = 0.3 if e % 2 else 0.2
            add_circular(buses["drums_l"], beat_pos(bar, e / 2), shakers[(bar + e) % 4], g)
        if bar % 2 == 1:  # a "tok-tok" closing every second bar
            add_circular(buses["drums_r"], beat_pos(bar, 3), block, 0.12)
            add_circular(buses["drums_r"], beat_pos(bar, 3.5), block, 0.09)

    left = [0.0] * LOOP
    right = [0.0] * LOOP
    for name, pan in (("lead", 0.42), ("box", 0.68), ("chords", 0.62), ("bass", 0.5),
                      ("drums_l", 0.3), ("drums_r", 0.7), ("kick", 0.5)):
        gl, gr = pan_gains(pan)
        bus = buses[name]
        for k in range(LOOP):
            v = bus[k]
            left[k] += gl * v
            right[k] += gr * v

    # A soft ping-pong echo on the tune and the music box, dotted eighth apart, mellowed.
    send = loop_lowpass([a + b for a, b in zip(buses["lead"], buses["box"])], 3000)
    delay = BEAT * 3 // 4
    for i in range(1, 5):
        dst = right if i % 2 else left
        rotate_add(dst, send, i * delay, 0.2 * 0.5 ** (i - 1))

    # Level: peak at -1.5 dBFS, leaving the MP3 encoder some room.
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    g = 0.84 / peak
    left = [v * g for v in left]
    right = [v * g for v in right]

    # How the loop meets itself: the step from the last sample to the first, and how loud the
    # last 10 ms are (the downbeat then starts from near silence).
    seam = max(abs(left[-1] - left[0]), abs(right[-1] - right[0]))
    tail = max(abs(v) for v in left[-MSR // 100:] + right[-MSR // 100:])
    print(f"  bgm: {LOOP} samples ({LOOP / MSR:.2f} s), seam step {seam:.4f}, "
          f"last 10 ms peak {20 * math.log10(tail):.1f} dBFS")

    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "bgm.wav")
        write_wav(wav, [left, right], MSR)
        subprocess.run([lame, "--quiet", "-q", "2", "--cbr", "-b", "112", "-m", "j", wav,
                        os.path.join(CONTENT, "bgm.mp3")], check=True)
    print("  bgm.mp3")


def main():
    lame = shutil.which("lame")
    if not lame:
        sys.exit("make_sounds: the `lame` MP3 encoder is needed for content/bgm.mp3 "
                 "(Debian package lame)")
    print("Sound effects:")
    make_effects()
    print("Music:")
    make_bgm(lame)


if __name__ == "__main__":
    main()
