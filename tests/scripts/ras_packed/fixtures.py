# Writes the VAM fixture of this case field by field: hist.vam for 2000 and
# 2001 with the matrix m (3 x 3), the controls u and v (3 each) and the
# packed matrix p (3 x 3, every place stored) kept in p.pmx. p holds m's
# flows as coefficients of v: m(i, j) / v(j). The packed matrix q (2 x 2,
# places (1,1), (1,2), (2,1), all 1) kept in q.pmx cannot reach the controls
# w = (1, 1) on both sides but by a (1,1) of zero, which it only nears.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

M = [1, 2, 3, 4, 5, 6, 7, 8, 9]
U = [10, 20, 30]
V = [15, 20, 25]
W = [1, 1]


def vamvalue(t, j):
    return (M + U + V + W)[j]


def pmvalue(t, k):
    return M[k] / V[k % 3]


if __name__ == '__main__':
    vam('hist.vam', 2000, 2001,
        [('m', 3, 3, 0, 'm'), ('u', 3, 1, 0, 'v'), ('v', 3, 1, 0, 'v'), ('w', 2, 1, 0, 'v'), ('p', 3, 3, 0, 'p'),
         ('q', 2, 2, 1, 'p')], 2, vamvalue, ['p.pmx', 'q.pmx'])
    pmfile('p.pmx', 'p', 3, 3, [(r, c) for r in range(1, 4) for c in range(1, 4)], 2000, 2001, pmvalue)
    pmfile('q.pmx', 'q', 2, 2, [(1, 1), (1, 2), (2, 1)], 2000, 2001, lambda t, k: 1.0)
