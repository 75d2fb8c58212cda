#!/usr/bin/env bash
# The factor finder as a user runs it, `formulon -b fN`, a whole process (the program's start,
# the helper's, the factorisation on every core and the answer), side by side in one run with
# the whole process of its peers on the same numbers: gp's factorint (PARI/GP), gp's isprime,
# GMP-ECM's ecm, and the system's factor.
#   balanced products of two primes of 20 to 70 digits   against gp   goal: at most 1.0x gp
#     (and at most 0.3x gp from 60 digits on, with all cores)
#   7 and a 12-digit prime times a 60-digit prime          against ecm  goal: at most 1.2x ecm
#   a prime of 100 digits ("No factors over", proven)     against gp's isprime, at most 1.0x
#   balanced products of two primes of 19 digits           against factor, at most 1.0x
# Each pair runs ROUNDS times in turn (default 5; 3 from 60 digits on; more for a fast row), and
# the table gives the medians and the median of the ratios pair by pair (python3 times them). The
# finder uses every core from 44 digits on: on a shared machine its figures there move with the
# load.
# Usage: compare_factor_peers.sh <build-dir with formulon>
set -euo pipefail
build=${1:-build/bench}
formulon="$build/formulon"
rounds=${ROUNDS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for peer in gp ecm factor; do
  if ! command -v "$peer" >/dev/null 2>&1; then
    echo "($peer is not installed: its rows are left out)"
  fi
done

# compare LABEL GOAL ROUNDS PEER-COMMAND -- FINDER-COMMAND: one row of the table. The two run in
# turn, each started straight from Python and timed from its spawn to its reaping, after one
# warm-up run each. A row of a few milliseconds runs more rounds, until the pairs have taken a
# second or there are 41 of them: on a shared machine five are too few for its median.
compare() {
  local label=$1 goal=$2 count=$3
  shift 3
  command -v "$1" >/dev/null 2>&1 || return 0  # the peer
  python3 - "$label" "$goal" "$count" "$@" <<'PYTHON'
import os, statistics, subprocess, sys, time
label, goal, count = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
split = sys.argv.index("--", 4)
peer, finder = sys.argv[4:split], sys.argv[split + 1:]
def seconds(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
seconds(finder), seconds(peer)
a, b = [], []
while len(a) < count or (sum(a) + sum(b) < 1.0 and len(a) < 41):
    a.append(seconds(finder))
    b.append(seconds(peer))
ratio = statistics.median(x / y for x, y in zip(a, b))
print("%-28s %10.1f %8s %10.1f %7.2f  at most %.1fx: %s" % (
    label, 1000 * statistics.median(a), os.path.basename(peer[0]), 1000 * statistics.median(b),
    ratio, goal, "met" if ratio <= goal else "MISSED"))
PYTHON
}

gp_script() {  # gp_script NAME GP-EXPRESSION: a file gp runs
  printf '%s;\nquit\n' "$2" >"$work/$1.gp"
  echo "$work/$1.gp"
}
gp_run=(gp -q -f -D parisizemax=2000000000)

# Balanced products of two primes: the next primes after random starts of half the digits.
semiprimes=(
  "20 28886625954978412129"  # 9501631787 * 3040175267
  "25 2337329241384727695584629"  # 694166511517 * 3367101700537
  "31 1830657804662036516053960286849"  # 753335574123397 * 2430069503610317
  "35 24282670133482074765993221790044549"  # 22463185318628797 * 1080998522206215017
  "40 7257719556106930555483719110266224867257"  # 95311979788809606727 * 76146981441246331391
  "45 899004079737977013756550073120229385473404999"  # 10794506228046552275249 * 83283483352129849557751
  "50 79184281944604780423252625373282121964585790950681"  # 7558460472488162002985599 * 10476244763444292547695719
  "55 1244519303882861661162731908617193470030945104362474543"  # 747519422263659868475332037 * 1664865509599967878657322339
  "60 769128858758678032955236131068712122844733799559786695919349"  # 900202378899658764973840942997 * 854395496820175735513093237217
  "65 58025112689343311197953258624542750370287843284525594097996995369"  # 105392252603254721726333164698131 * 550563359792457654227173844188499
  "70 3089139285751091060260289484405191448061705534213788360526416170435687"  # 42041165785478756303688772607805571 * 73478915915745045890558652171544397
)
p60=1029194763214101710864776029595351518328869594380487818635711
p100=3417359465546760452456488787299235568836861049348945671755120186927590724319141088378559226855132077

printf "%-28s %10s %8s %10s %7s  %s\n" number "finder ms" peer "peer ms" ratio goal
for entry in "${semiprimes[@]}"; do
  read -r digits n <<<"$entry"
  count=$rounds
  [ "$digits" -ge 60 ] && [ "$rounds" -gt 3 ] && count=3
  goal=1.0
  [ "$digits" -ge 60 ] && goal=0.3
  compare "$digits digits, two primes" "$goal" "$count" \
    "${gp_run[@]}" "$(gp_script "f$digits" "factorint($n)")" -- "$formulon" -b "f$n"
done

ecm_input() {  # ecm_input NAME N: a file ecm reads its number from
  echo "$2" >"$work/$1.ecm"
  echo "$work/$1.ecm"
}
for small in 7 196753862801; do
  n=$(echo "$small * $p60" | bc | tr -d '\\\n')
  compare "${#small}-digit prime * 60-digit" 1.2 "$rounds" \
    ecm -q -one -c 10000 -inp "$(ecm_input "e$small" "$n")" 2000 -- "$formulon" -b "f$n"
done
compare "100-digit prime, proven" 1.0 "$rounds" \
  "${gp_run[@]}" "$(gp_script prime "isprime($p100)")" -- "$formulon" -b "f$p100"
for n in 1041948447654578551 5165682590566509521 9309778294563059671; do
  compare "19 digits, two primes" 1.0 "$rounds" factor "$n" -- "$formulon" -b "f$n"
done
