# Writes the VAM fixtures of this case field by field: hist.vam (slot b) and
# other.vam (slot c) for 2000 and 2001, each with the matrix io (2 x 3,
# rows (1 2 3) and (4 5 6) in 2000, 10 more in 2001), the vectors rv, cv
# (3 each, all 9), the matrix mm (2 x 2) and, in hist.vam, the packed matrix
# pm (2 x 3, places (1,1), (1,3), (2,2): 1.5, 2.25, -4 in 2000, 1 more in
# 2001) in pm.pmx. other.vam's io is 100 more than hist.vam's.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile, pmvalue  # noqa: E402


def value(extra):
    def f(t, j):
        return (1 + j + 10 * t + extra) if j < 6 else 9.0
    return f


if __name__ == '__main__':
    ents = [('io', 2, 3, 0, 'm'), ('rv', 3, 1, 0, 'v'), ('cv', 3, 1, 0, 'v'), ('mm', 2, 2, 0, 'm')]
    vam('hist.vam', 2000, 2001, ents + [('pm', 2, 3, 0, 'p')], 2, value(0), ['pm.pmx'])
    vam('other.vam', 2000, 2001, ents, 2, value(100), [])
    pmfile('pm.pmx', 'pm', 2, 3, [(1, 1), (1, 3), (2, 2)], 2000, 2001, pmvalue)
