#!/usr/bin/env python3
"""Writes camera/awb/tuning_a_open_values.inc, the first build's open tuning values.

Usage: tools/camera-model/gen_awb_open_values.py > camera/awb/tuning_a_open_values.inc

Only the flash colour matrix depends on the light's spectrum, so only it comes
from the sensor model: the camera's optimal colour correction matrix (the same
fit as the colour-matrix seed tables) under the flash, modelled as CIE daylight
at 5500 K (the photographic-daylight stand-in for electronic flash). The other
values are rules on the quoted values, written out here so that one command
regenerates the whole file:
- the achromatic box and the group weight tables keep the quoted end points
  only (a straight line between them; the model gives no reason for a bend);
- zones 1-8 take zone 0's low-luminance table scaled by their quoted high
  values (H[z] / H[0], truncated), so every zone keeps the same band proportions;
- all four division switches are on and live view scans the full grid, the
  behaviour every quoted table is written for.
"""

import sys

import ccm
import sensor
import spectra

FLASH_KELVIN = 5500
HIGH_LUM = [800, 2000, 2700, 2500, 2100, 1500, 750, 510, 380, 950]
ZONE0_LOW = [(275251, 450), (537395, 700)]   # BV 4.2 ... 8.2
ZONE9_LOW = [(-85196, 20), (373555, 50)]     # BV -1.3 ... 5.7
BV_BOX = (-117964, 471859)                   # BV -1.8 ... 7.2


def table(points):
    return "{%d, {%s}}" % (len(points), ", ".join("{%d, %d}" % p for p in points))


def q16(v):
    return int(round(v * 65536))


def flash_matrix():
    cam = sensor.fit()
    m = ccm.optimal(cam, spectra.daylight(FLASH_KELVIN))
    out = []
    for row in m:
        a, b = q16(row[0]), q16(row[1])
        out += [a, b, 65536 - a - b]
    return out


def main():
    w = sys.stdout.write
    w("// Tuning values of the first build that the white-balance design leaves to the\n"
      "// camera module. Included by tuning_a.cc inside its table builder's namespace.\n"
      "//\n"
      "// Generated, do not edit. Regenerate:\n"
      "//   tools/camera-model/gen_awb_open_values.py > camera/awb/tuning_a_open_values.inc\n"
      "// The flash matrix comes from the camera sensor model (tools/camera-model); the\n"
      "// rest are rules on the quoted values, explained in the generator.\n"
      "// Where a table's end points are quoted by the design, they stay as quoted.\n\n")
    w("// Achromatic box bounds (integer colour units) by offset BV, up to 5 points.\n")
    for name, lo, hi in (("BlueLow", -6, -7), ("BlueHigh", 8, 10), ("GreenLow", -4, -3),
                         ("GreenHigh", 2, 6)):
        w("constexpr AwbTable<5> kOpenBox%s = %s;\n" % (name, table([(BV_BOX[0], lo), (BV_BOX[1], hi)])))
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
      "// Group weights by offset BV whose inner points the design leaves open\n"
      "// (groups 0, 3 and 7; their end points are quoted).\n")
    for g, pts in ((0, [(3, 0.01), (7, 0.17)]), (3, [(1, 0.15), (5, 0.3)]), (7, [(3, 0.01), (7, 0.17)])):
        w("constexpr AwbTable<5> kOpenWeightGroup%d = %s;\n"
          % (g, table([(x * 65536, int(y * 65536)) for x, y in pts])))
    m = flash_matrix()
    w("\n// Flash colour matrix, row-major Q16 (rows sum to 1.0): the modelled camera's\n"
      "// colour correction under CIE daylight %d K.\n" % FLASH_KELVIN)
    w("constexpr int32_t kOpenFlashMatrix[9] = {%s};\n" % ", ".join(str(v) for v in m))


if __name__ == "__main__":
    main()
