#!/bin/bash
# Runs one fuzz target from its seed corpus for a bounded time, the same way
# whether it was built with libFuzzer or with our own driver (FuzzDriver.cpp):
#   run_fuzz.sh TARGET SEEDS SECONDS RUNS ARTIFACTS [DICT] [EXTRA OPTIONS...]
# New inputs libFuzzer finds go to a scratch folder, removed afterwards, so the
# seeds in the source tree stay as they are; an input that fails is kept in
# ARTIFACTS, named on standard error.
set -euo pipefail
target=$1 seeds=$2 seconds=$3 runs=$4 artifacts=$5
dict=${6:-}
shift $(( $# < 6 ? $# : 6 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"
options=(-max_total_time="$seconds" -seed=1 -timeout=20 -max_len=16384 -rss_limit_mb=3072
  -artifact_prefix="$artifacts/" -print_final_stats=1)
[ "$runs" -gt 0 ] && options+=(-runs="$runs")
[ -n "$dict" ] && options+=(-dict="$dict")
"$target" "${options[@]}" "$@" "$work" "$seeds"
