"""The modelled camera sensor: RGB spectral sensitivities and their scaling.

Each colour channel is a Gaussian band (centre, width) behind an infrared-cut
filter (logistic edge at 650 nm, 12 nm wide): the usual simplified shape of a
Bayer CMOS sensor's published curves. The six band parameters are fitted so
that grey seen by the sensor under the CIE reference light of each temperature
(a blackbody below 5000 K, CIE daylight above) falls on the build's own
colour-temperature table, each point weighed at TABLE_TOLERANCE, and that the
camera's colour correction agrees with the one colour matrix the tuning quotes
under that matrix's light by the same table (the temperature it gives the
matrix's seed-axis point: 4118 K on the first camera, 4975 K on the second);
the red and blue channel scales then make grey under the reference light need
exactly the tuning's base preset gain. Every term is the build's own quoted
data or a rule on it: none looks at the colour-matrix seed tables, which are
made from the fitted cameras (gen_accm_seed.py), nor at what the simulator scores.

The colour-temperature table fixes only R/G - B/G of each grey, so the fit has
room across the locus; the first build's camera uses it to keep the grey of
every reference light 2300-7500 K inside the widest gain-limit pentagon P, and
that of daylight 5000-7500 K (the only light bright enough for the coefficient
table to reach pentagon Q, above BV 8.2) inside Q, each by LOCUS_MARGIN: a
gain limit that clips the true grey of a light in its own range would only add
error. The second build's pentagons are drawn around its own locus instead
(gen_awb_open_values.py).

Both builds' fits also keep the grey of every reference light 2300-7500 K in
hue zones 0-7, HUE_MARGIN degrees clear of zone 8 (the magenta sector, whose
maps never count a neutral block: a grey there is thrown away or given the
default gain), wherever its chroma after the base preset gain is large enough
for a hue to mean anything; the sectors are quoted, so it is the sensor's green
band across the locus that keeps a daylight grey inside them.

The lamps of the tuning's range are held to the same rules as far as the quoted
values reach: the first camera keeps the grey of every CIE lamp F1-F12 inside P
(by LOCUS_MARGIN; the widest limit must not clip any light the tuning is
written for), and both cameras keep the grey of every lamp that colorimetry
puts GREEN_DUV or more above the blackbody locus HUE_MARGIN degrees on the
green side of zone 6: zone 6 holds the on-axis warm greys, which the maps
count as tungsten (group 6, the warmest base gain), and a camera must not see a
greenish lamp as less green than a blackbody.

The band family follows neither table to TABLE_TOLERANCE; TABLE_MISS_ALLOWED
names the points it misses, and check_model.py holds the fits to them. Fitted
to its table alone under the rules above, the first camera misses 2800 K by
-0.047 and 2300 K by +0.032 (4000 K -0.019, 6500 K +0.014): its table rises
only 0.115 from 2800 K to 2300 K, half its slope per mired elsewhere, which no
smooth band behind the infrared cut gives; free of every rule, least squares
on the table alone still miss 2800 K by -0.029. The second camera's table
alone is reached to 0.009 (5000 K), but only by sensors that put daylight greys
into zone 8 or on its edge; kept HUE_MARGIN clear, the best miss 7500 K by
+0.047, 6500 K by +0.029 and 2300 K by +0.020. The quoted matrix's term adds
the rest of the listed misses.
"""

import functools
import math

import awb_design
import awb_rules
import ccm
import colour
import linalg
import wavelength_data as spectra

# Per build (camera module) of the white-balance library: the base preset gain
# R, B and the colour-temperature table (threshold in Q16 raw, kelvin) it quotes.
BUILDS = {
    "a": ((0x1DE48 / 65536.0, 0x16A84 / 65536.0),
          [(-22282, 7500), (-17694, 6500), (-6590, 5000), (4915, 4000), (26513, 2800), (34078, 2300)]),
    "b": ((98108 / 65536.0, 93090 / 65536.0),
          [(-20316, 7500), (-12451, 6500), (3276, 5000), (14417, 4000), (36044, 2800), (46530, 2300)]),
}

NOMINAL = [600.0, 35.0, 535.0, 40.0, 460.0, 30.0]

# The one colour matrix the tuning quotes: the dim inverse matrix of the still
# seed table's entry 2.
QUOTED_DIM_MATRIX = [[0.681, 0.315, 0.004], [0.121, 0.890, -0.011], [0.027, 0.359, 0.614]]
TABLE_TOLERANCE = 0.005  # the fit's tolerance on each point of a colour-temperature table
# The quoted points (kelvin) each fitted camera misses by more than TABLE_TOLERANCE, and by
# at most how much (its own miss, to 0.001 up; see above for the best any sensor does).
TABLE_MISS_ALLOWED = {
    "a": {6500: 0.008, 5000: 0.009, 4000: 0.025, 2800: 0.044, 2300: 0.051},
    "b": {7500: 0.062, 6500: 0.038, 5000: 0.008, 4000: 0.006, 2300: 0.045},
}
DIM_SHARE = 0.8
IR_CUT_NM, IR_CUT_WIDTH = 650.0, 12.0
LOCUS_MARGIN = 0.03
LOCUS_P = range(2300, 7501, 100)
LOCUS_Q = range(5000, 7501, 100)
HUE_MARGIN = 5.0        # degrees between a reference-light grey and zone 8's sector
HUE_MIN_CHROMA = 0.02   # below this chroma (in G units) a grey's hue is left free
GREEN_DUV = 0.001       # lamps this far above the blackbody locus are green of it

