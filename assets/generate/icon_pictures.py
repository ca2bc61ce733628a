"""The application icon: a white snowflake on a night-blue rounded square,
drawn separately for 32 x 32 and 16 x 16 and reduced to one 16-colour
palette of night blues and snow whites."""

import math
from dataclasses import dataclass

PALETTE = (
    (0, 0, 0),  # 0: under the transparency mask
    (8, 12, 36),
    (12, 20, 56),
    (16, 28, 74),
    (22, 38, 94),
    (30, 50, 116),
    (40, 64, 138),
    (54, 84, 162),
    (76, 110, 186),
    (104, 140, 206),
    (136, 170, 222),
    (168, 196, 236),
    (200, 220, 246),
    (228, 238, 252),
    (255, 255, 255),
    (246, 226, 150),  # 15: starlight
)
_SAMPLES = 8


@dataclass
class Icon:
    size: int
    indices: list  # rows of palette indices
    masked: list  # rows of booleans, True = transparent

    def rgba_rows(self):
        rows = []
        for index_row, mask_row in zip(self.indices, self.masked):
            row = bytearray()
            for index, masked in zip(index_row, mask_row):
                row += bytes((0, 0, 0, 0)) if masked else bytes(PALETTE[index] + (255,))
            rows.append(bytes(row))
        return rows


@dataclass
class _Design:
    corner: float  # radius of the square's corners
    centre: float  # of the flake; at the small size on a pixel centre, for crisp arms
    arm: float  # arm length from the centre
    arm_width: float
    branch_at: tuple  # where along the arm branches start, as fractions
    branch_length: float
    branch_width: float
    stars: tuple  # (x, y, radius)


_DESIGNS = {
    32: _Design(corner=6.0, centre=16.0, arm=12.6, arm_width=2.2, branch_at=(0.45, 0.72), branch_length=4.0,
                branch_width=1.5, stars=((5.5, 6.5, 0.9), (26.5, 25.5, 0.8), (26.0, 6.0, 0.7), (6.5, 25.0, 0.6))),
    16: _Design(corner=3.0, centre=7.5, arm=6.0, arm_width=1.0, branch_at=(0.6,), branch_length=2.0,
                branch_width=0.8, stars=()),
}


def _distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def _flake_strokes(design):
    centre = design.centre
    strokes = []
    for k in range(6):  # six arms, one pointing straight up
        angle = math.pi / 2 + k * math.pi / 3
        ux, uy = math.cos(angle), -math.sin(angle)
        strokes.append((centre, centre, centre + ux * design.arm, centre + uy * design.arm, design.arm_width / 2))
        for at in design.branch_at:
            bx, by = centre + ux * design.arm * at, centre + uy * design.arm * at
            for side in (-1, 1):
                # Branches at 60 degrees to the arm, swept outwards.
                branch_angle = angle + side * math.pi / 3
                # Branches further out are shorter.
                length = design.branch_length * (1.0 - 0.7 * (at - design.branch_at[0]))
                strokes.append((bx, by, bx + math.cos(branch_angle) * length,
                                by - math.sin(branch_angle) * length, design.branch_width / 2))
    return strokes


def _in_rounded_square(px, py, size, corner):
    cx = min(max(px, corner), size - corner)
    cy = min(max(py, corner), size - corner)
    return math.hypot(px - cx, py - cy) <= corner


def _background(py, size):
    t = py / size
    top, bottom = (14, 24, 64), (44, 74, 150)
    return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))


def _nearest(colour):
    best, best_distance = 1, None
    for index, (r, g, b) in enumerate(PALETTE[1:], start=1):
        # Weighted for the eye: green counts most, blue least.
        distance = 3 * (colour[0] - r) ** 2 + 4 * (colour[1] - g) ** 2 + 2 * (colour[2] - b) ** 2
        if best_distance is None or distance < best_distance:
            best, best_distance = index, distance
    return best


def icon(size):
    design = _DESIGNS[size]
    strokes = _flake_strokes(design)
    indices, masked = [], []
    for y in range(size):
        index_row, mask_row = [], []
        for x in range(size):
            inside = 0
            total = [0.0, 0.0, 0.0]
            for sy in range(_SAMPLES):
                for sx in range(_SAMPLES):
                    px, py = x + (sx + 0.5) / _SAMPLES, y + (sy + 0.5) / _SAMPLES
                    if not _in_rounded_square(px, py, size, design.corner):
                        continue
                    inside += 1
                    if any(_distance_to_segment(px, py, *s[:4]) <= s[4] for s in strokes):
                        colour = (255, 255, 255)
                    elif any(math.hypot(px - cx, py - cy) <= r for cx, cy, r in design.stars):
                        colour = PALETTE[15]
                    elif not _in_rounded_square(px - 1.0, py - 1.0, size - 2.0, design.corner - 1.0):
                        colour = PALETTE[1]  # a dark rim keeps the edge on light desktops
                    else:
                        colour = _background(py, size)
                    for i in range(3):
                        total[i] += colour[i]
            coverage = inside / (_SAMPLES * _SAMPLES)
            if coverage < 0.5:
                index_row.append(0)
                mask_row.append(True)
            else:
                index_row.append(_nearest([c / inside for c in total]))
                mask_row.append(False)
        indices.append(index_row)
        masked.append(mask_row)
    return Icon(size, indices, masked)
