#!/usr/bin/env bash
# Side-by-side timing of tallowin-cli against grep, ripgrep, cat and awk on generated
# corpora, printed as ratios (tallowin time / peer time; medians of at least 5 warm runs,
# output into a pipe), with peak memory of "all" and the window's own timing.
#   bench/compare.sh [many] [mid] [big]        (default: all three)
# Corpora are generated once into $TALLOWIN_CORPUS (default build/corpus).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cli="$build/tallowin-cli"
corpus="${TALLOWIN_CORPUS:-$build/corpus}"
runs="${TALLOWIN_BENCH_RUNS:-5}"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(many mid big)

for tool in hyperfine rg grep awk /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "build first: scripts/build.sh release" >&2; exit 1; }

mkdir -p "$corpus"
for name in "${names[@]}"; do
  [ -f "$corpus/$name.manifest" ] || "$build/bench/make_corpus" "$corpus" "$name"
done

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
export LC_ALL=C.UTF-8

for name in "${names[@]}"; do
  dir="$corpus/$name"
  # A text set of 1000 words taken from the corpus itself: the first distinct words of its
  # free-text "note" fields, each of them rare, as the texts of a search list usually are.
  items="$results/$name.items"
  first="$(find "$dir" -name '*.csv' | sort | sed -n 1p)"
  sed -n 's/.*,note \([a-z]*\).*/\1/p' "$first" | awk 'length($0) >= 6 && !seen[$0]++' \
    | awk 'NR <= 1000' > "$items"
  cd "$dir"
  hyperfine --shell=bash --warmup 1 --runs "$runs" --style none \
    --export-json "$results/$name.json" \
    -n "tallowin containing" "$cli containing pineapple -q -- *.csv | cat >/dev/null" \
    -n "grep containing" "grep -F -i -h pineapple *.csv | cat >/dev/null" \
    -n "rg containing" "rg -F -i -N --no-filename -j1 pineapple *.csv | cat >/dev/null" \
    -n "tallowin not-containing" "$cli not-containing pineapple -q -- *.csv | cat >/dev/null" \
    -n "grep not-containing" "grep -F -i -v -h pineapple *.csv | cat >/dev/null" \
    -n "rg not-containing" "rg -F -i -v -N --no-filename -j1 pineapple *.csv | cat >/dev/null" \
    -n "tallowin all" "$cli all -q -- *.csv | cat >/dev/null" \
    -n "cat" "cat *.csv | cat >/dev/null" \
    -n "tallowin all --dedupe" "$cli all --dedupe -q -- *.csv | cat >/dev/null" \
    -n "awk dedupe" "awk '!seen[\$0]++' *.csv | cat >/dev/null" \
    -n "tallowin textset" "$cli textset --items-file $items -q -- *.csv | cat >/dev/null" \
    >/dev/null
  /usr/bin/time -f %M -o "$results/$name.mem" bash -c "$cli all -q -- *.csv | cat >/dev/null"
  "$cli" containing pineapple -q -- *.csv | wc -l > "$results/$name.count"
  if [ "$name" = mid ]; then
    "$build/bench/window_bench" "$dir" > "$results/$name.window" 2>/dev/null
  fi
  cd "$root"
done

python3 "$root/bench/report.py" "$results" "$corpus" "${names[@]}"
