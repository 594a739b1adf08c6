# Writes the VAM fixture of this case field by field: hist.vam for 1990 to
# 1995 with the vector out (2), the matrix m (3 x 2) and the packed matrix pk
# (2 x 2, places (1,2) and (2,1), in pk.pmx).
#   out1: 0, 5, 0, 0, 8, missing    (lint: a leading 0 and a trailing missing stay)
#   out2: 1, 2, 3, 4, 5, 6          (index 1990 g out2 over 1991-1994)
#   m row 1: 100 + t, 200 + t; row 2: 10, 20 in 1990, then 11 + t, 21 + t;
#   m row 3 column 1: 1, 0, 0, 4, missing, 6; column 2: 7 every year
#   pk place 1: 3, 0, 0, 9, 0, 0; place 2: 0, 0, 2, 0, 4, 0
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

MISSING = -0.000001
OUT1 = [0, 5, 0, 0, 8, MISSING]
M31 = [1, 0, 0, 4, MISSING, 6]


def value(t, j):
    if j == 0:
        return OUT1[t]
    if j == 1:
        return 1 + t
    m = [100 + t, 200 + t, 10 if t == 0 else 11 + t, 20 if t == 0 else 21 + t, M31[t], 7]
    return m[j - 2]


if __name__ == '__main__':
    vam('hist.vam', 1990, 1995, [('out', 2, 1, 0, 'v'), ('m', 3, 2, 0, 'm'), ('pk', 2, 2, 0, 'p')], 6, value,
        ['pk.pmx'])
    pmfile('pk.pmx', 'pk', 2, 2, [(1, 2), (2, 1)], 1990, 1995,
           lambda t, k: [[3, 0, 0, 9, 0, 0], [0, 0, 2, 0, 4, 0]][k][t])
