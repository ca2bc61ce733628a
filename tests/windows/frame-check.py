#!/usr/bin/env python3
"""frame-check.py SCREEN.ppm BACKDROP.ppm FLAKE.ppm [PREVIOUS.ppm] [--area WxH+X+Y]

Checks one screenshot of the saver: the backdrop stretched from (10, 10) to
the bottom-right corner, black bands 10 pixels wide along the top and the
left edge, and flakes in the flake picture's colours over them. Without an
area the screen is the saver's 640 x 480; with one, that part of the
screenshot (a monitor) shows the 640 x 480 frame at its fit: as large as
fits with its aspect kept, centred, black around it. With a previous
screenshot, also that the flakes have moved there (frames go on).
Exit status 0 when the frame is right; the figures are printed either way."""
import argparse
import math
import re
import sys

from screen_pictures import close, read_ppm

FRAME_WIDTH, FRAME_HEIGHT = 640, 480
# Monitors larger than this many pixels are checked on an even grid of them.
LOOKED_AT = 320000


def fit(width, height):
    """Left, top, width, height of the frame on a monitor, and its scale."""
    scale = min(width / FRAME_WIDTH, height / FRAME_HEIGHT)
    fit_width = min(width, max(1, round(FRAME_WIDTH * scale)))
    fit_height = min(height, max(1, round(FRAME_HEIGHT * scale)))
    return (width - fit_width) // 2, (height - fit_height) // 2, fit_width, fit_height


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("screen")
    parser.add_argument("backdrop")
    parser.add_argument("flake")
    parser.add_argument("previous", nargs="?")
    parser.add_argument("--area")
    arguments = parser.parse_args()
    width, height, screen = read_ppm(arguments.screen)
    bw, bh, backdrop = read_ppm(arguments.backdrop)
    fw, fh, flake = read_ppm(arguments.flake)
    if arguments.area:
        w, h, x0, y0 = map(int, re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", arguments.area).groups())
        if x0 + w > width or y0 + h > height:
            print("area %s lies outside the %dx%d screen" % (arguments.area, width, height))
            return 1
    else:
        if (width, height) != (FRAME_WIDTH, FRAME_HEIGHT):
            print("screen is %dx%d, not 640x480" % (width, height))
            return 1
        w, h, x0, y0 = width, height, 0, 0
    left, top, fit_width, fit_height = fit(w, h)
    sx, sy = fit_width / FRAME_WIDTH, fit_height / FRAME_HEIGHT
    step = max(1, math.ceil(math.sqrt(w * h / LOOKED_AT)))

    # The 2 x 2 flake texture samples the picture under each texel's centre;
    # opaque pure red is the colour key.
    flake_colours = []
    for ty in (0, 1):
        for tx in (0, 1):
            colour = flake((2 * tx + 1) * fw // 4, (2 * ty + 1) * fh // 4)
            if colour != (255, 0, 0):
                flake_colours.append(colour)
    is_flake = lambda c: any(close(c, f) for f in flake_colours)
    black = (0, 0, 0)

    band_wrong = outside_wrong = flake_pixels = backdrop_right = backdrop_wrong = inside = 0
    for y in range(0, h, step):
        for x in range(0, w, step):
            colour = screen(x0 + x, y0 + y)
            # Outside the frame's fit: black, a pixel of the edge aside.
            if not (left <= x < left + fit_width and top <= y < top + fit_height):
                near_edge = left - 1 <= x <= left + fit_width and top - 1 <= y <= top + fit_height
                if not near_edge and not close(colour, black):
                    outside_wrong += 1
                continue
            # The frame's coordinates of this pixel's centre (pixel centres
            # on whole coordinates); the band's edge itself is passed over.
            fx = (x + 0.5 - left) / sx - 0.5
            fy = (y + 0.5 - top) / sy - 0.5
            if fx < 9.5 or fy < 9.5:
                if is_flake(colour):
                    flake_pixels += 1
                elif not close(colour, black):
                    band_wrong += 1
                continue
            if fx < 10 or fy < 10:
                continue
            # x maps to (x - 10) / 630 of the picture; a texel either side
            # allows for the sampling steps.
            inside += 1
            tx = int((fx - 10) * bw / 630)
            ty = int((fy - 10) * bh / 470)
            expected = [backdrop(min(max(i, 0), bw - 1), min(max(j, 0), bh - 1))
                        for i in (tx - 1, tx, tx + 1) for j in (ty - 1, ty, ty + 1)]
            if any(close(colour, e) for e in expected):
                backdrop_right += 1
            elif is_flake(colour):
                flake_pixels += 1
            else:
                backdrop_wrong += 1
    if arguments.area:
        print("area %s: the frame at %dx%d+%d+%d, every %d. pixel looked at"
              % (arguments.area, fit_width, fit_height, left, top, step))
    print("band pixels neither black nor flake: %d" % band_wrong)
    print("pixels outside the frame not black: %d" % outside_wrong)
    print("backdrop pixels as the picture: %d of %d" % (backdrop_right, inside))
    print("backdrop pixels unexplained: %d" % backdrop_wrong)
    print("flake pixels: %d" % flake_pixels)
    good = band_wrong == 0 and outside_wrong == 0 and backdrop_right >= 0.9 * inside \
        and backdrop_wrong <= 100 and flake_pixels >= 100 / step
    if good and arguments.previous:
        _, _, previous = read_ppm(arguments.previous)
        changed = sum(1 for y in range(0, h, 2 * step) for x in range(0, w, 2 * step)
                      if screen(x0 + x, y0 + y) != previous(x0 + x, y0 + y))
        print("pixels changed since the previous screenshot (every %d. of each side): %d" % (2 * step, changed))
        good = changed > 0
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
