# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2002 with d (4) = 1..4, a (2) = 0, s (2) = 1, a2 (2) = (6, 14), m4 (4 x 4)
# = 1..16 by rows and m2 (2 x 2) = 0 in every year.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam  # noqa: E402

VALUES = [1, 2, 3, 4] + [0, 0] + [1, 1] + [6, 14] + list(range(1, 17)) + [0, 0, 0, 0]

if __name__ == '__main__':
    entries = [('d', 4, 1, 0, 'v'), ('a', 2, 1, 0, 'v'), ('s', 2, 1, 0, 'v'), ('a2', 2, 1, 0, 'v'),
               ('m4', 4, 4, 0, 'm'), ('m2', 2, 2, 0, 'm')]
    vam('hist.vam', 2000, 2002, entries, 3, lambda t, j: float(VALUES[j]), [])
