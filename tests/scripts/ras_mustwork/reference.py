# Independent reference of the balancing runs in the ras script cases: plain
# RAS (proportional, or right-direction factors) in double, lines already
# within 1e-7 of their control left alone, as the scaling routines do.
import math, struct
def f32(x): return struct.unpack('<f', struct.pack('<f', x))[0]
def pfac(c, s): return 0.0 if abs((c - s) / c) < 1e-7 else c / s - 1
def rdfac(vals, T):
    P = sum(x for x in vals if x > 0); N = sum(x for x in vals if x <= 0)
    if abs(T - P - N) < 1e-7: return 0.0
    return (math.sqrt(T*T - 4*P*N) + T) / (2*P)
def rdmove(x, s): return x*s if x > 0 else x/s
def ras(m0, u, v, rd=False, tol=2e-6, maxiter=100):
    m = [list(map(float, r)) for r in m0]; n = len(m); k = len(m[0]); lines = []
    for t in range(1, maxiter+1):
        colf = []
        for j in range(k):
            col = [m[i][j] for i in range(n)]
            if rd:
                s = rdfac(col, v[j]); colf.append(s)
                if s:
                    for i in range(n): m[i][j] = rdmove(m[i][j], s)
            else:
                f = pfac(v[j], sum(col)); colf.append(f)
                for i in range(n): m[i][j] *= 1 + f
        rowf = []
        for i in range(n):
            if rd:
                s = rdfac(m[i], u[i]); rowf.append(s)
                if s: m[i] = [rdmove(x, s) for x in m[i]]
            else:
                f = pfac(u[i], sum(m[i])); rowf.append(f)
                m[i] = [x * (1 + f) for x in m[i]]
        s = [sum(m[i][j] for i in range(n)) for j in range(k)]
        d = [min(abs(v[j]/s[j]-1), abs(abs(v[j])-abs(s[j]))) for j in range(k)]
        jr = max(range(n), key=lambda i: abs(rowf[i])); jc = max(range(k), key=lambda j: abs(colf[j])); jd = max(range(k), key=lambda j: d[j])
        line = "%4d %4d %8.7f %3d %8.7f %4d %15.7f" % (t, jr+1, rowf[jr], jc+1, colf[jc], jd+1, d[jd])
        if t < 5 or t % 5 == 0: lines.append(line)
        if d[jd] < tol:
            if t > 5 and t % 5: lines.append(line)
            return m, lines, d[jd]
    return m, lines, d[jd]
def show(title, m, lines, d):
    print(title); print('\n'.join(lines)); print('disc %7.7f' % d)
    for r in m: print('   '.join('%.6f' % f32(x) for x in r))
M = [[1,2,3],[4,5,6],[7,8,9]]
show('main', *ras(M, [10,20,30], [15,20,25]))
u = [x * (1 + (60 - 61) / 61) for x in [10,20,31]]
print('row controls scaled by %1.5f' % ((60-61)/61))
show('61/c zero cell', *ras([[1,2,3],[4,0,6],[7,8,9]], u, [15,20,25]))
show('rdras', *ras([[1,-2,3],[4,5,6],[7,8,9]], [10,20,30], [15,20,25], rd=True))
m, l, d = ras([[0,2,3],[4,5,6],[7,8,9]], [8.5,20,30], [13.5,20,25]); m[0][0] += 1.5
show('eq 1 1 1.5', m, l, d)
