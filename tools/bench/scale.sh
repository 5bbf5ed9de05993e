#!/bin/sh
# Whole-process timings of zv-cli evaluate over race days of 12, 24, 36 and 39 races and a day at
# the load capacities, each against `cat` of the same four files in the same run (cpu_ratio:
# medians of RUNS, A and B in turn), with the peak memory of the JSON run.
# Usage: tools/bench/scale.sh [BUILD_DIR] [RUNS]   (prints a Markdown table)
set -eu
build=${1:-build}
cli=${ZV_CLI:-$build/bin/zv-cli} # ZV_CLI=another/zv-cli times that one (a before/after table)
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One figure of cpu_ratio's output, e.g. "A cpu ms 10.52".
figure() { awk -v key="$1" 'index($0, key) == 1 {print $NF}'; }

echo "| day | runners | cat cpu ms | text cpu ms | text / cat | JSON cpu ms | JSON / cat | JSON peak MiB |"
echo "|---|---|---|---|---|---|---|---|"
for day in 12 24 36 39 capacity; do
    dir=$work/$day
    if [ "$day" = capacity ]; then
        "$build/bin/make_bench_day" "$dir" 39 --capacity >/dev/null
    else
        "$build/bin/make_bench_day" "$dir" "$day" >/dev/null
    fi
    runners=$(awk 'END {print NR}' "$dir/vxd_den2.qz2")
    set -- cat "$dir/vxd_den1.qz2" "$dir/vxd_den2.qz2" "$dir/vxd_uma.qz2" "$dir/vxd_ods.qz2"
    text=$("$build/bin/cpu_ratio" "$runs" "$cli" --home "$dir" evaluate --vs "$@")
    json=$("$build/bin/cpu_ratio" "$runs" "$cli" --home "$dir" evaluate --json --vs "$@")
    cat_ms=$(echo "$json" | figure "B cpu ms" | awk '{printf "%.1f", $1}')
    text_ms=$(echo "$text" | figure "A cpu ms" | awk '{printf "%.1f", $1}')
    json_ms=$(echo "$json" | figure "A cpu ms" | awk '{printf "%.1f", $1}')
    text_ratio=$(echo "$text" | figure "A/B")
    json_ratio=$(echo "$json" | figure "A/B")
    peak=$(echo "$json" | figure "A peak KiB" | awk '{printf "%.1f", $1 / 1024}')
    [ "$day" = capacity ] && label="39 races, 1200 lines (capacity 1000)" || label="$day races"
    echo "| $label | $runners | $cat_ms | $text_ms | $text_ratio | $json_ms | $json_ratio | $peak |"
done
