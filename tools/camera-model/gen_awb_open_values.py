#!/usr/bin/env python3
"""Writes the white-balance builds' open tuning values.

Usage: tools/camera-model/gen_awb_open_values.py > camera/awb/tuning_a_open_values.inc
       tools/camera-model/gen_awb_open_values.py --build b > camera/awb/tuning_b_open_values.inc

First build: only the flash colour matrix depends on the light's spectrum, so
only it comes from the sensor model: the camera's optimal colour correction
matrix (the same fit as the colour-matrix seed tables) under the flash,
modelled as CIE daylight at 5500 K (the photographic-daylight stand-in for
electronic flash). The other values are rules on the quoted values, written out
here so that one command regenerates the whole file:
- the upper achromatic-box bounds take the inner points the second build's
  description implies for the first (blueness 10 from BV 3.2, greenness 5 at
  5.2), the lower bounds and the group weight tables keep the quoted end points
  only (a straight line between them; the model gives no reason for a bend);
- zones 1-8 take zone 0's low-luminance table scaled by their quoted high
  values (H[z] / H[0], truncated), so every zone keeps the same band proportions;
- all four division switches are on and live view scans the full grid, the
  behaviour every quoted table is written for.
"""

import sys

import ccm
import sensor
import wavelength_data as spectra

FLASH_KELVIN = 5500
HIGH_LUM = [800, 2000, 2700, 2500, 2100, 1500, 750, 510, 380, 950]
ZONE0_LOW = [(275251, 450), (537395, 700)]   # BV 4.2 ... 8.2
ZONE9_LOW = [(-85196, 20), (373555, 50)]     # BV -1.3 ... 5.7
BV_BOX = (-117964, 471859)                   # BV -1.8 ... 7.2
BV_3_2, BV_5_2 = 209715, 340787
UPPER_BLUE_A = [(BV_BOX[0], 8), (BV_3_2, 10), (BV_BOX[1], 10)]
UPPER_GREEN_A = [(BV_BOX[0], 2), (BV_5_2, 5), (BV_BOX[1], 6)]
UPPER_BLUE_B = [(BV_BOX[0], 8), (BV_3_2, 9), (BV_BOX[1], 9)]
UPPER_GREEN_B = [(BV_BOX[0], 2), (BV_5_2, 4), (BV_BOX[1], 4)]
# First build's manual lights 0-4 and default gains (R, B at BV 4.0 and 7.0).
MANUAL0_A = [(1.25, 2.331), (1.786, 2.004), (1.786, 2.004), (2.0, 1.541), (2.331, 1.374)]
MANUAL0_LIGHT0_B = (65536, 65536, 170655)    # quoted (1.0, 1.0, 2.604)
DEFAULT_R_B = (1.49, 1.46)                   # quoted default R gains of the second build
# Gain-limit coefficient of the first build with the second's quoted point at 1.0.
COEFFICIENT_B = [(-52428, 0), (65536, 13762), (131072, 27525), (196608, 35389), (340787, 49152),
                 (406323, 55705), (537395, 65536)]
LOW_TEMP_SLOPES = (0.74, 0.74, 0.9)           # the first build's, for the second's quoted limits


def table(points):
    return "{%d, {%s}}" % (len(points), ", ".join("{%d, %d}" % p for p in points))


def q16(v):
    return int(round(v * 65536))


def flash_matrix(cam):
    m = ccm.optimal(cam, spectra.daylight(FLASH_KELVIN))
    out = []
    for row in m:
        a, b = q16(row[0]), q16(row[1])
        out += [a, b, 65536 - a - b]
    return out


