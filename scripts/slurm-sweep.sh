#!/usr/bin/env bash
# Submits a gep-lab sweep to Slurm as an array job of N shards, and a job that
# summarises the shard files once every task has ended (whether it succeeded
# or not, so that a failed shard shows up as missing in the summary).
#
# The script submits itself as the batch script of both jobs; the words
# __task and __summary select what it does inside the job. User input is only
# ever passed on as separate arguments, never through eval or a shell string.
set -euo pipefail

usage() {
  cat <<'USAGE'
Usage: slurm-sweep.sh --seeds A-B --shards N [options] [-- SWEEP ARGS...]

Submits `gep-lab sweep --seeds A-B --shard K/N` as the Slurm array job
--array=1-N, and a job depending on it (afterany) that runs `gep-lab summary`
and `gep-lab report` over the shard files. Prints the two job ids.

  --seeds A-B          seeds of the whole sweep (required)
  --shards N           number of shards, one array task each (required)
  --cpus-per-task C    cores per task; each task sweeps with --jobs set to the
                       cores Slurm gave it (default: the cluster's default)
  --output-dir DIR     where shard files, summary and job logs go; must be
                       on a file system the compute nodes share
                       (default: ./sweep-A-B)
  --gep-lab PATH       the gep-lab to run, on the shared file system
                       (default: build/gep-lab of this checkout, else PATH)
  --job-name NAME      name of the array job (default: gep-sweep)
  --only K[,K...]      submit only these shards of the N, e.g. to run failed
                       ones again; the summary still covers every shard file
  --sbatch-arg ARG     passed to both sbatch calls, e.g. --sbatch-arg=--partition=short;
                       may be given many times
  --wait               wait until the summary job has ended, and exit with its status
  -h, --help           this text

Arguments after -- go to every `gep-lab sweep` unchanged, but for the FILE
of --design FILE, which must be readable now and goes by its absolute path:
the tasks read it when they start, so leave it as it is until they have.
Files in DIR: shard-K-of-N.jsonl, summary.txt, generations.csv,
convergence.svg, report.html, slurm-ARRAYID_K.out (task logs), summary-JOBID.out.
USAGE
}

fail() {
  echo "slurm-sweep.sh: error: $*" >&2
  exit 2
}

# Expected shard files in shard order; the same names sweep-shard.sh writes.
shard_file() {  # DIR K N
  printf '%s/shard-%0*d-of-%d.jsonl' "$1" "${#3}" "$2" "$3"
}

run_task() {  # HELPER GEP_LAB N SEEDS DIR [SWEEP ARGS...]
  local helper=$1 gep_lab=$2 n=$3 seeds=$4 dir=$5
  shift 5
  : "${SLURM_ARRAY_TASK_ID:?not inside a Slurm array task}"
  # The allocation decides the cores: the cpus asked per task, or else all the
  # cores the job got on this node.
  local jobs=${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}
  echo "shard $SLURM_ARRAY_TASK_ID/$n of seeds $seeds on $(hostname) with --jobs $jobs"
  exec "$helper" "$gep_lab" "$SLURM_ARRAY_TASK_ID/$n" "$seeds" "$dir" "$jobs" "$@"
}

run_summary() {  # GEP_LAB N DIR
  local gep_lab=$1 n=$2 dir=$3 k file
  local present=() missing=()
  for ((k = 1; k <= n; k++)); do
    file=$(shard_file "$dir" "$k" "$n")
    if [ -s "$file" ]; then present+=("$file"); else missing+=("$k"); fi
  done
  [ ${#present[@]} -gt 0 ] || { echo "no shard of $n finished: nothing to summarise" >&2; exit 1; }
  "$gep_lab" summary "${present[@]}" --csv "$dir/generations.csv" --svg "$dir/convergence.svg" \
    > "$dir/summary.txt.partial"
  mv -- "$dir/summary.txt.partial" "$dir/summary.txt"
  cat -- "$dir/summary.txt"
  "$gep_lab" report "${present[@]}" --html "$dir/report.html"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "shards missing (their tasks failed or were cancelled; see slurm-*_K.out): ${missing[*]} of $n" >&2
    exit 1
  fi
}

case "${1:-}" in
  __task) shift; run_task "$@" ;;
  __summary) shift; run_summary "$@"; exit ;;
esac

seeds='' shards='' cpus='' output_dir='' gep_lab='' job_name=gep-sweep wait=0 only=
sbatch_args=() sweep_args=()
need() { [ $# -ge 2 ] || fail "$1 needs a value"; }
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) need "$@"; seeds=$2; shift 2 ;;
    --seeds=*) seeds=${1#*=}; shift ;;
    --shards) need "$@"; shards=$2; shift 2 ;;
    --shards=*) shards=${1#*=}; shift ;;
    --cpus-per-task) need "$@"; cpus=$2; shift 2 ;;
    --cpus-per-task=*) cpus=${1#*=}; shift ;;
    --output-dir) need "$@"; output_dir=$2; shift 2 ;;
    --output-dir=*) output_dir=${1#*=}; shift ;;
    --gep-lab) need "$@"; gep_lab=$2; shift 2 ;;
    --gep-lab=*) gep_lab=${1#*=}; shift ;;
    --job-name) need "$@"; job_name=$2; shift 2 ;;
    --job-name=*) job_name=${1#*=}; shift ;;
    --sbatch-arg) need "$@"; sbatch_args+=("$2"); shift 2 ;;
    --sbatch-arg=*) sbatch_args+=("${1#*=}"); shift ;;
    --only) need "$@"; only=$2; shift 2 ;;
    --only=*) only=${1#*=}; shift ;;
    --wait) wait=1; shift ;;
    -h | --help) usage; exit 0 ;;
    --) shift; sweep_args=("$@"); break ;;
    *) fail "unknown option '$1' (see --help)" ;;
  esac
