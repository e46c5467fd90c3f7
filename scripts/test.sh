#!/usr/bin/env bash
# Sets up the machine, builds the project and runs every test: once in the normal build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer. No display is needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
bash "$root/scripts/setup.sh"

echo "== format check"
if ! git -C "$root" ls-files '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror); then
  echo "Some files are not formatted: run clang-format -i on them." >&2
  exit 1
fi

echo "== normal build"
bash "$root/scripts/build.sh" release
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
bash "$root/scripts/build.sh" sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-sanitize" && ctest --output-on-failure -j "$(nproc)")
