# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2001 (period t = 0, 1) with io (8 x 8), io[i][j] = 100t + 10i + j;
# e (8 x 2), e[i][j] = 1000 + 100t + 10i + j; and the vector s (1) = 5 + t.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import ioevalue, vam  # noqa: E402


def value(t, x):
    if x < 80:
        return ioevalue(t, x)
    return 5.0 + t


if __name__ == '__main__':
    vam('hist.vam', 2000, 2001, [('io', 8, 8, 0, 'm'), ('e', 8, 2, 0, 'm'), ('s', 1, 1, 0, 'v')], 2, value, [])
