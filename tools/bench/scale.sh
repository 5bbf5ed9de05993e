#!/bin/sh
# Whole-process timings of zv-cli evaluate over race days of 12, 24, 36 and 39 races and a day at
# the load capacities, each against `cat` of the same four files in the same run (farm-bench,
# medians of RUNS, A and B in turn), with the peak memory of the JSON run from /usr/bin/time -v.
# Usage: tools/bench/scale.sh [BUILD_DIR] [RUNS]   (prints a Markdown table)
set -eu
build=${1:-build}
cli=${ZV_CLI:-$build/bin/zv-cli} # ZV_CLI=another/zv-cli times that one (a before/after table)
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of a farm-bench line: "A cpu s   min   median   max".
median() { awk -v key="$1" '$0 ~ "^"key {print $(NF-1)}'; }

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
    files="$dir/vxd_den1.qz2 $dir/vxd_den2.qz2 $dir/vxd_uma.qz2 $dir/vxd_ods.qz2"
    text=$(farm-bench -n "$runs" --vs "cat $files" -- "$cli" --home "$dir" evaluate 2>&1)
    json=$(farm-bench -n "$runs" --vs "cat $files" -- "$cli" --home "$dir" evaluate --json 2>&1)
    peak=$(/usr/bin/time -v "$cli" --home "$dir" evaluate --json 2>&1 >/dev/null |
        awk -F: '/Maximum resident/ {printf "%.1f", $2 / 1024}')
    cat_ms=$(echo "$json" | median "B cpu s" | awk '{printf "%.1f", $1 * 1000}')
    text_ms=$(echo "$text" | median "A cpu s" | awk '{printf "%.1f", $1 * 1000}')
    json_ms=$(echo "$json" | median "A cpu s" | awk '{printf "%.1f", $1 * 1000}')
    text_ratio=$(echo "$text" | median "A/B cpu" | awk '{printf "%.2f", $1}')
    json_ratio=$(echo "$json" | median "A/B cpu" | awk '{printf "%.2f", $1}')
    [ "$day" = capacity ] && label="39 races, 1200 lines (capacity 1000)" || label="$day races"
    echo "| $label | $runners | $cat_ms | $text_ms | $text_ratio | $json_ms | $json_ratio | $peak |"
done
