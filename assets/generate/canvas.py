"""Floating-point RGB drawing surface with anti-aliased fills, and the step
that turns it into 8-bit pixels that show unchanged on a 16-bit display."""

import math

# 4 x 4 ordered-dither thresholds.
_BAYER = (
    (0, 8, 2, 10),
    (12, 4, 14, 6),
    (3, 11, 1, 9),
    (15, 7, 13, 5),
)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smoothstep(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3.0 - 2.0 * t)


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        size = width * height
        self.r = [0.0] * size
        self.g = [0.0] * size
        self.b = [0.0] * size

    def set(self, x, y, colour):
        i = y * self.width + x
        self.r[i], self.g[i], self.b[i] = colour

    def get(self, x, y):
        i = y * self.width + x
        return (self.r[i], self.g[i], self.b[i])

    def blend(self, x, y, colour, alpha):
        if alpha <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        alpha = min(alpha, 1.0)
        i = y * self.width + x
        self.r[i] += (colour[0] - self.r[i]) * alpha
        self.g[i] += (colour[1] - self.g[i]) * alpha
        self.b[i] += (colour[2] - self.b[i]) * alpha

    def add_light(self, x, y, colour, amount):
        """Adds light (screen blend), so glows never overshoot 255."""
        if amount <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = y * self.width + x
        self.r[i] = 255.0 - (255.0 - self.r[i]) * (1.0 - amount * colour[0] / 255.0)
        self.g[i] = 255.0 - (255.0 - self.g[i]) * (1.0 - amount * colour[1] / 255.0)
        self.b[i] = 255.0 - (255.0 - self.b[i]) * (1.0 - amount * colour[2] / 255.0)

    def fill_polygon(self, points, colour, opacity=1.0, rows=4):
        """Even-odd fill; exact coverage across each sub-row, `rows` sub-rows
        per pixel. `colour` is an RGB triple or a function of (x, y)."""
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        x0 = max(0, math.floor(min(xs)))
        x1 = min(self.width, math.ceil(max(xs)))
        y0 = max(0, math.floor(min(ys)))
        y1 = min(self.height, math.ceil(max(ys)))
        if x0 >= x1 or y0 >= y1:
            return
        edges = list(zip(points, points[1:] + points[:1]))
        span = x1 - x0
        for py in range(y0, y1):
            coverage = [0.0] * span
            for s in range(rows):
                sy = py + (s + 0.5) / rows
                crossings = []
                for (ax, ay), (bx, by) in edges:
                    if (ay <= sy < by) or (by <= sy < ay):
                        crossings.append(ax + (sy - ay) * (bx - ax) / (by - ay))
                crossings.sort()
                for k in range(0, len(crossings) - 1, 2):
                    _add_span(coverage, crossings[k] - x0, crossings[k + 1] - x0, 1.0 / rows)
            for i, c in enumerate(coverage):
                if c > 0.0:
                    x = x0 + i
                    shade = colour(x, py) if callable(colour) else colour
                    self.blend(x, py, shade, c * opacity)

    def fill_below(self, height_at, colour, columns=4):
        """Fills everything below the curve y = height_at(x), anti-aliased.
        `colour` is a function of (x, y, depth below the curve)."""
        for x in range(self.width):
            heights = [height_at(x + (s + 0.5) / columns) for s in range(columns)]
            top = max(0, math.floor(min(heights)))
            for y in range(top, self.height):
                c = sum(min(1.0, max(0.0, y + 1 - h)) for h in heights) / columns
                if c > 0.0:
                    self.blend(x, y, colour(x, y, y + 0.5 - heights[columns // 2]), c)

    def fill_disc(self, cx, cy, radius, colour, opacity=1.0):
        for y in range(max(0, math.floor(cy - radius - 1)), min(self.height, math.ceil(cy + radius + 1))):
            for x in range(max(0, math.floor(cx - radius - 1)), min(self.width, math.ceil(cx + radius + 1))):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                c = min(1.0, max(0.0, radius - d + 0.5))
                if c > 0.0:
                    shade = colour(x, y) if callable(colour) else colour
                    self.blend(x, y, shade, c * opacity)

    def to_rgb565_exact_bytes(self):
        """Rows of (r, g, b) bytes, top row first, ordered-dithered onto the
        colours that R5G6B5 holds exactly, so a 16-bit display shows each
        pixel unchanged and gradients stay smooth instead of banding."""
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                threshold = (_BAYER[y & 3][x & 3] + 0.5) / 16.0
                i = y * self.width + x
                row += bytes((
                    _dither_channel(self.r[i], 5, threshold),
                    _dither_channel(self.g[i], 6, threshold),
                    _dither_channel(self.b[i], 5, threshold),
                ))
            rows.append(bytes(row))
        return rows


def _dither_channel(value, bits, threshold):
    levels = (1 << bits) - 1
    level = math.floor(min(255.0, max(0.0, value)) * levels / 255.0 + threshold)
    level = min(levels, max(0, level))
    return (level << (8 - bits)) | (level >> (2 * bits - 8))


def _add_span(coverage, a, b, weight):
    n = len(coverage)
    a = max(0.0, a)
    b = min(float(n), b)
    if b <= a:
        return
    ia = int(a)
    ib = int(b)
    if ia == ib:
        coverage[ia] += (b - a) * weight
        return
    coverage[ia] += (ia + 1 - a) * weight
    for k in range(ia + 1, ib):
        coverage[k] += weight
    if ib < n:
        coverage[ib] += (b - ib) * weight
