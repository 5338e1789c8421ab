#!/usr/bin/env python3
"""Checks the camera model against its sources and the generated files against the model.

Usage: tools/camera-model/check_model.py   (exit status 1 on the first failed check)

- CIE daylight computed from the basis matches colord's tabulated D50 and D65;
- every reconstructed ColorChecker reflectance has the published CIELAB values;
- each build's fitted sensor needs exactly that build's base preset gain for grey
  under its reference light;
- every generated file in the tree is what its generator writes today.
"""

import os
import subprocess
import sys

import colour
import sensor
import wavelength_data as spectra
import surfaces

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
GENERATED = [
    (["gen_accm_seed.py"], "camera/accm/accm_seed_tables.cc"),
    (["gen_awb_open_values.py"], "camera/awb/tuning_a_open_values.inc"),
    (["gen_awb_open_values.py", "--build", "b"], "camera/awb/tuning_b_open_values.inc"),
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


def generated_files_current():
    here = os.path.dirname(os.path.abspath(__file__))
    for args, path in GENERATED:
        out = subprocess.run([sys.executable, os.path.join(here, args[0])] + args[1:],
                             capture_output=True, text=True, check=True).stdout
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            check(f.read() == out, "%s is current" % path)


if __name__ == "__main__":
    daylight_matches_tables()
    chart_keeps_its_lab()
    presets_hold()
    generated_files_current()
