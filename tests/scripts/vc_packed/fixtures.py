# Writes the VAM fixture of this case field by field: hist.vam for 2000 to
# 2002 with the packed matrix pm (3 x 3, file pm.pmx), the packed matrix pn
# whose file none.pmx does not exist, the packed matrix pt and the vectors
# z = (1, 2, 3) and x (3); each packed entry's lag names its packed slot.
# pm stores (1,1), (1,3) and (3,2) with the values 5k, 2k and 4k in period k
# (k = 1, 2, 3), so by hand pm * z = k(11, 0, 8) and pm / z (the transposed
# product) = k(5, 12, 2). pt (3 x 3) is kept in short.pmx:
# pm.pmx named pt with its last two values cut off, so that its last year
# cannot be read whole. small.pmx is a sound packed file of one row by three
# columns, which `pmfile pm small.pmx` hands to the 3 x 3 entry pm.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from vamfixtures import vam, pmfile  # noqa: E402

if __name__ == '__main__':
    vam('hist.vam', 2000, 2002, [('pm', 3, 3, 0, 'p'), ('pn', 3, 3, 1, 'p'), ('pt', 3, 3, 2, 'p'), ('z', 3, 1, 0, 'v'), ('x', 3, 1, 0, 'v')],
        3, lambda t, j: float(j + 1) if j < 3 else 7.0, ['pm.pmx', 'none.pmx', 'short.pmx'])
    pmfile('pm.pmx', 'pm', 3, 3, [(1, 1), (1, 3), (3, 2)], 2000, 2002,
           lambda t, k: [5.0, 2.0, 4.0][k] * (t + 1))
    data = open('pm.pmx', 'rb').read()
    pt = bytearray(data[:-8])
    pt[0:2] = b'pt'
    open('short.pmx', 'wb').write(bytes(pt))
    pmfile('small.pmx', 'pm', 1, 3, [(1, 1), (1, 3)], 2000, 2002, lambda t, k: [1.5, 2.5][k])
