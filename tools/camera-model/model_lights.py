"""The lights of the tuning's range that the model, its rules and the simulator use.

Blackbody 2300-7500 K and CIE daylight 4000-7500 K in 100 K steps, and the
CIE fluorescent lamps F1-F12 (named with their correlated colour temperature).
"""

import colour
import wavelength_data as spectra


def lights():
    """(kind, kelvin, spectrum) of every light."""
    out = [("planck", t, spectra.planck(t)) for t in range(2300, 7501, 100)]
    out += [("daylight", t, spectra.daylight(t)) for t in range(4000, 7501, 100)]
    for n in range(1, 13):
        spd = spectra.fluorescent(n)
        out.append(("F%d" % n, int(round(colour.chromaticity_cct(colour.white(spd)))), spd))
    return out
