#!/usr/bin/env python3
"""Checks the camera model against its sources and the generated files against the model.

Usage: tools/camera-model/check_model.py   (exit status 1 on the first failed check)

- CIE daylight computed from the basis matches colord's tabulated D50 and D65;
- every reconstructed ColorChecker reflectance has the published CIELAB values;
- each build's fitted sensor needs exactly that build's base preset gain for grey
  under its reference light;
- the rules the open values are chosen by hold for both builds' cameras: a grey
  under every modelled light (blackbody 2300-7500 K, CIE daylight 4000-7500 K,
  F1-F12), at offset BV 0 ... 9 and grey levels one stop either side of the AE
  target, is divided as the rules in gen_awb_open_values.py intend (never into
  group 9 where the low threshold could count it; in the middle band wherever
  the middle map counts it whole); the reference-light locus 2300-7500 K lies
  inside pentagon P and daylight 5000-7500 K inside pentagon Q, and so does the
  base preset gain; its greys lie in hue zones 0-7, never in zone 8; the grey of
  every lamp F1-F12 lies inside the first build's P (reported for the second),
  and that of every lamp green of the blackbody locus on the green side of zone 6;
- each build's camera keeps to its own quoted colour-temperature table: every
  point within the fit's tolerance, or one the band family is known not to reach
  (sensor.TABLE_MISS_ALLOWED) within the miss allowed there;
- no term of a fit rewards what the simulator scores: each build's quoted-matrix
  light is the one its own table gives the matrix's axis point, and the colour
  matrices are fitted on surfaces the simulator does not score (none of its
  chart patches, test colour samples or white among them);
- every generated file in the tree is what its generator writes today.
"""

import argparse
import contextlib
import io
import os
import runpy
import sys

import awb_design as design
import awb_rules
import colour
import gen_awb_open_values as open_values
import gen_scene_data as scene_data
import model_lights
import sensor
import wavelength_data as spectra
import surfaces

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATED = [
    (["gen_accm_seed.py"], "camera/accm/accm_seed_tables.cc"),
    (["gen_awb_open_values.py"], "camera/awb/tuning/tuning_a_open_values.inc"),
    (["gen_awb_open_values.py", "--build", "b"], "camera/awb/tuning/tuning_b_open_values.inc"),
    (["gen_scene_data.py"], "tools/awb-sim/scene_data.cc"),
    (["gen_scene_data.py", "--build", "b"], "tools/awb-sim/scene_data_b.cc"),
]


def check(ok, what):
    print("%s  %s" % ("ok  " if ok else "FAIL", what))
    if not ok:
        sys.exit(1)


def daylight_matches_tables():
    for name, kelvin in (("D50", 5003), ("D65", 6504)):
        computed = spectra.daylight(kelvin)
        table = spectra.illuminant_file(name)
        # colord scales its tables to 1.0 at 560 nm, the CIE basis to 100.
        k = table[36] / computed[36]
        worst = max(abs(a * k - b) / b for a, b in zip(computed, table) if b > 0.05)
        check(worst < 0.01, "CIE daylight %d K against colord's %s (worst %.4f)" % (kelvin, name, worst))


def chart_keeps_its_lab():
    d50 = spectra.illuminant_file("D50")
    white = colour.white(d50)
    worst = 0.0
    for (pid, r), (_, l, a, b) in zip(surfaces.colorchecker(), spectra.colorchecker_lab()):
        lab = colour.lab(colour.xyz(d50, r), white)
        worst = max(worst, max(abs(x - y) for x, y in zip(lab, (l, a, b))))
    check(worst < 0.01, "ColorChecker reflectances reproduce their CIELAB (worst %.5f)" % worst)


def presets_hold():
    for build, (preset, _) in sorted(sensor.BUILDS.items()):
        cam = sensor.fit(build)
        r, g, b = cam.response(spectra.natural_light(sensor.reference_temperature(build)),
                               [1.0] * len(spectra.WAVELENGTHS))
        err = max(abs(g / r - preset[0]), abs(g / b - preset[1]))
        check(err < 1e-9, "build %s: grey under the reference light needs the preset gain" % build)


