#!/usr/bin/env python3
"""Writes camera/accm/accm_seed_tables.cc, the colour-matrix seed tables.

Usage: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc
       tools/camera-model/gen_accm_seed.py --camera a > FILE   (by the same rule for the
       first camera, to measure what the shared table costs it)

The rule of the seed tables. The quoted colour axis belongs to the second
camera: its points less the reference shift are that camera's colour-
temperature thresholds at 7500, 4000, 2800 and 2300 K, to one unit. So entry
k's light is the reference light (blackbody below 5000 K, CIE daylight above)
of the temperature the second camera's own table gives the entry's axis point
(7500, 6375, 4975, 4000, 3309, 2800, 2300 K), and its matrices are the second
camera's: the bright matrix the inverse of its optimal CCM under that light
(ccm.py: fitted on the training surfaces, never on the chart or the test
colour samples the simulator scores), the dim matrix the inverse of the CCM
desaturated to DIM_STRENGTH, a strength fitted to the one dim matrix the
library's tuning quotes (still table, entry 2: the strength whose matrix
renders the training surfaces under that entry's light as the quoted matrix
does), which is then used as quoted. The movie table holds the same matrices
desaturated further by MOVIE_STRENGTH. Decimal values become Q16 by the one
rule of both libraries (fixed_point.py: truncated toward zero).

The library and its tables are one deliverable for both camera modules, so the
first camera is rendered with the second's matrices. What that costs it is
awb-sim --build a with this library beside one built from the table this rule
makes from the first camera (--camera a: its own table's lights, its own
matrices).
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
    """The strength whose desaturated matrix renders the white-balanced training surfaces
    under entry 2's light closest (least squares of their linear RGB) to what the quoted
    dim matrix renders: matrices are compared by what they do to colours, since element
    by element a small row change can hide a large change of rendered colour."""
    moments = ccm.balanced_moments(cam, light)
    quoted = linalg.inverse(QUOTED_DIM_ENTRY2)
    best = None
    for i in range(0, 1201):
        s = i / 1000.0
        err = ccm.rendering_difference(ccm.desaturated(optimal_entry2, s), quoted, moments)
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
        lines += ["        // entry %d: the %.0f K reference light" % (k, t),
                  "        {%d, %d, %d," % (x, low, high),
                  "         // dim", c_matrix(dim) + ",",
                  "         // bright", c_matrix(bright) + "},"]
    lines += ["        {0, 0, 0, {0}, {0}},  // unused", "    },", "};", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="Writes the colour-matrix seed tables to standard "
                                     "output.")
    parser.add_argument("--camera", choices=sorted(sensor.BUILDS), default=sensor.SEED_CAMERA,
                        help="the camera whose model and table make the seeds (default: the "
                        "one the seed axis belongs to)")
    camera = parser.parse_args().camera
    cam = sensor.fit(camera)
    temps = [sensor.seed_light(x, camera) for x in AXIS]
    light2 = spectra.natural_light(temps[2])
    dim_strength, residual = fit_dim_strength(cam, light2, ccm.optimal(cam, light2))
    still = entry_matrices(cam, temps, dim_strength, 1.0)
    quoted = q16_rows(QUOTED_DIM_ENTRY2)
    still[2] = (quoted, still[2][1])
    movie = entry_matrices(cam, temps, dim_strength, MOVIE_STRENGTH)
    out = sys.stdout
    out.write("// Colour-matrix seed tables of the modelled camera: generated, do not edit.\n")
    out.write("// Regenerate: tools/camera-model/gen_accm_seed.py > camera/accm/accm_seed_tables.cc\n")
    out.write("// Camera %s's sensor bands (centre, width nm): %s; dim strength %.3f (fit residual %.4f);\n"
              % (camera, ", ".join("%.1f" % p for p in cam.params), dim_strength, residual))
    out.write("// still entry 2's dim matrix is the tuning's own, the rest come from the model.\n")
    out.write('#include "accm_api.h"\n\nextern "C" {\n\n')
    out.write(c_table("gstAccmSeedTable", temps, still,
                      "Still capture: matrices at full strength."))
    out.write("\n")
    out.write(c_table("gstAccmSeedTableMovie", temps, movie,
                      "Movie: the still matrices desaturated to %.2f." % MOVIE_STRENGTH))
    out.write('\n}  // extern "C"\n')


if __name__ == "__main__":
    main()
