#!/usr/bin/env bash
# The libFuzzer targets of fuzz/, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/.
#
#   fuzz.sh TARGET [SECONDS]   runs one target (until stopped when SECONDS is left out); its
#                              corpus grows in build-fuzz/corpus/TARGET (seeded from
#                              fuzz/corpus/TARGET, which is only read), and what it finds goes to
#                              build-fuzz/findings/TARGET/
#   fuzz.sh --all SECONDS      builds every target and runs each for SECONDS on a copy of its
#                              seeds; ends with "== fuzz: T targets, N runs, no finding", or fails
#   fuzz.sh --list             the targets' names
#
# A finding is kept for good by copying it to fuzz/regressions/TARGET/, which the normal tests
# replay. Extra libFuzzer flags can be given in FUZZ_FLAGS.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build-fuzz"
# Every fuzz/NAME_fuzz.cpp is a target NAME.
targets=()
for entry_point in "$root"/fuzz/*_fuzz.cpp; do
  name="${entry_point##*/}"
  targets+=("${name%_fuzz.cpp}")
done
max_len=4096

usage() {
  echo "usage: $0 TARGET [SECONDS] | --all SECONDS | --list" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}

build() {
  # Debug keeps Qt's own bounds assertions; -O1 keeps the runs fast.
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTALLOWIN_SANITIZE=ON -DTALLOWIN_FUZZ=ON \
    -DTALLOWIN_BUILD_TESTS=OFF -DTALLOWIN_BUILD_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target "$@"
}

sanitizer_options() {
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# run TARGET SECONDS LOG CORPUS... : one libFuzzer run; its status is the fuzzer's.
run() {
  local target="$1" seconds="$2" log="$3"
  shift 3
  local findings="$dir/findings/$target"
  mkdir -p "$findings"
  # A line that takes more than 10 s is a hang; the file is left in the findings.
  # shellcheck disable=SC2086
  (cd "$findings" && "$dir/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
    ${FUZZ_FLAGS:-} "$@") 2>&1 | tee "$log"
  return "${PIPESTATUS[0]}"
}

known() {
  local name
  for name in "${targets[@]}"; do
    [[ "$name" == "$1" ]] && return 0
  done
  return 1
}

case "${1:-}" in
  --list)
    printf '%s\n' "${targets[@]}"
    ;;
  --all)
    seconds="${2:-}"
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
    build fuzz_targets
    sanitizer_options
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    total=0
    for target in "${targets[@]}"; do
      echo "== fuzz $target (${seconds} s)"
      mkdir -p "$work/$target"
      cp "$root/fuzz/corpus/$target/"* "$work/$target/"
      if ! run "$target" "$seconds" "$work/$target.log" "$work/$target" >"$work/$target.out"; then
        tail -n 60 "$work/$target.log" >&2
        echo "== fuzz: $target found something; the input is in $dir/findings/$target/" >&2
        echo "   Mend the fault, then keep the input in fuzz/regressions/$target/." >&2
        exit 1
      fi
      runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log" | tail -n 1)"
      cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/$target.log" | tail -n 1 || true)"
      echo "   ${runs:-0} runs, ${cov:-no coverage figures}"
      total=$((total + ${runs:-0}))
    done
    echo "== fuzz: ${#targets[@]} targets, $total runs, no finding"
    ;;
  ""|-*)
    usage
    ;;
  *)
    target="$1"
    seconds="${2:-0}"
    known "$target" || usage
    [[ "$seconds" =~ ^[0-9]+$ ]] || usage
    build "${target}_fuzz"
    sanitizer_options
    mkdir -p "$dir/corpus/$target"
    run "$target" "$seconds" "$dir/findings/$target.log" "$dir/corpus/$target" \
      "$root/fuzz/corpus/$target"
    ;;
esac