BV_STEPS = [i * 65536 // 20 for i in range(0, 181)]   # offset BV 0 ... 9 in 0.05 steps


def _share(counts):
    """Share of a block's counts that land in groups the mix evaluates (not 9)."""
    total = sum(s for _, _, s in counts)
    return sum(s for _, g, s in counts if g != 9) / total if total else 0.0


def _alternative_share(build, band, zone, obv):
    (l1, l2), shares = awb_rules.levels(obv)
    m = design.MAPS[build][band][zone]
    return _share([(band, m[l1], shares[0]), (band, m[l2], shares[1])])


def grey_fault(build, zone, counts, obv):
    """What is wrong with one grey's division, or None (see the rules of the open values)."""
    bands = set(band for band, _, _ in counts)
    if zone == 9:
        return None if bands == {"middle"} and _share(counts) == 1 else "achromatic grey not in group 1"
    if zone == 8 or bands == {"bright"}:
        return None  # decided by quoted values alone
    middle = _alternative_share(build, "middle", zone, obv)
    dark = _alternative_share(build, "dark", zone, obv)
    share = _share(counts)
    if middle == 1 and ("middle" not in bands or "dark" in bands):
        # Above the zone-6 switch its raised threshold reaches over the sector edges.
        if not (dark == 1 and obv >= open_values.ZONE6_SWITCH[1] and share == 1):
            return "not in the middle band (share %.2f)" % share
    elif middle < 1 and dark == 1 and bands != {"dark"}:
        return "not in the dark band where only it counts the grey (share %.2f)" % share
    elif share == 0 and max(middle, dark) > 0:
        return "thrown into group 9"
    return None


def greys_divided_as_intended():
    for build in sorted(sensor.BUILDS):
        cam = sensor.fit(build)
        low = open_values.low_lum_tables(cam, build)
        box = ((open_values.UPPER_BLUE_A, open_values.UPPER_GREEN_A) if build == "a" else
               (open_values.UPPER_BLUE_B, open_values.UPPER_GREEN_B))
        faults, quoted = [], 0
        for kind, kelvin, spd in model_lights.lights():
            rgb = cam.response(spd, [1.0] * len(spd))
            for level in open_values.GREY_LEVELS:
                block = awb_rules.grey_block(build, rgb, level)
                for obv in BV_STEPS:
                    zone, counts = awb_rules.divide(build, block, obv, low, box)
                    fault = grey_fault(build, zone, counts, obv)
                    if fault:
                        faults.append("%s %d K, G %d, BV %.2f, zone %d: %s"
                                      % (kind, kelvin, level, obv / 65536.0, zone, fault))
                    elif _share(counts) < 1:
                        quoted += 1
        for f in faults[:10]:
            print("      " + f)
        check(not faults, "build %s: every modelled grey divided as the rules intend (%d faults; "
              "%d cases partly discarded by quoted maps and thresholds alone)"
              % (build, len(faults), quoted))


def pentagons(build):
    if build == "a":
        return design.PENTAGON_P_A, design.PENTAGON_Q_A
    cam_a, cam_b = sensor.fit("a"), sensor.fit("b")
    return tuple([(r / 65536.0, b / 65536.0) for r, b in open_values.pentagon_b(cam_a, cam_b, poly)]
                 for poly in (design.PENTAGON_P_A, design.PENTAGON_Q_A))


def locus_inside_gain_limit():
    for build in sorted(sensor.BUILDS):
        cam = sensor.fit(build)
        p, q = pentagons(build)
        worst_p = max(awb_rules.outside_by(sensor.grey_gain(cam, t), p) for t in sensor.LOCUS_P)
        worst_q = max(awb_rules.outside_by(sensor.grey_gain(cam, t), q) for t in sensor.LOCUS_Q)
        check(worst_p < 0, "build %s: locus 2300-7500 K inside pentagon P (closest %.3f)"
              % (build, -worst_p))
        check(worst_q < 0, "build %s: daylight 5000-7500 K inside pentagon Q (closest %.3f)"
              % (build, -worst_q))
        lamps = ["F%d" % n for n in range(1, 13)
                 if awb_rules.outside_by(sensor.grey_gain_under(cam, spectra.fluorescent(n)), p) > 0]
        if build == "a":
            check(not lamps, "build a: the grey of every lamp F1-F12 inside pentagon P")
        else:
            # Reported only: the second build's P is the first's carried along the locus.
            print("info  build b: fluorescent lamps whose grey lies outside P: %s"
                  % (" ".join(lamps) or "none"))
        green = min(sensor.green_clearance(cam, n, build) for n in sensor.green_lamps())
        check(green > 0, "build %s: lamps green of the blackbody locus on the green side of zone 6 "
              "(closest %.1f deg)" % (build, green))
        clear = [c for c in (sensor.hue_clearance(cam, t, build) for t in sensor.LOCUS_P)
                 if c is not None]
        check(min(clear) > 0, "build %s: locus 2300-7500 K clear of zone 8 (closest %.1f deg)"
              % (build, min(clear)))
        preset = tuple(v / 65536.0 for v in design.PRESET[build])
        check(awb_rules.outside_by(preset, q) < 0, "build %s: base preset gain inside Q" % build)


def cameras_keep_their_tables():
    for build in sorted(sensor.BUILDS):
        allowed = sensor.TABLE_MISS_ALLOWED[build]
        worst = []
        for kelvin, miss in sensor.table_misses(sensor.fit(build)):
            limit = allowed.get(kelvin, sensor.TABLE_TOLERANCE)
            print("      build %s %4d K: miss %+.4f (allowed %.3f)" % (build, kelvin, miss, limit))
            worst.append(abs(miss) - limit)
        check(max(worst) <= 0, "build %s: the camera keeps to its own colour-temperature table" % build)


def fits_use_their_own_data():
    for build in sorted(sensor.BUILDS):
        axis_point = sensor.SEED_AXIS[2] / 65536.0 - sensor.SEED_SHIFT
        kelvin = sensor.ct_of_axis(axis_point, build)
        check(sensor.matrix_kelvin(build) == kelvin,
              "build %s: the quoted matrix's light, %.0f K, is its own table's" % (build, kelvin))
    scored = [r for _, r in scene_data.surface_list()]
    training = surfaces.training_set()
    # Greys of two charts may be alike; a scored surface itself must not be among them.
    nearest = min(max(abs(a - b) for a, b in zip(t, r)) for t in training for r in scored)
    check(len(training) > 2 * len(scored) and nearest > 1e-6,
          "colour matrices fitted on %d surfaces, none of the simulator's %d (nearest differs "
          "by %.3f in reflectance)" % (len(training), len(scored), nearest))


def generated_files_current():
    here = os.path.dirname(os.path.abspath(__file__))
    for args, path in GENERATED:
        # In this process, so that every generator shares the fitted sensors.
        out, saved = io.StringIO(), sys.argv
        sys.argv = [os.path.join(here, args[0])] + args[1:]
        try:
            with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
                runpy.run_path(sys.argv[0], run_name="__main__")
        finally:
            sys.argv = saved
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            check(f.read() == out.getvalue(), "%s is current" % path)


if __name__ == "__main__":
    argparse.ArgumentParser(description="Checks the camera model against its sources and the "
                            "generated files against the model; exit status 1 on the first "
                            "failed check.").parse_args()
    daylight_matches_tables()
    chart_keeps_its_lab()
    presets_hold()
    greys_divided_as_intended()
    locus_inside_gain_limit()
    cameras_keep_their_tables()
    fits_use_their_own_data()
    generated_files_current()
