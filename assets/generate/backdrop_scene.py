"""The backdrop: a winter night over snowy hills, a treeline and a small
cabin with a lit window. Kept dark and muted so that the white flakes stand
out all the way down, and free of the flake picture's key colour."""

import math

from canvas import Canvas, mix, smoothstep
from repeatable_random import RepeatableRandom

WIDTH = 640
HEIGHT = 480

_SKY_STOPS = (  # (y, colour), top to horizon
    (0, (5, 8, 28)),
    (140, (10, 18, 52)),
    (260, (22, 38, 84)),
    (340, (44, 66, 114)),
)
_MOON = (505.0, 92.0, 30.0)  # centre x, centre y, radius
_MOONLIGHT = (150, 170, 215)
_WINDOW_LIGHT = (255, 196, 110)


def _sky_colour(y):
    for (ya, ca), (yb, cb) in zip(_SKY_STOPS, _SKY_STOPS[1:]):
        if y <= yb:
            return mix(ca, cb, smoothstep((y - ya) / (yb - ya)))
    return _SKY_STOPS[-1][1]


class _Ridge:
    """A smooth random curve: Catmull-Rom through evenly spaced heights."""

    def __init__(self, random, base, amplitude, spacing):
        self._spacing = spacing
        count = WIDTH // spacing + 4
        self._heights = [base + random.uniform(-amplitude, amplitude) for _ in range(count)]

    def __call__(self, x):
        position = x / self._spacing + 1.0
        i = int(position)
        t = position - i
        p0, p1, p2, p3 = (self._heights[min(len(self._heights) - 1, max(0, i + k))] for k in (-1, 0, 1, 2))
        return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t
                      + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t)


def _sum(*curves):
    return lambda x: sum(curve(x) for curve in curves)


def _paint_sky(canvas):
    mx, my, mr = _MOON
    for y in range(HEIGHT):
        base = _sky_colour(y + 0.5)
        for x in range(WIDTH):
            d = math.hypot(x + 0.5 - mx, y + 0.5 - my)
            glow = 0.42 / (1.0 + ((d - mr) / 38.0) ** 2) if d > mr else 0.42
            canvas.set(x, y, mix(base, _MOONLIGHT, glow * 0.55))


def _paint_stars(canvas, random, horizon):
    mx, my, mr = _MOON
    for _ in range(190):
        x = random.integer(0, WIDTH - 1)
        y = random.integer(0, 300)
        brightness = random.uniform(0.0, 1.0) ** 2.2
        if y + 12 > horizon(x + 0.5) or math.hypot(x - mx, y - my) < mr * 2.6:
            continue
        fade = 1.0 - smoothstep((y - 120) / 200.0) * 0.7
        tint = (200, 210, 235) if random.uniform() < 0.7 else (235, 225, 200)
        canvas.blend(x, y, tint, (0.35 + 0.6 * brightness) * fade)
        if brightness > 0.72:  # the brightest get a faint cross of light
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                canvas.blend(x + dx, y + dy, tint, 0.3 * fade)


def _paint_moon(canvas):
    mx, my, mr = _MOON
    craters = ((-9, -7, 6, 0.16), (8, 5, 8, 0.13), (-3, 12, 4, 0.14), (11, -11, 3.5, 0.12), (-14, 6, 3, 0.10))

    def moon_colour(x, y):
        px, py = x + 0.5 - mx, y + 0.5 - my
        # Lit from the upper right, a touch darker towards the lower left.
        shade = 1.0 - 0.10 * smoothstep((-(px + py) / (mr * 1.4) + 0.2))
        colour = (236 * shade, 230 * shade, 206 * shade)
        for cx, cy, cr, depth in craters:
            d = math.hypot(px - cx, py - cy)
            if d < cr:
                colour = mix(colour, (180, 178, 165), depth * (1.0 - (d / cr) ** 2) * 2.2)
        return colour

    canvas.fill_disc(mx, my, mr, moon_colour)


