# Writes the VAM fixtures of this case field by field: hist.vam for 1990 to
# and the packed coef.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile, vamvalue, pmvalue  # noqa: E402

if __name__ == '__main__':
    entries = [('gdp', 3, 1, 0, 'v'), ('flows', 2, 3, 0, 'm'), ('fx', 1, 1, 0, 'v'), ('coef', 3, 3, 0, 'p')]
    vam('hist.vam', 1990, 1992, entries, 3, vamvalue, ['coef.pmx'])
