#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over every source file of src/, using the
# compile commands of a configured build (build/ unless given): tidy.sh [BUILD_DIR].
# Any finding fails the script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "tidy.sh: $build/compile_commands.json is missing: configure the build first" >&2
  exit 2
fi
cd "$root"
git ls-files 'src/*.cpp' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null
echo "== clang-tidy: $(git ls-files 'src/*.cpp' | wc -l) files, no finding"
