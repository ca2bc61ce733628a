"""Independent readers for the shipped formats, used only by the checks:
they parse the files from their bytes and do not share code with the
writers, so a fault in a writer cannot hide itself."""

import struct
import zlib


class FormatError(Exception):
    pass


def _require(condition, message):
    if not condition:
        raise FormatError(message)


def read_bmp(data):
    """An uncompressed bottom-up 24-bit BMP with a BITMAPINFOHEADER.
    Returns (width, height, rows of (r, g, b) tuples, top row first)."""
    _require(len(data) >= 54, f'{len(data)} bytes is too short for a BMP')
    magic, file_size, reserved1, reserved2, offset = struct.unpack_from('<2sIHHI', data, 0)
    _require(magic == b'BM', 'not a BMP (no "BM" signature)')
    _require(file_size == len(data), f'header says {file_size} bytes, file has {len(data)}')
    _require(reserved1 == 0 and reserved2 == 0, 'reserved header fields are not zero')
    (header_size, width, height, planes, bits, compression, image_size,
     _, _, colours_used, _) = struct.unpack_from('<IiiHHIIiiII', data, 14)
    _require(header_size == 40, f'info header of {header_size} bytes, expected BITMAPINFOHEADER (40)')
    _require(width > 0, f'width {width}')
    _require(height > 0, f'height {height}: not a bottom-up bitmap')
    _require(planes == 1, f'{planes} planes')
    _require(bits == 24, f'{bits} bits per pixel, expected 24')
    _require(compression == 0, f'compression {compression}, expected none (BI_RGB)')
    _require(colours_used == 0, f'{colours_used} palette colours in a 24-bit bitmap')
    _require(offset == 54, f'pixels at offset {offset}, expected 54')
    stride = (width * 3 + 3) & ~3
    _require(image_size in (0, stride * height), f'image size field {image_size}, expected {stride * height}')
    _require(len(data) == offset + stride * height,
             f'{len(data) - offset} bytes of pixels, expected {stride * height}')
    rows = []
    for y in range(height):
        start = offset + (height - 1 - y) * stride
        rows.append([(data[start + 3 * x + 2], data[start + 3 * x + 1], data[start + 3 * x])
                     for x in range(width)])
    return width, height, rows


def read_ico(data):
    """An icon of 4-bit images. Returns a list of dicts with size, palette,
    indices (rows, top first) and masked (rows of booleans, True = transparent)."""
    _require(len(data) >= 6, 'too short for an icon')
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    _require(reserved == 0 and kind == 1, f'not an icon file (reserved {reserved}, type {kind})')
    _require(len(data) >= 6 + 16 * count, 'icon directory runs past the end of the file')
    images = []
    spans = []
    for n in range(count):
        width, height, colour_count, reserved_byte, planes, bits, size, offset = \
            struct.unpack_from('<BBBBHHII', data, 6 + 16 * n)
        width = width or 256
        height = height or 256
        where = f'image {n} ({width} x {height})'
        _require(width == height, f'{where}: not square')
        _require(colour_count == 16, f'{where}: directory says {colour_count} colours, expected 16')
        _require(reserved_byte == 0, f'{where}: reserved byte {reserved_byte}')
        _require(planes in (0, 1), f'{where}: {planes} planes')
        _require(bits in (0, 4), f'{where}: directory says {bits} bits per pixel, expected 4')
        _require(offset + size <= len(data), f'{where}: data runs past the end of the file')
        spans.append((offset, offset + size))
        images.append(_read_ico_image(data[offset:offset + size], width, where))
    spans.sort()
    _require(spans and spans[0][0] == 6 + 16 * count, 'image data does not follow the directory')
    for (_, end), (start, _) in zip(spans, spans[1:]):
        _require(end == start, 'image data overlaps or leaves a gap')
    _require(spans[-1][1] == len(data), f'{len(data) - spans[-1][1]} stray bytes after the last image')
    return images


