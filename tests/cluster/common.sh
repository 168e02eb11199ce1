# Shared by the cluster tests: failing loudly, waiting, free ports, stopping
# what a test started, and the check that shards merge into one sweep.
# Expects $gep_lab to be set by the sourcing script before expect_same_sweep.

fail() {
  echo "${0##*/}: FAIL: $*" >&2
  exit 1
}

# take_gep_lab ARGS...: the one argument, an executable gep-lab, into
# $gep_lab as an absolute path.
take_gep_lab() {
  [ $# -eq 1 ] || fail "usage: ${0##*/} GEP_LAB"
  gep_lab=$(readlink -f -- "$1")
  [ -x "$gep_lab" ] || fail "$1 is not an executable gep-lab"
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.5
  done
}

# free_ports COUNT: COUNT distinct TCP ports that no socket on this machine uses.
free_ports() {
  local used port found=()
  local hex
  used=$(for hex in $(awk 'FNR > 1 { n = split($2, a, ":"); print a[n] }' /proc/net/tcp $([ -r /proc/net/tcp6 ] && echo /proc/net/tcp6)); do
    echo $((16#$hex))
  done | sort -u)
  while [ ${#found[@]} -lt "$1" ]; do
    port=$((20000 + RANDOM % 40000))
    grep -qx "$port" <<< "$used" && continue
    [[ " ${found[*]} " == *" $port "* ]] && continue
    found+=("$port")
  done
  echo "${found[@]}"
}

# stop_pid NAME PID: TERM, then KILL after ten seconds; reaps it.
stop_pid() {
  local name=$1 pid=$2 i
  kill -0 "$pid" 2>&- || { wait "$pid" 2>&-; return 0; }
  kill -TERM "$pid" 2>&-
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>&- || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>&-; then
    echo "${0##*/}: $name (pid $pid) ignored TERM; killing it" >&2
    kill -KILL "$pid" 2>&-
  fi
  wait "$pid" 2>&-
  return 0
}

show_logs() {
  local file
  for file in "$@"; do
    [ -f "$file" ] || continue
    echo "----- ${file##*/} (last 40 lines)" >&2
    tail -n 40 -- "$file" >&2
  done
}

# The records without their time fields, which are the only ones allowed to
# differ, and without the header line that names a shard file's shard.
records_without_times() {
  cat -- "$@" | grep -v '^{"sweep":' | sed 's/,"elapsed_seconds":[^}]*}$/}/'
}

# expect_same_sweep WHOLE SHARD...: the shards, merged in the order given, hold
# exactly the records of WHOLE.
expect_same_sweep() {
  local whole=$1 shard
  shift
  [ -s "$whole" ] || fail "$whole is empty"
  for shard in "$@"; do
    [ -s "$shard" ] || fail "shard file $shard is missing or empty"
    head -n 1 -- "$shard" | grep -q '^{"sweep":{"seeds":"[0-9-]*","shard":"[0-9]*/[0-9]*"}}$' ||
      fail "shard file $shard does not open with the line naming its shard: $(head -c 80 -- "$shard")"
  done
  if ! cmp -s <(records_without_times "$whole") <(records_without_times "$@"); then
    diff <(records_without_times "$whole" | cut -c1-120) <(records_without_times "$@" | cut -c1-120) >&2 || true
    fail "the merged shards differ from one sweep of the whole range"
  fi
  if "$gep_lab" compare --help > "$whole.help" 2>&1; then
    cat -- "$@" > "$whole.merged"
    "$gep_lab" compare "$whole.merged" "$whole" >&2 || fail "gep-lab compare tells the merged shards from one sweep"
  fi
  echo "${0##*/}: $# shards merge into the $(wc -l < "$whole") records of one sweep"
}
