#!/bin/sh
# Peak memory of zv-cli evaluate on a day whose horse file is one line of SIZE megabytes (200 by
# default) and whose header file is one line of the same size: a damaged or hostile day must not
# take as much memory as its lines are long. Target: under 64 MiB.
# Usage: tools/bench/long_line.sh [BUILD_DIR] [SIZE_MB]   (prints one Markdown table row)
set -eu
build=${1:-build}
cli=${ZV_CLI:-$build/bin/zv-cli}
size=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" sample "$work/day" --seed 1 >/dev/null
sample_kib=$(/usr/bin/time -f %M "$cli" --home "$work/day" evaluate --json 2>&1 >/dev/null | tail -1)
head -c "$((size * 1024 * 1024))" /dev/zero | tr '\0' 'x' >"$work/day/vxd_uma.qz2"
cp "$work/day/vxd_uma.qz2" "$work/day/vxd_den1.qz2"
long_kib=$(/usr/bin/time -f %M "$cli" --home "$work/day" evaluate --json 2>&1 >/dev/null | tail -1)
echo "| evaluate --json peak | sample day | two files of one ${size} MB line |"
echo "|---|---|---|"
echo "| MiB | $((sample_kib / 1024)) | $((long_kib / 1024)) |"