def _pine(canvas, x, base, height, colour, snow=None):
    """A pine of stacked tiers; `snow` lights the upper edge of each tier."""
    width = height * 0.42
    canvas.fill_polygon([(x - 1.2, base - height * 0.2), (x + 1.2, base - height * 0.2),
                         (x + 1.2, base + 1), (x - 1.2, base + 1)], (20, 16, 18))
    tiers = 4
    for t in range(tiers):
        top = base - height + t * height * 0.2
        bottom = base - height * 0.12 - (tiers - 1 - t) * height * 0.16
        half = width * (0.45 + 0.55 * (t + 1) / tiers) / 2
        canvas.fill_polygon([(x, top), (x + half, bottom), (x - half, bottom)], colour)
        if snow is not None:
            drop = (bottom - top) * 0.18
            canvas.fill_polygon([(x + half, bottom), (x - half, bottom),
                                 (x - half * 0.7, bottom - drop), (x, bottom - drop * 0.4),
                                 (x + half * 0.75, bottom - drop * 1.1)], snow, opacity=0.8)


def _paint_far_hills(canvas, random):
    ridge = _sum(_Ridge(random, 300.0, 22.0, 90), _Ridge(random, 0.0, 6.0, 23))

    def colour(x, y, depth):
        lit = mix((82, 100, 146), (46, 62, 104), smoothstep(depth / 40.0))
        return mix(lit, (30, 44, 82), smoothstep((y - 330) / 40.0))

    canvas.fill_below(ridge, colour)
    return ridge


def _paint_treeline(canvas, random):
    ground = _sum(_Ridge(random, 352.0, 10.0, 110), _Ridge(random, 0.0, 3.0, 31))
    canvas.fill_below(ground, lambda x, y, depth: mix((28, 40, 70), (20, 30, 56), smoothstep(depth / 30.0)))
    x = -6.0
    while x < WIDTH + 6:
        height = random.uniform(16.0, 38.0)
        if 236 < x < 330:  # a clearing behind the cabin
            height *= 0.45
        _pine(canvas, x, ground(x) + 2.0, height, (13, 21, 40))
        x += random.uniform(4.0, 11.0)
    return ground


def _paint_snowfield(canvas, random):
    """Returns the field's crest and its shading, a function of (x, y)."""
    field = _sum(_Ridge(random, 392.0, 12.0, 160), _Ridge(random, 0.0, 3.0, 47))
    near = _sum(_Ridge(random, 446.0, 10.0, 130), _Ridge(random, 0.0, 2.0, 41))
    top_light, deep = (138, 152, 186), (98, 112, 152)

    def snow(x, y):
        # Slopes that fall away to the left face the moon and catch more light.
        slope = field(x + 6.0) - field(x - 6.0)
        light = mix(top_light, deep, 0.25 * (1.0 - smoothstep(0.5 + slope / 6.0)))
        return mix(light, deep, smoothstep((y + 0.5 - field(x + 0.5)) / 70.0))

    canvas.fill_below(field, lambda x, y, depth: snow(x, y))
    # Soft blue shadow under the crest of the near drift.
    canvas.fill_below(near, lambda x, y, d: mix((92, 106, 146), (124, 138, 174), smoothstep(d / 8.0)))
    return field, snow


