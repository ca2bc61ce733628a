"""The flake picture: a white eight-armed snowflake on the colour key (opaque
pure red). The saver shrinks it to 2 x 2 texels by point sampling, which reads
the pixels at a quarter and three quarters of each side; the diagonal arms run
through exactly those four points, so the tiny texture is all flake."""

import math

SIZE = 32
KEY = (255, 0, 0)
WHITE = (255, 255, 255)
ICE = (214, 232, 255)  # the faint blue of the inner arms

_CENTRE = 16.0


def _distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def _strokes():
    """(segment, half width, colour) in pixel units, centre at 16, 16."""
    strokes = []
    root = math.sqrt(0.5)
    for k in range(8):
        diagonal = k % 2 == 1
        ux, uy = [(1, 0), (root, root), (0, 1), (-root, root),
                  (-1, 0), (-root, -root), (0, -1), (root, -root)][k]
        length = 14.5 if diagonal else 10.0
        width = 1.25 if diagonal else 0.9
        colour = WHITE if diagonal else ICE
        strokes.append(((_CENTRE, _CENTRE, _CENTRE + ux * length, _CENTRE + uy * length), width, colour))
        # Side branches swept outwards: two pairs on the long arms, one on
        # the short ones.
        for at, branch in ((0.42, 3.6), (0.72, 2.4)) if diagonal else ((0.55, 2.6),):
            bx, by = _CENTRE + ux * at * length, _CENTRE + uy * at * length
            for side in (-1, 1):
                vx, vy = -uy * side, ux * side
                tx = bx + (vx + ux) * root * branch
                ty = by + (vy + uy) * root * branch
                strokes.append(((bx, by, tx, ty), 0.75, colour))
    return strokes


def flake_rows():
    """32 rows of (r, g, b) bytes. Edges are hard: a blend of white and the
    key would leave opaque pink fringes that the key cannot remove."""
    strokes = _strokes()
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            best = None
            inside = 0
            for sy in range(4):
                for sx in range(4):
                    px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
                    for (ax, ay, bx, by), half_width, colour in strokes:
                        if _distance_to_segment(px, py, ax, ay, bx, by) <= half_width:
                            inside += 1
                            if best is None or colour == WHITE:
                                best = colour
                            break
            if math.hypot(x + 0.5 - _CENTRE, y + 0.5 - _CENTRE) <= 2.2:
                inside, best = 16, WHITE
            row += bytes(best if inside >= 8 else KEY)
        rows.append(bytes(row))
    return rows
