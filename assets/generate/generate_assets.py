#!/usr/bin/env python3
"""Draws the saver's pictures and icon and writes them into the assets folder
(or the folder given with --out). Deterministic: re-running it gives the same
bytes."""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import backdrop_scene  # noqa: E402
import flake_picture  # noqa: E402
import icon_pictures  # noqa: E402
import picture_formats  # noqa: E402


def _write(folder, name, data):
    path = os.path.join(folder, name)
    temporary = path + '.part'
    with open(temporary, 'wb') as stream:
        stream.write(data)
    os.replace(temporary, path)
    print(f'wrote {path} ({len(data)} bytes)')


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--out', default=os.path.dirname(here), help='folder to write into (default: assets/)')
    arguments = parser.parse_args(argv)
    os.makedirs(arguments.out, exist_ok=True)

    _write(arguments.out, 'flake.bmp',
           picture_formats.bmp_24bit(flake_picture.SIZE, flake_picture.SIZE, flake_picture.flake_rows()))

    icons = [icon_pictures.icon(size) for size in (32, 16)]
    _write(arguments.out, 'vintrel.ico', picture_formats.ico_16_colours(
        [(i.size, i.indices, i.masked) for i in icons], icon_pictures.PALETTE))
    for i in icons:
        _write(arguments.out, f'vintrel-{i.size}.png', picture_formats.png_rgba(i.size, i.size, i.rgba_rows()))

    _write(arguments.out, 'vintrel.bmp', picture_formats.bmp_24bit(
        backdrop_scene.WIDTH, backdrop_scene.HEIGHT, backdrop_scene.backdrop_rows()))
    return 0


if __name__ == '__main__':
    sys.exit(main())
