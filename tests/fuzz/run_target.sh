#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: its seeds (written by the target itself), its
# committed corpus and its regression cases, new inputs going to a scratch folder. An
# input that fails is kept in the artifacts folder and printed.
set -euo pipefail
target=$1 seconds=$2 artifacts=$3
shift 3
name=$(basename "$target")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts" "$work/new"
ZB_FUZZ_SEEDS="$work/seeds" "$target" >/dev/null 2>&1 || { echo "$name: cannot write its seeds"; exit 1; }
inputs=("$work/new" "$work/seeds")
for folder in "$@"; do [ -d "$folder" ] && inputs+=("$folder"); done
if "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
     -artifact_prefix="$artifacts/$name-" "${inputs[@]}" >"$work/log" 2>&1; then
  grep -E '^stat::number_of_executed_units|^Done' "$work/log" || true
  echo "$name: passed"
else
  tail -n 60 "$work/log"
  echo "$name: FAILED (inputs kept in $artifacts)"
  exit 1
fi
