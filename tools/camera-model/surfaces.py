"""Surface reflectances of the test scenes.

The CIE test colour samples are measured spectra (colord-data). For the
ColorChecker the packages hold only CIELAB values (D50), so each patch gets the
smoothest reflectance spectrum that has exactly those coordinates under D50
(least squared slope subject to the three tristimulus constraints), kept
within 0.2 % ... 100 %.

The colour matrices are fitted on other surfaces than those the simulator
scores (the ColorChecker and the test colour samples): the 570 patches of the
CMP Digital Target 4 (argyll-ref, XYZ under D50), reconstructed by the same rule.
"""

import functools

import colour
import linalg
import wavelength_data as spectra

_D50 = spectra.illuminant_file("D50")


def _smoothest(target_xyz, light):
    n = len(light)
    ybar = spectra.cie1931_cmf()[1]
    norm = sum(l * y for l, y in zip(light, ybar))
    a = [[l * c / norm for l, c in zip(light, cmf)] for cmf in spectra.cie1931_cmf()]
    # Q = D1'D1 + eps I: slope energy plus a little ridge so that Q is invertible.
    q = [[0.0] * n for _ in range(n)]
    for i in range(1, n):
        taps = {i - 1: -1.0, i: 1.0}
        for j, wj in taps.items():
            for k, wk in taps.items():
                q[j][k] += wj * wk
    for i in range(n):
        q[i][i] += 1e-4
    fixed = {}
    for _ in range(20):
        free = [i for i in range(n) if i not in fixed]
        # Constraints a r = xyz with the clamped bands moved to the right side.
        rhs = [t - sum(row[i] * v for i, v in fixed.items()) for t, row in zip(target_xyz, a)]
        qf = [[q[i][j] for j in free] for i in free]
        af = [[row[i] for i in free] for row in a]
        lin = [-sum(q[i][j] * v for j, v in fixed.items()) for i in free]
        # KKT system [Q A'; A 0] [r; mu] = [lin; rhs].
        m = len(free)
        kkt = [qf[i] + [af[k][i] for k in range(3)] for i in range(m)]
        kkt += [af[k] + [0.0, 0.0, 0.0] for k in range(3)]
        sol = linalg.solve(kkt, lin + rhs)
        r = dict(fixed)
        r.update({i: sol[idx] for idx, i in enumerate(free)})
        bad = {i: min(max(v, 0.002), 1.0) for i, v in r.items()
               if i not in fixed and (v < 0.002 or v > 1.0)}
        if not bad:
            return [r[i] for i in range(n)]
        fixed.update(bad)
    return [min(max(r[i], 0.002), 1.0) for i in range(n)]


def colorchecker():
    """(patch id, reflectance) of the 24 ColorChecker patches, rows of six."""
    white = colour.white(_D50)
    return [(pid, _smoothest(colour.lab_to_xyz((l, a, b), white), _D50))
            for pid, l, a, b in spectra.colorchecker_lab()]


@functools.lru_cache(maxsize=None)
def _training_set():
    return tuple(tuple(_smoothest((x, y, z), _D50)) for _, x, y, z in spectra.digital_target_xyz())


def training_set():
    """Reflectances of the colour-matrix fit: the CMP Digital Target 4's patches."""
    return [list(r) for r in _training_set()]


def grey(level=0.18):
    return [level] * len(spectra.WAVELENGTHS)
