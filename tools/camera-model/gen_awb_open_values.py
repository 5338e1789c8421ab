#!/usr/bin/env python3
"""Writes the white-balance builds' open tuning values.

Usage: tools/camera-model/gen_awb_open_values.py > camera/awb/tuning/tuning_a_open_values.inc
       tools/camera-model/gen_awb_open_values.py --build b > camera/awb/tuning/tuning_b_open_values.inc

Both builds take from their own camera's sensor model the flash colour matrix
(the camera's optimal colour correction, the same fit as the colour-matrix
seed tables, under CIE daylight 5500 K, the photographic-daylight stand-in for
electronic flash) and the low-luminance thresholds; the rest are rules on the
quoted values, written out here so that one command regenerates each file.

Low-luminance thresholds Lo[z] (zones 1-8; zones 0 and 9 are quoted). A block
of zone z is dark when 128 Y / chroma lies below a threshold that moves
linearly across the sector from Lo[z] to Lo[z + 1]; for a grey that ratio
depends only on its colour, not on its level or the scene. The rules, for the
grey of every light of the tuning's range (blackbody 2300-7500 K, CIE daylight
4000-7500 K, F1-F12: model_lights.py) at the grey levels around the AE target:
- a grey must never be divided into group 9 where a threshold could count it,
  and must count in the band the maps intend for a neutral block: the middle
  band wherever the middle map counts it whole (zones 1-7 at every level but
  zone 6's brightest), so every such grey lies LOW_MARGIN (10 %, room for one
  sensor's spread about the model) above its interpolated threshold;
- under that limit, and at most zone 0's quoted table scaled by H[z] / H[0]
  (every zone's band proportions, as before), the thresholds are as high as
  possible (the largest sum): the widest dark band for coloured blocks;
- zone 6's middle map sends levels 0-5 (offset BV 4.5 and up) to group 9 and
  its dark map sends them to group 0; between BV 4.5 and 5.5 one of the two
  counted levels is lost either way. From BV 5.5, where no level of the middle
  map counts, Lo[6] rises above every zone-6 grey that is not bright (with
  LOW_MARGIN, and clear of the middle band's lower margin, at the lowest value
  zone 7's threshold takes toward that edge), so such greys count in group 0,
  the default gain; its neighbours in zones 5 and 7 stay counted.
- check_model.py verifies these rules for both builds over offset BV 0-9.
Other rules:
- the upper achromatic-box bounds take the inner points the second build's
  description implies for the first (blueness 10 from BV 3.2, greenness 5 at
  5.2), the lower bounds and the group weight tables keep the quoted end points
  only (a straight line between them; the model gives no reason for a bend);
- all four division switches are on and live view scans the full grid, the
  behaviour every quoted table is written for.
Second build, besides: manual lights, default B gains (its camera's greys),
the first build's slopes where only one is quoted, the first build's gain-limit
coefficient curve scaled through the one quoted point (0.21 at position 1.0,
0.28 in the first: the inner points keep their share of the first's, so the
limit stays nearer P by the same proportion at every brightness, not only
near BV 1), and
its own gain-limit pentagons: each vertex of the first build's keeps its offset
(in R/G, B/G) from the grey of the reference light nearest it, so the limit
encloses the same lights with the same room on the second camera. The group
base gains, weights and limit positions and the low-brightness table say how
the rendering should depart from the grey, not what the sensor sees, so the
first build's values stand in for the second's, with one exception: groups 1
and 2 pull a bluish neutral toward base(8) in proportion to its sky ratio
Pb / Pr - 1, a measure of the sensor's own spread. So that the same daylight
is pulled by the same factor on both cameras, 1 - base(8) of the second build
is the first's scaled by the ratio of the two cameras' Pb / Pr - 1 for grey
under CIE daylight 6000-7500 K (the lights bright enough for the sky ratio,
from BV 4.8, and blue of both presets), averaged over 100 K steps.
"""

import argparse
import sys

