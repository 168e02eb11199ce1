#!/usr/bin/env bash
# Maximum resident memory of `gep-lab summary` on a synthetic sweep of many
# executions, for the text summary, the CSV table and the SVG chart.
#
#   scripts/measure-summary-memory.sh [EXECUTIONS] [GEP_LAB]
#
# EXECUTIONS defaults to 100000 (a file of about 4.5 GB, written to a
# temporary directory under $TMPDIR and removed afterwards); GEP_LAB defaults
# to build/gep-lab. Exits 1 when a run needs more than 64 MB.
set -euo pipefail
executions=${1:-100000}
gep_lab=${2:-build/gep-lab}
limit_kb=$((64 * 1024))
here=$(cd "$(dirname "$0")" && pwd)

[ -x "$gep_lab" ] || { echo "no executable $gep_lab; build it first (make build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian package time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/gep-summary-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "Writing $executions synthetic executions..."
python3 "$here/make-synthetic-sweep.py" --executions "$executions" --output "$work/sweep.jsonl"
echo "$(du -h "$work/sweep.jsonl" | cut -f1) in $work/sweep.jsonl"

status=0
printf '%-6s %12s %10s\n' output "max RSS kB" "seconds"
for output in text csv svg; do
  extra=()
  case $output in
    csv) extra=(--csv "$work/table.csv") ;;
    svg) extra=(--svg "$work/chart.svg") ;;
  esac
  /usr/bin/time -v -o "$work/time.txt" "$gep_lab" summary "$work/sweep.jsonl" "${extra[@]}" > "$work/summary.txt"
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  printf '%-6s %12s %10s\n' "$output" "$rss" "$wall"
  [ "$rss" -le "$limit_kb" ] || status=1
done
echo "Summary of the synthetic sweep:"
cat "$work/summary.txt"
[ $status -eq 0 ] || echo "more than 64 MB (65536 kB) of resident memory" >&2
exit $status
