"""The white-balance library's quoted tuning values that the model's rules read.

Only values fixed for each camera module are here (raw Q16 where the tuning
gives them raw); the values the rules choose are written by the generators.
"""

ONE = 65536

# Degree ranges of hue zones 0-8 (zone 8 wraps through 360).
SECTORS = {
    "a": [(-17, 14), (14, 51), (51, 132), (132, 160), (160, 170), (170, 177), (177, 184),
          (184, 194), (194, -17)],
    "b": [(-17, 19), (19, 45), (45, 110), (110, 152), (152, 164), (164, 174), (174, 184),
          (184, 194), (194, -17)],
}
HIGH_LUM = [800, 2000, 2700, 2500, 2100, 1500, 750, 510, 380, 950]
MARGIN_UP, MARGIN_DOWN = 66846, 64225            # 1.02, 0.98
ZONE0_LOW = [(275251, 450), (537395, 700)]        # BV 4.2 ... 8.2
ZONE9_LOW = [(-85196, 20), (373555, 50)]          # BV -1.3 ... 5.7
BOX_BV = (-117964, 471859)                        # BV -1.8 ... 7.2
BOX_LOW_BLUE, BOX_LOW_GREEN = (-6, -7), (-4, -3)  # at BV -1.8 and 7.2

# Group maps by zone: (first level, last level, group) ranges; level 0 is brightest.
_MIDDLE = [[(0, 11, 2)], [(0, 11, 2)], [(0, 11, 2)], [(0, 11, 2)], [(0, 11, 2)], [(0, 11, 3)],
           [(0, 5, 9), (6, 11, 6)], [(0, 5, 10), (6, 11, 6)], [(0, 11, 9)], [(0, 11, 1)]]
_BRIGHT = [[(0, 6, 1), (7, 11, 2)], [(0, 6, 1), (7, 11, 2)], [(0, 6, 1), (7, 11, 2)],
           [(0, 11, 1)], [(0, 5, 2), (6, 11, 1)], [(0, 6, 3), (7, 11, 1)],
           [(0, 5, 0), (6, 6, 9), (7, 11, 3)], [(0, 5, 0), (6, 11, 9)], [(0, 4, 0), (5, 11, 9)],
           [(0, 11, 9)]]
_DARK = [[(0, 11, 8)], [(0, 11, 0)], [(0, 2, 0), (3, 10, 7), (11, 11, 0)],
         [(0, 10, 7), (11, 11, 0)], [(0, 10, 7), (11, 11, 0)], [(0, 5, 0), (6, 11, 9)],
         [(0, 5, 0), (6, 11, 9)], [(0, 4, 0), (5, 11, 9)], [(0, 11, 9)], [(0, 11, 9)]]
_MIDDLE_B = list(_MIDDLE)
_MIDDLE_B[4] = [(0, 5, 2), (6, 10, 3), (11, 11, 2)]


def _levels(ranges):
    out = [0] * 12
    for first, last, g in ranges:
        for level in range(first, last + 1):
            out[level] = g
    return out


MAPS = {b: {"middle": [_levels(z) for z in m], "bright": [_levels(z) for z in _BRIGHT],
            "dark": [_levels(z) for z in _DARK]}
        for b, m in (("a", _MIDDLE), ("b", _MIDDLE_B))}

# Base preset gain (R, B) per build.
PRESET = {"a": (0x1DE48, 0x16A84), "b": (98108, 93090)}

# The first build's gain limit: coefficient by position, pentagons Q and P (R, B).
COEFFICIENT_A = [(-0.8, 0.0), (1.0, 0.28), (2.0, 0.42), (3.0, 0.54), (5.2, 0.75), (6.2, 0.85),
                 (8.2, 1.0)]
PENTAGON_Q_A = [(1.45, 2.0), (2.15, 1.65), (2.35, 1.07), (1.7, 1.25), (1.55, 1.5)]
PENTAGON_P_A = [(1.03, 2.74), (2.25, 2.06), (2.6, 0.9), (1.62, 1.15), (1.21, 1.7)]
# Gain-limit positions of groups 1-8 and 10 (the first build's, quoted).
LIMIT_POSITIONS = {1: 4.2, 2: 0.2, 3: 5.2, 4: 4.5, 5: 1.8, 6: 2.0, 7: 7.2, 8: 6.2, 10: 4.2}
