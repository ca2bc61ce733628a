#!/usr/bin/env python3
"""Shows that the asset checks catch real faults: each case damages a copy of
the shipped files in one way and expects exactly the matching check to fail."""

import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import asset_checks  # noqa: E402

ASSETS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILES = ('vintrel.bmp', 'flake.bmp', 'vintrel.ico', 'vintrel-32.png', 'vintrel-16.png')


def _edit(folder, name, change):
    path = os.path.join(folder, name)
    with open(path, 'rb') as stream:
        data = bytearray(stream.read())
    change(data)
    with open(path, 'wb') as stream:
        stream.write(data)


def _set_bmp_pixel(data, x, y, rgb):
    width, height = struct.unpack_from('<ii', data, 18)
    stride = (width * 3 + 3) & ~3
    at = 54 + (height - 1 - y) * stride + 3 * x
    data[at:at + 3] = bytes((rgb[2], rgb[1], rgb[0]))


def _flip_to_top_down(data):
    (height,) = struct.unpack_from('<i', data, 22)
    struct.pack_into('<i', data, 22, -height)


def _set_ico_count(data, count):
    struct.pack_into('<H', data, 4, count)


def _colour_under_mask(data):
    # The 32 x 32 image's top-left corner is masked; give it palette index 5.
    (offset,) = struct.unpack_from('<I', data, 6 + 12)
    top_row = offset + 40 + 64 + 31 * 16
    data[top_row] = (data[top_row] & 0x0F) | 0x50


def _icon_as_8_bit(data):
    struct.pack_into('<H', data, 6 + 6, 8)


def _break_png_crc(data):
    data[29] ^= 0xFF  # last byte of the IHDR chunk's CRC


def _repaint_png_pixel(data):
    # Re-encode with the first pixel made transparent, keeping a valid file.
    start = data.index(b'IDAT') - 4
    (length,) = struct.unpack_from('>I', data, start)
    raw = bytearray(zlib.decompress(bytes(data[start + 8:start + 8 + length])))
    raw[1:5] = bytes(4) if raw[4] else bytes((255, 255, 255, 255))
    body = zlib.compress(bytes(raw))
    chunk = struct.pack('>I', len(body)) + b'IDAT' + body + struct.pack('>I', zlib.crc32(b'IDAT' + body))
    data[start:start + 12 + length] = chunk


CHECKS_READING = {
    'vintrel.bmp': {'backdrop format', 'backdrop colours', 'backdrop lets flakes show'},
    'flake.bmp': {'flake picture', 'flake at texture size'},
    'vintrel.ico': {'icon', 'icon PNG copies'},
    'vintrel-32.png': {'icon PNG copies'},
    'vintrel-16.png': {'icon PNG copies'},
}

DAMAGE = (
    # (what, file, change, check expected to fail)
    ('backdrop stored top-down', 'vintrel.bmp', _flip_to_top_down, 'backdrop format'),
    ('backdrop truncated', 'vintrel.bmp', lambda d: d.__delitem__(slice(-100, None)), 'backdrop format'),
    ('key colour in the backdrop', 'vintrel.bmp', lambda d: _set_bmp_pixel(d, 320, 470, (255, 0, 0)),
     'backdrop colours'),
    ('backdrop colour lost in 16-bit', 'vintrel.bmp', lambda d: _set_bmp_pixel(d, 5, 5, (7, 9, 30)),
     'backdrop colours'),
    ('white sky', 'vintrel.bmp', lambda d: d.__setitem__(slice(54, None), b'\xf0' * (len(d) - 54)),
     'backdrop lets flakes show'),
    ('white ground', 'vintrel.bmp', lambda d: d.__setitem__(slice(54, 54 + 1920 * 60), b'\xe8' * (1920 * 60)),
     'backdrop lets flakes show'),
    ('pink fringe on the flake', 'flake.bmp', lambda d: _set_bmp_pixel(d, 2, 16, (255, 90, 90)), 'flake picture'),
    ('flake picture without key corners', 'flake.bmp', lambda d: _set_bmp_pixel(d, 0, 0, (255, 255, 255)),
     'flake picture'),
    ('hole under a sampled texel', 'flake.bmp', lambda d: _set_bmp_pixel(d, 24, 24, (255, 0, 0)),
     'flake at texture size'),
    ('grey under a sampled texel', 'flake.bmp', lambda d: _set_bmp_pixel(d, 8, 24, (170, 170, 170)),
     'flake at texture size'),
    ('icon with one image', 'vintrel.ico', lambda d: _set_ico_count(d, 1), 'icon'),
    ('icon image declared 8-bit', 'vintrel.ico', _icon_as_8_bit, 'icon'),
    ('colour under the icon mask', 'vintrel.ico', _colour_under_mask, 'icon'),
    ('PNG with a bad CRC', 'vintrel-16.png', _break_png_crc, 'icon PNG copies'),
    ('PNG pixel unlike the icon', 'vintrel-32.png', _repaint_png_pixel, 'icon PNG copies'),
)


class DamagedAssets(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='vintrel-assets-')
        self.addCleanup(shutil.rmtree, self.folder)
        for name in FILES:
            shutil.copy(os.path.join(ASSETS, name), self.folder)

    def failures(self, skip=('matches generator',)):
        return asset_checks.run_checks(self.folder, skip, report=lambda line: None)

    def test_shipped_files_pass(self):
        self.assertEqual(self.failures(), [])

    def test_each_fault_fails_its_check(self):
        # Other checks that read the damaged file may fail too, but no check
        # of a file left alone may.
        for what, name, change, check in DAMAGE:
            with self.subTest(what):
                self.setUp()
                _edit(self.folder, name, change)
                failed = self.failures()
                self.assertIn(check, failed)
                self.assertLessEqual(set(failed), CHECKS_READING[name])

    def test_missing_file_fails(self):
        os.remove(os.path.join(self.folder, 'flake.bmp'))
        self.assertEqual(set(self.failures()), CHECKS_READING['flake.bmp'])

    def test_stale_file_differs_from_generator(self):
        _edit(self.folder, 'flake.bmp', lambda d: _set_bmp_pixel(d, 16, 16, (250, 250, 250)))
        self.assertEqual(self.failures(skip=()), ['matches generator'])


if __name__ == '__main__':
    unittest.main()
