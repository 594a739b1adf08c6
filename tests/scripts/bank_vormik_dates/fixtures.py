# The Vormik files are those of bank_vormik_basic (a forecast from 1995 with
# four years of history, so the bank starts in 1992). This writes a
# compressed bank same.cbk/.cin holding imp3, a1 and gdp with the values the
# Vormik bank gives for them, from 1992 on: the same series through both banks
# must print alike on a workspace that starts in 1990.
import struct

def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]

def spliced(r):
    # Forecast record r holds r * 100 + j, history record r holds r * 10 + j + 1;
    # the history is scaled to meet the forecast in the base year.
    fc = [f32(r * 100 + j) for j in range(5)]
    hist = [f32(r * 10 + j + 1) for j in range(4)]
    t = fc[0] / hist[3]
    return [f32(hist[j] * t) for j in range(3)] + fc

def plainrecord(year, vals):
    return struct.pack('<BBBh', year - 1900, 1 << 4 | 1, 255, len(vals)) + b''.join(struct.pack('<f', v) for v in vals)

series = [('imp3', spliced(7)), ('a1', spliced(8)), ('gdp', spliced(28))]
recs = b''
pos = []
for _, v in series:
    pos.append(86 + len(recs))
    recs += plainrecord(1992, v)
cbk = b'Same data'.ljust(80, b'\0') + struct.pack('<Hi', len(series), 86 + len(recs)) + recs
cbk += b''.join(struct.pack('<i', p) for p in pos)
open('same.cbk', 'wb').write(cbk)
names = b''.join(n.encode() + b'\0' for n, _ in series)
open('same.cin', 'wb').write(struct.pack('<hh', len(series), len(names)) + names)
