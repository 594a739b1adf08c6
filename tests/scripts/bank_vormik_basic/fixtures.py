# Writes the Vormik fixtures of this case: a description with two vector kinds
# (A = 3, 5; B = 2, 4) and the macro block, a forecast file of 25 floats a
# record (record r holds r * 100 + j), a history of 4 years (record r holds
# r * 10 + j + 1) and two macro names.
import struct

H, Y = 25, 4
A = [3, 5]
NAMES = [['out', 'imp'], ['a', 'b', 'c', 'pce']]

def desc():
    s = '1 model\n' + 'skipped\n' * 3
    s += ' ' * 17 + '%3d\n' % H + 'skipped\n' + ' ' * 17 + '%3d\n' % Y
    s += 'hist.dhs, history\n%d\n' % len(A)
    s += ' ' * 16 + ''.join('%-4d' % a for a in A) + '\n'
    s += ' ' * 16 + ''.join('%-4d' % len(n) for n in NAMES) + '\n'
    for k, names in enumerate(NAMES, 1):
        s += ' ' * 7 + '%d\n' % k
        for i, n in enumerate(names, 1):
            s += (' ' * 6 + str(i)).ljust(31) + n + '\n' + 'skipped\n'
        s += 'end of block\n'
    s += ' ' * 7 + '6\nmacro one\nmacro two\nmacros.bin, macro names\nend of block\n'
    return s

def forecast(records, base, F, title):
    out = b''
    for r in range(records):
        if r == 1:
            h = struct.pack('<HHh', base, 0, F) + b'\0' * 50 + title.encode().ljust(41, b'\0')
            out += h.ljust(4 * H, b'\0')
        else:
            out += b''.join(struct.pack('<f', r * 100 + j) for j in range(H))
    return out

if __name__ == '__main__':
    open('vormik.dat', 'w').write(desc())
    open('run.vmk', 'wb').write(forecast(40, 1995, 5, 'Model run'))
    open('hist.dhs', 'wb').write(b''.join(struct.pack('<f', r * 10 + j + 1) for r in range(40) for j in range(Y)))
    names = [b'gdp     ', b'UNEMP   ']
    open('macros.bin', 'wb').write(struct.pack('<hh', len(names), 0) + b''.join(names))
