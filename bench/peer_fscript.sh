#!/usr/bin/env bash
# Peer benchmark of the f command, end to end as a user runs it: an add file
# of 2,000 fetches from a bank followed by 100,000 commands of the form
#   f s12 = s7 * 0.5 + s903 * 0.25 + 1
# over 2,000 annual series of 200 observations, run with kuvo --batch; when
# gretlcli is installed, gretl runs the same arithmetic (series s12 = ...
# after nulldata 200, echo and messages off) in the same run. Prints both
# times and the ratio gretl / kuvo. Run by hand, never by CI:
#   bench/peer_fscript.sh [path/to/kuvo] [runs]
# (KEEP=1 keeps the generated scripts, banks and outputs in /tmp.)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
kuvo=${1:-$here/build/test-release/kuvo}
runs=${2:-3}
[ -x "$kuvo" ] || { echo "no kuvo program at $kuvo" >&2; exit 1; }
kuvo=$(realpath "$kuvo")
nseries=2000
ncommands=100000

work=$(mktemp -d /tmp/kuvo-peer-fscript-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"

kcfg() {  # workspace root, default bank
  cat <<EOF
Name of workspace; $1.bnk
Name of workspace index; $1.ind
Name of default bank; $2
Name of default bank index;
Path to help files; x
Reserved for future use; x
Default regression limits; 1901 2000 2100
Default base year of workspace file; 1901
First month covered; 1
Default maximum number of observations per series in workspace; 200
Add file to run at startup;
EOF
}

# The bank to fetch from: hist.bnk, made once by kuvo itself.
mkdir make
kcfg hist "" > make/k.cfg
awk -v n=$nseries 'BEGIN { print "addprint n"; print "dfreq 1"
  for (i = 0; i < n; i++) printf "f s%d = %d + 0.5 * %d\n", i, i % 97, i % 13 }' > make/make.add
(cd make && "$kuvo" --batch make.add > /dev/null)
mkdir run
mv make/hist.bnk make/hist.ind run/
kcfg ws hist.bnk > run/k.cfg

# The same commands for both programs: the fetches, then the arithmetic.
awk -v n=$nseries -v c=$ncommands 'BEGIN { srand(31)
  for (i = 0; i < n; i++) printf "s%d\n", i
  for (k = 0; k < c; k++) printf "%d %d %d\n", int(rand() * n), int(rand() * n), int(rand() * n) }' > plan
awk -v n=$nseries 'BEGIN { print "addprint n" }
  NF == 1 { printf "f %s = a.%s\n", $1, $1; next }
  { printf "f s%d = s%d * 0.5 + s%d * 0.25 + 1\n", $1, $2, $3 }' plan > run/run.add
awk -v n=$nseries 'BEGIN { print "set echo off"; print "set messages off"; print "nulldata 200" }
  NF == 1 { printf "series %s = %d + 0.5 * %d\n", $1, substr($1, 2) % 97, substr($1, 2) % 13; next }
  { printf "series s%d = s%d * 0.5 + s%d * 0.25 + 1\n", $1, $2, $3 }' plan > run.inp

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

have_gretl=0
command -v gretlcli > /dev/null && have_gretl=1
: > kuvo.times
: > gretl.times
: > ratios
for r in $(seq "$runs"); do
  rm -f run/ws.bnk run/ws.ind
  a=$(now)
  (cd run && "$kuvo" --batch run.add > ../kuvo.out 2>&1) || { echo "kuvo failed:"; tail kuvo.out; exit 1; }
  if grep -qi "error" kuvo.out; then echo "kuvo reported errors:"; grep -i -m5 "error" kuvo.out; exit 1; fi
  b=$(now)
  tk=$(echo "$b - $a" | bc -l)
  echo "$tk" >> kuvo.times
  line=$(printf "run %d: kuvo %.3f s" "$r" "$tk")
  if [ $have_gretl = 1 ]; then
    a=$(now)
    gretlcli -b run.inp > gretl.out 2>&1 || { echo "gretl failed:"; tail gretl.out; exit 1; }
    if grep -qi "error" gretl.out; then echo "gretl reported errors:"; grep -i -m5 "error" gretl.out; exit 1; fi
    b=$(now)
    tg=$(echo "$b - $a" | bc -l)
    echo "$tg" >> gretl.times
    echo "$tg / $tk" | bc -l >> ratios
    line="$line, gretl $(printf "%.3f" "$tg") s, ratio $(printf "%.2f" "$(echo "$tg / $tk" | bc -l)")"
  fi
  echo "$line"
done
echo "$ncommands f commands over $nseries series of 200 observations, after $nseries fetches"
printf "median of %d: kuvo %.3f s" "$runs" "$(median < kuvo.times)"
if [ $have_gretl = 1 ]; then
  printf ", gretl %.3f s, ratio gretl/kuvo %.2f\n" "$(median < gretl.times)" "$(median < ratios)"
else
  printf " (gretlcli not installed: no peer time)\n"
fi
