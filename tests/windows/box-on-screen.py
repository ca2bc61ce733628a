#!/usr/bin/env python3
"""box-on-screen.py SCREEN.ppm BOX.ppm X Y

Whether a window is what the screen shows where it lies: its own picture
(captured from the window) against the screen's at X, Y. Colours on the way
to a 16-bit screen differ between the two captures, so the test is of
shape: the dark pixels (text, frame, title) and the light ones (the face)
must be the same, nearly everywhere. A screen that is black where the
window lies fails. Exit status 0 when the window is seen."""
import sys

import screen_pictures


def dark(colour):
    return max(colour) < 64


def main():
    sw, sh, screen = screen_pictures.read_ppm(sys.argv[1])
    bw, bh, box = screen_pictures.read_ppm(sys.argv[2])
    left, top = int(sys.argv[3]), int(sys.argv[4])
    same = darks = total = 0
    for y in range(bh):
        for x in range(bw):
            if not (0 <= left + x < sw and 0 <= top + y < sh):
                continue
            own = dark(box(x, y))
            total += 1
            darks += own
            same += own == dark(screen(left + x, top + y))
    if total == 0:
        print("the window lies off the screen")
        return 1
    print("window %dx%d at %d,%d: %d of %d pixels alike on the screen (%.1f %%), %.1f %% of them black"
          % (bw, bh, left, top, same, total, 100.0 * same / total, 100.0 * darks / total))
    seen = same >= 0.97 * total and 0.01 * total <= darks <= 0.6 * total
    return 0 if seen else 1


if __name__ == "__main__":
    sys.exit(main())
