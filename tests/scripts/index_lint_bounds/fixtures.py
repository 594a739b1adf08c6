# Writes the VAM fixtures of this case field by field: hist.vam and pk.pmx as
# the case index_vam_guide writes them (2000 to 2004: the guide vector g,
# the one-element vector one, the vector v (2), the matrix m (2 x 2), the
# packed matrix pk (2 x 2)), and short.vam, which holds only 2000 to 2002 of
# the guide g (g1: 1, 2, 3; g2: 2, 2, 4).
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", ".."))
sys.path.insert(0, os.path.join(here, "..", "index_vam_guide"))
from vamfixtures import vam, pmfile  # noqa: E402
import fixtures as guidecase  # noqa: E402

if __name__ == '__main__':
    vam('hist.vam', 2000, 2004, [('g', 2, 1, 0, 'v'), ('one', 1, 1, 0, 'v'), ('v', 2, 1, 0, 'v'),
                                 ('m', 2, 2, 0, 'm'), ('pk', 2, 2, 0, 'p')], 5, guidecase.value, ['pk.pmx'])
    pmfile('pk.pmx', 'pk', 2, 2, [(1, 1), (2, 2)], 2000, 2004, lambda t, k: [10, 20][k])
    vam('short.vam', 2000, 2002, [('g', 2, 1, 0, 'v')], 3, lambda t, j: guidecase.G[j][t], [])