def main_a():
    w = sys.stdout.write
    w("// Tuning values of the first build that the white-balance library leaves to the\n"
      "// camera module. Included by tuning_a.cc inside its table builder's namespace.\n"
      "//\n"
      "// Generated, do not edit. Regenerate:\n"
      "//   tools/camera-model/gen_awb_open_values.py > camera/awb/tuning_a_open_values.inc\n"
      "// The flash matrix comes from the camera sensor model (tools/camera-model); the\n"
      "// rest are rules on the quoted values, explained in the generator.\n"
      "// Where a table's end points are fixed for the camera module, they stay as they are.\n\n")
    w("// Achromatic box bounds (integer colour units) by offset BV, up to 5 points.\n")
    for name, lo, hi in (("BlueLow", -6, -7), ("GreenLow", -4, -3)):
        w("constexpr AwbTable<5> kOpenBox%s = %s;\n" % (name, table([(BV_BOX[0], lo), (BV_BOX[1], hi)])))
    for name, pts in (("BlueHigh", UPPER_BLUE_A), ("GreenHigh", UPPER_GREEN_A)):
        w("constexpr AwbTable<5> kOpenBox%s = %s;\n" % (name, table(pts)))
    w("\n// Low luminance value of zones 0-9 by offset BV (zone 0 and 9 end points are quoted).\n")
    w("constexpr AwbTable<5> kOpenLowLum[10] = {\n")
    for z in range(9):
        pts = [(x, y * HIGH_LUM[z] // HIGH_LUM[0]) for x, y in ZONE0_LOW]
        w("    %s,\n" % table(pts))
    w("    %s,\n};\n\n" % table(ZONE9_LOW))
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
          % (g, table([(x * 65536, int(y * 65536)) for x, y in pts])))
    m = flash_matrix(sensor.fit("a"))
    w("\n// Flash colour matrix, row-major Q16 (rows sum to 1.0): the modelled camera's\n"
      "// colour correction under CIE daylight %d K.\n" % FLASH_KELVIN)
    w("constexpr int32_t kOpenFlashMatrix[9] = {%s};\n" % ", ".join(str(v) for v in m))


def grey_gain(cam, temperature):
    r, g, b = cam.response(spectra.natural_light(temperature), [1.0] * len(spectra.WAVELENGTHS))
    return g / r, g / b


def temperature_of(cam, key, target):
    """Bisection on the reference-light locus for the temperature where key(gain) = target
    (key falls as the temperature rises)."""
    lo, hi = 1500.0, 15000.0
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        if key(grey_gain(cam, mid)) > target:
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
        r, b = grey_gain(cam_b, t)
        out.append((q16(r), 65536, q16(b)))
    return out + [(65536, 65536, 65536)] * 5


def default_b(cam_b):
    """B of the default gains: the grey on the second camera's locus with the quoted R."""
    out = []
    for r in DEFAULT_R_B:
        t = temperature_of(cam_b, lambda g: -g[0], -r)
        out.append(q16(grey_gain(cam_b, t)[1]))
    return out


def main_b():
    w = sys.stdout.write
    cam_a, cam_b = sensor.fit("a"), sensor.fit("b")
    w("// Tuning values of the second build that the white-balance library leaves to the\n"
      "// camera module. Included by tuning_b.cc inside its table builder's namespace.\n"
      "//\n"
      "// Generated, do not edit. Regenerate:\n"
      "//   tools/camera-model/gen_awb_open_values.py --build b > camera/awb/tuning_b_open_values.inc\n"
      "// Manual lights, default B gains and the flash matrix come from the second camera's\n"
      "// sensor model (tools/camera-model); the rest are rules on the quoted values.\n"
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
    w("// Gain-limit coefficient by position: 0.21 at 1.0 quoted, the other points the\n"
      "// first build's.\n")
    w("constexpr AwbTable<7> kOpenGainLimitCoefficientB = %s;\n\n" % table(COEFFICIENT_B))
    w("// Low-temperature limit slopes (types 5, 6, other): the first build's; the factors\n"
      "// 2.45, 2.45, 3.0 are quoted.\n")
    # Truncated to Q16 as the first build's table writes them, so the raw words agree.
    w("constexpr int32_t kOpenLowTempSlopeB[3] = {%s};\n\n"
      % ", ".join(str(int(v * 65536)) for v in LOW_TEMP_SLOPES))
    w("// Flash colour matrix of the second camera module, row-major Q16 (rows sum to 1.0):\n"
      "// its colour correction under CIE daylight %d K.\n" % FLASH_KELVIN)
    w("constexpr int32_t kOpenFlashMatrixB[9] = {%s};\n" % ", ".join(str(v) for v in flash_matrix(cam_b)))


if __name__ == "__main__":
    if sys.argv[1:] == ["--build", "b"]:
        main_b()
    else:
        main_a()
