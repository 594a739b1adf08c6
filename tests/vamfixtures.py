# Writers of the VAM and packed-matrix fixtures of the script cases, field by
# field, independent of the program's own writers. Each case's fixtures.py
# says what it wrote with them; run it inside the case folder to write the
# files again.
import struct

def vam(name, first, last, entries, periods, value, pmfiles):
    F = sum(r * c for n, r, c, l, t in entries if t != 'p')
    pool = b''.join(n.encode() + b'\0' for n, *_ in entries)
    n, k = len(entries), len(pmfiles)
    D = 104 + 32 * k + 73 * n + len(pool)
    b = struct.pack('<ffiihhh', first, last, F, D, n, len(pool), k) + b'\0' * 80
    b += b''.join(p.encode().ljust(32, b'\0') for p in pmfiles)
    off, offs = 0, [0]
    for e in entries:
        off += len(e[0]) + 1
        offs.append(off)
    b += b''.join(struct.pack('<H', o) for o in offs)
    b += b''.join(struct.pack('<I', r * c) for _, r, c, _, _ in entries)
    b += b''.join(struct.pack('<H', r) for _, r, _, _, _ in entries)
    b += b''.join(struct.pack('<H', c) for _, _, c, _, _ in entries)
    b += b''.join(struct.pack('<h', l) for _, _, _, l, _ in entries)
    b += b''.join(t.encode() for *_, t in entries)
    b += pool + b'\0' * (60 * n)
    assert len(b) == D
    for t in range(periods):
        b += b''.join(struct.pack('<f', value(t, j)) for j in range(F))
    open(name, 'wb').write(b)

def pmfile(name, entry, rows, cols, places, fy, ly, value):
    h = entry.encode().ljust(72, b'\0') + b'n\0' + bytes([1, 0, 1, 1, 0, 1])
    h += struct.pack('<hhhhhhhhhiic', fy, ly, 0, rows, cols, 1, 1, rows, cols, len(places), 4 * len(places), b'n')
    h += struct.pack('<iii', 0, 0, 119)
    assert len(h) == 119
    h += b''.join(struct.pack('<h', sum(1 for r, _ in places if r == i)) for i in range(1, rows + 1))
    h += b''.join(struct.pack('<h', c) for _, c in places)
    for t in range(ly - fy + 1):
        h += b''.join(struct.pack('<f', value(t, k)) for k in range(len(places)))
    open(name, 'wb').write(h)

def ioevalue(t, x):
    # The vmake cases' hist.vam starts with io (8 x 8), io[i][j] = 100t + 10i + j,
    # then e (8 x 2), e[i][j] = 1000 + 100t + 10i + j (i, j from 1): the value
    # of its x-th number in period t, for x below 80.
    if x < 64:
        return 100.0 * t + 10 * (x // 8 + 1) + x % 8 + 1
    return 1000.0 + 100 * t + 10 * ((x - 64) // 2 + 1) + (x - 64) % 2 + 1

def vamvalue(t, j):
    return 100 + 10 * t + j if j < 3 else t + 0.25 * (j - 2)

def pmvalue(t, k):
    return [1.5, 2.25, -4.0][k] + t

def iodrghvalue(t, x):
    # The hist.vam of the move_diag and vc_mc_frame cases holds io (8 x 8) as
    # ioevalue does, the vector d (8) all 9, the vector r (3) = (1, 2, 3), the
    # 3 x 3 matrix g with g[i][j] = 10i + j and the 3 x 4 matrix h all 1: the
    # value of its x-th number in period t.
    if x < 64:
        return ioevalue(t, x)
    if x < 72:
        return 9.0
    if x < 75:
        return float(x - 71)
    if x < 84:
        return 10.0 * ((x - 75) // 3 + 1) + (x - 75) % 3 + 1
    return 1.0

def iodrghvam(name):
    # That hist.vam, for 2000 to 2001.
    vam(name, 2000, 2001, [('io', 8, 8, 0, 'm'), ('d', 8, 1, 0, 'v'), ('r', 3, 1, 0, 'v'), ('g', 3, 3, 0, 'm'),
                           ('h', 3, 4, 0, 'm')], 2, iodrghvalue, [])
