# The VAM fixture of this case is that of lint_index_mustwork: run its
# fixtures.py and copy hist.vam and pk.pmx here.
