# Writes the VAM fixture of this case field by field: hist.vam for 1990 to
# 1992 with the vector gdp (3), the matrix flows (2 x 3) and the packed
# matrix coef (3 x 3, nonzeros at (1,2), (1,3), (3,1)) kept in coef.pmx.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile, vamvalue, pmvalue  # noqa: E402

if __name__ == '__main__':
    vam('hist.vam', 1990, 1992,
        [('gdp', 3, 1, 0, 'v'), ('flows', 2, 3, 0, 'm'), ('coef', 3, 3, 0, 'p')], 3, vamvalue, ['coef.pmx'])
    pmfile('coef.pmx', 'coef', 3, 3, [(1, 2), (1, 3), (3, 1)], 1990, 1992, pmvalue)
