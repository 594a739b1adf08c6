# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2004 with the guide vector g (2), the one-element vector one, the vector v
# (2), the matrix m (2 x 2) and the packed matrix pk (2 x 2, places (1,1) and
# (2,2), in pk.pmx).
#   g1: 1, 2, 3, 4, 5;  g2: 2, 2, 4, 8, 16;  one: 1 every year
#   v: 5, 7 in 2000, then 1, 1 every year
#   m: 100, 200 / 300, 400 in 2000, then 7 in every cell
#   pk: 10 at (1,1) and 20 at (2,2) every year
# Indexed from 2000 by g, row or element r of a period t becomes its 2000
# value times g_r(t) / g_r(2000), so no period but 2000 holds that already.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

G = [[1, 2, 3, 4, 5], [2, 2, 4, 8, 16]]


def value(t, j):
    if j < 2:
        return G[j][t]
    if j == 2:
        return 1
    if j < 5:
        return [5, 7][j - 3] if t == 0 else 1
    return [100, 200, 300, 400][j - 5] if t == 0 else 7


if __name__ == '__main__':
    vam('hist.vam', 2000, 2004, [('g', 2, 1, 0, 'v'), ('one', 1, 1, 0, 'v'), ('v', 2, 1, 0, 'v'),
                                 ('m', 2, 2, 0, 'm'), ('pk', 2, 2, 0, 'p')], 5, value, ['pk.pmx'])
    pmfile('pk.pmx', 'pk', 2, 2, [(1, 1), (2, 2)], 2000, 2004, lambda t, k: [10, 20][k])
