#!/usr/bin/env python3
"""snow-displacement.py FIRST.ppm SECOND.ppm SECONDS BACKDROP.ppm FLAKE.ppm

How far the snow fell between two screenshots of the saver taken SECONDS
apart, per second, beside what it falls at 60 frames a second (0.3 pixels a
frame). Every flake falls by the same step each frame and wanders only a
little sideways, so the flakes of the first screenshot, moved down by the
distance fallen, land on the flakes of the second: the distance is the
downward shift at which the two pictures' flake pixels overlap most. Flakes
that wrapped to the top drop out of the overlap. A figure, not a test."""
import sys

import screen_pictures

STEP_PER_FRAME = 0.3
SIDEWAYS = 3  # pixels a flake may wander between the two screenshots


def flake_mask(path, backdrop, bw, bh, is_flake):
    width, height, screen = screen_pictures.read_ppm(path)
    mask = set()
    for y in range(10, height):
        for x in range(10, width):
            colour = screen(x, y)
            sx, sy = (x - 10) * bw // 630, (y - 10) * bh // 470
            expected = [backdrop(min(max(i, 0), bw - 1), min(max(j, 0), bh - 1))
                        for i in (sx - 1, sx, sx + 1) for j in (sy - 1, sy, sy + 1)]
            if is_flake(colour) and not any(screen_pictures.close(colour, e) for e in expected):
                mask.add((x, y))
    return mask


def main():
    first, second, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    bw, bh, backdrop = screen_pictures.read_ppm(sys.argv[4])
    fw, fh, flake = screen_pictures.read_ppm(sys.argv[5])
    colours = [flake((2 * tx + 1) * fw // 4, (2 * ty + 1) * fh // 4) for ty in (0, 1) for tx in (0, 1)]
    colours = [c for c in colours if c != (255, 0, 0)]
    is_flake = lambda c: any(screen_pictures.close(c, f) for f in colours)
    a = flake_mask(first, backdrop, bw, bh, is_flake)
    b = flake_mask(second, backdrop, bw, bh, is_flake)
    widened = {(x + dx, y) for x, y in b for dx in range(-SIDEWAYS, SIDEWAYS + 1)}
    best_shift, best_overlap = 0, -1
    for shift in range(0, 466):
        overlap = sum(1 for x, y in a if (x, y + shift) in widened)
        if overlap > best_overlap:
            best_shift, best_overlap = shift, overlap
    per_second = best_shift / seconds
    at_60 = STEP_PER_FRAME * 60
    print("flake pixels: %d and %d; best overlap %d at a shift of %d pixels in %.3f s"
          % (len(a), len(b), best_overlap, best_shift, seconds))
    print("snow falls %.1f pixels a second; at 60 frames a second it falls %.1f (%.2f times that)"
          % (per_second, at_60, per_second / at_60))


if __name__ == "__main__":
    main()
