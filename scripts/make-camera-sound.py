#!/usr/bin/env python3
"""Synthesizes the camera sound "CAMARA": a mechanical shutter click.

Two short bursts of filtered noise (the curtain opening, then closing) with a
damped low thump under each, in PCM, 2 channels, 16 bits, 22,050 samples per
second and exactly 31,600 bytes of samples (7,900 frames, about 0.36 s).
Deterministic: the same file comes out every time.

Usage: make-camera-sound.py [OUTPUT]   (default: resources/camara.wav)
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
CHANNELS = 2
SAMPLE_BYTES = 2
DATA_BYTES = 31600
FRAMES = DATA_BYTES // (CHANNELS * SAMPLE_BYTES)


def burst(start, attack, decay, level, low_hz, rng):
    """Noise with a fast attack and an exponential decay, plus a damped thump."""
    out = [0.0] * FRAMES
    lp = 0.0
    prev = 0.0
    for i in range(start, FRAMES):
        t = (i - start) / RATE
        env = (t / attack if t < attack else math.exp(-(t - attack) / decay)) * level
        if env < 1e-4 and t > attack:
            break
        noise = rng.uniform(-1.0, 1.0)
        lp += 0.45 * (noise - lp)        # take the hiss off the top
        hp = lp - prev                   # and the rumble off the bottom
        prev = lp
        thump = math.sin(2 * math.pi * low_hz * t) * math.exp(-t / (decay * 1.6))
        out[i] = env * (1.6 * hp + 0.35 * thump)
    return out


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "camara.wav"
    rng = random.Random(1969)
    first = burst(start=int(0.004 * RATE), attack=0.0015, decay=0.018, level=1.0, low_hz=190, rng=rng)
    second = burst(start=int(0.105 * RATE), attack=0.002, decay=0.026, level=0.8, low_hz=150, rng=rng)
    # A faint spring rattle after the second curtain.
    rattle = burst(start=int(0.150 * RATE), attack=0.004, decay=0.05, level=0.12, low_hz=420, rng=rng)
    mono = [a + b + c for a, b, c in zip(first, second, rattle)]
    peak = max(abs(s) for s in mono) or 1.0
    scale = 0.85 * 32767 / peak

    frames = bytearray()
    for i, s in enumerate(mono):
        # The right channel lags by a few samples: a little width, no phase trouble.
        r = mono[i - 3] if i >= 3 else 0.0
        frames += struct.pack("<hh", int(round(s * scale)), int(round(r * scale)))
    assert len(frames) == DATA_BYTES

    target.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(target), "wb") as w:
        w.setnchannels(CHANNELS)
        w.setsampwidth(SAMPLE_BYTES)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    print(f"{target}: {FRAMES} frames, {DATA_BYTES} bytes of samples")


if __name__ == "__main__":
    main()
