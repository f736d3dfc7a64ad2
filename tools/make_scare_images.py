#!/usr/bin/env python3
"""Writes the full-screen scare pictures, content/textures/scare_face.jpg and scare_static.jpg.

A pale, stretched face on black with deep eye holes and an open mouth, and a frame of static for the
flicker that follows it. Drawn here from numbers with a seeded generator (the same files every run);
ImageMagick's `convert` turns the raw pictures into JPEG. Run it again only to change the pictures.
"""
import math
import os
import random
import subprocess
import tempfile

W, H = 320, 180
OUT = os.path.join(os.path.dirname(__file__), "..", "content", "textures")


def ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2


def face(rng):
    px = bytearray()
    for y in range(H):
        for x in range(W):
            v = 0.0
            head = ellipse(x, y, 160, 92, 58, 84)
            if head < 1:
                v = 0.78 - 0.35 * head + rng.uniform(-0.06, 0.06)
                for cx in (136, 184):  # the eye holes, running down
                    e = ellipse(x, y, cx, 78, 13, 17 + max(0, y - 78) * 0.2)
                    if e < 1:
                        v *= e * e * 0.6
                mouth = ellipse(x, y, 160, 138, 17, 26)
                if mouth < 1:
                    v *= mouth * 0.4
            v += rng.uniform(0, 0.05)
            v = max(0.0, min(1.0, v))
            px += bytes((int(v * 235), int(v * 222), int(v * 205)))
    return px


def static(rng):
    px = bytearray()
    for y in range(H):
        band = 0.25 + 0.2 * math.sin(y * 0.7)
        for x in range(W):
            v = max(0.0, min(1.0, band + rng.uniform(-0.25, 0.35)))
            px += bytes((int(v * 200),) * 3)
    return px


def write(name, pixels):
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, name + ".ppm")
        with open(raw, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (W, H) + bytes(pixels))
        subprocess.run(["convert", raw, "-blur", "0x0.8", "-quality", "80", os.path.join(OUT, name + ".jpg")], check=True)


rng = random.Random(7)
write("scare_face", face(rng))
write("scare_static", static(rng))
