# Writes the bank fixtures of this case field by field (run once; the files
# are kept beside it).
import struct

def rec_plain(year, freq, per, vals):
    return struct.pack('<BBBh', year - 1900, freq << 4 | per, 255, len(vals)) + b''.join(struct.pack('<f', v) for v in vals)

def rec_delta(year, freq, per, pack, base, deltas):
    return struct.pack('<BBBhi', year - 1900, freq << 4 | per, pack, len(deltas), base) + b''.join(struct.pack('<h', d) for d in deltas)

def compbank(root, title, series, cincount=None):
    recs = b''
    pos = []
    for _, r in series:
        pos.append(86 + len(recs))
        recs += r
    cbk = title.encode().ljust(80, b'\0') + struct.pack('<Hi', len(series), 86 + len(recs)) + recs
    cbk += b''.join(struct.pack('<i', p) for p in pos)
    names = b''.join(n.encode() + b'\0' for n, _ in series)
    cin = struct.pack('<hh', len(series) if cincount is None else cincount, len(names)) + names
    open(root + '.cbk', 'wb').write(cbk)
    open(root + '.cin', 'wb').write(cin)

if __name__ == '__main__':
    compbank('hist', 'Compressed history', [
        ('gdp', rec_delta(1990, 1, 1, 0x21, 100, [5, 32767, -3])),
        ('cons', rec_plain(1992, 1, 1, [1.5, -2.25, 3.0])),
        ('early', rec_plain(1985, 1, 1, [1, 2, 3, 4, 5, 6, 7])),
    ])
    compbank('bad', 'Mismatched', [('gdp', rec_plain(1990, 1, 1, [1.0]))], cincount=2)
