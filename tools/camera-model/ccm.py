"""Colour correction matrices of the modelled camera under a light.

The matrix maps white-balanced camera RGB of the ColorChecker under the light
to the linear sRGB (D65) of the same patches under D65: the chart as a D65
display should show it. Rows are constrained to sum to 1 so grey stays grey.
"""

import colour
import linalg
import wavelength_data as spectra
import surfaces

_D65 = spectra.illuminant_file("D65")
_CHART = surfaces.colorchecker()


def chart_targets():
    """Linear sRGB of every chart patch under D65 (white = 1, 1, 1)."""
    return [linalg.matvec(colour.XYZ_TO_SRGB, colour.xyz(_D65, r)) for _, r in _CHART]


def balanced_chart(sensor, light):
    """Camera RGB of the chart, white-balanced and exposed so that white is 1, 1, 1."""
    w = sensor.response(light, [1.0] * len(light))
    return [[c / wc for c, wc in zip(sensor.response(light, r), w)] for _, r in _CHART]


def _row_fit(cams, targets):
    """Least squares of cams . m = targets with sum(m) = 1 (Lagrange multiplier)."""
    ata = [[sum(c[i] * c[j] for c in cams) for j in range(3)] for i in range(3)]
    atb = [sum(c[i] * t for c, t in zip(cams, targets)) for i in range(3)]
    kkt = [ata[i] + [1.0] for i in range(3)] + [[1.0, 1.0, 1.0, 0.0]]
    return linalg.solve(kkt, atb + [1.0])[:3]


def optimal(sensor, light):
    cams = balanced_chart(sensor, light)
    targets = chart_targets()
    return [_row_fit(cams, [t[r] for t in targets]) for r in range(3)]


def desaturated(m, strength):
    """I + strength (m - I): strength 1 is m itself, 0 the identity."""
    eye = linalg.identity(3)
    return [[e + strength * (x - e) for x, e in zip(mr, er)] for mr, er in zip(m, eye)]
