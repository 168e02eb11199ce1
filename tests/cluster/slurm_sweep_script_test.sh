#!/usr/bin/env bash
# scripts/slurm-sweep.sh without a cluster: a stand-in sbatch records what it
# is asked to submit, so that quoting, the array, the dependency and the task's
# share of cores can be checked on any machine.
#
#   slurm_sweep_script_test.sh GEP_LAB
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/common.sh"

take_gep_lab "$@"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/gep-slurm-script-test.XXXXXX")
trap 'rm -rf -- "$tmp"' EXIT
cd "$tmp"

# Each call's arguments, one per line, in calls/N; prints job ids 700, 701, ...
mkdir bin calls
cat > bin/sbatch <<'FAKE'
#!/usr/bin/env bash
n=$(ls "$CALLS" | wc -l)
printf '%s\n' "$@" > "$CALLS/$n"
echo "$((700 + n));testcluster"
FAKE
chmod +x bin/sbatch
export CALLS=$tmp/calls PATH=$tmp/bin:$PATH

odd_args=(--variant "two words" '$(touch injected)' "*" "")
"$repo/scripts/slurm-sweep.sh" --seeds 5-10 --shards 3 --cpus-per-task 2 --output-dir "out dir" \
  --gep-lab "$gep_lab" --sbatch-arg=--partition=short --sbatch-arg --time=5 -- "${odd_args[@]}" > submit.txt
