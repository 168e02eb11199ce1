#!/usr/bin/env bash
# Builds study reports and opens them in headless Chromium: each page must load
# without a console message, hold its tables and figures, lay out without
# overlapping labels or a page wider than the window, and leave a screenshot.
#
#   report_in_browser.sh GEP_LAB [SCREENSHOT_DIR]
set -euo pipefail

lab=$(realpath "$1")
shots=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$here/../../scripts/install-deps.sh" chromium
browser=$(command -v chromium) || fail "chromium is not installed and could not be installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/gep-browser-XXXXXX")
mkdir "$work/home"
running=""  # the process group of the browser now running, if any
cleanup() {
  if [ -n "$running" ]; then kill -KILL -- "-$running" 2>&- || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# browse OUT ERR ARGS...: one headless browser in its own process group, in the
# temporary directory with a fresh profile; stopped by its group if it hangs.
browse() {
  local out=$1 err=$2
  shift 2
  local profile
  profile=$(mktemp -d "$work/profile-XXXXXX")
  (cd "$work" && HOME="$work/home" XDG_CONFIG_HOME="$work/home" XDG_CACHE_HOME="$work/home" exec setsid "$browser" \
    --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --enable-logging=stderr --v=0 \
    --user-data-dir="$profile" "$@" >"$out" 2>"$err") &
  running=$!
  local ticks=0
  while kill -0 "$running" 2>&-; do
    if [ $ticks -ge 1200 ]; then
      kill -KILL -- "-$running" 2>&- || true
      fail "chromium did not finish within 120 s; its log ends: $(tail -3 "$err")"
    fi
    sleep 0.1
    ticks=$((ticks + 1))
  done
  local status=0
  wait "$running" || status=$?
  # Its helpers belong to its group: none may outlive it.
  kill -KILL -- "-$running" 2>&- || true
  running=""
  [ $status -eq 0 ] || fail "chromium could not start or failed (status $status); its log ends: $(tail -5 "$err")"
}

# Whatever the page writes to its console, an uncaught error included.
console_messages() {
  grep -E 'CONSOLE|Uncaught' "$1" || true
}

count() { grep -o -- "$2" "$1" | wc -l; }

# check_report NAME WIDTH VARIANTS TREES [SOLVED [GROUPS]]: loads NAME.html and checks it.
check_report() {
  local name=$1 width=$2 variants=$3 trees=$4 solved=${5:-} groups=${6:-1}
  local page="$work/$name.html"
  echo "== $name at $width px"

  browse "$work/$name.dom" "$work/$name.log" --window-size="$width,1000" --dump-dom "file://$page"
  local messages
  messages=$(console_messages "$work/$name.log")
  [ -z "$messages" ] || fail "$name: the page wrote to the console: $messages"
  grep -q '</main>' "$work/$name.dom" || fail "$name: no page came back from the browser"
  [ "$(count "$work/$name.dom" 'class="variant"')" -eq "$variants" ] || fail "$name: expected $variants variant sections"
  [ "$(count "$work/$name.dom" '<table class="facts')" -ge $((1 + 2 * variants)) ] || fail "$name: figure tables missing"
  [ "$(count "$work/$name.dom" '<table class="numbers generations')" -eq "$variants" ] || fail "$name: generation tables missing"
  [ "$(count "$work/$name.dom" '<figure class="chart">')" -eq "$variants" ] || fail "$name: charts missing"
  # One chart per variant, and with two or more the chart that compares them
  # and, once a run has succeeded, the chart of effort by generation.
  local efforts
  efforts=$(count "$work/$name.dom" 'class="effort-by-generation"' || true)
  [ "$efforts" -le 1 ] || fail "$name: more than one chart of effort"
  local charts=$((variants > 1 ? variants + 1 + efforts : variants))
  [ "$(count "$work/$name.dom" '<svg xmlns="http://www.w3.org/2000/svg" version="1.1"')" -eq "$charts" ] ||
    fail "$name: chart SVGs missing"
  if [ "$variants" -gt 1 ]; then
    # The comparison, per group: a row per variant but the group's baseline,
    # with difference, interval and p-value.
    [ "$(count "$work/$name.dom" '<section class="group"')" -eq "$groups" ] || fail "$name: expected $groups groups"
    [ "$(count "$work/$name.dom" '<table class="numbers comparisons">')" -eq "$groups" ] || fail "$name: no comparison table"
    [ "$(sed -n '/<table class="numbers comparisons">/,/<\/table>/p' "$work/$name.dom" | grep -c '<tr><td>')" -eq $((variants - groups)) ] ||
      fail "$name: the comparison tables lack rows"
    [ "$(count "$work/$name.dom" '<table class="numbers variants">')" -eq "$groups" ] || fail "$name: no table of the variants"
    [ "$(count "$work/$name.dom" 'class="solved-by-evaluations')" -eq 1 ] || fail "$name: no chart by fitness evaluations"
    [ "$(count "$work/$name.dom" 'class="x-tick evaluations"')" -ge 2 ] || fail "$name: the evaluations axis has no ticks"
  fi
  [ "$(count "$work/$name.dom" 'class="expression-tree"')" -eq "$trees" ] || fail "$name: expected $trees tree(s)"
  if [ -n "$solved" ]; then
    [ "$(count "$work/$name.dom" "$solved of 128 cases correct")" -eq "$trees" ] || fail "$name: tree check missing"
  fi

  # The layout, measured by the browser on a copy with the probe appended.
  { cat "$page"; printf '<script>\n'; cat "$here/layout_probe.js"; printf '</script>\n'; } >"$work/$name-probe.html"
  browse "$work/$name-probe.dom" "$work/$name-probe.log" --window-size="$width,1000" --dump-dom \
    "file://$work/$name-probe.html"
  messages=$(console_messages "$work/$name-probe.log")
  [ -z "$messages" ] || fail "$name: the layout probe failed: $messages"
  local problems height
  problems=$(grep -o 'data-problems="[^"]*"' "$work/$name-probe.dom" | sed 's/^data-problems="//; s/"$//; s/&quot;/"/g')
  height=$(grep -o 'data-height="[0-9]*"' "$work/$name-probe.dom" | tr -dc 0-9)
  [ -n "$height" ] || fail "$name: the layout probe did not run"
  [ "$problems" = "[]" ] || fail "$name at $width px: $problems"

  browse "$work/$name.shot.log" "$work/$name.shot.err" --window-size="$width,$((height > 12000 ? 12000 : height))" \
    --screenshot="$work/$name-$width.png" "file://$page"
  [ -s "$work/$name-$width.png" ] || fail "$name: no screenshot"
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cp "$work/$name-$width.png" "$shots/"
  fi
  echo "   ok: $variants variant(s), $trees tree(s), $height px high, no console message, no overlap"
}

# The checks must be able to fail: a page with a script error is caught.
printf '<!DOCTYPE html><html><body><main></main><script>notDefinedAnywhere();</script></body></html>\n' \
  >"$work/broken.html"
browse "$work/broken.dom" "$work/broken.log" --window-size=800,600 --dump-dom "file://$work/broken.html"
[ -n "$(console_messages "$work/broken.log")" ] || fail "a script error went unseen: the console check is blind"

# ... and so is a page with overlapping labels that is wider than its window.
printf '%s\n' '<!DOCTYPE html><html><body><main style="width:300px"><div style="width:3000px">wide</div>' \
  '<svg width="200" height="100"><text x="10" y="40">AAAA</text><text x="14" y="42">BBBB</text></svg>' \
  '</main><script>' "$(cat "$here/layout_probe.js")" '</script></body></html>' >"$work/crowded.html"
browse "$work/crowded.dom" "$work/crowded.log" --window-size=800,600 --dump-dom "file://$work/crowded.html"
# ... and so are two variants' charts on different axes.
printf '%s\n' '<!DOCTYPE html><html><body><main>' \
  '<section class="variant"><svg class="convergence" width="200" height="100"><text class="x-tick" x="10" y="90">0</text><text class="x-tick" x="190" y="90">99</text></svg></section>' \
  '<section class="variant"><svg class="convergence" width="200" height="100"><text class="x-tick" x="10" y="90">0</text><text class="x-tick" x="190" y="90">49</text></svg></section>' \
  '</main><script>' "$(cat "$here/layout_probe.js")" '</script></body></html>' >"$work/axes.html"
browse "$work/axes.dom" "$work/axes.log" --window-size=800,600 --dump-dom "file://$work/axes.html"
grep -q "charts have different axes" "$work/axes.dom" || fail "the layout probe misses charts on different axes"

for expected in 'wider than the window' 'labels .*AAAA.* and .*BBBB.* overlap'; do
  grep -q "$expected" "$work/crowded.dom" || fail "the layout probe misses: $expected"
done

cd "$work"
"$lab" sweep --seeds 1 --output one.jsonl
"$lab" report one.jsonl --html one.html
"$lab" sweep --seeds 1-20 --jobs 2 --output twenty.jsonl
"$lab" report twenty.jsonl --html twenty.html
# Two variants compared: the classic twenty and ten seeds of half the population,
# which spends half the evaluations per generation.
"$lab" sweep --seeds 1-10 --jobs 2 --set population=50 --output half-population.jsonl
cat twenty.jsonl half-population.jsonl >variants.jsonl
"$lab" report variants.jsonl --html variants.html
# The widest tree a chromosome makes: fifteen IFs, 31 arguments on the last
# levels. The readers take only a winner that solves its record's target, so
# the record's target is that chromosome's own rule, and its one run of one
# generation is made to have found it at once.
wide=IIIIIIIIIIIIIIIcua13cua13cua13cua13cua13cua13c
wide_expression='I(I(I(I(3, c, u), I(a, 1, 3), c), I(u, a, 1), I(3, c, u)), I(I(a, 1, 3), I(c, u, a), I(1, 3, c)), I(I(u, a, 1), I(3, c, u), I(a, 1, 3)))'
# Records carry each run's winner and last best too: both are that chromosome.
wide_individual="{\"generation\":0,\"chromosome\":\"$wide\",\"expression\":\"$wide_expression\"}"
"$lab" sweep --seeds 1 --set runs=1 --set generations=1 --set target=ff0aaf0aff0aaf0a5000aa0a5000aa0a \
  --output wide-unsolved.jsonl
sed -E -e 's/"successful_runs":0,"success_rate":0\.0/"successful_runs":1,"success_rate":1.0/' \
  -e 's/"first_success":null,"best_fitness":\[[0-9]+\]/"first_success":0,"best_fitness":[128]/' \
  -e "s/\"first_winner\":null/\"first_winner\":{\"run\":0,\"generation\":0,\"chromosome\":\"$wide\",\"expression\":\"$wide_expression\"}/" \
  -e "s/\"winner\":null,\"last_best\":\{[^}]*\}/\"winner\":$wide_individual,\"last_best\":$wide_individual/" \
  wide-unsolved.jsonl >wide.jsonl
grep -q "$wide" wide.jsonl || fail "the wide winner was not put in its record"
"$lab" report wide.jsonl --html wide.html

# Thirty variants in two groups, by target: fifteen populations each, short
# runs, so that some variants solve runs and some do not.
"$lab" sweep --seeds 1-2 --jobs 2 --set runs=10 --set generations=100 --set recombinations=10 \
  --vary target=classic,majority --vary population=20,30,40,50,60,70,80,90,100,120,140,160,180,200,240 \
  --output thirty.jsonl
"$lab" report thirty.jsonl --group-by target --html thirty.html
# A tree for each variant with a winner.
thirty_trees=$(grep '"first_winner":{' thirty.jsonl | grep -o '"settings":{[^}]*}' | sort -u | wc -l)
# Every group's table holds only its own target's variants.
for target in classic majority; do
  other=$([ $target = classic ] && echo majority || echo classic)
  block=$(sed -n "/<h3>Group target=$target,/,/<\/section>/p" thirty.html)
  [ "$(sed -n '/numbers variants/,/<\/table>/p' <<<"$block" | grep -cE "<tr><td>population=[0-9]+ target=$target</td>")" -eq 15 ] ||
    fail "thirty: the $target group lacks rows"
  ! grep -qE "<td>population=[0-9]+ target=$other</td>" <<<"$block" || fail "thirty: the $target group holds $other variants"
done

check_report thirty 1280 30 "$thirty_trees" "" 2
check_report thirty 760 30 "$thirty_trees" "" 2
check_report one 1280 1 1 128
check_report twenty 1280 1 1 128
check_report variants 1280 2 2 128
check_report variants 760 2 2 128
check_report wide 1280 1 1
check_report wide 760 1 1
check_report twenty 600 1 1 128
echo "all reports look right in $("$browser" --version 2>&1 | head -n 1)"
