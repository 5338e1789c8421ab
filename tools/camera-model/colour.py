"""Colorimetry of the camera model: XYZ, CIELAB and linear sRGB (D65)."""

import functools

import wavelength_data as spectra
import linalg

# IEC 61966-2-1 linear sRGB <-> XYZ (D65 white, Y of white = 1).
XYZ_TO_SRGB = [[3.2406, -1.5372, -0.4986],
               [-0.9689, 1.8758, 0.0415],
               [0.0557, -0.2040, 1.0570]]
SRGB_TO_XYZ = linalg.inverse(XYZ_TO_SRGB)

_CMF = spectra.cie1931_cmf()


def xyz(light, reflectance=None):
    """XYZ of a surface under a light, scaled so the perfect white has Y = 1."""
    ybar = _CMF[1]
    norm = sum(l * y for l, y in zip(light, ybar))
    refl = reflectance or [1.0] * len(light)
    return [sum(l * r * c for l, r, c in zip(light, refl, cmf)) / norm for cmf in _CMF]


def white(light):
    return xyz(light)


def lab(x, white_xyz):
    def f(t):
        return t ** (1.0 / 3.0) if t > (6.0 / 29.0) ** 3 else t / (3 * (6.0 / 29.0) ** 2) + 4.0 / 29.0
    fx, fy, fz = (f(a / w) for a, w in zip(x, white_xyz))
    return [116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)]


def lab_to_xyz(l, white_xyz):
    fy = (l[0] + 16.0) / 116.0
    fx = fy + l[1] / 500.0
    fz = fy - l[2] / 200.0

    def finv(t):
        return t ** 3 if t > 6.0 / 29.0 else 3 * (6.0 / 29.0) ** 2 * (t - 4.0 / 29.0)
    return [w * finv(t) for t, w in zip((fx, fy, fz), white_xyz)]


def chromaticity_cct(x_xyz):
    """Correlated colour temperature of an XYZ (McCamy's approximation)."""
    s = sum(x_xyz)
    x, y = x_xyz[0] / s, x_xyz[1] / s
    n = (x - 0.3320) / (0.1858 - y)
    return 449.0 * n ** 3 + 3525.0 * n ** 2 + 6823.3 * n + 5520.33


def _uv(x_xyz):
    """CIE 1960 u, v of an XYZ."""
    d = x_xyz[0] + 15.0 * x_xyz[1] + 3.0 * x_xyz[2]
    return 4.0 * x_xyz[0] / d, 6.0 * x_xyz[1] / d


@functools.lru_cache(maxsize=None)
def _planck_uv():
    return [_uv(white(spectra.planck(t))) for t in range(1500, 20001, 10)]


def duv(x_xyz):
    """Distance in CIE 1960 uv from the blackbody locus, positive above it (toward green)."""
    u, v = _uv(x_xyz)
    pu, pv = min(_planck_uv(), key=lambda p: (p[0] - u) ** 2 + (p[1] - v) ** 2)
    d = ((u - pu) ** 2 + (v - pv) ** 2) ** 0.5
    return d if v > pv else -d
