#!/usr/bin/env bash
# Speed figures for the table in README.md and docs/performance.md: benchmarks, the whole program under hyperfine, and
# an instruction profile. Run on a quiet machine: `make measure`.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/measure}
mkdir -p "$out"

./build/gep-bench --benchmark_min_time=1 | tee "$out/bench.txt"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Piped answers: the file name, then "y" at the solution prompt.
hyperfine --warmup 2 --runs 20 --export-markdown "$out/hyperfine.md" \
  --prepare "rm -f $tmp/results.txt" \
  "printf '$tmp/results.txt y\n' | ./build/gep > $tmp/console.txt"

# Where the instructions go, for one experiment with a fixed seed.
if [ -x build/gep-lab ]; then
  valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
    ./build/gep-lab replay --seed 1 --results "$tmp/profile.txt" --answer y > "$tmp/console.txt" 2>&1
  callgrind_annotate "$out/callgrind.out" | head -40 > "$out/profile.txt"
  cat "$out/profile.txt"
fi
