#!/usr/bin/env python3
"""Writes camera/accm/accm_seed_tables.cc, the colour-matrix seed tables.

Usage: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc

Entry k's light is the reference light (blackbody below 5000 K, CIE daylight
above) whose grey the modelled sensor puts at the entry's colour-axis point.
The bright matrix of an entry is the inverse of the camera's optimal CCM under
that light; the dim matrix the inverse of the CCM desaturated to DIM_STRENGTH,
a strength fitted to the one dim matrix the library's tuning quotes (still
table, entry 2: the strength whose matrix renders the ColorChecker under that
entry's light as the quoted matrix does), which is then used as quoted. The movie table holds the same
matrices desaturated further by MOVIE_STRENGTH. Decimal values become Q16 by
the one rule of both libraries (fixed_point.py: truncated toward zero).

The library and its tables are one deliverable for both camera modules: the
second camera's sensor is fitted so that its own colour correction under the
light whose grey it puts at each axis point is the table's (sensor.py), so the
matrices come from the first camera alone.
"""

import argparse
import sys

import ccm
from fixed_point import q16
import linalg
import sensor
import wavelength_data as spectra

REFERENCE_GAIN = sensor.SEED_REFERENCE_GAIN
AXIS = sensor.SEED_AXIS
BV_DAY = (q16(3.3), q16(4.3))
BV_INDOOR = (q16(-1.6), q16(-0.1))
QUOTED_DIM_ENTRY2 = [[0.681, 0.315, 0.004], [0.121, 0.890, -0.011], [0.027, 0.359, 0.614]]
MOVIE_STRENGTH = 0.85


def fit_dim_strength(cam, light, optimal_entry2):
    """The strength whose desaturated matrix renders the white-balanced chart under
    entry 2's light closest (least squares over the 24 patches' linear RGB) to what the
    quoted dim matrix renders: matrices are compared by what they do to colours, since
    element by element a small row change can hide a large change of rendered colour."""
    chart = ccm.balanced_chart(cam, light)
    quoted = [linalg.matvec(linalg.inverse(QUOTED_DIM_ENTRY2), c) for c in chart]
    best = None
    for i in range(0, 1201):
        s = i / 1000.0
        m = ccm.desaturated(optimal_entry2, s)
        err = sum((a - b) ** 2 for c, q in zip(chart, quoted)
                  for a, b in zip(linalg.matvec(m, c), q)) / len(chart)
        if best is None or err < best[0]:
            best = (err, s)
    return best[1], best[0] ** 0.5


def q16_rows(m):
    """Q16 rows whose last element makes the row sum exactly 1.0."""
    out = []
    for row in m:
        a, b = (q16(v) for v in row[:2])
        out += [a, b, 65536 - a - b]
    return out


def entry_matrices(cam, temperatures, dim_strength, strength):
    out = []
    for t in temperatures:
        best = ccm.optimal(cam, spectra.natural_light(t))
        bright = linalg.inverse(ccm.desaturated(best, strength))
        dim = linalg.inverse(ccm.desaturated(best, strength * dim_strength))
        out.append((q16_rows(dim), q16_rows(bright)))
    return out


def c_matrix(words):
    rows = [", ".join("%d" % v for v in words[r * 3:r * 3 + 3]) for r in range(3)]
    return "         {" + ",\n          ".join(rows) + "}"


def c_table(name, temps, mats, note):
    lines = ["// %s" % note, "const AccmSeedTable %s = {" % name,
             "    %d,  // entries" % len(AXIS),
             "    {%d, %d, %d},  // reference inverse gains R, G, B" % REFERENCE_GAIN,
             "    {"]
    for k, (x, t, (dim, bright)) in enumerate(zip(AXIS, temps, mats)):
        low, high = BV_DAY if k < 4 else BV_INDOOR
        lines += ["        // entry %d: grey of the %.0f K reference light" % (k, t),
                  "        {%d, %d, %d," % (x, low, high),
                  "         // dim", c_matrix(dim) + ",",
                  "         // bright", c_matrix(bright) + "},"]
    lines += ["        {0, 0, 0, {0}, {0}},  // unused", "    },", "};", ""]
    return "\n".join(lines)


def main():
    cam = sensor.fit()
    temps = [sensor.seed_temperature(cam, x / 65536.0) for x in AXIS]
    light2 = spectra.natural_light(temps[2])
    dim_strength, residual = fit_dim_strength(cam, light2, ccm.optimal(cam, light2))
    still = entry_matrices(cam, temps, dim_strength, 1.0)
    quoted = q16_rows(QUOTED_DIM_ENTRY2)
    still[2] = (quoted, still[2][1])
    movie = entry_matrices(cam, temps, dim_strength, MOVIE_STRENGTH)
    out = sys.stdout
    out.write("// Colour-matrix seed tables of the modelled camera: generated, do not edit.\n")
    out.write("// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc\n")
    out.write("// Sensor bands (centre, width nm): %s; dim strength %.3f (fit residual %.4f);\n"
              % (", ".join("%.1f" % p for p in cam.params), dim_strength, residual))
    out.write("// still entry 2's dim matrix is the tuning's own, the rest come from the model.\n")
    out.write('#include "accm_api.h"\n\nextern "C" {\n\n')
    out.write(c_table("gstAccmSeedTable", temps, still,
                      "Still capture: matrices at full strength."))
    out.write("\n")
    out.write(c_table("gstAccmSeedTableMovie", temps, movie,
                      "Movie: the still matrices desaturated to %.2f." % MOVIE_STRENGTH))
    out.write('\n}  // extern "C"\n')


if __name__ == "__main__":
    argparse.ArgumentParser(description="Writes the colour-matrix seed tables to standard "
                            "output.").parse_args()
    main()
