# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2001 with io (8 x 8), io[i][j] = 100k + 10i + j in period k (k = 0, 1;
# i, j from 1), the vector d (8) all 9, the vector r (3) = (1, 2, 3), the
# 3 x 3 matrix g with g[i][j] = 10i + j and the 3 x 4 matrix h.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import iodrghvam  # noqa: E402

if __name__ == '__main__':
    iodrghvam('hist.vam')
