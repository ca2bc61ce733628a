"""What the Windows tests' picture scripts share: reading the PPM screenshots
they are given, and comparing colours that went through a 16-bit screen."""

TOLERANCE = 12  # 16-bit colour on the way to the screen


def read_ppm(path):
    data = open(path, "rb").read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            while data[position:position + 1] not in (b"\n", b""):
                position += 1
            continue
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    width, height, maximum = int(fields[1]), int(fields[2]), int(fields[3])
    pixels = data[position + 1:]
    step = 6 if maximum > 255 else 3
    def pixel(x, y):
        at = (y * width + x) * step
        if step == 3:
            return pixels[at], pixels[at + 1], pixels[at + 2]
        return pixels[at], pixels[at + 2], pixels[at + 4]
    return width, height, pixel


def close(a, b):
    return all(abs(p - q) <= TOLERANCE for p, q in zip(a, b))
