#!/usr/bin/env bash
# scripts/sweep-shard.sh against a stand-in gep-lab that records its
# arguments: with --shard when the sweep offers it, with the shard's own seed
# range when it does not.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/common.sh"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/gep-sweep-shard-test.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT

# fake_gep_lab NAME HELP: a gep-lab whose sweep --help prints HELP.
fake_gep_lab() {
  cat > "$tmp/$1" <<FAKE
#!/usr/bin/env bash
if [ "\$2" = --help ]; then echo '$2'; exit 0; fi
printf '%s\n' "\$@" > "$tmp/args"
FAKE
  chmod +x "$tmp/$1"
}
fake_gep_lab with-shard '  --shard K/N   Run the K-th of N slices'
fake_gep_lab without-shard '  --seeds A-B   Seed range'

# expect GEP_LAB K/N SEEDS -- EXPECTED ARGUMENTS OF gep-lab...
expect() {
  local gep_lab=$1 shard=$2 seeds=$3
  shift 4
  rm -f "$tmp/args"
  "$repo/scripts/sweep-shard.sh" "$tmp/$gep_lab" "$shard" "$seeds" "$tmp/out dir" 3 --variant "a b" --design "my design.txt" ||
    fail "sweep-shard.sh $gep_lab $shard $seeds failed"
  mapfile -t got < "$tmp/args"
  local want=(sweep "$@" --jobs 3 --output "$tmp/out dir/$output" --variant "a b" --design "my design.txt")
  [ "${got[*]}" = "${want[*]}" ] && [ ${#got[@]} -eq ${#want[@]} ] ||
    fail "$gep_lab $shard $seeds ran: ${got[*]}; expected ${want[*]}"
}
output=shard-02-of-12.jsonl
expect with-shard 02/12 1-100 -- --seeds 1-100 --shard 2/12
expect without-shard 02/12 1-100 -- --seeds 10-18
output=shard-1-of-3.jsonl
expect without-shard 1/3 7-13 -- --seeds 7-9
expect without-shard 1/3 5 -- --seeds 5-5
output=shard-3-of-3.jsonl
expect without-shard 3/3 7-13 -- --seeds 12-13
output=shard-7-of-7.jsonl
# 2^32 = 7 * 613566756 + 4: the first four shards run one seed more.
expect without-shard 7/7 0-4294967295 -- --seeds 3681400540-4294967295
output=shard-1-of-7.jsonl
expect without-shard 1/7 0-4294967295 -- --seeds 0-613566756

# Refused with status 2 before gep-lab runs.
for args in "with-shard 0/3 1-6" "with-shard 4/3 1-6" "with-shard 1/0 1-6" "with-shard a/b 1-6" \
  "without-shard 4/4 1-3" "without-shard 1/2 6-1" "without-shard 1/2 1-x"; do
  read -r gep_lab shard seeds <<< "$args"
  rm -f "$tmp/args"
  status=0
  "$repo/scripts/sweep-shard.sh" "$tmp/$gep_lab" "$shard" "$seeds" "$tmp/out dir" 3 2> "$tmp/err" || status=$?
  [ "$status" -eq 2 ] || fail "sweep-shard.sh $args: status $status, expected 2"
  [ ! -e "$tmp/args" ] || fail "sweep-shard.sh $args ran gep-lab"
  grep -q '^sweep-shard.sh: error: ' "$tmp/err" || fail "sweep-shard.sh $args: $(cat "$tmp/err")"
done
echo "sweep_shard_script_test: passed"
