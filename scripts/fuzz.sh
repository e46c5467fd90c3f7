#!/usr/bin/env bash
# Builds the libFuzzer target with clang and runs it: fuzz.sh [seconds] (default 60).
# Not part of CI. Findings go to build-fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
dir="$root/build-fuzz"
CXX=clang++ CC=clang cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALLOWIN_FUZZ=ON -DTALLOWIN_BUILD_TESTS=OFF -DTALLOWIN_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j2 --target bytesearch_fuzz
mkdir -p "$dir/corpus" "$dir/findings"
cd "$dir/findings"
"$dir/fuzz/bytesearch_fuzz" -max_total_time="$seconds" -max_len=512 "$dir/corpus"
