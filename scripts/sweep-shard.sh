#!/usr/bin/env bash
# Runs shard K of N of a sweep into OUTPUT_DIR/shard-K-of-N.jsonl, the shard
# number zero-padded so that the files list in shard order.
#
#   sweep-shard.sh GEP_LAB K/N A-B OUTPUT_DIR JOBS [SWEEP ARGS...]
#
# A gep-lab whose sweep has no --shard yet gets the seed slice of the shard
# instead, cut exactly as --shard cuts it: the first (count mod N) shards run
# one seed more. Bad input exits with status 2 before any work.
set -euo pipefail

fail() {
  echo "sweep-shard.sh: error: $*" >&2
  exit 2
}

[ $# -ge 5 ] || fail "usage: sweep-shard.sh GEP_LAB K/N A-B OUTPUT_DIR JOBS [SWEEP ARGS...]"
gep_lab=$1 shard=$2 seeds=$3 output_dir=$4 jobs=$5
shift 5

[[ $shard =~ ^([0-9]{1,10})/([0-9]{1,10})$ ]] || fail "shard '$shard' is not of the form K/N"
k=$((10#${BASH_REMATCH[1]})) n=$((10#${BASH_REMATCH[2]}))
[ "$n" -ge 1 ] || fail "shard '$shard': the number of shards must be at least 1"
[ "$k" -ge 1 ] || fail "shard '$shard': shards count from 1"
[ "$k" -le "$n" ] || fail "shard '$shard': there are only $n shards"
[[ $jobs =~ ^[0-9]+$ ]] || fail "jobs '$jobs' is not a whole number"
[ -x "$gep_lab" ] || fail "$gep_lab is not an executable gep-lab"

mkdir -p -- "$output_dir"
output=$(printf '%s/shard-%0*d-of-%d.jsonl' "$output_dir" "${#n}" "$k" "$n")

# Read the whole help first: grep -q leaving early could kill gep-lab with SIGPIPE.
sweep_help=$("$gep_lab" sweep --help 2>&1 || true)
if [[ $sweep_help == *--shard* ]]; then
  exec "$gep_lab" sweep --seeds "$seeds" --shard "$k/$n" --jobs "$jobs" --output "$output" "$@"
fi

[[ $seeds =~ ^([0-9]{1,10})(-([0-9]{1,10}))?$ ]] || fail "seed range '$seeds' is not of the form A-B"
first=$((10#${BASH_REMATCH[1]}))
last=$((10#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
[ "$first" -le "$last" ] || fail "seed range '$seeds' is reversed"
count=$((last - first + 1))
base=$((count / n)) longer=$((count % n))
begin=$(((k - 1) * base + (k - 1 < longer ? k - 1 : longer)))
size=$((base + (k - 1 < longer ? 1 : 0)))
[ "$size" -ge 1 ] || fail "$n shards of $count seeds leave shard $k empty: use at most $count shards"
exec "$gep_lab" sweep --seeds "$((first + begin))-$((first + begin + size - 1))" --jobs "$jobs" --output "$output" "$@"
