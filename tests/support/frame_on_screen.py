#!/usr/bin/env python3
"""Whether screenshots show the saver's frame: black 10-pixel bands along the
top and the left edge, the backdrop stretched over the rest, flakes over
both, and, between one screenshot and the next, flakes that moved.

  frame_on_screen.py [options] BACKDROP SCREENSHOT [SCREENSHOT...]

The pictures are PPM (8 or 16 bits a channel) or the shipped BMP format.
Without --window a screenshot is of a 640 x 480 screen that the frame fills;
with one, the frame is looked for in that part of the screenshot, scaled to
fit with its aspect kept, each frame pixel read where nearest-pixel scaling
puts it. Colours are compared channel by channel, 12 steps apart at most
(16-bit colour keeps 5 or 6 bits of a channel).

Each screenshot's counts are printed, one line each:
  band_black, band_flake, band_other   the band pixels: black, a flake, neither
  backdrop, flake, other               the rest: the backdrop, a flake, neither
then, with more than one screenshot, how many pixels changed from one to the
next, and the verdict. Exit status 0 when every screenshot shows the frame
and each differs from the one before it; 1 when not; 2 when the pictures
can't be read. With --counts only the counts are printed, and the status is
0 once they are."""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'generate'))
from picture_readers import FormatError, read_bmp  # noqa: E402

BAND = 10
WIDTH, HEIGHT = 640, 480
AREA = (WIDTH - BAND) * (HEIGHT - BAND)
TOLERANCE = 12
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
COLOUR_KEY = (255, 0, 0)  # opaque pure red: transparent in the flake picture


class Unreadable(Exception):
    pass


