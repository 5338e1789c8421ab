"""The one rule for writing a decimal tuning value as Q16, in both camera libraries.

The tuning's quoted raw values are its decimals truncated toward zero (3.3 is 216268,
-0.33 is -21626, 0.587 is 38469), and the white-balance tables' own Q()
truncates the same way; every generated value follows it.
"""


def q16(v):
    return int(v * 65536.0)