import awb_design as design
import awb_rules
import ccm
from fixed_point import q16
import model_lights
import sensor
import wavelength_data as spectra

FLASH_KELVIN = 5500
HIGH_LUM = design.HIGH_LUM
ZONE0_LOW = design.ZONE0_LOW
ZONE9_LOW = design.ZONE9_LOW
BV_BOX = design.BOX_BV
# Grey levels (G, block units) the rules try: the AE target of the camera stack
# (256 on its 10-bit statistics) and one stop either side, as a grey sits in a scene.
GREY_LEVELS = (128, 256, 512)
LOW_MARGIN = 1.1        # a grey's luminance ratio over the low threshold it must clear
# Where zone 6's middle map sends the levels of offset BV 4.5 and up to group 9
# and its dark map them to group 0, the shares of the two balance at BV 5.0.
ZONE6_SWITCH = (q16(5.5) - 1, q16(5.5))
BV_3_2, BV_5_2 = 209715, 340787
UPPER_BLUE_A = [(BV_BOX[0], 8), (BV_3_2, 10), (BV_BOX[1], 10)]
UPPER_GREEN_A = [(BV_BOX[0], 2), (BV_5_2, 5), (BV_BOX[1], 6)]
UPPER_BLUE_B = [(BV_BOX[0], 8), (BV_3_2, 9), (BV_BOX[1], 9)]
UPPER_GREEN_B = [(BV_BOX[0], 2), (BV_5_2, 4), (BV_BOX[1], 4)]
# First build's manual lights 0-4 and default gains (R, B at BV 4.0 and 7.0).
MANUAL0_A = [(1.25, 2.331), (1.786, 2.004), (1.786, 2.004), (2.0, 1.541), (2.331, 1.374)]
MANUAL0_LIGHT0_B = (65536, 65536, 170655)    # quoted (1.0, 1.0, 2.604)
DEFAULT_R_B = (1.49, 1.46)                   # quoted default R gains of the second build
# Gain-limit coefficient: the second build's one quoted point, 0.21 at position 1.0.
COEFFICIENT_QUOTED_B = (1.0, 0.21)
LOW_TEMP_SLOPES = (0.74, 0.74, 0.9)           # the first build's, for the second's quoted limits


def grey_samples(cam, build):
    """(zone, degree, 128 Y / chroma) of the grey under every modelled light at every
    grey level, outside the achromatic box (its zone by degree alone)."""
    out = []
    pr, pb = design.PRESET[build]
    for _, _, spd in model_lights.lights():
        rgb = cam.response(spd, [1.0] * len(spd))
        for level in GREY_LEVELS:
            R, G, B = awb_rules.grey_block(build, rgb, level)
            r, b = awb_rules.fix_mul(R, pr), awb_rules.fix_mul(B, pb)
            c0, c1 = (2 * G - (r + b) + 2) >> 2, (b - r) >> 1
            y = ((r + b) + 2 * G + 2) >> 2
            h = int((c0 * c0 + c1 * c1) ** 0.5)
            if h == 0:
                continue
            d = awb_rules.degree(c1, c0)
            out.append((awb_rules.zone_of(build, d), d, 128.0 * y / h))
    return out


def _grey_constraints(samples, build):
    """Per grey outside zones 8 and 9: (zone, weight of the next zone's value, ratio). The
    low threshold at degree d moves linearly from Lo[z] to Lo[z + 1] across the sector."""
    out = []
    for zone, d, v in samples:
        if zone >= 8:
            continue
        mn, mx = design.SECTORS[build][zone]
        out.append((zone, (d - mn) / float(mx - mn), v))
    return out


def _next_limit(constraints, z, v):
    """The largest Lo[z + 1] that the greys between zone z's edges allow with Lo[z] = v
    (None when even Lo[z + 1] = 0 leaves one of them under its threshold)."""
    top = float("inf")
    for zone, w, ratio in constraints:
        if zone != z:
            continue
        rest = ratio / LOW_MARGIN - v * (1 - w)
        if rest < 0:
            return None
        if w > 0:
            top = min(top, rest / w)
    return top