def _paint_cabin(canvas, ground, snow):
    left, right = 150.0, 236.0
    base = max(ground(left), ground(right)) + 4.0
    wall_top = base - 40.0
    eave = 9.0
    ridge_y = wall_top - 30.0
    middle = (left + right) / 2
    wx0, wy0, wx1, wy1 = 174.0, base - 28.0, 198.0, base - 12.0  # the window

    chimney = [(206.0, ridge_y - 3), (216.0, ridge_y - 3), (216.0, ridge_y + 22), (206.0, ridge_y + 22)]
    canvas.fill_polygon(chimney, (46, 34, 38))
    canvas.fill_polygon([(204.5, ridge_y - 6), (217.5, ridge_y - 6), (217.5, ridge_y - 2), (204.5, ridge_y - 2)],
                        (170, 182, 210))

    walls = [(left, wall_top), (right, wall_top), (right, base), (left, base)]
    canvas.fill_polygon(walls, lambda x, y: mix((70, 48, 40), (44, 32, 34), (y - wall_top) / 40.0))
    for k in range(1, 8):  # log courses
        y = wall_top + k * 5.0
        canvas.fill_polygon([(left, y - 0.5), (right, y - 0.5), (right, y + 0.5), (left, y + 0.5)],
                            (34, 24, 28), opacity=0.6)
    gable = [(left + 6, wall_top), (middle, ridge_y + 8), (right - 6, wall_top)]
    canvas.fill_polygon(gable, (58, 40, 38))

    roof = [(left - eave, wall_top + 2), (middle, ridge_y), (right + eave, wall_top + 2),
            (right + eave - 2, wall_top + 6), (middle, ridge_y + 5), (left - eave + 2, wall_top + 6)]
    canvas.fill_polygon(roof, (32, 24, 28))
    snow_roof = [(left - eave - 1, wall_top + 1), (middle, ridge_y - 3), (right + eave + 1, wall_top + 1),
                 (right + eave - 1, wall_top + 4), (middle, ridge_y + 2), (left - eave + 1, wall_top + 4)]
    canvas.fill_polygon(snow_roof, lambda x, y: (176, 188, 214) if x > middle else (138, 150, 184))
    for x, length in ((left - eave + 6, 3.0), (left + 12, 4.5), (right - 8, 3.5), (right + 3, 2.5)):
        canvas.fill_polygon([(x - 1.0, wall_top + 4), (x + 1.0, wall_top + 4), (x, wall_top + 4 + length)],
                            (150, 164, 196))  # icicles

    canvas.fill_polygon([(wx0 - 2, wy0 - 2), (wx1 + 2, wy0 - 2), (wx1 + 2, wy1 + 2), (wx0 - 2, wy1 + 2)],
                        (30, 22, 26))
    canvas.fill_polygon([(wx0, wy0), (wx1, wy0), (wx1, wy1), (wx0, wy1)],
                        lambda x, y: mix((255, 214, 140), (236, 150, 70), (y - wy0) / (wy1 - wy0)))
    midx, midy = (wx0 + wx1) / 2, (wy0 + wy1) / 2
    canvas.fill_polygon([(midx - 0.8, wy0), (midx + 0.8, wy0), (midx + 0.8, wy1), (midx - 0.8, wy1)], (40, 28, 30))
    canvas.fill_polygon([(wx0, midy - 0.8), (wx1, midy - 0.8), (wx1, midy + 0.8), (wx0, midy + 0.8)], (40, 28, 30))

    door = [(208.0, base - 26), (224.0, base - 26), (224.0, base), (208.0, base)]
    canvas.fill_polygon(door, (36, 26, 28))
    # A drift banked against the front wall.
    drift = [(left - 16 + k * (right - left + 32) / 24.0,
              base - 3.0 - 3.0 * (1.0 - ((k - 12) / 12.0) ** 2)) for k in range(25)]
    canvas.fill_polygon(drift + [(right + 16, base + 8), (left - 16, base + 8)],
                        lambda x, y: snow(x, min(y, ground(x + 0.5))))

    # A thin curl of smoke drifting off to the right.
    for k in range(10):
        canvas.fill_disc(211.0 + k * k * 0.16 + k * 0.6, ridge_y - 9.0 - k * 5.5, 2.2 + k * 0.45,
                         (118, 128, 160), opacity=0.2 * (1.0 - k / 10.0))

    # Warm light spilling from the window onto the snow in front.
    for y in range(int(base) - 6, min(HEIGHT, int(base) + 60)):
        for x in range(int(wx0) - 60, int(wx1) + 60):
            dx = (x + 0.5 - (wx0 + wx1) / 2) / 46.0
            dy = (y + 0.5 - base) / 26.0
            amount = 0.42 / (1.0 + 4.0 * (dx * dx + dy * dy)) - 0.06
            in_walls = left <= x + 0.5 <= right and y + 0.5 < base - 6.0
            if amount > 0 and y + 0.5 > ground(x + 0.5) and not in_walls:
                canvas.add_light(x, y, _WINDOW_LIGHT, amount)

    return base


def _paint_near_trees(canvas, random, ground):
    for x, height in ((92.0, 86.0), (118.0, 62.0), (318.0, 70.0), (586.0, 96.0), (612.0, 74.0)):
        _pine(canvas, x, ground(x) + 6.0, height * random.uniform(0.92, 1.06), (10, 18, 32),
              snow=(128, 142, 178))


def backdrop_rows():
    random = RepeatableRandom(0x56696E7472656C)
    canvas = Canvas(WIDTH, HEIGHT)
    _paint_sky(canvas)
    far_hills = _paint_far_hills(canvas, random)
    _paint_stars(canvas, random, far_hills)
    _paint_moon(canvas)
    _paint_treeline(canvas, random)
    field, snow = _paint_snowfield(canvas, random)
    _paint_cabin(canvas, field, snow)
    _paint_near_trees(canvas, random, field)
    return canvas.to_rgb565_exact_bytes()
