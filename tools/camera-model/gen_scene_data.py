#!/usr/bin/env python3
"""Writes tools/awb-sim/scene_data.cc: what the modelled sensor sees.

Usage: tools/camera-model/gen_scene_data.py > tools/awb-sim/scene_data.cc
       tools/camera-model/gen_scene_data.py --build b > tools/awb-sim/scene_data_b.cc

For every light of the simulator (blackbody 2300-7500 K and CIE daylight
4000-7500 K in 100 K steps, CIE F1-F12) the linear camera RGB of every surface
(24 ColorChecker patches, the 14 CIE test colour samples, a perfect white),
scaled so that the white's G is 1.0; and, per surface, its CIELAB and linear
sRGB under D65 (the colours a D65 display should show). With --build b the
file holds only the lights as the second build's camera sees them.
"""

import argparse
import sys

import colour
import linalg
import model_lights
import sensor
import wavelength_data as spectra
import surfaces


def surface_list():
    out = list(surfaces.colorchecker()) + list(spectra.test_colour_samples())
    out.append(("white", [1.0] * len(spectra.WAVELENGTHS)))
    return out


def fmt(v):
    return "%.6ff" % v


def write_truth(out, surf):
    d65 = spectra.illuminant_file("D65")
    white = colour.white(d65)
    out.write("const char* const kSurfaceNames[kSurfaceCount] = {\n")
    out.write("".join('    "%s",\n' % name for name, _ in surf))
    out.write("};\n\n// CIELAB (D65 white) and linear sRGB of each surface under D65.\n")
    out.write("const SurfaceTruth kSurfaceTruth[kSurfaceCount] = {\n")
    for name, r in surf:
        x = colour.xyz(d65, r)
        lab = colour.lab(x, white)
        rgb = linalg.matvec(colour.XYZ_TO_SRGB, x)
        out.write("    {{%s}, {%s}},  // %s\n" % (", ".join(fmt(v) for v in lab),
                                                 ", ".join(fmt(v) for v in rgb), name))
    out.write("};\n\n")


def write_lights(out, cam, surf, name):
    ls = model_lights.lights()
    out.write("const SimLight %s[kLightCount] = {\n" % name)
    for kind, t, spd in ls:
        w = cam.response(spd, [1.0] * len(spd))
        out.write('    {"%s", %d, {\n' % (kind, t))
        for _, r in surf:
            rgb = [c / w[1] for c in cam.response(spd, r)]
            out.write("        {%s},\n" % ", ".join(fmt(v) for v in rgb))
        out.write("    }},\n")
    out.write("};\n")
    sys.stderr.write("%d surfaces, %d lights\n" % (len(surf), len(ls)))


def main():
    parser = argparse.ArgumentParser(description="Writes awb-sim's scene data (what one build's "
                                     "modelled sensor sees) to standard output.")
    parser.add_argument("--build", choices=("a", "b"), default="a")
    build = parser.parse_args().build
    cam = sensor.fit(build)
    surf = surface_list()
    out = sys.stdout
    suffix = "" if build == "a" else "_" + build
    out.write("// Modelled sensor responses of the simulator's surfaces (camera of build %s):\n" % build)
    out.write("// generated, do not edit. Regenerate:\n")
    out.write("//   tools/camera-model/gen_scene_data.py%s > tools/awb-sim/scene_data%s.cc\n"
              % ("" if build == "a" else " --build " + build, suffix))
    out.write('#include "scene_data.h"\n\n')
    if build == "a":
        write_truth(out, surf)
    write_lights(out, cam, surf, "kLights" + build.upper())


if __name__ == "__main__":
    main()
