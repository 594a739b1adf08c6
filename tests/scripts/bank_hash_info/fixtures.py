# Writes the hashed bank of this case field by field: 1000 buckets, the count
# fields holding 70000 (more than the 16-bit count of a bank shows).
import struct

def rec_plain(year, freq, per, vals):
    return struct.pack('<BBBh', year - 1900, freq << 4 | per, 255, len(vals)) + b''.join(struct.pack('<f', v) for v in vals)

def bucket(name, n):
    h = 0
    for c in name.encode('latin-1'):
        c = c - 256 if c > 127 else c
        h = (31 * h + c) & 0xffff
    return h % n

def hashbank(root, title, nb, series, count):
    hbk = title.encode().ljust(80, b'\0') + struct.pack('<i', count)
    bk = [[] for _ in range(nb)]
    for name, r in series:
        bk[bucket(name, nb)].append((name, len(hbk)))
        hbk += r
    open(root + '.hbk', 'wb').write(hbk)
    lens = [sum(len(n) + 1 for n, _ in b) for b in bk]
    hin = struct.pack('<iH', count, nb)
    hin += b''.join(struct.pack('<H', len(b)) for b in bk)
    hin += b''.join(struct.pack('<H', l) for l in lens)
    at = 6 + 8 * nb
    for b, l in zip(bk, lens):
        hin += struct.pack('<i', at)
        at += l + 4 * len(b)
    for b in bk:
        hin += b''.join(n.encode() + b'\0' for n, _ in b)
        hin += b''.join(struct.pack('<i', p) for _, p in b)
    open(root + '.hin', 'wb').write(hin)

if __name__ == '__main__':
    assert bucket('ab', 1000) == 105
    series = [('ab', rec_plain(1991, 1, 1, [4.5, 5.5]))]
    series += [('x%d' % i, rec_plain(1990, 1, 1, [float(i)])) for i in range(50)]
    hashbank('big', 'Hashed history', 1000, series, 70000)
