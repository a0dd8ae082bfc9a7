#!/usr/bin/python3
# Pillow's resize of the same 4000 x 3000 picture as codecs_bench, for comparison.
# With --import: the import window's cut of that whole picture into 32 x 32
# (nearest and bilinear), as import_bench reads it.
import sys
import time
from PIL import Image

src = Image.linear_gradient('L').resize((4000, 3000)).convert('RGBA')


def timed(side, flt, runs=10):
    src.resize((side, side), flt)
    start = time.perf_counter()
    for _ in range(runs):
        src.resize((side, side), flt)
    return (time.perf_counter() - start) / runs * 1000


if '--import' in sys.argv:
    for name, flt in (('nearest', Image.NEAREST), ('bilinear', Image.BILINEAR)):
        print(f'Pillow import {name}: {timed(32, flt):.2f} ms')
    sys.exit(0)

for name, flt in (('Lanczos3', Image.LANCZOS), ('Bilinear', Image.BILINEAR)):
    for side in (32, 256):
        print(f'Pillow {name}/{side}: {timed(side, flt):.1f} ms')
