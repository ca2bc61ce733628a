"""What the Windows tests' picture scripts share: the PPM screenshots they
are given, read by the one frame checker's reader, and colours compared as
they come through a 16-bit screen."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from frame_on_screen import TOLERANCE, read_ppm as read_ppm_bytes  # noqa: E402


def read_ppm(path):
    """Width, height and the colour at x, y of a binary PPM."""
    width, height, pixels = read_ppm_bytes(path)

    def pixel(x, y):
        at = 3 * (y * width + x)
        return pixels[at], pixels[at + 1], pixels[at + 2]
    return width, height, pixel


def close(a, b):
    return all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))
