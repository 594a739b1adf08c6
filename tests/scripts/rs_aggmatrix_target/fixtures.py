# hist.vam is the fixture of the case rs_mustwork (see its fixtures.py).
