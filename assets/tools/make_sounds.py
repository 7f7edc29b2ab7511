"""Writes the two notification sounds: "ok" two rising tones, "error" a low buzz twice.
16-bit mono PCM at 22.05 kHz."""
import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, ms, square=False):
    n = int(RATE * ms / 1000)
    out = []
    for i in range(n):
        env = min(1.0, i / 200, (n - i) / 400)
        s = math.sin(2 * math.pi * freq * i / RATE)
        if square:
            s = 0.6 if s >= 0 else -0.6
        out.append(int(12000 * env * s))
    return out


def silence(ms):
    return [0] * int(RATE * ms / 1000)


def write(path, samples):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', s) for s in samples))


folder = sys.argv[1] if len(sys.argv) > 1 else 'sound'
write(folder + '/ok.wav', tone(880, 90) + silence(20) + tone(1320, 140))
write(folder + '/error.wav', tone(220, 140, True) + silence(60) + tone(220, 180, True))