# The colour-matrix library's seed axis (R/G - B/G of the white-balance gain, shifted by
# the table's reference inverse gains B - R) and its points, raw Q16 as quoted.
SEED_REFERENCE_GAIN = (45668, 65536, 42114)
SEED_AXIS = [-23869, -14694, 0, 10864, 23316, 32491, 42977]
SEED_SHIFT = (SEED_REFERENCE_GAIN[2] - SEED_REFERENCE_GAIN[0]) / 65536.0
# The camera the seed axis belongs to: less the shift, its points are the second build's
# colour-temperature thresholds at 7500, 4000, 2800 and 2300 K, to one unit.
SEED_CAMERA = "b"


def ct_of_axis(v, build="a"):
    """Colour temperature of an axis value v = R/G - B/G, as the library's table maps it."""
    pts = [(x / 65536.0, t) for x, t in BUILDS[build][1]]
    if v < pts[0][0]:
        return pts[0][1]
    for (x0, t0), (x1, t1) in zip(pts, pts[1:]):
        if v < x1:
            w = (x1 - v) / (x1 - x0)
            return t1 * (1.0 - w) + t0 * w
    return pts[-1][1]


def reference_temperature(build="a"):
    """Temperature the library's own table gives the base preset gain."""
    preset = BUILDS[build][0]
    return ct_of_axis(1.0 / preset[0] - 1.0 / preset[1], build)


def bands(params):
    """Unscaled R, G, B sensitivities on spectra.WAVELENGTHS."""
    out = []
    for c in range(3):
        mu, sigma = params[2 * c], params[2 * c + 1]
        out.append([math.exp(-0.5 * ((wl - mu) / sigma) ** 2) /
                    (1.0 + math.exp((wl - IR_CUT_NM) / IR_CUT_WIDTH))
                    for wl in spectra.WAVELENGTHS])
    return out


def raw(sens, light, reflectance):
    return [sum(s * l * r for s, l, r in zip(ch, light, reflectance)) for ch in sens]


class Sensor:
    """Fitted sensitivities with the channel scales applied."""

    def __init__(self, params, build="a"):
        self.params = list(params)
        self.build = build
        unscaled = bands(params)
        grey = spectra.natural_light(reference_temperature(build))
        r, g, b = raw(unscaled, grey, [1.0] * len(grey))
        # Grey under the reference light: G/R = preset R gain, G/B = preset B gain.
        preset = BUILDS[build][0]
        self.scale = (g / (r * preset[0]), 1.0, g / (b * preset[1]))
        self.sens = [[v * k for v in ch] for ch, k in zip(unscaled, self.scale)]

    def response(self, light, reflectance):
        """Linear camera R, G, B of a surface under a light."""
        return raw(self.sens, light, reflectance)

    def grey_axis(self, light):
        r, g, b = self.response(light, [1.0] * len(light))
        return r / g - b / g


def seed_light(x, build=SEED_CAMERA):
    """Temperature of the light that a build's own colour-temperature table gives the grey
    at seed-axis value x (Q16 raw): the axis less the reference shift is R/G - B/G."""
    return ct_of_axis(x / 65536.0 - SEED_SHIFT, build)


def matrix_kelvin(build):
    """The light of the quoted dim matrix (still entry 2) by the build's own table."""
    return seed_light(SEED_AXIS[2], build)


def _matrix_target():
    """The bright CCM that the quoted dim seed matrix implies when dim matrices keep
    DIM_SHARE of the correction."""
    ccm_dim = linalg.inverse(QUOTED_DIM_MATRIX)
    eye = linalg.identity(3)
    return [[e + (x - e) / DIM_SHARE for x, e in zip(r, er)] for r, er in zip(ccm_dim, eye)]


def table_misses(cam):
    """Per quoted point of the camera's own colour-temperature table, (kelvin, the grey
    axis of the camera under that reference light less the quoted threshold)."""
    return [(t, cam.grey_axis(spectra.natural_light(t)) - x / 65536.0)
            for x, t in BUILDS[cam.build][1]]


def _cost(params, target, build):
    s = Sensor(params, build)
    err = sum((miss / TABLE_TOLERANCE) ** 2 for _, miss in table_misses(s))
    m = ccm.optimal(s, spectra.natural_light(matrix_kelvin(build)))
    err += sum(((a - b) / 0.05) ** 2 for ra, rb in zip(m, target) for a, b in zip(ra, rb))
    if build == "a":
        err += _locus_penalty(s)
    err += _hue_penalty(s, build)
    # Keep the bands plausible: centres near the nominal ones, widths 25-50 nm.
    prior = sum(((p - q) / 20.0) ** 2 for p, q in zip(params[0::2], NOMINAL[0::2]))
    prior += sum((max(0.0, 25.0 - w) + max(0.0, w - 50.0)) ** 2 for w in params[1::2])
    return err + prior


