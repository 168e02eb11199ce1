#!/usr/bin/env bash
# The GNU parallel recipe of the guide, on this machine only: a host list that
# names just the local machine, two shards at a time, no ssh. The merged
# shards must be the sweep of the whole range.
#
#   parallel_test.sh GEP_LAB
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/common.sh"

take_gep_lab "$@"
parallel --version 2>&1 | grep -q 'GNU parallel' ||
  fail "GNU parallel is missing: run scripts/install-deps.sh parallel (make test-cluster does)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/gep-parallel-test.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT
# parallel keeps its state under PARALLEL_HOME; keep it out of the home directory.
export PARALLEL_HOME=$tmp/parallel-home
mkdir -p "$PARALLEL_HOME"
echo : > "$tmp/hosts"  # ":" is the local machine, reached without ssh
# An ssh that tells on itself: this test must not depend on ssh.
mkdir "$tmp/bin"
printf '#!/bin/sh\ntouch "%s/ssh-was-run"\nexit 255\n' "$tmp" > "$tmp/bin/ssh"
chmod +x "$tmp/bin/ssh"

# Seven seeds in three shards: the first shard runs one more.
PATH=$tmp/bin:$PATH parallel --will-cite --jobs 2 --sshloginfile "$tmp/hosts" --halt now,fail=1 -q \
  "$repo/scripts/sweep-shard.sh" "$gep_lab" {}/3 1-7 "$tmp/out" 1 ::: 1 2 3 ||
  fail "parallel reported a failed shard"
[ ! -e "$tmp/ssh-was-run" ] || fail "parallel ran ssh for the local machine"

"$gep_lab" sweep --seeds 1-7 --jobs 2 --output "$tmp/whole.jsonl"
expect_same_sweep "$tmp/whole.jsonl" "$tmp"/out/shard-{1,2,3}-of-3.jsonl
sizes=$(for k in 1 2 3; do grep -vc '^{"sweep":' "$tmp/out/shard-$k-of-3.jsonl"; done | paste -sd' ')
[ "$sizes" = "3 2 2" ] || fail "shards of 7 seeds hold $sizes records, not 3 2 2"

# The shard runner refuses what is not a shard of the sweep, before any work.
for bad in 0/3 4/3 1/0 a/b 1/3/3 ""; do
  status=0
  "$repo/scripts/sweep-shard.sh" "$gep_lab" "$bad" 1-7 "$tmp/refused" 1 2> "$tmp/refused.err" || status=$?
  [ "$status" -eq 2 ] || fail "sweep-shard.sh with shard '$bad': status $status, expected 2"
  [ ! -e "$tmp/refused" ] || [ -z "$(ls -A "$tmp/refused")" ] || fail "sweep-shard.sh with shard '$bad' wrote a file"
done
echo "parallel_test: passed"
