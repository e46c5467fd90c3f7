#!/usr/bin/env bash
# Configures and builds one flavour of the project: build.sh [release|sanitize]
# TALLOWIN_WERROR=ON in the environment makes every warning an error (the test script sets it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-release}"
case "$flavour" in
  release)  dir="$root/build";          extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) dir="$root/build-sanitize"; extra=(-DCMAKE_BUILD_TYPE=Debug -DTALLOWIN_SANITIZE=ON -DTALLOWIN_BUILD_BENCH=OFF) ;;
  *) echo "usage: $0 [release|sanitize]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${extra[@]}" -DTALLOWIN_WERROR="${TALLOWIN_WERROR:-OFF}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
