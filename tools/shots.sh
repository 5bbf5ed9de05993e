#!/usr/bin/env bash
# Regenerates the pictures of docs/shots that the user manual and the README show, on a 1366 x 768
# screen with the IPA fonts, without a display (Qt's offscreen platform; under xvfb-run it runs
# the same). Usage: tools/shots.sh [BUILD_DIR] [OUT_DIR]   (defaults: build, docs/shots)
# SCREEN=fullhd (or large) draws them on another screen of tests/gui/screens, for checking.
# The screenshot tool renders each window of the program on a copy of the bundled sample day; the
# horse detail and the main window show race 9, one of its 18-runner races.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/shots}
tool="$build/bin/screenshot"
[ -x "$tool" ] || { echo "tools/shots.sh: $tool is missing; build first (cmake --build $build)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/samples" "$work/home"
# The open-archive dialog lists this folder: a day's two archives and a folder of older ones.
mkdir -p "$work/archives/2025"
cp "$root/tests/fixtures/archive/hb050709.lzh" "$root/tests/fixtures/archive/j050709.lzh" "$work/archives/"

export QT_QPA_PLATFORM="offscreen:configfile=$root/tests/gui/screens/${SCREEN:-laptop}.json"
# A Japanese session, as the program's users have: dates and file types in the file dialog.
export LANG=ja_JP.UTF-8
unset LC_ALL
race=9

shot() { # NAME WINDOW [ARGS…]
    local name=$1 window=$2
    shift 2
    # Qt's notes on what the offscreen platform cannot do are no news here.
    (cd "$work/archives" && "$tool" --home "$work/home" --race "$race" --window "$window" \
        --out "$out/$name" "$@") 2> >(grep -v -e "does not support" -e XDG_RUNTIME_DIR >&2)
    echo "$out/$name"
}

shot main-1366x768.png main
shot tools-menu-1366x768.png tools-menu
shot horse-detail-18-runners.png horse-detail --horse 2
shot gap-map.png gap-map
shot development-chart.png development-chart
shot picks-detail.png kaime
shot open-archive-dialog.png open-archive
shot picks-save-dialog-ja.png save-picks
shot login.png login
shot download.png download
shot options.png options
shot about.png about
shot hit-rate-report.png hit-rate
shot hit-rate-chart.png hit-rate-chart
# The manual as in the source tree, with the pictures just made.
shot manual-1366x768.png manual --manual "$root/docs/manual/index.html"
