#!/usr/bin/env python3
"""Writes the demo pictures: low-poly SVGs, one <polygon> per flat-coloured triangle.

Each picture is a jittered grid of points split into triangles; a triangle takes the colour of a small
procedural scene at its centre. Run from the repository root: tools/make_demo_pictures.py
"""
import math
import random

def sunset(x, y):
    sky_top, sky_low = (38, 52, 122), (250, 150, 90)
    if (x - 0.68) ** 2 + (y - 0.42) ** 2 < 0.018:
        return (255, 214, 102)
    ridge = 0.62 + 0.08 * math.sin(x * 9.0) + 0.04 * math.sin(x * 23.0)
    if y > ridge:
        shade = min(1.0, (y - ridge) * 3)
        return (int(60 - 30 * shade), int(44 - 20 * shade), int(70 - 20 * shade))
    t = y / ridge
    return tuple(int(a + (b - a) * t) for a, b in zip(sky_top, sky_low))

def fish(x, y):
    water = (20, int(90 + 60 * y), int(150 + 60 * y))
    dx, dy = (x - 0.45) / 0.32, (y - 0.5) / 0.18
    if dx * dx + dy * dy < 1:
        if (x - 0.66) ** 2 + (y - 0.46) ** 2 < 0.0009:
            return (20, 20, 20)
        stripe = int((x * 14) % 2)
        return (250, 120 + 60 * stripe, 40)
    if 0.72 < x < 0.92 and abs(y - 0.5) < (x - 0.72) * 1.1:
        return (240, 100, 30)
    return water

def flower(x, y):
    cx, cy = 0.5, 0.45
    r = math.hypot(x - cx, y - cy)
    a = math.atan2(y - cy, x - cx)
    if r < 0.07:
        return (250, 200, 40)
    if r < 0.2 + 0.07 * math.cos(a * 6):
        return (230, 60, 110) if math.cos(a * 6) > 0 else (200, 40, 90)
    if abs(x - cx) < 0.015 and y > cy:
        return (60, 140, 60)
    return (int(150 + 80 * y), int(210 - 40 * y), int(230 - 60 * y))

def write(name, scene, columns, rows, width=400, height=520, seed=1):
    rng = random.Random(seed)
    cell_w, cell_h = width / columns, height / rows
    points = []
    for r in range(rows + 1):
        for c in range(columns + 1):
            edge = r in (0, rows) or c in (0, columns)
            jx = 0 if edge else rng.uniform(-0.35, 0.35) * cell_w
            jy = 0 if edge else rng.uniform(-0.35, 0.35) * cell_h
            points.append((c * cell_w + jx, r * cell_h + jy))
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d">' % (width, height), '<g id="picture">']
    count = 0
    for r in range(rows):
        for c in range(columns):
            a = r * (columns + 1) + c
            b, d = a + 1, a + columns + 1
            e = d + 1
            for tri in ((a, b, e), (a, e, d)) if (r + c) % 2 == 0 else ((a, b, d), (b, e, d)):
                pts = [points[i] for i in tri]
                mx = sum(p[0] for p in pts) / 3 / width
                my = sum(p[1] for p in pts) / 3 / height
                colour = scene(mx, my)
                lines.append('<polygon points="%s" fill="#%02x%02x%02x"/>' % (
                    " ".join("%.2f,%.2f" % p for p in pts), *colour))
                count += 1
    lines += ['</g>', '</svg>', '']
    with open("assets/pictures/%s.svg" % name, "w") as out:
        out.write("\n".join(lines))
    print(name, count, "triangles")

if __name__ == "__main__":
    write("sunset", sunset, 12, 14)      # 336
    write("fish", fish, 24, 30, seed=2)   # 1440
    write("flower", flower, 38, 39, seed=3)  # 2964
