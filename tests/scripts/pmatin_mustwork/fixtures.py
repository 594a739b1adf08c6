# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2002 with the packed matrix pm (3 x 3, its file named old.pmx, which does
# not exist) and the vector rs (3), all values 9 so that a period getsum
# does not write would show. Also the pm.pmx that the case must end with,
# built from the text of pmdata.add by hand: rows (2, 0, 1), columns
# (1, 3, 2), 2000's block 5, 2, 4 and zeros for 2001 and 2002.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

if __name__ == '__main__':
    vam('hist.vam', 2000, 2002, [('pm', 3, 3, 0, 'p'), ('rs', 3, 1, 0, 'v')], 3, lambda t, j: 9.0, ['old.pmx'])
    os.makedirs('expect-files', exist_ok=True)
    pmfile('expect-files/pm.pmx', 'pm', 3, 3, [(1, 1), (1, 3), (3, 2)], 2000, 2002,
           lambda t, k: [5.0, 2.0, 4.0][k] if t == 0 else 0.0)
