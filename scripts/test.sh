#!/usr/bin/env bash
# Builds the system and runs every test: once in a plain build and once built with
# AddressSanitizer and UndefinedBehaviorSanitizer; then, where clang is there, the fuzz
# targets built with libFuzzer, each run for a few seconds from its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${ZB_JOBS:-$(nproc)}  # ZB_JOBS caps parallel jobs on a shared machine

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DZB_SANITIZE=ON -DZB_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# The fuzz build: clang with libFuzzer (Debian's clang and its i386 runtime, installed by
# setup.sh). ZB_FUZZ_SECONDS sets how long each target runs.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DZB_FUZZ=ON -DZB_BENCH=OFF \
    -DZB_FUZZ_SECONDS="${ZB_FUZZ_SECONDS:-5}" >/dev/null
  cmake --build build-fuzz -j"$jobs"
  (cd build-fuzz && ctest --output-on-failure -j"$jobs")
else
  echo "clang++ not found: the fuzz targets were not run"
  exit 1
fi
