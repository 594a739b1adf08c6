#!/usr/bin/env bash
# The cost of the bank's journal, end to end as a user meets it: an add file
# that creates 10,000 new series in the workspace bank (each new series
# rewrites the index file, now through the journal), and one of 10,000 f
# commands over series that exist (each a record store, now copied through
# the mapped journal), both run with kuvo --batch by two kuvo programs, the
# one before the change and the one after. Runs are interleaved; prints the
# median of each and the ratio after / before. Run by hand, never by CI:
#   bench/bank_newseries.sh path/to/kuvo-before path/to/kuvo-after [runs]
set -eu
before=$(realpath "$1")
after=$(realpath "$2")
runs=${3:-7}
work=$(mktemp -d /tmp/kuvo-bench-newseries-XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > k.cfg <<'CFG'
Name of workspace; ws.bnk
Name of workspace index; ws.ind
Name of default bank;
Name of default bank index;
Path to help files; x
Reserved for future use; x
Default regression limits; 1901 2000 2100
Default base year of workspace file; 1901
First month covered; 1
Default maximum number of observations per series in workspace; 200
Add file to run at startup;
CFG
awk 'BEGIN { print "addprint n"; print "dfreq 1"
  for (i = 0; i < 10000; i++) printf "f n%d = %d + 0.5\n", i, i }' > new.add
awk 'BEGIN { print "addprint n"; print "dfreq 1"
  for (i = 0; i < 100; i++) printf "f e%d = %d\n", i, i
  for (i = 0; i < 10000; i++) printf "f e%d = e%d * 0.5 + 1\n", i % 100, (i * 7) % 100 }' > old.add

# Seconds of one run of add file $2 by kuvo $1.
timeone() {
  rm -f ws.bnk ws.ind ws.bnk-journal
  local t0 t1
  t0=$(date +%s.%N)
  "$1" --batch "$2" > /dev/null
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for add in new.add old.add; do
  : > b.times
  : > a.times
  for r in $(seq 1 "$runs"); do
    timeone "$before" $add >> b.times
    timeone "$after" $add >> a.times
  done
  b=$(median < b.times)
  a=$(median < a.times)
  case $add in
    new.add) what="10,000 new series" ;;
    *) what="10,000 f over 100 existing series" ;;
  esac
  printf '%-36s before %.3f s  after %.3f s  after/before %.2f  (medians of %d interleaved runs)\n' \
    "$what" "$b" "$a" "$(echo "$a / $b" | bc -l)" "$runs"
done
