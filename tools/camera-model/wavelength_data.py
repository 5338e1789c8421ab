"""Spectral data of the camera model: CIE observer, illuminants and surfaces.

Every spectrum is sampled on WAVELENGTHS (380-780 nm in 5 nm steps, the step
at which the fluorescent lamps' line spectra are tabulated). The measured data
come from Debian's colord-data and argyll-ref packages; the light sources the
packages do not tabulate are computed from their CIE definitions (Planck's
law, the CIE daylight basis).
"""

import functools
import math
import os

WAVELENGTHS = list(range(380, 781, 5))
COLORD = "/usr/share/colord"
ARGYLL = "/usr/share/color/argyll/ref"


def _read_cgats_spectra(path):
    """(start nm, step nm, [(name, values)]) of a CGATS spectral file."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    keys = {}
    for line in lines:
        parts = line.split()
        if len(parts) >= 2 and parts[0].startswith("SPECTRAL_"):
            keys[parts[0]] = float(parts[1].strip('"'))
    start = keys["SPECTRAL_START_NM"]
    end = keys["SPECTRAL_END_NM"]
    bands = int(keys["SPECTRAL_BANDS"])
    step = (end - start) / (bands - 1)
    rows = []
    inside = False
    for line in lines:
        s = line.strip()
        if s == "BEGIN_DATA":
            inside, rows = True, []
        elif s == "END_DATA":
            inside = False
        elif inside and s:
            parts = s.split()
            name = ""
            if not _is_number(parts[0]):
                name, parts = parts[0], parts[1:]
            rows.append((name, [float(p) for p in parts[-bands:]]))
    return start, step, rows


def _is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def _resample(start, step, values):
    """Linear resampling onto WAVELENGTHS (edge values held)."""
    out = []
    for wl in WAVELENGTHS:
        pos = (wl - start) / step
        i = max(0, min(len(values) - 2, int(math.floor(pos))))
        t = max(0.0, min(1.0, pos - i))
        out.append(values[i] * (1.0 - t) + values[i + 1] * t)
    return out


@functools.lru_cache(maxsize=None)
def _load_once(path):
    start, step, rows = _read_cgats_spectra(path)
    return tuple((name, tuple(_resample(start, step, v))) for name, v in rows)


def load(path):
    """{name or index: spectrum on WAVELENGTHS} of a CGATS spectral file (read once)."""
    return [(name, list(v)) for name, v in _load_once(path)]


def cie1931_cmf():
    """x-bar, y-bar, z-bar of the CIE 1931 2-degree observer."""
    rows = load(os.path.join(COLORD, "cmf", "CIE1931-2deg-XYZ.cmf"))
    return [r[1] for r in rows]


def daylight_basis():
    """S0, S1, S2 of the CIE daylight model."""
    rows = load(os.path.join(COLORD, "ref", "CIE-1986-daylight-SPD.cmf"))
    return [r[1] for r in rows]


def fluorescent(n):
    """CIE fluorescent illuminant F1 ... F12."""
    return load(os.path.join(COLORD, "illuminant", "CIE-F%d.sp" % n))[0][1]


def illuminant_file(name):
    """A tabulated CIE illuminant of colord-data, for example "D65"."""
    return load(os.path.join(COLORD, "illuminant", "CIE-%s.sp" % name))[0][1]


def planck(temperature):
    """Relative spectral radiance of a blackbody (Planck's law), 1.0 at 560 nm."""
    c2 = 1.4388e-2

    def radiance(wl_nm):
        wl = wl_nm * 1e-9
        return 1.0 / (wl ** 5 * (math.exp(c2 / (wl * temperature)) - 1.0))

    ref = radiance(560)
    return [radiance(wl) / ref for wl in WAVELENGTHS]


def daylight(temperature):
    """CIE daylight illuminant of a correlated colour temperature (4000-25000 K)."""
    t = float(temperature)
    if t <= 7000:
        xd = -4.6070e9 / t ** 3 + 2.9678e6 / t ** 2 + 0.09911e3 / t + 0.244063
    else:
        xd = -2.0064e9 / t ** 3 + 1.9018e6 / t ** 2 + 0.24748e3 / t + 0.237040
    yd = -3.000 * xd * xd + 2.870 * xd - 0.275
    den = 0.0241 + 0.2562 * xd - 0.7341 * yd
    m1 = (-1.3515 - 1.7703 * xd + 5.9114 * yd) / den
    m2 = (0.0300 - 31.4424 * xd + 30.0717 * yd) / den
    s0, s1, s2 = daylight_basis()
    return [a + m1 * b + m2 * c for a, b, c in zip(s0, s1, s2)]


def natural_light(temperature):
    """The reference light of a colour temperature as colour rendering uses it:
    a blackbody below 5000 K, CIE daylight from 5000 K on."""
    return planck(temperature) if temperature < 5000 else daylight(temperature)


def test_colour_samples():
    """The 14 CIE test colour samples (TCS01-TCS14) as (name, reflectance)."""
    rows = load(os.path.join(COLORD, "ref", "CIE-TCS.sp"))
    return [r for r in rows if r[0] and r[0] != "TCS15"]


def _cgats_table(path):
    """Rows of a CGATS data table as {field name: text}, in file order."""
    fields, rows, where = [], [], None
    with open(path, encoding="latin-1") as f:
        for line in f:
            s = line.strip()
            if s in ("BEGIN_DATA_FORMAT", "BEGIN_DATA"):
                where = s
            elif s in ("END_DATA_FORMAT", "END_DATA"):
                where = None
            elif where == "BEGIN_DATA_FORMAT":
                fields += s.split()
            elif where == "BEGIN_DATA" and s:
                rows.append(dict(zip(fields, (v.strip('"') for v in s.split()))))
    return rows


def colorchecker_lab():
    """(patch id, L*, a*, b*) of the 24 ColorChecker patches (D50, 2 degree)."""
    return [(r["SAMPLE_ID"], float(r["LAB_L"]), float(r["LAB_A"]), float(r["LAB_B"]))
            for r in _cgats_table(os.path.join(ARGYLL, "ColorChecker.cie"))]


def digital_target_xyz():
    """(patch location, X, Y, Z) of the 570 patches of the CMP Digital Target 4, as an
    i1 Pro measured them (D50, the perfect diffuser's Y = 1)."""
    return [(r["SAMPLE_LOC"], float(r["XYZ_X"]) / 100.0, float(r["XYZ_Y"]) / 100.0,
             float(r["XYZ_Z"]) / 100.0)
            for r in _cgats_table(os.path.join(ARGYLL, "CMP_Digital_Target-4.cie"))]
