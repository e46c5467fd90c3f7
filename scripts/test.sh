#!/usr/bin/env bash
# Sets up the machine, builds the project and runs every test: once in the normal build and
# once under AddressSanitizer and UndefinedBehaviorSanitizer; then every fuzz target for a short
# fixed time in a clang build under both sanitizers. No display is needed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen
# The normal and the sanitizer build treat a warning as an error.
export TALLOWIN_WERROR=ON
bash "$root/scripts/setup.sh"

echo "== format check"
if ! git -C "$root" ls-files '*.cpp' '*.h' | (cd "$root" && xargs clang-format --dry-run -Werror); then
  echo "Some files are not formatted: run clang-format -i on them." >&2
  exit 1
fi

echo "== normal build"
bash "$root/scripts/build.sh" release
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
(cd "$root/build" && ctest --output-on-failure -j "$(nproc)") | tee "$log"
normal_tests="$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")"

echo "== clang-tidy"
bash "$root/scripts/tidy.sh" "$root/build"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
bash "$root/scripts/build.sh" sanitize
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$root/build-sanitize" && ctest --output-on-failure -j "$(nproc)") | tee "$log"
sanitize_tests="$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log")"

echo "== fuzz targets: clang + AddressSanitizer + UndefinedBehaviorSanitizer build"
# About 30 s a target, each on a copy of its seed corpus; any finding fails the script.
bash "$root/scripts/fuzz.sh" --all 30 | tee "$log"
fuzz_summary="$(grep '^== fuzz: ' "$log" | tail -n 1)"
fuzz_runs="$(sed -n 's/^== fuzz: .*targets, \([0-9]*\) runs.*/\1/p' <<<"$fuzz_summary")"
fuzz_targets="$(sed -n 's/^== fuzz: \([0-9]*\) targets.*/\1/p' <<<"$fuzz_summary")"

echo "== passed: $normal_tests tests, $sanitize_tests tests under the sanitizers," \
  "$fuzz_runs fuzz runs of $fuzz_targets targets with no finding"
