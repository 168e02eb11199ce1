#!/usr/bin/env bash
# Brings up a one-node Slurm cluster inside this machine, with every file in a
# temporary directory, runs a sharded sweep through scripts/slurm-sweep.sh and
# checks that the merged shards are the sweep of the whole range.
#
#   slurm_test.sh GEP_LAB
#
# Needs the Debian packages munge, slurmctld, slurmd and slurm-client
# (`make test-cluster` installs them). Fails, saying why, when Slurm cannot start.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
. "$here/common.sh"

take_gep_lab "$@"
for tool in munged mungekey slurmctld slurmd sbatch sinfo squeue scancel; do
  [ -n "$(command -v "$tool")" ] ||
    fail "$tool is missing: run scripts/install-deps.sh munge slurmctld slurmd slurm-client (make test-cluster does)"
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/gep-slurm-test.XXXXXX")
daemons=()  # "name pid", stopped in reverse order
stop_all() {
  local status=$? i name pid
  set +e
  # Jobs still queued or running (after a failure) go first, so that no job
  # step outlives the daemons.
  if [ ${#daemons[@]} -ge 3 ] && [ -n "$(timeout 10 squeue --noheader --format=%i 2>> "$tmp/squeue.err")" ]; then
    timeout 20 scancel --quiet --user="$(id -un)"
    for ((i = 0; i < 30; i++)); do
      [ -z "$(timeout 10 squeue --noheader --format=%i 2>> "$tmp/squeue.err")" ] && break
      sleep 0.5
    done
  fi
  for ((i = ${#daemons[@]} - 1; i >= 0; i--)); do
    read -r name pid <<< "${daemons[i]}"
    stop_pid "$name" "$pid"
  done
  if [ "$status" -ne 0 ]; then
    show_logs "$tmp/log"/*
    echo "slurm_test: files kept in $tmp" >&2
  else
    rm -rf -- "$tmp"
  fi
  exit "$status"
}
trap stop_all EXIT
trap 'exit 1' INT TERM

# munged insists that everyone can traverse to its socket, and that only its
# user can read the key.
chmod 755 "$tmp"
mkdir -m 755 "$tmp/munge" "$tmp/log" "$tmp/run" "$tmp/state" "$tmp/spool" "$tmp/out"
mkdir -m 700 "$tmp/munge-key"
mungekey --create --keyfile="$tmp/munge-key/munge.key"
munged --foreground --key-file="$tmp/munge-key/munge.key" --socket="$tmp/munge/munge.socket" \
  --pid-file="$tmp/run/munged.pid" --seed-file="$tmp/munge-key/munged.seed" 2> "$tmp/log/munged.log" &
daemons+=("munged $!")
wait_for 20 "munged to create its socket" test -S "$tmp/munge/munge.socket"

node=$(hostname -s)
cpus=$(nproc)
memory_mib=$(free -m | awk '/^Mem:/ { print int($2 * 0.9) }')
read -r ctld_port slurmd_port < <(free_ports 2)
touch "$tmp/plugstack.conf"
export SLURM_CONF=$tmp/slurm.conf
cat > "$SLURM_CONF" <<CONF
ClusterName=geptest
SlurmctldHost=$node(127.0.0.1)
SlurmUser=$(id -un)
SlurmdUser=$(id -un)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$tmp/munge/munge.socket
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/run/slurmctld.pid
SlurmdPidFile=$tmp/run/slurmd.pid
SlurmctldLogFile=$tmp/log/slurmctld.log
SlurmdLogFile=$tmp/log/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
PlugStackConfig=$tmp/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory_mib State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF

slurmctld -D -i -f "$SLURM_CONF" > "$tmp/log/slurmctld.out" 2>&1 &
daemons+=("slurmctld $!")
slurmd -D -f "$SLURM_CONF" -N "$node" > "$tmp/log/slurmd.out" 2>&1 &
daemons+=("slurmd $!")
deadline=$((SECONDS + 60))
until state=$(sinfo --noheader --Node --nodes="$node" --format=%t 2>&1) && [ "$state" = idle ]; do
  for entry in "${daemons[@]}"; do
    kill -0 "${entry#* }" 2>&- || fail "${entry% *} exited while Slurm was starting"
  done
  [ "$SECONDS" -lt "$deadline" ] || fail "after 60 s sinfo still shows node $node as: $state"
  sleep 0.5
done
echo "slurm_test: Slurm is up: node $node, $cpus cpus, $memory_mib MiB, ports $ctld_port and $slurmd_port"

# Two cores per task where there are two, so that the task's --jobs comes from
# the allocation rather than from a default of one.
task_cpus=$((cpus >= 2 ? 2 : 1))
seeds=1-6 shards=3
timeout 600 "$repo/scripts/slurm-sweep.sh" --seeds "$seeds" --shards "$shards" --cpus-per-task "$task_cpus" \
  --output-dir "$tmp/out" --gep-lab "$gep_lab" --job-name gep-test --sbatch-arg=--time=10 --wait \
  > "$tmp/submit.txt" || {
  cat "$tmp/submit.txt" "$tmp/out"/*.out >&2 2>> "$tmp/cat.err"
  fail "the sweep on Slurm did not end well"
}
cat "$tmp/submit.txt"
grep -q '^array_job=[0-9]' "$tmp/submit.txt" || fail "slurm-sweep.sh printed no array job id"

for k in 1 2 3; do
  log=$(ls "$tmp/out"/slurm-*_"$k".out) || fail "array task $k left no log"
  grep -q "^shard $k/3 of seeds 1-6 .* with --jobs $task_cpus\$" "$log" ||
    fail "array task $k did not run shard $k/3 with --jobs $task_cpus from its allocation: $(cat "$log")"
done

"$gep_lab" sweep --seeds "$seeds" --jobs "$cpus" --output "$tmp/whole.jsonl"
expect_same_sweep "$tmp/whole.jsonl" "$tmp"/out/shard-{1,2,3}-of-3.jsonl

# The dependent job ran once every task had ended: its summary is that of the whole range.
"$gep_lab" summary "$tmp/whole.jsonl" > "$tmp/whole-summary.txt"
grep -qx 'Shards: all 3 of the sweep' "$tmp/out/summary.txt" || fail "the summary job does not say every shard is there"
# CPU time is measured, not computed: it may differ between two sweeps.
diff -u <(grep -v '^CPU time' "$tmp/whole-summary.txt") <(grep -v '^Shards: \|^CPU time' "$tmp/out/summary.txt") >&2 ||
  fail "the summary job's summary differs from that of one sweep"
grep -q '<svg' "$tmp/out/report.html" || fail "the summary job wrote no study report"
[ -s "$tmp/out/convergence.svg" ] && [ -s "$tmp/out/generations.csv" ] || fail "the summary job wrote no chart or table"

# Bad input is refused before anything is submitted.
for bad in "--shards 0" "--shards x" "--seeds 9-3" "--seeds 1-6x" "--cpus-per-task 0" "-- --jobs 3"; do
  set -- --seeds 1-6 --shards 3 $bad
  status=0
  "$repo/scripts/slurm-sweep.sh" --output-dir "$tmp/refused" --gep-lab "$gep_lab" "$@" 2> "$tmp/refused.err" || status=$?
  [ "$status" -eq 2 ] || fail "slurm-sweep.sh $bad: status $status, expected 2"
  grep -q '^slurm-sweep.sh: error: ' "$tmp/refused.err" || fail "slurm-sweep.sh $bad: no error line"
done
[ -z "$(squeue --noheader --format=%i)" ] || fail "a refused submission left a job: $(squeue)"
echo "slurm_test: passed"
