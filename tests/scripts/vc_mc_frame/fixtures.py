# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2001 with io (8 x 8), io[i][j] = 100k + 10i + j in period k (k = 0, 1;
# i, j from 1), the vector d (8) all 9, the vector r (3) = (1, 2, 3), the
# 3 x 3 matrix g with g[i][j] = 10i + j and the 3 x 4 matrix h.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam  # noqa: E402


def value(t, j):
    if j < 64:
        return 100.0 * t + 10 * (j // 8 + 1) + j % 8 + 1
    if j < 72:
        return 9.0
    if j < 75:
        return float(j - 71)
    if j < 84:
        return 10.0 * ((j - 75) // 3 + 1) + (j - 75) % 3 + 1
    return 1.0


if __name__ == '__main__':
    vam('hist.vam', 2000, 2001, [('io', 8, 8, 0, 'm'), ('d', 8, 1, 0, 'v'), ('r', 3, 1, 0, 'v'), ('g', 3, 3, 0, 'm'),
                                 ('h', 3, 4, 0, 'm')], 2, value, [])
