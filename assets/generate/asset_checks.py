"""Checks of the shipped pictures and icon: formats, sizes, depths, the flake
picture's key colour and what its 2 x 2 point sampling yields, the icon's
masks and its PNG copies, and that the files match a fresh generator run."""

import os
import subprocess
import sys
import tempfile

from picture_readers import FormatError, read_bmp, read_ico, read_png

KEY = (255, 0, 0)
BACKDROP_SIZE = (640, 480)
ICON_SIZES = (32, 16)


class CheckFailure(Exception):
    pass


def _require(condition, message):
    if not condition:
        raise CheckFailure(message)


def _read(folder, name):
    path = os.path.join(folder, name)
    _require(os.path.isfile(path), f'{name} is missing')
    with open(path, 'rb') as stream:
        return stream.read()


def _luminance(pixel):
    r, g, b = pixel[:3]
    return 0.299 * r + 0.587 * g + 0.114 * b


def _exact_in_r5g6b5(pixel):
    r, g, b = pixel
    return (r == ((r >> 3) << 3 | r >> 5) and g == ((g >> 2) << 2 | g >> 6)
            and b == ((b >> 3) << 3 | b >> 5))


def check_backdrop_format(folder):
    width, height, _ = read_bmp(_read(folder, 'vintrel.bmp'))
    _require((width, height) == BACKDROP_SIZE, f'vintrel.bmp is {width} x {height}, expected 640 x 480')


def check_backdrop_colours(folder):
    _, _, rows = read_bmp(_read(folder, 'vintrel.bmp'))
    pixels = [p for row in rows for p in row]
    keyed = sum(1 for p in pixels if p == KEY)
    _require(keyed == 0, f'{keyed} pixels of the flake key colour (255, 0, 0)')
    inexact = sum(1 for p in pixels if not _exact_in_r5g6b5(p))
    _require(inexact == 0, f'{inexact} pixels change when shown in R5G6B5')
    _require(len(set(pixels)) >= 64, f'only {len(set(pixels))} distinct colours: not a picture')


def check_backdrop_lets_flakes_show(folder):
    _, height, rows = read_bmp(_read(folder, 'vintrel.bmp'))
    sky = [p for row in rows[:height * 6 // 10] for p in row]
    sky_mean = sum(map(_luminance, sky)) / len(sky)
    _require(sky_mean <= 70, f'the sky averages luminance {sky_mean:.0f}: too light for white flakes')
    ground = [p for row in rows[height * 8 // 10:] for p in row]
    ground_mean = sum(map(_luminance, ground)) / len(ground)
    _require(ground_mean <= 170, f'the ground averages luminance {ground_mean:.0f}: too light for white flakes')
    pixels = [p for row in rows for p in row]
    light = sum(1 for p in pixels if min(p) >= 230) / len(pixels)
    _require(light <= 0.005, f'{light:.1%} of the picture is near white')


def check_flake_picture(folder):
    width, height, rows = read_bmp(_read(folder, 'flake.bmp'))
    _require(4 <= width <= 256 and 4 <= height <= 256, f'flake.bmp is {width} x {height}')
    for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        _require(rows[y][x] == KEY, f'corner {x}, {y} is {rows[y][x]}, not the key colour')
    pixels = [p for row in rows for p in row]
    # A shade between the flake and the key would stay opaque after keying.
    fringe = [p for p in pixels if p != KEY and min(p) < 160]
    if fringe:
        raise CheckFailure(f'{len(fringe)} pixels are neither the key nor light, e.g. {fringe[0]}')
    flake = sum(1 for p in pixels if p != KEY) / len(pixels)
    _require(0.1 <= flake <= 0.75, f'the flake covers {flake:.0%} of the picture')


def point_sample_2x2(width, height):
    """The source pixel under the centre of each of the four target texels."""
    return [((2 * i + 1) * width // 4, (2 * j + 1) * height // 4) for j in range(2) for i in range(2)]


def check_flake_at_texture_size(folder):
    width, height, rows = read_bmp(_read(folder, 'flake.bmp'))
    for x, y in point_sample_2x2(width, height):
        pixel = rows[y][x]
        _require(pixel != KEY, f'the 2 x 2 texture samples pixel {x}, {y}, which is the key: a hole in the flake')
        _require(min(pixel) >= 200, f'the 2 x 2 texture samples pixel {x}, {y} = {pixel}: not white')


def _icon_images(folder):
    images = read_ico(_read(folder, 'vintrel.ico'))
    sizes = sorted((image['size'] for image in images), reverse=True)
    _require(sizes == list(ICON_SIZES), f'icon holds sizes {sizes}, expected exactly 32 and 16')
    return {image['size']: image for image in images}


def check_icon(folder):
    for size, image in _icon_images(folder).items():
        transparent = [(x, y) for y in range(size) for x in range(size) if image['masked'][y][x]]
        tinted = [(x, y) for x, y in transparent if image['palette'][image['indices'][y][x]] != (0, 0, 0)]
        _require(not tinted, f'{size} x {size}: masked pixels with colour, e.g. {tinted[:1]}: they would tint the desktop')
        opaque = size * size - len(transparent)
        _require(opaque >= size * size // 2, f'{size} x {size}: only {opaque} opaque pixels')
        shown = {image['palette'][image['indices'][y][x]] for y in range(size) for x in range(size)
                 if not image['masked'][y][x]}
        _require(len(shown) >= 4, f'{size} x {size}: only {len(shown)} colours shown')


def check_icon_pngs(folder):
    for size, image in _icon_images(folder).items():
        name = f'vintrel-{size}.png'
        width, height, rows = read_png(_read(folder, name))
        _require((width, height) == (size, size), f'{name} is {width} x {height}')
        for y in range(size):
            for x in range(size):
                if image['masked'][y][x]:
                    expected = (0, 0, 0, 0)
                else:
                    expected = image['palette'][image['indices'][y][x]] + (255,)
                _require(rows[y][x] == expected, f'{name} pixel {x}, {y} is {rows[y][x]}, the icon has {expected}')


def check_matches_generator(folder):
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as fresh:
        result = subprocess.run([sys.executable, os.path.join(here, 'generate_assets.py'), '--out', fresh],
                                capture_output=True, text=True, timeout=600)
        _require(result.returncode == 0, f'the generator failed: {result.stderr.strip()[-400:]}')
        for name in ('vintrel.bmp', 'flake.bmp', 'vintrel.ico'):
            _require(_read(folder, name) == _read(fresh, name), f'{name} differs from a fresh generator run')
        # PNG bytes depend on the zlib build; their pixels must not.
        for size in ICON_SIZES:
            name = f'vintrel-{size}.png'
            _require(read_png(_read(folder, name)) == read_png(_read(fresh, name)),
                     f'{name} differs from a fresh generator run')


CHECKS = (
    ('backdrop format', check_backdrop_format),
    ('backdrop colours', check_backdrop_colours),
    ('backdrop lets flakes show', check_backdrop_lets_flakes_show),
    ('flake picture', check_flake_picture),
    ('flake at texture size', check_flake_at_texture_size),
    ('icon', check_icon),
    ('icon PNG copies', check_icon_pngs),
    ('matches generator', check_matches_generator),
)


def run_checks(folder, skip=(), report=print):
    """Runs every check not named in `skip`; returns the names that failed."""
    failed = []
    for name, check in CHECKS:
        if name in skip:
            continue
        try:
            check(folder)
            report(f'PASS {name}')
        except (CheckFailure, FormatError) as error:
            report(f'FAIL {name}: {error}')
            failed.append(name)
    return failed
