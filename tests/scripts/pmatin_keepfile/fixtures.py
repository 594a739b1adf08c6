# Writes the VAM fixture of this case field by field: hist.vam for 2000 and
# 2001 with the packed matrices pa (3 x 3), pb (2 x 2) and pc (2 x 2), whose
# files (none.pmx) do not exist yet: good.add makes keep.pmx and keepd.pmx,
# which the failed reads after it must leave as they were.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam  # noqa: E402

if __name__ == '__main__':
    vam('hist.vam', 2000, 2001, [('pa', 3, 3, 0, 'p'), ('pb', 2, 2, 1, 'p'), ('pc', 2, 2, 2, 'p')], 2,
        lambda t, j: 0.0, ['none.pmx', 'none.pmx', 'none.pmx'])