[ "$(cat submit.txt)" = "array_job=700
summary_job=701
output_dir=$tmp/out dir" ] || fail "unexpected report of the submission: $(cat submit.txt)"
[ -d "out dir" ] || fail "the output directory was not created"
[ ! -e injected ] || fail "a sweep argument was run by a shell"

mapfile -t array < calls/0
mapfile -t summary < calls/1
has() {  # has WORD ARGS...: WORD is one of the ARGS
  local word=$1 arg
  shift
  for arg in "$@"; do [ "$arg" = "$word" ] && return 0; done
  return 1
}
for word in --array=1-3 --cpus-per-task=2 --partition=short --time=5 "--output=$tmp/out dir/slurm-%A_%a.out"; do
  has "$word" "${array[@]}" || fail "the array job lacks $word: ${array[*]}"
done
for word in --dependency=afterany:700 --partition=short --time=5; do
  has "$word" "${summary[@]}" || fail "the summary job lacks $word: ${summary[*]}"
done
# The batch script and its arguments come last, each word as it was given.
expected=("$repo/scripts/slurm-sweep.sh" __task "$repo/scripts/sweep-shard.sh" "$gep_lab" 3 5-10 "$tmp/out dir" "${odd_args[@]}")
[ ${#array[@]} -gt ${#expected[@]} ] || fail "the array job has too few arguments: ${array[*]}"
tail=("${array[@]: -${#expected[@]}}")
for i in "${!expected[@]}"; do
  [ "${tail[i]}" = "${expected[i]}" ] || fail "argument $i of the task is '${tail[i]}', not '${expected[i]}'"
done
[ "${summary[*]: -5}" = "$repo/scripts/slurm-sweep.sh __summary $gep_lab 3 $tmp/out dir" ] || fail "the summary job runs: ${summary[*]}"

# A design file reaches the tasks by its absolute path, whatever directory they start in.
rm calls/*
printf 'head=5\n' > study.txt
"$repo/scripts/slurm-sweep.sh" --seeds 1-6 --shards 2 --output-dir designs --gep-lab "$gep_lab" \
  -- --design study.txt --variant head=7 --design=./study.txt > designs.out
mapfile -t array < calls/0
study=$(readlink -f study.txt)
want=(--design "$study" --variant head=7 "--design=$study")
[ "${array[*]: -5}" = "${want[*]}" ] || fail "the tasks' design arguments are: ${array[*]: -5}"

# Running some shards again.
rm calls/*
"$repo/scripts/slurm-sweep.sh" --seeds 5-10 --shards 3 --only 3,01 --output-dir again --gep-lab "$gep_lab" > again.out
mapfile -t array < calls/0
has --array=3,1 "${array[@]}" || fail "--only 3,01 did not submit tasks 3 and 1: ${array[*]}"
has 3 "${array[@]}" || fail "--only changed the number of shards: ${array[*]}"

# Inside a task: the shard comes from the array index, --jobs from the allocation.
cat > bin/helper <<'FAKE'
#!/usr/bin/env bash
printf '%s\n' "$@" > "$CALLS/helper"
FAKE
chmod +x bin/helper
check_task() {  # check_task EXPECTED_JOBS ENV...
  local jobs=$1
  shift
  env -u SLURM_CPUS_PER_TASK -u SLURM_CPUS_ON_NODE "$@" SLURM_ARRAY_TASK_ID=2 \
    "$repo/scripts/slurm-sweep.sh" __task "$tmp/bin/helper" "$gep_lab" 3 5-10 "$tmp/out dir" "${odd_args[@]}" > task.txt
  mapfile -t got < calls/helper
  local want=("$gep_lab" 2/3 5-10 "$tmp/out dir" "$jobs" "${odd_args[@]}")
  [ ${#got[@]} -eq ${#want[@]} ] || fail "the task passed ${#got[@]} arguments, not ${#want[@]}: ${got[*]}"
  for i in "${!want[@]}"; do
    [ "${got[i]}" = "${want[i]}" ] || fail "task argument $i is '${got[i]}', not '${want[i]}' ($*)"
  done
}
check_task 4 SLURM_CPUS_PER_TASK=4 SLURM_CPUS_ON_NODE=8
check_task 8 SLURM_CPUS_ON_NODE=8
check_task 1

# The summary job: the shards there are, and the missing ones named.
mkdir shards
"$gep_lab" sweep --seeds 1-3 --shard 1/3 --jobs 1 --output shards/shard-1-of-3.jsonl
"$gep_lab" sweep --seeds 1-3 --shard 3/3 --jobs 1 --output shards/shard-3-of-3.jsonl
status=0
"$repo/scripts/slurm-sweep.sh" __summary "$gep_lab" 3 "$tmp/shards" > summary.out 2> summary.err || status=$?
[ "$status" -eq 1 ] || fail "a summary with shard 2 of 3 missing ended with status $status, not 1"
grep -q 'shards missing .*: 2 of 3$' summary.err || fail "the missing shard is not named: $(cat summary.err)"
grep -q '^Executions: 2$' shards/summary.txt || fail "the summary is not that of the two shards: $(cat shards/summary.txt)"
grep -qx 'Shards: 1 of 3 missing: 2/3' shards/summary.txt || fail "summary.txt does not name the missing shard"
grep -q '1 of 3 missing: 2/3' shards/report.html || fail "the report of two shards does not name the missing one"
"$gep_lab" sweep --seeds 1-3 --shard 2/3 --jobs 1 --output shards/shard-2-of-3.jsonl
"$repo/scripts/slurm-sweep.sh" __summary "$gep_lab" 3 "$tmp/shards" > summary.out 2> summary.err ||
  fail "the summary of all three shards failed: $(cat summary.err)"
"$gep_lab" summary shards/shard-{1,2,3}-of-3.jsonl > whole-summary.txt
cmp -s whole-summary.txt shards/summary.txt || fail "summary.txt is not the summary of the three shards"
[ -s shards/convergence.svg ] && [ -s shards/generations.csv ] || fail "the summary job wrote no chart or table"
grep -q 'all 3 of the sweep' shards/report.html || fail "the summary job's report does not cover all three shards"

# A listed sweep: its shards, run as the tasks run them, merge into the whole
# sweep, and the summary job reads them.
printf '# two heads, the larger first\nhead=7\nhead=5\n' > listed.txt
listed_args=(--set runs=2 --set generations=3 --design "$tmp/listed.txt" --variant "population=50")
for k in 1 2 3; do
  "$repo/scripts/sweep-shard.sh" "$gep_lab" "$k/3" 1-2 "$tmp/listed" 1 "${listed_args[@]}" ||
    fail "shard $k of the listed sweep failed"
done
"$gep_lab" sweep --seeds 1-2 --jobs 1 "${listed_args[@]}" --output listed-whole.jsonl
head -n 1 listed/shard-1-of-3.jsonl | grep -qF '"variants":["runs=2 generations=3 head=7","runs=2 generations=3 head=5","runs=2 generations=3 population=50"]' ||
  fail "the shard header does not name the listed variants in order: $(head -n 1 listed/shard-1-of-3.jsonl)"
cmp -s <(records_without_times listed-whole.jsonl) <(records_without_times listed/shard-{1,2,3}-of-3.jsonl) ||
  fail "the shards of a listed sweep differ from the whole sweep"
"$repo/scripts/slurm-sweep.sh" __summary "$gep_lab" 3 "$tmp/listed" > listed.out 2> listed.err ||
  fail "the summary of a listed sweep's shards failed: $(cat listed.err)"
"$gep_lab" summary listed/shard-{1,2,3}-of-3.jsonl > listed-summary.txt
cmp -s listed-summary.txt listed/summary.txt || fail "summary.txt is not the summary of the listed sweep's shards"
grep -q 'all 3 of the sweep' listed/report.html || fail "the report of a listed sweep does not cover all its shards"

# Bad input: status 2, one error line, nothing submitted.
rm calls/*
for bad in "--shards 0" "--shards 3x" "--seeds 9-3" "--seeds 1-4294967296" "--seeds a-b" "--cpus-per-task 0" \
  "--shards" "--bogus" "-- --jobs 3" "-- --output=x" "-- --shard 1/2" "-- --design $tmp/none.txt" "-- --design" "--gep-lab $tmp/none" "--only 4" "--only 0" "--only 1,,2" "--only 1-2"; do
  status=0
  # shellcheck disable=SC2086 # each case is a few plain words
  "$repo/scripts/slurm-sweep.sh" --seeds 1-6 --shards 3 --gep-lab "$gep_lab" $bad > out.txt 2> err.txt || status=$?
  [ "$status" -eq 2 ] || fail "slurm-sweep.sh $bad: status $status, expected 2"
  [ "$(wc -l < err.txt)" -eq 1 ] && grep -q '^slurm-sweep.sh: error: ' err.txt || fail "slurm-sweep.sh $bad: $(cat err.txt)"
done
[ -z "$(ls calls)" ] || fail "a refused submission called sbatch"
echo "slurm_sweep_script_test: passed"
