#!/usr/bin/env python3
"""frame-check.py SCREEN.ppm BACKDROP.ppm FLAKE.ppm [PREVIOUS.ppm]

Checks one screenshot of the saver at 640 x 480: the backdrop stretched from
(10, 10) to the bottom-right corner, black bands 10 pixels wide along the top
and the left edge, and flakes in the flake picture's colours over them. With a
previous screenshot, also that the flakes have moved (frames go on).
Exit status 0 when the frame is right; the figures are printed either way."""
import sys

from screen_pictures import close, read_ppm


def main():
    width, height, screen = read_ppm(sys.argv[1])
    bw, bh, backdrop = read_ppm(sys.argv[2])
    fw, fh, flake = read_ppm(sys.argv[3])
    if (width, height) != (640, 480):
        print("screen is %dx%d, not 640x480" % (width, height))
        return 1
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

    band_wrong = flake_pixels = backdrop_right = backdrop_wrong = 0
    for y in range(height):
        for x in range(width):
            colour = screen(x, y)
            if x < 10 or y < 10:
                if is_flake(colour):
                    flake_pixels += 1
                elif not close(colour, black):
                    band_wrong += 1
                continue
            # Pixel centres on whole coordinates: x maps to (x - 10) / 630 of
            # the picture; a texel either side allows for the sampling steps.
            sx = (x - 10) * bw // 630
            sy = (y - 10) * bh // 470
            expected = [backdrop(min(max(i, 0), bw - 1), min(max(j, 0), bh - 1))
                        for i in (sx - 1, sx, sx + 1) for j in (sy - 1, sy, sy + 1)]
            if any(close(colour, e) for e in expected):
                backdrop_right += 1
            elif is_flake(colour):
                flake_pixels += 1
            else:
                backdrop_wrong += 1
    inside = 630 * 470
    print("band pixels neither black nor flake: %d" % band_wrong)
    print("backdrop pixels as the picture: %d of %d" % (backdrop_right, inside))
    print("backdrop pixels unexplained: %d" % backdrop_wrong)
    print("flake pixels: %d" % flake_pixels)
    good = band_wrong == 0 and backdrop_right >= 0.9 * inside and backdrop_wrong <= 100 \
        and flake_pixels >= 100
    if good and len(sys.argv) > 4:
        _, _, previous = read_ppm(sys.argv[4])
        changed = sum(1 for y in range(0, height, 2) for x in range(0, width, 2)
                      if screen(x, y) != previous(x, y))
        print("pixels changed since the previous screenshot (every fourth): %d" % changed)
        good = changed > 0
    return 0 if good else 1


if __name__ == "__main__":
    sys.exit(main())