def grey_gain_under(cam, light):
    """(R, B) gain that makes grey under a light neutral."""
    r, g, b = cam.response(light, [1.0] * len(spectra.WAVELENGTHS))
    return g / r, g / b


def grey_gain(cam, temperature):
    """(R, B) gain that makes grey under the reference light of a temperature neutral."""
    return grey_gain_under(cam, spectra.natural_light(temperature))


def _locus_penalty(s):
    err = 0.0
    for temps, poly in ((LOCUS_P, awb_design.PENTAGON_P_A), (LOCUS_Q, awb_design.PENTAGON_Q_A)):
        for t in temps:
            out = awb_rules.outside_by(grey_gain(s, t), poly) + LOCUS_MARGIN
            err += (max(0.0, out) / 0.005) ** 2
    for n in range(1, 13):
        out = awb_rules.outside_by(grey_gain_under(s, spectra.fluorescent(n)), awb_design.PENTAGON_P_A)
        err += (max(0.0, out + LOCUS_MARGIN) / 0.005) ** 2
    return err


def grey_hue(cam, light, build):
    """Hue (degrees, as the zone sectors measure it) and chroma of grey under a light
    after the build's base preset gain, in units of G."""
    preset = BUILDS[build][0]
    r, g, b = cam.response(light, [1.0] * len(spectra.WAVELENGTHS))
    r, b = r / g * preset[0], b / g * preset[1]
    c0, c1 = (2.0 - r - b) / 4.0, (b - r) / 2.0
    return math.degrees(math.atan2(c0, c1)), math.hypot(c0, c1)


def hue_clearance(cam, t, build):
    """Degrees by which the grey of the reference light of t lies inside zones 0-7, away
    from zone 8 (whose maps never count a neutral block); None where its chroma is too
    small for a hue to mean anything (the grey then sits at the achromatic box)."""
    d, h = grey_hue(cam, spectra.natural_light(t), build)
    if h < HUE_MIN_CHROMA:
        return None
    lo, hi = awb_design.SECTORS[build][8]   # zone 8 runs from lo through 360 to hi
    d = d + 360.0 if d < hi else d
    return min(d - hi, lo - d) if d < lo else -min(d - lo, hi + 360.0 - d)


@functools.lru_cache(maxsize=None)
def green_lamps():
    """The CIE fluorescent lamps whose light lies GREEN_DUV or more above the blackbody locus."""
    return tuple(n for n in range(1, 13)
                 if colour.duv(colour.white(spectra.fluorescent(n))) >= GREEN_DUV)


def green_clearance(cam, n, build):
    """Degrees by which the grey of lamp Fn lies on the green side of zone 6, the sector
    of on-axis warm greys that the maps count as tungsten (group 6 and its warm base gain)."""
    d, _ = grey_hue(cam, spectra.fluorescent(n), build)
    d = d + 360.0 if d < awb_design.SECTORS[build][8][1] else d
    return awb_design.SECTORS[build][6][0] - d


def _hue_penalty(s, build):
    err = 0.0
    for t in LOCUS_P:
        c = hue_clearance(s, t, build)
        if c is not None:
            err += (max(0.0, HUE_MARGIN - c) / 0.5) ** 2
    for n in green_lamps():
        err += (max(0.0, HUE_MARGIN - green_clearance(s, n, build)) / 0.5) ** 2
    return err


def _nelder_mead(f, x0, step=8.0, iters=600):
    pts = [list(x0)] + [[x + (step if i == j else 0.0) for j, x in enumerate(x0)]
                        for i in range(len(x0))]
    vals = [f(p) for p in pts]
    for _ in range(iters):
        order = sorted(range(len(pts)), key=lambda i: vals[i])
        pts, vals = [pts[i] for i in order], [vals[i] for i in order]
        centre = [sum(p[j] for p in pts[:-1]) / (len(pts) - 1) for j in range(len(x0))]
        worst = pts[-1]
        refl = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(refl)
        if fr < vals[0]:
            exp = [c + 2.0 * (c - w) for c, w in zip(centre, worst)]
            fe = f(exp)
            pts[-1], vals[-1] = (exp, fe) if fe < fr else (refl, fr)
        elif fr < vals[-2]:
            pts[-1], vals[-1] = refl, fr
        else:
            con = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(con)
            if fc < vals[-1]:
                pts[-1], vals[-1] = con, fc
            else:
                best = pts[0]
                pts = [best] + [[b + 0.5 * (x - b) for b, x in zip(best, p)] for p in pts[1:]]
                vals = [vals[0]] + [f(p) for p in pts[1:]]
    i = min(range(len(pts)), key=lambda k: vals[k])
    return pts[i]


@functools.lru_cache(maxsize=None)
def fit(build="a"):
    """The fitted sensor of a build's camera (deterministic: fixed start and iteration count)."""
    target = _matrix_target()
    best = _nelder_mead(lambda p: _cost(p, target, build), NOMINAL)
    return Sensor([round(p, 3) for p in best], build)
