#!/usr/bin/env python3
"""Renders the game's sounds into WAV files (16-bit mono PCM): a button click, a picture-open
glint, the win jingle and a calm background loop.

    tools/make_sounds.py [OUT_FOLDER]      (default: assets/sounds)

Everything is computed from fixed numbers (no clock, no system random), so the same command
writes the same bytes. The loop is rendered into a ring: whatever rings on past its end sounds
again at its start, so it repeats without a seam.
"""
import math
import os
import struct
import sys

RATE = 22050


def note(n):
    """Frequency of a MIDI note number."""
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


class Noise:
    """A small linear congruential generator: the same noise on every run and every machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2147483648.0 - 1.0


def bell(buf, start, freq, length, gain, ring=False, decay=3.0, partials=((1, 1.0), (2.0, 0.35), (3.01, 0.12))):
    """A struck tone: a few partials under a quick attack and an exponential decay."""
    n = int(length * RATE)
    attack = int(0.006 * RATE)
    for i in range(n):
        t = i / RATE
        env = (i / attack if i < attack else 1.0) * math.exp(-decay * t)
        # A short fade at the very end so that the tone never stops on a step.
        if i > n - 64:
            env *= (n - i) / 64.0
        v = 0.0
        for mult, amp in partials:
            v += amp * math.sin(2 * math.pi * freq * mult * t)
        j = start + i
        if ring:
            buf[j % len(buf)] += gain * env * v
        elif j < len(buf):
            buf[j] += gain * env * v


def pad(buf, start, freqs, length, gain):
    """A soft held chord with a slow swell and release; wraps around the ring buffer."""
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        x = i / n
        env = math.sin(math.pi * x) ** 2
        v = 0.0
        for k, f in enumerate(freqs):
            # Two slightly detuned voices per note for a gentle chorus.
            v += math.sin(2 * math.pi * f * t + k) + 0.6 * math.sin(2 * math.pi * f * 1.003 * t + 2 * k)
        buf[(start + i) % len(buf)] += gain * env * v / len(freqs)


def normalise(buf, peak):
    top = max(abs(v) for v in buf) or 1.0
    return [v * peak / top for v in buf]


def click():
    buf = [0.0] * int(0.07 * RATE)
    noise = Noise(7)
    for i in range(len(buf)):
        t = i / RATE
        # A quick downward chirp from 1500 Hz.
        phase = 2 * math.pi * (1500.0 * t - 2500.0 * t * t)
        env = math.exp(-70.0 * t)
        buf[i] = env * math.sin(phase) + 0.25 * math.exp(-400.0 * t) * noise.next()
    buf[-1] = 0.0
    return normalise(buf, 0.7)


def open_image():
    buf = [0.0] * int(0.6 * RATE)
    for k, n in enumerate((76, 79, 83, 88)):
        bell(buf, int(k * 0.06 * RATE), note(n), 0.45, 0.5, decay=7.0)
    return normalise(buf, 0.6)


def win():
    buf = [0.0] * int(2.2 * RATE)
    beat = 0.13
    for k, n in enumerate((72, 76, 79, 84, 79, 84)):
        bell(buf, int(k * beat * RATE), note(n), 0.9, 0.6, decay=4.0)
    for n in (72, 76, 79, 84, 88):
        bell(buf, int(6 * beat * RATE), note(n), 1.4, 0.35, decay=2.2)
    return normalise(buf, 0.8)


def background_loop():
    bar = 2.0
    chords = ((48, 55, 64, 71), (45, 52, 60, 67), (41, 48, 57, 64), (43, 50, 59, 65))
    buf = [0.0] * int(bar * len(chords) * RATE)
    for k, chord in enumerate(chords):
        # Each chord swells over two bars, so neighbours overlap and the pad never drops to silence.
        pad(buf, int((k * bar - 0.5 * bar) * RATE) % len(buf), [note(n) for n in chord], 2 * bar, 0.5)
        for s, n in enumerate((chord[2] + 12, chord[3] + 12, chord[1] + 24, chord[3] + 12)):
            bell(buf, int((k * bar + s * bar / 4) * RATE), note(n), 1.6, 0.12, ring=True, decay=2.5)
    return normalise(buf, 0.5)


def write_wav(path, samples):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in (("button_click", click), ("open_image", open_image), ("win", win),
                       ("background_loop", background_loop)):
        write_wav(os.path.join(out, name + ".wav"), make())
        print("wrote", os.path.join(out, name + ".wav"))


if __name__ == "__main__":
    main()
