# Writes the fixtures of this case field by field: hist.vam for 2000 to 2001
# with the packed det (4 x 2, cell (4, 1) not stored) and agg (2 x 2), the
# full out (2 x 2), s (2) = 1 and the full dm (4 x 2); det.pmx and agg.pmx.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

FULL = [0, 0, 0, 0] + [1, 1] + [1, 0, 3, 0, 2, 5, 0, 5]
DET = [1, 3, 2, 5, 5]
AGG = [8, 5, 4, 20]

if __name__ == '__main__':
    entries = [('det', 4, 2, 0, 'p'), ('agg', 2, 2, 1, 'p'), ('out', 2, 2, 0, 'm'), ('s', 2, 1, 0, 'v'),
               ('dm', 4, 2, 0, 'm')]
    vam('hist.vam', 2000, 2001, entries, 2, lambda t, j: float(FULL[j]), ['det.pmx', 'agg.pmx'])
    pmfile('det.pmx', 'det', 4, 2, [(1, 1), (2, 1), (3, 1), (3, 2), (4, 2)], 2000, 2001, lambda t, k: float(DET[k]))
    pmfile('agg.pmx', 'agg', 2, 2, [(1, 1), (1, 2), (2, 1), (2, 2)], 2000, 2001, lambda t, k: float(AGG[k]))
