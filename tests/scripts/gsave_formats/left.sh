# The files a run left in the folder $1 (the working folder when none is
# given) beside the fixtures and the workspace, one a line, in byte order.
cd "${1:-.}" || exit 1
LC_ALL=C ls -A | grep -v -x -e k.cfg -e run.add -e magic.sh -e left.sh -e groups.bin -e actual.out -e actual.err -e 'ws\..*'