def _low_values(constraints, ceiling):
    """The low values of zones 1-8 (zone 0's fixed, each at most its ceiling) with the
    largest sum under which every grey clears its interpolated threshold by LOW_MARGIN:
    the widest dark band for coloured blocks that still leaves every grey out of it.
    A chain of pairwise limits, solved exactly on whole values."""
    # best[z][v]: the largest sum of Lo[z..8] with Lo[z] = v; choice[z][v]: its Lo[z + 1].
    best = {8: [v for v in range(ceiling[8] + 1)]}
    choice = {}
    for z in range(7, 0, -1):
        prefix, arg = [], []
        for u, s in enumerate(best[z + 1]):
            if s is not None and (not prefix or prefix[-1] is None or s > prefix[-1]):
                prefix.append(s)
                arg.append(u)
            else:
                prefix.append(prefix[-1] if prefix else None)
                arg.append(arg[-1] if arg else None)
        best[z], choice[z] = [], []
        for v in range(ceiling[z] + 1):
            top = _next_limit(constraints, z, v)
            u = None if top is None else int(min(top, ceiling[z + 1]))
            if u is None or prefix[u] is None:
                best[z].append(None)
                choice[z].append(None)
            else:
                best[z].append(v + prefix[u])
                choice[z].append(arg[u])
    top1 = _next_limit(constraints, 0, ceiling[0])
    top1 = ceiling[1] if top1 is None else int(min(top1, ceiling[1]))
    v1 = max((v for v in range(top1 + 1) if best[1][v] is not None), key=lambda v: best[1][v])
    low = [ceiling[0], v1]
    for z in range(1, 8):
        low.append(choice[z][low[z]])
    return low + [ceiling[9]]


def _zone6_dark_value(samples, low7, build):
    """Zone 6's low value above the switch: every zone-6 grey that is not bright lies
    below the threshold (interpolated toward Lo[7] across the sector) by LOW_MARGIN,
    clear of the middle band's lower margin."""
    mn, mx = design.SECTORS[build][6]
    need = 0
    for zone, d, v in samples:
        if zone != 6:
            continue
        w = (d - mn) / float(mx - mn)
        hi = (HIGH_LUM[6] * (1 - w) + HIGH_LUM[7] * w) * design.MARGIN_UP / 65536.0
        if v <= hi:
            need = max(need, (v * LOW_MARGIN / (design.MARGIN_DOWN / 65536.0) - low7 * w) / (1 - w))
    return int(need) + 1


