# hist.vam and pk.pmx are those of the case index_lint_bounds (2000 to 2004:
# the guide vector g (2), the vector v (2), the matrix m (2 x 2), the packed
# matrix pk (2 x 2) in pk.pmx); this writes cut.pmx, pk.pmx cut to 150 bytes,
# so that the periods after 2001 are missing.
if __name__ == '__main__':
    data = open('pk.pmx', 'rb').read()
    open('cut.pmx', 'wb').write(data[:150])
