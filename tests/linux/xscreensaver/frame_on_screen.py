#!/usr/bin/env python3
"""Whether two screenshots, taken a moment apart, show the saver's frame:
black 10-pixel bands along the top and left, the backdrop stretched over the
rest with white flakes over it, and flakes that moved in between.
Usage: frame_on_screen.py BACKDROP.bmp FIRST.ppm SECOND.ppm [X Y W H]
Without a window (X Y W H) the screenshots are of a 640 x 480 screen that
the frame fills; with one, the frame is looked for inside that window of
the screen, scaled to fit with its aspect kept, each frame pixel read where
the nearest-pixel scaling puts it. Prints what it counted; exits 0 when the
frame is there and moving."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', '..', 'assets', 'generate'))
from picture_readers import read_bmp  # noqa: E402

BAND = 10
WIDTH, HEIGHT = 640, 480
TOLERANCE = 12  # 16-bit colour keeps 5 or 6 bits of a channel


def read_ppm(path):
    with open(path, 'rb') as file:
        data = file.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b'P6' or depth != 255:
        raise SystemExit(f'{path}: not an 8-bit P6 picture')
    pixels = data[at + 1:]
    return width, height, pixels


def near(pixel, colour):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, colour))


def fit_keeping_aspect(width, height):
    if width * HEIGHT <= height * WIDTH:
        fitted = (width, width * HEIGHT // WIDTH)
    else:
        fitted = (height * WIDTH // HEIGHT, height)
    return (width - fitted[0]) // 2, (height - fitted[1]) // 2, fitted[0], fitted[1]


def frame_pixels(path, window):
    """The frame as 640 x 480 RGB bytes, read off the screenshot."""
    width, height, pixels = read_ppm(path)
    if window is None:
        if (width, height) != (WIDTH, HEIGHT):
            raise SystemExit(f'{path}: {width} x {height}, expected {WIDTH} x {HEIGHT}')
        return pixels
    x0, y0, w, h = window
    fx, fy, fw, fh = fit_keeping_aspect(w, h)
    frame = bytearray()
    for y in range(HEIGHT):
        sy = y0 + fy + min(fh - 1, (2 * y + 1) * fh // (2 * HEIGHT))
        for x in range(WIDTH):
            sx = x0 + fx + min(fw - 1, (2 * x + 1) * fw // (2 * WIDTH))
            at = 3 * (sy * width + sx)
            frame += pixels[at:at + 3]
    return bytes(frame)


def classify(path, backdrop, window=None):
    pixels = frame_pixels(path, window)
    b_width, b_height, rows = backdrop
    counts = {'band_black': 0, 'band_other': 0, 'backdrop': 0, 'white': 0, 'other': 0}
    for y in range(HEIGHT):
        for x in range(WIDTH):
            at = 3 * (y * WIDTH + x)
            pixel = tuple(pixels[at:at + 3])
            if x < BAND or y < BAND:
                black = near(pixel, (0, 0, 0)) or near(pixel, (255, 255, 255))
                counts['band_black' if black else 'band_other'] += 1
                continue
            texel = rows[(y - BAND) * b_height // (HEIGHT - BAND)][(x - BAND) * b_width // (WIDTH - BAND)]
            if near(pixel, texel):
                counts['backdrop'] += 1
            elif near(pixel, (255, 255, 255)):
                counts['white'] += 1
            else:
                counts['other'] += 1
    return counts, pixels


def main():
    backdrop_path, first_path, second_path = sys.argv[1:4]
    window = tuple(int(value) for value in sys.argv[4:8]) if len(sys.argv) >= 8 else None
    with open(backdrop_path, 'rb') as file:
        backdrop = read_bmp(file.read())
    first, first_pixels = classify(first_path, backdrop, window)
    second, second_pixels = classify(second_path, backdrop, window)
    area = (WIDTH - BAND) * (HEIGHT - BAND)
    moved = first_pixels != second_pixels
    print(f'first {first}, second {second}, moved {moved}')
    shown = all(c['backdrop'] > area * 9 // 10 and c['band_other'] == 0 and c['white'] > 0 for c in (first, second))
    return 0 if shown and moved else 1


if __name__ == '__main__':
    sys.exit(main())
