"""Writers for the three file formats the saver ships: 24-bit BMP, 16-colour
ICO and RGBA PNG. Pixels come in as rows, top row first."""

import struct
import zlib

_PIXELS_PER_METRE = 2835  # 72 dots per inch


def bmp_24bit(width, height, rows):
    """Uncompressed bottom-up BMP with a BITMAPINFOHEADER; rows hold
    (r, g, b) bytes."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(width):
            r, g, b = row[3 * x:3 * x + 3]
            pixels += bytes((b, g, r))
        pixels += bytes(stride - width * 3)
    offset = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels),
                              _PIXELS_PER_METRE, _PIXELS_PER_METRE, 0, 0)
    return file_header + info_header + bytes(pixels)


def ico_16_colours(images, palette):
    """An icon file of 4-bit images sharing one 16-entry palette.
    `images` is a list of (size, indices, masked): square size, rows of
    palette indices, rows of booleans (True = transparent)."""
    if len(palette) != 16:
        raise ValueError('a 16-colour icon needs exactly 16 palette entries')
    blobs = [_ico_image(size, indices, masked, palette) for size, indices, masked in images]
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _, _), blob in zip(images, blobs):
        directory += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return directory + b''.join(blobs)


def _ico_image(size, indices, masked, palette):
    colour_stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    colour_bits = bytearray()
    mask_bits = bytearray()
    for y in reversed(range(size)):
        row = bytearray(colour_stride)
        mask_row = bytearray(mask_stride)
        for x in range(size):
            # Transparent pixels carry colour 0 (black), so the AND/XOR pair
            # leaves the screen untouched under them.
            index = 0 if masked[y][x] else indices[y][x]
            if not 0 <= index < 16:
                raise ValueError('palette index out of range')
            row[x // 2] |= index << (4 if x % 2 == 0 else 0)
            if masked[y][x]:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        colour_bits += row
        mask_bits += mask_row
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 4, 0,
                         len(colour_bits) + len(mask_bits), 0, 0, 16, 0)
    quads = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    return header + quads + bytes(colour_bits) + bytes(mask_bits)


def png_rgba(width, height, rows):
    """8-bit RGBA PNG; rows hold (r, g, b, a) bytes."""
    raw = b''.join(b'\x00' + bytes(row) for row in rows)  # filter type None

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
