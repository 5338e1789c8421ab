"""Colour correction matrices of the modelled camera under a light.

The matrix maps white-balanced camera RGB of a surface under the light to the
linear sRGB (D65) of the same surface under D65: the surface as a D65 display
should show it. Rows are constrained to sum to 1 so grey stays grey. The least
squares run over the training surfaces (surfaces.training_set), never over the
chart the simulator scores, so the simulator's figures are those of surfaces the
matrices were not fitted to. The sums over the surfaces are taken once, as
moments of their reflectances, so a matrix costs the same for any number of them.
"""

import functools

import colour
import linalg
import wavelength_data as spectra
import surfaces

_D65 = spectra.illuminant_file("D65")


@functools.lru_cache(maxsize=None)
def _moments():
    """Sum of r r' over the training reflectances r, sum of r t' with t their linear
    sRGB under D65, and their count."""
    refl = surfaces.training_set()
    targets = [linalg.matvec(colour.XYZ_TO_SRGB, colour.xyz(_D65, r)) for r in refl]
    n = len(spectra.WAVELENGTHS)
    second = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(i, n):
            second[i][j] = second[j][i] = sum(r[i] * r[j] for r in refl)
    cross = [[sum(r[i] * t[k] for r, t in zip(refl, targets)) for k in range(3)] for i in range(n)]
    return second, cross, len(refl)


def balanced_moments(sensor, light):
    """(C, D, n): C = sum of c c' and D = sum of c t' over the training surfaces, with c a
    surface's camera RGB white-balanced and exposed so that white is 1, 1, 1, t its target."""
    second, cross, count = _moments()
    weighted = [[s * l for s, l in zip(ch, light)] for ch in sensor.sens]
    white = [sum(ch) for ch in weighted]
    spread = [linalg.matvec(second, ch) for ch in weighted]
    c = [[sum(a * b for a, b in zip(weighted[i], spread[j])) / (white[i] * white[j])
          for j in range(3)] for i in range(3)]
    d = [[sum(a * row[k] for a, row in zip(weighted[i], cross)) / white[i] for k in range(3)]
         for i in range(3)]
    return c, d, count


def _row_fit(ata, atb):
    """Least squares of cams . m = targets with sum(m) = 1 (Lagrange multiplier), from the
    normal equations."""
    kkt = [ata[i] + [1.0] for i in range(3)] + [[1.0, 1.0, 1.0, 0.0]]
    return linalg.solve(kkt, atb + [1.0])[:3]


def optimal(sensor, light):
    c, d, _ = balanced_moments(sensor, light)
    return [_row_fit(c, [d[i][r] for i in range(3)]) for r in range(3)]


def rendering_difference(m, n, moments):
    """Mean squared difference (linear RGB) between what matrices m and n render of the
    training surfaces, from their balanced moments."""
    c, _, count = moments
    diff = [[a - b for a, b in zip(ra, rb)] for ra, rb in zip(m, n)]
    return sum(sum(row[i] * c[i][j] * row[j] for i in range(3) for j in range(3))
               for row in diff) / count


def desaturated(m, strength):
    """I + strength (m - I): strength 1 is m itself, 0 the identity."""
    eye = linalg.identity(3)
    return [[e + strength * (x - e) for x, e in zip(mr, er)] for mr, er in zip(m, eye)]