def low_lum_tables(cam, build):
    """Low-luminance tables of zones 0-9 (offset BV, value), by the rules above."""
    samples = grey_samples(cam, build)
    constraints = _grey_constraints(samples, build)
    per_bv = []
    for x, y0 in ZONE0_LOW:
        ceiling = [y0 * HIGH_LUM[z] // HIGH_LUM[0] for z in range(9)] + [0]
        ceiling[0] = y0
        per_bv.append(_low_values(constraints, ceiling))
    tables = [list(ZONE0_LOW)]
    tables += [[(x, low[z]) for (x, _), low in zip(ZONE0_LOW, per_bv)] for z in range(1, 9)]
    tables.append(list(ZONE9_LOW))
    low6 = tables[6]
    at_switch = awb_rules.lookup(ZONE6_SWITCH[0], low6)
    # The threshold is lowest where Lo[7] is: the grey must clear it there too.
    dark = max(_zone6_dark_value(samples, min(y for _, y in tables[7]), build), low6[-1][1])
    tables[6] = [low6[0], (ZONE6_SWITCH[0], int(at_switch)), (ZONE6_SWITCH[1], dark),
                 (low6[-1][0], dark)]
    return tables


def coefficient_b():
    """The first build's coefficient curve scaled to pass through the second's quoted
    point (0.21 where the first has 0.28): every inner point keeps its share of the
    first's, so the curve keeps its shape instead of bending at the one quoted point;
    the end points stay pentagons P (0) and Q (1.0)."""
    position, quoted = COEFFICIENT_QUOTED_B
    ratio = quoted / dict(design.COEFFICIENT_A)[position]
    ends = (design.COEFFICIENT_A[0], design.COEFFICIENT_A[-1])
    return [(q16(p), q16(quoted if p == position else c if (p, c) in ends else c * ratio))
            for p, c in design.COEFFICIENT_A]


def table(points):
    return "{%d, {%s}}" % (len(points), ", ".join("{%d, %d}" % p for p in points))


def flash_matrix(cam):
    m = ccm.optimal(cam, spectra.daylight(FLASH_KELVIN))
    out = []
    for row in m:
        a, b = q16(row[0]), q16(row[1])
        out += [a, b, 65536 - a - b]
    return out


def main_a():
    w = sys.stdout.write
    cam = sensor.fit("a")
    w("// Tuning values of the first build that the white-balance library leaves to the\n"
      "// camera module. Included by tuning_a.cc inside its table builder's namespace.\n"
      "//\n"
      "// Generated, do not edit. Regenerate:\n"
      "//   tools/camera-model/gen_awb_open_values.py > camera/awb/tuning/tuning_a_open_values.inc\n"
      "// The flash matrix and the low-luminance thresholds come from the camera sensor\n"
      "// model (tools/camera-model); the rest are rules on the quoted values, explained\n"
      "// in the generator.\n"
      "// Where a table's end points are fixed for the camera module, they stay as they are.\n\n")
    w("// Achromatic box bounds (integer colour units) by offset BV, up to 5 points.\n")
    for name, lo, hi in (("BlueLow", -6, -7), ("GreenLow", -4, -3)):
        w("constexpr AwbTable<5> kOpenBox%s = %s;\n" % (name, table([(BV_BOX[0], lo), (BV_BOX[1], hi)])))
    for name, pts in (("BlueHigh", UPPER_BLUE_A), ("GreenHigh", UPPER_GREEN_A)):
        w("constexpr AwbTable<5> kOpenBox%s = %s;\n" % (name, table(pts)))
    w("\n// Low luminance value of zones 0-9 by offset BV (zone 0 and 9 end points are quoted):\n"
      "// every modelled grey above its zone's threshold, zone 6's raised from BV 5.5.\n")
    w("constexpr AwbTable<5> kOpenLowLum[10] = {\n")
    w(",\n".join("    %s" % table(t) for t in low_lum_tables(cam, "a")) + ",\n};\n\n")
    w("// Division switches (1 = on): middle-band conversion to group 5, dark\n"
      "// conversion to group 4, sky ratio, green ratio.\n"
      "constexpr int32_t kOpenMiddleConversionSwitch = 1;\n"
      "constexpr int32_t kOpenDarkConversionSwitch = 1;\n"
      "constexpr int32_t kOpenSkySwitch = 1;\n"
      "constexpr int32_t kOpenGreenSwitch = 1;\n\n"
      "// Quarter scan in live view (non-zero: one block of each 2 x 2 cell per frame).\n"
      "constexpr int32_t kOpenQuarterScan = 0;\n\n"
      "// Group weights by offset BV whose inner points are chosen here\n"
      "// (groups 0, 3 and 7; their end points are quoted).\n")
    for g, pts in ((0, [(3, 0.01), (7, 0.17)]), (3, [(1, 0.15), (5, 0.3)]), (7, [(3, 0.01), (7, 0.17)])):
        w("constexpr AwbTable<5> kOpenWeightGroup%d = %s;\n"
          % (g, table([(q16(x), q16(y)) for x, y in pts])))
    m = flash_matrix(cam)
    w("\n// Flash colour matrix, row-major Q16 (rows sum to 1.0): the modelled camera's\n"
      "// colour correction under CIE daylight %d K.\n" % FLASH_KELVIN)
    w("constexpr int32_t kOpenFlashMatrix[9] = {%s};\n" % ", ".join(str(v) for v in m))


def temperature_of(cam, key, target):
    """Bisection on the reference-light locus for the temperature where key(gain) = target
    (key falls as the temperature rises)."""
    lo, hi = 1500.0, 15000.0
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        if key(sensor.grey_gain(cam, mid)) > target:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def manual_b(cam_a, cam_b):
    """Lights 1-4: the second camera's grey gain under the light whose grey the first
    camera balances with the first build's gain (matched on the colour axis R/G - B/G)."""
    out = [MANUAL0_LIGHT0_B]
    for gr, gb in MANUAL0_A[1:]:
        t = temperature_of(cam_a, lambda g: 1.0 / g[0] - 1.0 / g[1], 1.0 / gr - 1.0 / gb)
        r, b = sensor.grey_gain(cam_b, t)
        out.append((q16(r), 65536, q16(b)))
    return out + [(65536, 65536, 65536)] * 5


def default_b(cam_b):
    """B of the default gains: the grey on the second camera's locus with the quoted R."""
    out = []
    for r in DEFAULT_R_B:
        t = temperature_of(cam_b, lambda g: -g[0], -r)
        out.append(q16(sensor.grey_gain(cam_b, t)[1]))
    return out


def _nearest_temperature(cam, point):
    """Temperature of the reference light whose grey needs the gain nearest point,
    measured in the camera's own R/G, B/G (the inverse gains)."""
    x, y = 1.0 / point[0], 1.0 / point[1]

    def dist(t):
        gr, gb = sensor.grey_gain(cam, t)
        return (1.0 / gr - x) ** 2 + (1.0 / gb - y) ** 2
    best = min(range(1500, 25001, 250), key=dist)
    lo, hi = max(1500.0, best - 250.0), best + 250.0
    for _ in range(40):
        a, b = lo + (hi - lo) / 3, hi - (hi - lo) / 3
        if dist(a) < dist(b):
            hi = b
        else:
            lo = a
    return 0.5 * (lo + hi)


def pentagon_b(cam_a, cam_b, pentagon):
    """A first-build pentagon carried to the second camera: each vertex keeps its offset
    (in R/G, B/G) from the grey of the reference light nearest it."""
    out = []
    for point in pentagon:
        t = _nearest_temperature(cam_a, point)
        (ar, ab), (br, bb) = sensor.grey_gain(cam_a, t), sensor.grey_gain(cam_b, t)
        x = 1.0 / point[0] + 1.0 / br - 1.0 / ar
        y = 1.0 / point[1] + 1.0 / bb - 1.0 / ab
        out.append((q16(1.0 / x), q16(1.0 / y)))
    return out


SKY_LIGHTS = range(6000, 7501, 100)


def sky_excess(cam, build, t):
    """Pb / Pr - 1 of grey under CIE daylight t after the build's base preset gain."""
    pr, pb = (v / 65536.0 for v in design.PRESET[build])
    gr, gb = sensor.grey_gain(cam, t)
    return (pb / gb) / (pr / gr) - 1.0


def base_gain_8_b(cam_a, cam_b):
    k = sum(sky_excess(cam_a, "a", t) / sky_excess(cam_b, "b", t) for t in SKY_LIGHTS)
    k /= len(SKY_LIGHTS)
    return tuple(q16(1.0 - (1.0 - v) * k) for v in design.BASE_GAIN_8_A)


def main_b():
    w = sys.stdout.write
    cam_a, cam_b = sensor.fit("a"), sensor.fit("b")
    w("// Tuning values of the second build that the white-balance library leaves to the\n"
      "// camera module. Included by tuning_b.cc inside its table builder's namespace.\n"
      "//\n"
      "// Generated, do not edit. Regenerate:\n"
      "//   tools/camera-model/gen_awb_open_values.py --build b > camera/awb/tuning/tuning_b_open_values.inc\n"
      "// Manual lights, default B gains, low-luminance thresholds, gain-limit pentagons and\n"
      "// the flash matrix come from the second camera's sensor model (tools/camera-model);\n"
      "// the rest are rules on the quoted values, explained in the generator.\n"
      "// Where a value is only known to differ from the first build, the first\n"
      "// build's value stands in. Quoted end points stay as quoted.\n\n")
    w("// Upper achromatic box bounds: blueness 9 (not 10) from BV 3.2, greenness 4 at\n"
      "// BV 5.2 and 7.2 (not 5 and 6); lower bounds as in the first build.\n")
    w("constexpr AwbTable<5> kOpenBoxBlueHighB = %s;\n" % table(UPPER_BLUE_B))
    w("constexpr AwbTable<5> kOpenBoxGreenHighB = %s;\n\n" % table(UPPER_GREEN_B))
    w("// Manual table 0, light 0 is quoted (1.0, 1.0, 2.604); lights 1-4 are the second\n"
      "// camera's grey gains under the lights of the first build's lights 1-4, 5-9 unused.\n")
    w("constexpr AwbGain kOpenManual0B[10] = {\n")
    w(",\n".join("    {%d, %d, %d}" % g for g in manual_b(cam_a, cam_b)) + "};\n\n")
    b1, b2 = default_b(cam_b)
    w("// Default gains by BV: R 1.49 ... 1.46 quoted; B the second camera's grey gain with\n"
      "// that R on its daylight locus.\n")
    w("constexpr int32_t kOpenDefaultB1B = %d;\nconstexpr int32_t kOpenDefaultB2B = %d;\n\n" % (b1, b2))
    w("// Gain-limit coefficient by position: 0.21 at 1.0 quoted, the inner points the\n"
      "// first build's scaled by 0.21 / 0.28, the end points (P and Q) the first build's.\n")
    w("constexpr AwbTable<7> kOpenGainLimitCoefficientB = %s;\n\n" % table(coefficient_b()))
    w("// Base gain of group 8 (R, G, B): the first build's (0.74, 1.0, 1.42) with 1 - value\n"
      "// scaled to the second camera's sky ratio of the same daylight.\n")
    w("constexpr AwbGain kOpenBaseGain8B = {%d, %d, %d};\n\n" % base_gain_8_b(cam_a, cam_b))
    w("// Low-temperature limit slopes (types 5, 6, other): the first build's; the factors\n"
      "// 2.45, 2.45, 3.0 are quoted.\n")
    w("constexpr int32_t kOpenLowTempSlopeB[3] = {%s};\n\n"
      % ", ".join(str(q16(v)) for v in LOW_TEMP_SLOPES))
    w("// Low luminance value of zones 0-9 by offset BV, by the same rules on the second\n"
      "// camera's greys (zone 0 and 9 end points are quoted).\n")
    w("constexpr AwbTable<5> kOpenLowLumB[10] = {\n")
    w(",\n".join("    %s" % table(t) for t in low_lum_tables(cam_b, "b")) + ",\n};\n\n")
    w("// Gain-limit pentagons Q and P (R, B gain, Q16): the first build's, each vertex\n"
      "// moved with the grey of its nearest reference light to the second camera.\n")
    for name, poly in (("Q", design.PENTAGON_Q_A), ("P", design.PENTAGON_P_A)):
        w("constexpr AwbPoint kOpenPentagon%sB[5] = {%s};\n"
          % (name, ", ".join("{%d, %d}" % v for v in pentagon_b(cam_a, cam_b, poly))))
    w("\n")
    w("// Flash colour matrix of the second camera module, row-major Q16 (rows sum to 1.0):\n"
      "// its colour correction under CIE daylight %d K.\n" % FLASH_KELVIN)
    w("constexpr int32_t kOpenFlashMatrixB[9] = {%s};\n" % ", ".join(str(v) for v in flash_matrix(cam_b)))


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Writes one white-balance build's open tuning "
                                     "values to standard output.")
    parser.add_argument("--build", choices=("a", "b"), default="a")
    if parser.parse_args().build == "b":
        main_b()
    else:
        main_a()