class Picture:
    """Width, height and rows of (r, g, b) tuples, top row first."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows


def read_ppm(path):
    """A binary PPM as (width, height, 8-bit RGB bytes): of 16-bit channels
    the high byte."""
    with open(path, 'rb') as file:
        data = file.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            while data[at:at + 1] not in (b'\n', b''):
                at += 1
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == at:
            raise Unreadable(f'{path}: the PPM header ends early')
        fields.append(data[at:end])
        at = end
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b'P6' or depth not in (255, 65535):
        raise Unreadable(f'{path}: not a binary PPM of 8 or 16 bits a channel')
    pixels = data[at + 1:]
    if depth == 65535:
        pixels = pixels[0::2]
    if len(pixels) < 3 * width * height:
        raise Unreadable(f'{path}: {len(pixels)} bytes of pixels, expected {3 * width * height}')
    return width, height, pixels[:3 * width * height]


def read_picture(path):
    with open(path, 'rb') as file:
        head = file.read(2)
    if head == b'BM':
        with open(path, 'rb') as file:
            try:
                return Picture(*read_bmp(file.read()))
            except FormatError as error:
                raise Unreadable(f'{path}: {error}') from error
    width, height, pixels = read_ppm(path)
    rows = [[tuple(pixels[at:at + 3]) for at in range(3 * y * width, 3 * (y + 1) * width, 3)]
            for y in range(height)]
    return Picture(width, height, rows)


def flake_colours(path):
    """The colours a 2 x 2 flake texture takes from the flake picture: one
    sample under each texel's centre, the colour key left out."""
    flake = read_picture(path)
    samples = [flake.rows[(2 * ty + 1) * flake.height // 4][(2 * tx + 1) * flake.width // 4]
               for ty in (0, 1) for tx in (0, 1)]
    return [colour for colour in samples if colour != COLOUR_KEY]


def fit_keeping_aspect(width, height):
    if width * HEIGHT <= height * WIDTH:
        fitted = (width, width * HEIGHT // WIDTH)
    else:
        fitted = (height * WIDTH // HEIGHT, height)
    return (width - fitted[0]) // 2, (height - fitted[1]) // 2, fitted[0], fitted[1]


def bars_not_black(pixels, width, window, every):
    """Of every `every`-th pixel of every `every`-th row of the window
    outside the frame's fit, how many are not black, a pixel of the fit's
    edge aside (another renderer may round it the other way)."""
    x0, y0, w, h = window
    fx, fy, fw, fh = fit_keeping_aspect(w, h)
    wrong = 0
    for y in range(0, h, every):
        for x in range(0, w, every):
            if fx - 1 <= x <= fx + fw and fy - 1 <= y <= fy + fh:
                continue
            at = 3 * ((y0 + y) * width + x0 + x)
            if not near(pixels[at], pixels[at + 1], pixels[at + 2], BLACK):
                wrong += 1
    return wrong


def frame_pixels(path, window, bars=None):
    """The frame as 640 x 480 RGB bytes, read off the screenshot; with a
    window, also how many pixels of its bars are not black (into `bars`)."""
    width, height, pixels = read_ppm(path)
    if window is None:
        if (width, height) != (WIDTH, HEIGHT):
            raise Unreadable(f'{path}: {width} x {height}, expected {WIDTH} x {HEIGHT}')
        return pixels
    x0, y0, w, h = window
    if x0 < 0 or y0 < 0 or x0 + w > width or y0 + h > height:
        raise Unreadable(f'{path}: the window {w} x {h} at {x0}, {y0} lies outside the {width} x {height} screen')
    if bars is not None:
        bars.append(bars_not_black(pixels, width, window, max(1, (w * h) // (4 * WIDTH * HEIGHT))))
    fx, fy, fw, fh = fit_keeping_aspect(w, h)
    frame = bytearray()
    for y in range(HEIGHT):
        sy = y0 + fy + min(fh - 1, (2 * y + 1) * fh // (2 * HEIGHT))
        for x in range(WIDTH):
            sx = x0 + fx + min(fw - 1, (2 * x + 1) * fw // (2 * WIDTH))
            at = 3 * (sy * width + sx)
            frame += pixels[at:at + 3]
    return bytes(frame)


def near(r, g, b, colour):
    return abs(r - colour[0]) <= TOLERANCE and abs(g - colour[1]) <= TOLERANCE and abs(b - colour[2]) <= TOLERANCE


def texels_under(backdrop, slack):
    """Per frame row and column beyond the bands, the backdrop's rows and
    columns a pixel there may show: the one under its centre (the picture
    spans x 10..640 and y 10..480, pixel centres on whole coordinates) and
    `slack` either side, for the sampling steps of another renderer."""
    def around(at, size):
        return sorted({min(max(i, 0), size - 1) for i in range(at - slack, at + slack + 1)})
    rows = [around((y - BAND) * backdrop.height // (HEIGHT - BAND), backdrop.height) for y in range(BAND, HEIGHT)]
    columns = [around((x - BAND) * backdrop.width // (WIDTH - BAND), backdrop.width) for x in range(BAND, WIDTH)]
    return rows, columns


def shown_by_reads(window):
    """Per frame column and row, the frame pixel that the screenshot's pixel
    read for it shows under nearest-pixel scaling: itself where the fit is
    at least the frame's size; below it (a small preview pane) often a
    neighbour, as a downscale leaves frame pixels out. Identity without a
    window."""
    if window is None:
        return list(range(WIDTH)), list(range(HEIGHT))
    _, _, fw, fh = fit_keeping_aspect(window[2], window[3])

    def shown(size, fitted):
        reads = [min(fitted - 1, (2 * k + 1) * fitted // (2 * size)) for k in range(size)]
        return [min(size - 1, (2 * t + 1) * size // (2 * fitted)) for t in reads]
    return shown(WIDTH, fw), shown(HEIGHT, fh)


def classify(frame, backdrop, flakes, slack, shown=None):
    rows, columns = texels_under(backdrop, slack)
    shown_columns, shown_rows = shown if shown is not None else (list(range(WIDTH)), list(range(HEIGHT)))
    counts = dict.fromkeys(('band_black', 'band_flake', 'band_other', 'backdrop', 'flake', 'other'), 0)

    def is_flake(r, g, b):
        return any(near(r, g, b, colour) for colour in flakes)

    def band_pixel(r, g, b):
        return 'band_flake' if is_flake(r, g, b) else 'band_black' if near(r, g, b, BLACK) else 'band_other'

    for y in range(HEIGHT):
        line = frame[3 * y * WIDTH:3 * (y + 1) * WIDTH]
        # Each read pixel is judged by the frame pixel it shows.
        sy = shown_rows[y]
        if sy < BAND:
            for x in range(WIDTH):
                counts[band_pixel(*line[3 * x:3 * x + 3])] += 1
            continue
        texel_rows = [backdrop.rows[v] for v in rows[sy - BAND]]
        for x in range(WIDTH):
            r, g, b = line[3 * x], line[3 * x + 1], line[3 * x + 2]
            sx = shown_columns[x]
            if sx < BAND:
                kind = band_pixel(r, g, b)
            elif any(near(r, g, b, row[u]) for row in texel_rows for u in columns[sx - BAND]):
                kind = 'backdrop'
            else:
                kind = 'flake' if is_flake(r, g, b) else 'other'
            counts[kind] += 1
    return counts


def pixels_changed(before, after, every):
    """Of every `every`-th pixel of every `every`-th row, how many differ."""
    return sum(1 for y in range(0, HEIGHT, every) for x in range(0, WIDTH, every)
               if before[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3] != after[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3])


def shortcomings(counts, options):
    """What keeps a screenshot with these counts from showing the frame."""
    flakes = counts['flake'] + (counts['band_flake'] if options.flakes_on_bands_count else 0)
    found = []
    if counts['band_other'] > 0:
        found.append(f"{counts['band_other']} band pixels neither black nor a flake")
    if counts['backdrop'] < options.least_backdrop:
        found.append(f"{counts['backdrop']} of {AREA} pixels show the backdrop, fewer than {options.least_backdrop}")
    if options.most_unexplained is not None and counts['other'] > options.most_unexplained:
        found.append(f"{counts['other']} pixels unexplained, more than {options.most_unexplained}")
    if flakes < options.least_flakes:
        found.append(f'{flakes} flake pixels, fewer than {options.least_flakes}')
    return found


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('backdrop', metavar='BACKDROP')
    parser.add_argument('screenshots', metavar='SCREENSHOT', nargs='+')
    parser.add_argument('--window', nargs=4, type=int, metavar=('X', 'Y', 'W', 'H'),
                        help='the part of the screenshots the frame is fitted into')
    parser.add_argument('--flakes', metavar='PICTURE',
                        help="the flakes' colours: the 2 x 2 samples of this flake picture, opaque pure red "
                             'the colour key (default: white)')
    parser.add_argument('--slack', type=int, default=0, metavar='TEXELS',
                        help='a pixel shows the backdrop as the texel under it or one this many texels away '
                             '(default 0)')
    parser.add_argument('--least-backdrop', type=int, default=AREA * 9 // 10 + 1, metavar='PIXELS',
                        help=f'at least this many of the {AREA} pixels beyond the bands show the backdrop '
                             f'(default {AREA * 9 // 10 + 1}: more than nine tenths)')
    parser.add_argument('--most-unexplained', type=int, metavar='PIXELS',
                        help='at most this many pixels beyond the bands show neither (default: any number)')
    parser.add_argument('--least-flakes', type=int, default=1, metavar='PIXELS',
                        help='at least this many pixels beyond the bands show a flake (default 1)')
    parser.add_argument('--flakes-on-bands-count', action='store_true',
                        help="flake pixels on the bands count towards --least-flakes")
    parser.add_argument('--moved-every', type=int, default=1, metavar='N',
                        help='look for movement at every N-th pixel of every N-th row (default 1: all)')
    parser.add_argument('--bars-black', action='store_true',
                        help="with --window, the window's pixels beside the frame's fit are black")
    parser.add_argument('--counts', action='store_true', help='print the counts only, no verdict')
    return parser.parse_args()


def main():
    options = arguments()
    try:
        backdrop = read_picture(options.backdrop)
        flakes = [WHITE] if options.flakes is None else flake_colours(options.flakes)
        bars = [] if options.bars_black and options.window else None
        frames = [frame_pixels(path, options.window, bars) for path in options.screenshots]
    except (OSError, ValueError, Unreadable) as error:
        print(f'frame_on_screen.py: {error}', file=sys.stderr)
        return 2
    found = []
    for index, (path, frame) in enumerate(zip(options.screenshots, frames)):
        counts = classify(frame, backdrop, flakes, options.slack, shown_by_reads(options.window))
        print(f'{path}: ' + ' '.join(f'{name}={value}' for name, value in counts.items()))
        found += [f'{path}: {what}' for what in shortcomings(counts, options)]
        if bars is not None and bars[index] > 0:
            found.append(f'{path}: {bars[index]} pixels beside the frame are not black')
    if options.counts:
        return 0
    for (before_path, before), (after_path, after) in zip(zip(options.screenshots, frames),
                                                          zip(options.screenshots[1:], frames[1:])):
        changed = pixels_changed(before, after, options.moved_every)
        print(f'{after_path}: {changed} pixels changed since {before_path}')
        if changed == 0:
            found.append(f'{after_path}: nothing moved since {before_path}')
    print('\n'.join(found) if found else 'the frame is on the screen')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
