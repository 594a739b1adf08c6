# Writes the gid.out that gidmake must make of gid.cfg, from the layout
# itself: 100 over rows 1-4 of column 12 (25 each), half of gdp5 (10) and of
# gdp6 (20) to rows 1 and 2 of columns 5 and 6, 9 to row 2 of column 3 (the
# members 0 and -1 take no share) and 1.5 to row 7 of column 3.
import os

if __name__ == '__main__':
    t = [[0.0] * 40 for _ in range(40)]
    for r in range(4):
        t[r][11] += 25
    for r in range(2):
        t[r][4] += 5
        t[r][5] += 10
    t[1][2] += 9
    t[6][2] += 1.5
    w = 8
    s = 'matin io 1995 1 40 1 40 8\r\n#guide matrix\r\n#' + ' ' * (w - 1)
    s += ''.join('%*d' % (w, c) for c in range(1, 41))
    for r in range(40):
        s += '\r\n%*d' % (w, r + 1) + ''.join('%*.*f' % (w, 3, v) for v in t[r])
    os.makedirs('expect-files', exist_ok=True)
    open('expect-files/gid.out', 'w', newline='').write(s)
