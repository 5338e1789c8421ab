"""How the white-balance library treats a grey block, and whether a gain lies in its limit.

The block steps follow the library's division of one block (colour triple,
achromatic box, hue zone, luminance bands, group maps) in its integer
arithmetic, for a uniform grey whose camera R, G, B the sensor model gives.
"""

import awb_design as design

ONE = design.ONE
ATAN = [0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13, 14, 15, 16, 17, 17, 18, 19, 20, 21,
        21, 22, 23, 23, 24, 25, 26, 27, 27, 28, 29, 29, 30, 31, 31, 32, 33, 33, 34, 34, 35, 36,
        36, 37, 38, 38, 39, 39, 39, 40, 41, 41, 42, 42, 43, 43, 43, 44, 44, 45]


def fix_mul(a, b):
    return (a * b + 0x8000) >> 16


def lookup(v, points):
    """Piecewise-linear lookup, clamped at the ends (both lookup forms agree here to a unit)."""
    if v <= points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if v < x1:
            return y0 + (y1 - y0) * (v - x0) / (x1 - x0)
    return points[-1][1]


def degree(x, y):
    def q(a, b):
        return ATAN[(64 * a + (b >> 1)) // b]
    if x == 0:
        return 270 if y < 0 else 90
    if y == 0:
        return 180 if x < 0 else 0
    if x > 0 and y > 0:
        return q(y, x) if x > y else 90 - q(x, y)
    if x > 0:
        return -q(-y, x) if x > -y else q(x, -y) - 90
    if y > 0:
        return 180 - q(y, -x) if -x > y else 90 + q(-x, y)
    return 180 + q(-y, -x) if -x > -y else 270 - q(-x, -y)


def zone_of(build, d):
    d = d + 360 if d < 0 else d
    for z, (lo, hi) in enumerate(design.SECTORS[build][:8]):
        lo = lo + 360 if lo < 0 else lo
        if (d >= lo or d < hi) if lo > hi else (lo <= d < hi):
            return z
    return 8


def levels(obv):
    """Level indices l1, l2 of the two counted groups and their BV ratios (g1, g2)."""
    def f(v):
        return 0 if v > 10 else 11 - max(v, 0)
    l1 = f((obv + 0x18000) >> 16)
    l2 = f((obv + 0x8000) >> 16)
    frac = obv - ((obv + 0x8000) & ~0xFFFF)
    return (l1, l2), ((0x8000 + frac) / ONE, (0x8000 - frac) / ONE)


def grey_block(build, rgb, level):
    """Integer block R, G, B of a grey whose G is level, camera rgb its colour."""
    return [int(round(c / rgb[1] * level)) for c in rgb]


def box_bounds(obv, box_high):
    """Achromatic box (blue low, blue high, green low, green high) at offset BV, delta BV 0."""
    def line(ends):
        return int(lookup(obv, [(design.BOX_BV[0], ends[0]), (design.BOX_BV[1], ends[1])]))
    return (line(design.BOX_LOW_BLUE), int(lookup(obv, box_high[0])),
            line(design.BOX_LOW_GREEN), int(lookup(obv, box_high[1])))


def divide(build, block, obv, low_lum, box_high):
    """Zone, and the (band, group, share) counts of one block at offset BV (delta BV 0).

    low_lum: per zone the (offset BV, low luminance) points; box_high: the upper
    blueness and greenness bound tables."""
    pr, pb = design.PRESET[build]
    R, G, B = block
    r, b = fix_mul(R, pr), fix_mul(B, pb)
    c0 = (2 * G - (r + b) + 2) >> 2
    c1 = (b - r) >> 1
    y = ((r + b) + 2 * G + 2) >> 2
    maps = design.MAPS[build]
    (l1, l2), shares = levels(obv)

    def counts(band, z):
        m = maps[band][z]
        return [(band, m[l1], shares[0]), (band, m[l2], shares[1])]
    bl, bh, gl, gh = box_bounds(obv, box_high)
    if bl <= c1 <= bh and gl <= c0 <= gh:
        lo9 = int(lookup(obv, low_lum[9]))
        if y > design.HIGH_LUM[9]:
            return 9, counts("bright", 9)
        return 9, counts("dark" if y < lo9 else "middle", 9)
    d = degree(c1, c0)
    z = zone_of(build, d)
    h = int((c0 * c0 + c1 * c1) ** 0.5)
    mn, mx = design.SECTORS[build][z]
    if z == 8:
        if d > 180:
            d, mn = d - 360, mn - 360
        elif d < mx:
            mn -= 360
    lo_z, lo_n = (int(lookup(obv, low_lum[k])) for k in (z, z + 1))
    hi = lookup(d, [(mn, (design.HIGH_LUM[z] * h) >> 7), (mx, (design.HIGH_LUM[z + 1] * h) >> 7)])
    lo = lookup(d, [(mn, (lo_z * h) >> 7), (mx, (lo_n * h) >> 7)])
    out = []
    if y > hi:
        out += counts("bright", z)
    elif y < lo:
        out += counts("dark", z)
    if fix_mul(int(lo), design.MARGIN_DOWN) <= y <= fix_mul(int(hi), design.MARGIN_UP):
        out += counts("middle", z)
    return z, out


def luminance_ratio(build, rgb):
    """128 Y / chroma of a grey after preset scaling: what the zone thresholds compare."""
    pr, pb = (v / ONE for v in design.PRESET[build])
    r, g, b = rgb[0] / rgb[1] * pr, 1.0, rgb[2] / rgb[1] * pb
    c0, c1, y = (2 * g - r - b) / 4, (b - r) / 2, (r + b + 2 * g) / 4
    return 128 * y / max((c0 * c0 + c1 * c1) ** 0.5, 1e-9)


def pentagon(position, coefficient, p, q):
    c = lookup(position, coefficient)
    return [(pp[0] * (1 - c) + qq[0] * c, pp[1] * (1 - c) + qq[1] * c) for pp, qq in zip(p, q)]


def outside_by(point, poly):
    """Distance (gain units) by which point lies outside the convex polygon; negative inside."""
    area = sum(ax * by - bx * ay for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]))
    worst = None
    for (ax, ay), (bx, by) in zip(poly, poly[1:] + poly[:1]):
        cross = (bx - ax) * (point[1] - ay) - (by - ay) * (point[0] - ax)
        d = -cross / ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5 * (1 if area > 0 else -1)
        worst = d if worst is None else max(worst, d)
    return worst
