#!/usr/bin/env python3
"""Pillow opening pictures whole, the yardstick of the import benchmark (bench/import_bench.cpp).

For each picture named: "<file name>: <ms> ms <MB> MB", the best time of three opens with the
pixels loaded, and the most memory one load held at once beyond what was resident before it (the
first load's: Pillow keeps the blocks of a picture closed for the next, so name one picture a run
to measure each).
"""

import os
import sys
import time

from PIL import Image

Image.MAX_IMAGE_PIXELS = None


def status_kilobytes(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return -1


for path in sys.argv[1:]:
    best_ms, peak_mb = None, 0.0
    for _ in range(3):
        with open("/proc/self/clear_refs", "w") as clear:
            clear.write("5")
        before = status_kilobytes("VmRSS:")
        start = time.perf_counter()
        with Image.open(path) as picture:
            picture.load()
        ms = (time.perf_counter() - start) * 1000
        peak_mb = max(peak_mb, (status_kilobytes("VmHWM:") - before) / 1024)
        best_ms = ms if best_ms is None else min(best_ms, ms)
    print(f"{os.path.basename(path)}: {best_ms:.1f} ms {peak_mb:.1f} MB", flush=True)