def _read_ico_image(blob, size, where):
    _require(len(blob) >= 40, f'{where}: too short for a bitmap header')
    (header_size, width, height, planes, bits, compression, image_size,
     _, _, colours_used, _) = struct.unpack_from('<IiiHHIIiiII', blob, 0)
    _require(header_size == 40, f'{where}: header of {header_size} bytes (a PNG-compressed image?)')
    _require(width == size and height == 2 * size,
             f'{where}: bitmap is {width} x {height}, expected {size} x {2 * size}')
    _require(planes == 1, f'{where}: {planes} planes')
    _require(bits == 4, f'{where}: {bits} bits per pixel, expected 4 (16 colours)')
    _require(compression == 0, f'{where}: compression {compression}')
    _require(colours_used in (0, 16), f'{where}: {colours_used} palette entries')
    colour_stride = ((size * 4 + 31) // 32) * 4
    mask_stride = ((size + 31) // 32) * 4
    expected = 40 + 16 * 4 + (colour_stride + mask_stride) * size
    _require(len(blob) == expected, f'{where}: {len(blob)} bytes, expected {expected}')
    _require(image_size in (0, (colour_stride + mask_stride) * size), f'{where}: image size field {image_size}')
    palette = [(blob[40 + 4 * i + 2], blob[40 + 4 * i + 1], blob[40 + 4 * i]) for i in range(16)]
    colour_start = 40 + 64
    mask_start = colour_start + colour_stride * size
    indices, masked = [], []
    for y in range(size):
        row = colour_start + (size - 1 - y) * colour_stride
        mask_row = mask_start + (size - 1 - y) * mask_stride
        indices.append([(blob[row + x // 2] >> (4 if x % 2 == 0 else 0)) & 0x0F for x in range(size)])
        masked.append([bool(blob[mask_row + x // 8] & (0x80 >> (x % 8))) for x in range(size)])
    return {'size': size, 'palette': palette, 'indices': indices, 'masked': masked}


def read_png(data):
    """A non-interlaced 8-bit RGBA PNG. Returns (width, height, rows of
    (r, g, b, a) tuples)."""
    _require(data[:8] == b'\x89PNG\r\n\x1a\n', 'no PNG signature')
    position = 8
    chunks = []
    while position < len(data):
        _require(position + 12 <= len(data), 'truncated chunk')
        (length,) = struct.unpack_from('>I', data, position)
        kind = data[position + 4:position + 8]
        body = data[position + 8:position + 8 + length]
        _require(len(body) == length, f'chunk {kind!r} runs past the end of the file')
        (crc,) = struct.unpack_from('>I', data, position + 8 + length)
        _require(crc == zlib.crc32(kind + body) & 0xFFFFFFFF, f'chunk {kind!r} has a bad CRC')
        chunks.append((kind, body))
        position += 12 + length
    _require(chunks and chunks[0][0] == b'IHDR', 'first chunk is not IHDR')
    _require(chunks[-1][0] == b'IEND', 'last chunk is not IEND')
    width, height, depth, colour_type, compression, filtering, interlace = struct.unpack('>IIBBBBB', chunks[0][1])
    _require(depth == 8 and colour_type == 6, f'bit depth {depth}, colour type {colour_type}: expected 8-bit RGBA')
    _require(compression == 0 and filtering == 0 and interlace == 0, 'unexpected compression, filter or interlace')
    try:
        raw = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
    except zlib.error as error:
        raise FormatError(f'image data does not inflate: {error}') from error
    stride = width * 4
    _require(len(raw) == (stride + 1) * height, f'{len(raw)} bytes of image data, expected {(stride + 1) * height}')
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        current = _unfilter(line[0], bytearray(line[1:]), previous)
        rows.append([tuple(current[4 * x:4 * x + 4]) for x in range(width)])
        previous = current
    return width, height, rows


def _unfilter(kind, line, previous):
    _require(kind <= 4, f'unknown filter type {kind}')
    for i in range(len(line)):
        left = line[i - 4] if i >= 4 else 0
        up = previous[i]
        upper_left = previous[i - 4] if i >= 4 else 0
        if kind == 1:
            line[i] = (line[i] + left) & 0xFF
        elif kind == 2:
            line[i] = (line[i] + up) & 0xFF
        elif kind == 3:
            line[i] = (line[i] + (left + up) // 2) & 0xFF
        elif kind == 4:
            p = left + up - upper_left
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
            predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
            line[i] = (line[i] + predictor) & 0xFF
    return line
