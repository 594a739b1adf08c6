# Writes the VAM fixtures of this case field by field:
# hist.vam for 2000 to 2002 (period t = 0, 1, 2) with io (8 x 8),
# io[i][j] = 100t + 10i + j; e (8 x 2), e[i][j] = 1000 + 100t + 10i + j;
# the vectors a (8), a[i] = 0.5i + t, and b (8), b[i] = -i.
# side.vam for 2001 to 2002 (t = 0, 1) with the vector w (8), w[i] = i + 0.5 + 10t.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import ioevalue, vam  # noqa: E402


def hist(t, x):
    if x < 80:
        return ioevalue(t, x)
    if x < 88:
        return 0.5 * (x - 79) + t
    return -float(x - 87)


if __name__ == '__main__':
    vam('hist.vam', 2000, 2002, [('io', 8, 8, 0, 'm'), ('e', 8, 2, 0, 'm'), ('a', 8, 1, 0, 'v'), ('b', 8, 1, 0, 'v')],
        3, hist, [])
    vam('side.vam', 2001, 2002, [('w', 8, 1, 0, 'v')], 2, lambda t, x: x + 1.5 + 10 * t, [])
