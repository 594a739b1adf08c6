# Writes the VAM fixtures of this case field by field: hist.vam for 1990 to
# 1992 and dest.vam for 1991 to 1994, each with gdp (3), flows (2 x 3), fx (1)
# and the packed coef.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile, vamvalue, pmvalue  # noqa: E402

if __name__ == '__main__':
    entries = [('gdp', 3, 1, 0, 'v'), ('flows', 2, 3, 0, 'm'), ('fx', 1, 1, 0, 'v'), ('coef', 3, 3, 0, 'p')]
    vam('hist.vam', 1990, 1992, entries, 3, vamvalue, ['coef.pmx'])
    vam('dest.vam', 1991, 1994, entries, 4, lambda t, j: 0.0, ['coef.pmx'])