done

[ -n "$seeds" ] || fail "--seeds A-B is required"
[ -n "$shards" ] || fail "--shards N is required"
[[ $seeds =~ ^([0-9]{1,10})(-([0-9]{1,10}))?$ ]] || fail "seed range '$seeds' is not of the form A-B"
first=$((10#${BASH_REMATCH[1]}))
last=$((10#${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}))
[ "$last" -le 4294967295 ] || fail "seed range '$seeds' goes beyond 4294967295"
[ "$first" -le "$last" ] || fail "seed range '$seeds' is reversed"
[[ $shards =~ ^[0-9]{1,7}$ ]] && [ "$((10#$shards))" -ge 1 ] || fail "--shards '$shards' must be a whole number from 1"
shards=$((10#$shards))
array=1-$shards
if [ -n "$only" ]; then
  [[ $only =~ ^[0-9]{1,7}(,[0-9]{1,7})*$ ]] || fail "--only '$only' is not a list of shard numbers K,K,..."
  array=''
  for k in ${only//,/ }; do
    k=$((10#$k))
    [ "$k" -ge 1 ] && [ "$k" -le "$shards" ] || fail "--only: there is no shard $k of $shards"
    array+=${array:+,}$k
  done
fi
if [ -n "$cpus" ]; then
  [[ $cpus =~ ^[0-9]{1,4}$ ]] && [ "$((10#$cpus))" -ge 1 ] || fail "--cpus-per-task '$cpus' must be a whole number from 1"
fi
for arg in "${sweep_args[@]}"; do
  case "$arg" in
    --seeds | --seeds=* | --shard | --shard=* | --jobs | --jobs=* | --output | --output=*)
      fail "sweep argument '$arg' is set by this script" ;;
  esac
done

# A design is read by every task, wherever the job starts it: checked here
# once rather than failing in every task.
design_path() {
  [ -f "$1" ] && [ -r "$1" ] || fail "sweep argument --design '$1' is not a readable file"
  readlink -f -- "$1"
}
for ((i = 0; i < ${#sweep_args[@]}; i++)); do
  case "${sweep_args[i]}" in
    --design)
      [ $((i + 1)) -lt ${#sweep_args[@]} ] || fail "sweep argument --design needs a file"
      i=$((i + 1))
      design=$(design_path "${sweep_args[i]}")
      sweep_args[i]=$design ;;
    --design=*)
      design=$(design_path "${sweep_args[i]#--design=}")
      sweep_args[i]=--design=$design ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
self=$here/$(basename "${BASH_SOURCE[0]}")
if [ -z "$gep_lab" ]; then
  if [ -x "$here/../build/gep-lab" ]; then gep_lab=$here/../build/gep-lab; else gep_lab=$(command -v gep-lab) || fail "no gep-lab found: give --gep-lab PATH"; fi
fi
[ -x "$gep_lab" ] && [ -f "$gep_lab" ] || fail "--gep-lab '$gep_lab' is not an executable file"
gep_lab=$(readlink -f -- "$gep_lab")
sweep_help=$("$gep_lab" sweep --help 2>&1 || true)
if [[ $sweep_help != *--shard* ]]; then
  # Without --shard every shard needs at least one seed of its own.
  [ "$shards" -le $((last - first + 1)) ] || fail "$shards shards of $((last - first + 1)) seeds would leave shards empty"
fi
[ -n "$(command -v sbatch)" ] || fail "sbatch is not on PATH: is this a Slurm login node?"

output_dir=${output_dir:-sweep-$seeds}
mkdir -p -- "$output_dir"
output_dir=$(readlink -f -- "$output_dir")

cpu_args=()
[ -z "$cpus" ] || cpu_args=(--cpus-per-task="$((10#$cpus))")
array_job=$(sbatch --parsable --job-name="$job_name" --array="$array" --ntasks=1 "${cpu_args[@]}" \
  --output="$output_dir/slurm-%A_%a.out" "${sbatch_args[@]}" \
  "$self" __task "$here/sweep-shard.sh" "$gep_lab" "$shards" "$seeds" "$output_dir" "${sweep_args[@]}")
array_job=${array_job%%;*}  # "id;cluster" on federated clusters
echo "array_job=$array_job"

wait_args=()
[ "$wait" -eq 0 ] || wait_args=(--wait)
set +e
summary_job=$(sbatch --parsable "${wait_args[@]}" --job-name="$job_name-summary" --ntasks=1 --cpus-per-task=1 \
  --dependency="afterany:$array_job" --kill-on-invalid-dep=yes --output="$output_dir/summary-%j.out" \
  "${sbatch_args[@]}" "$self" __summary "$gep_lab" "$shards" "$output_dir")
status=$?
set -e
summary_job=${summary_job%%;*}
[ -n "$summary_job" ] || { echo "slurm-sweep.sh: error: submitting the summary job failed; array job $array_job runs on" >&2; exit 1; }
echo "summary_job=$summary_job"
echo "output_dir=$output_dir"
exit "$status"
