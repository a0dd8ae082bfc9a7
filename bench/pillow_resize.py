#!/usr/bin/python3
# Pillow's resize of the same 4000 x 3000 picture as codecs_bench, for comparison.
import time
from PIL import Image

src = Image.linear_gradient('L').resize((4000, 3000)).convert('RGBA')
for name, flt in (('Lanczos3', Image.LANCZOS), ('Bilinear', Image.BILINEAR)):
    for side in (32, 256):
        src.resize((side, side), flt)
        runs = 10
        start = time.perf_counter()
        for _ in range(runs):
            src.resize((side, side), flt)
        print(f'Pillow {name}/{side}: {(time.perf_counter() - start) / runs * 1000:.1f} ms')
