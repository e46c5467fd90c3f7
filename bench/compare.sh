#!/usr/bin/env bash
# Side-by-side timing of tallowin-cli against ripgrep, grep, cat and awk on generated corpora,
# printed as ratios (tallowin time / peer time; medians of warm runs in one hyperfine run,
# output into a pipe) with their targets, then the peak memory and result counts of each
# command, and the window's own figures (on huge: the time from a Stop click to a run's end).
#   bench/compare.sh [many] [mid] [big] [letters] [latin] [latinbig] [huge] [ten] [gz] [gzbig]
#                                                       (default: many mid big letters gz)
# "letters" is "mid" in plain UTF-8 with letters outside ASCII on every line; "latin" and
# "latinbig" (mid and big sizes) are plain UTF-8 with 94% of lines in Latin Extended and
# Turkish letters (named only when wanted).
# "huge" (one 2 GB file) is generated only when named, once, into $TALLOWIN_CORPUS (default
# build/corpus) like the others. "ten" makes one 10 GB file in a temporary folder, runs
# "containing" on it in the CLI and in the window, and removes it afterwards.
# "gz" is the "mid" corpus with every file gzipped (gzip -6) once into $TALLOWIN_CORPUS/gz;
# "gzbig" is one gzipped file of 1 GB of text (made once into $TALLOWIN_CORPUS/gzbig, the plain
# text removed after compressing it), run only when named. On both, "containing" is timed
# against rg -z and zcat | grep, with the peak memory and result count of all three.
# On every plain corpus a second hyperfine run times the search options (-s, -w) against plain
# "containing", and four regular expressions in tallowin-cli -P, rg -P, rg's own engine,
# grep -P and grep -E, each also run once for its peak memory and result count.
# Settings: TALLOWIN_BENCH_RUNS (timed runs per command, default 5), TALLOWIN_BENCH_WARMUP
# (untimed runs before them, default 1), TALLOWIN_BENCH_REGEX (0 leaves out the second run),
# TALLOWIN_BENCH_MEM_CAP_MB (address-space cap of every tallowin process, default 8192: a run
# that needs more fails and is reported as failed instead of pressing the shared machine into
# running out of memory), TALLOWIN_TEN_DIR (where the 10 GB file goes, default $TMPDIR or /tmp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cli="$build/tallowin-cli"
window="$build/bench/window_bench"
corpus="${TALLOWIN_CORPUS:-$build/corpus}"
runs="${TALLOWIN_BENCH_RUNS:-5}"
warmup="${TALLOWIN_BENCH_WARMUP:-1}"
regex_run="${TALLOWIN_BENCH_REGEX:-1}"
cap_kb=$(( ${TALLOWIN_BENCH_MEM_CAP_MB:-8192} * 1024 ))
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(many mid big letters gz)
corpora=()
compressed=()
ten=0
for name in "${names[@]}"; do
  case "$name" in
    many|mid|big|huge|letters|latin|latinbig) corpora+=("$name") ;;
    gz|gzbig) compressed+=("$name") ;;
    ten) ten=1 ;;
    *) echo "unknown corpus $name (many, mid, big, letters, latin, latinbig, huge, ten, gz, gzbig)" >&2; exit 2 ;;
  esac
done

for tool in hyperfine rg grep awk gzip zcat /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
for program in "$cli" "$build/bench/make_corpus" "$window"; do
  [ -x "$program" ] || { echo "build first: scripts/build.sh release" >&2; exit 1; }
done

results="$(mktemp -d)"
ten_dir=""
making=""  # a compressed corpus being made, removed if the script ends before it is whole
cleanup() {
  rm -rf "$results"
  if [ -n "$ten_dir" ]; then rm -rf "$ten_dir"; fi
  if [ -n "$making" ]; then rm -rf "$making"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8

mkdir -p "$corpus"
for name in "${corpora[@]}"; do
  [ -f "$corpus/$name.manifest" ] || "$build/bench/make_corpus" "$corpus" "$name"
done
# A compressed corpus is made in a temporary folder beside the others and moved into place
# whole, its manifest last, so an interrupted run leaves nothing that looks finished.
for name in "${compressed[@]}"; do
  [ ! -f "$corpus/$name.manifest" ] || continue
  making="$(mktemp -d "$corpus/$name.making.XXXXXX")"
  mkdir "$making/$name"
  if [ "$name" = gz ]; then
    [ -f "$corpus/mid.manifest" ] || "$build/bench/make_corpus" "$corpus" mid
    for file in "$corpus"/mid/*.csv; do
      gzip -6 -c "$file" > "$making/$name/${file##*/}.gz"
    done
    cp "$corpus/mid.manifest" "$making/$name.manifest"
  else
    # 1 GB of plain UTF-8 rows, compressed into one file; the plain text goes at once.
    "$build/bench/make_corpus" "$making" gig
    gzip -6 -c "$making/gig/f00000.csv" > "$making/$name/big.csv.gz"
    rm -rf "$making/gig"
    mv "$making/gig.manifest" "$making/$name.manifest"
  fi
  rm -rf "${corpus:?}/$name"
  mv "$making/$name" "$corpus/$name"
  mv "$making/$name.manifest" "$corpus/$name.manifest"
  rm -rf "$making"
  making=""
done

# Runs a command once under the memory cap with its standard output into a pipe and writes
# OUT: its peak memory (kB), its exit status, its time (s), and the lines and bytes it wrote.
#   measure OUT COMMAND...
measure() {
  local out="$1"
  shift
  ( ulimit -v "$cap_kb"; exec /usr/bin/time -f '%M %x %e' -o "$out.time" "$@" ) 2>"$out.err" \
    | wc -lc > "$out.wc" || true
  local peak status seconds lines bytes
  read -r peak status seconds < <(tail -n 1 "$out.time" 2>/dev/null) || true
  if grep -qs 'terminated by signal' "$out.time"; then status="signal"; fi
  read -r lines bytes < "$out.wc" || true
  peak="${peak:-0}" status="${status:-unknown}" lines="${lines:-0}" bytes="${bytes:-0}"
  printf 'peak_kb %s\nstatus %s\nseconds %s\nlines %s\nbytes %s\n' \
    "$peak" "$status" "${seconds:-0}" "$lines" "$bytes" > "$out"
  rm -f "$out.time" "$out.wc"
}

# The window's figures (window_bench prints them) with its exit status and peak memory.
#   measure_window OUT ARGUMENTS...
measure_window() {
  local out="$1"
  shift
  ( ulimit -v "$cap_kb"; exec /usr/bin/time -f '%M %x' -o "$out.time" "$window" "$@" ) \
    > "$out" 2>"$out.err" || true
  local peak status
  read -r peak status < <(tail -n 1 "$out.time" 2>/dev/null) || true
  if grep -qs 'terminated by signal' "$out.time"; then status="signal"; fi
  peak="${peak:-0}" status="${status:-unknown}"
  printf 'process_peak_kb %s\nstatus %s\n' "$peak" "$status" >> "$out"
  rm -f "$out.time"
}

succeeded() { grep -qx 'status 0' "$1"; }

# Adds a command to the timed list of one hyperfine run, its output into a pipe.
#   add NAME COMMAND
add() { timed+=(-n "$1" "$2 | cat >/dev/null"); }

# The regular expressions of the second run, all matched with case ignored: a name (hyperfine's
# command names and the result files), the pattern for PCRE2 (tallowin -P, rg -P, grep -P; rg's
# own engine reads it as it is) and the same pattern in POSIX ERE for grep -E. The corpus rows
# are "id,fruit,city,price,order N,customer N,note letters" and hold no dates, so the date is
# a YYYYMMDD one: the 8-digit order numbers that begin with 20 and hold a month and a day.
# A pattern is put in single quotes in hyperfine's command lines: it holds none itself.
regex_names=(literal-class alternation date classes)
regex_pcre=('pineapple,[^,]+,\d+\.\d\d' 'pineapple|cherry|kiwi|Oslo|Lyon' '20\d{2}[01]\d[0-3]\d,'
            '[A-Z][a-z]+,[A-Z][a-z]+,\d')
regex_ere=('pineapple,[^,]+,[0-9]+\.[0-9][0-9]' 'pineapple|cherry|kiwi|Oslo|Lyon'
           '20[0-9]{2}[01][0-9][0-3][0-9],' '[A-Z][a-z]+,[A-Z][a-z]+,[0-9]')
# The peers of tallowin -P: the result file's suffix (and hyperfine's name), the command.
regex_peer_names=(rg-P rg grep-P grep-E)
regex_peers=("rg -P -i -N --no-filename -j1" "rg -i -N --no-filename -j1" "grep -P -i -h"
             "grep -E -i -h")
for i in "${!regex_names[@]}"; do
  case "${regex_pcre[$i]}${regex_ere[$i]}" in
    *"'"*) echo "pattern ${regex_names[$i]} holds a single quote" >&2; exit 2 ;;
  esac
done
# report.py finds the patterns here, and reports the second run only when the file is there.
if [ "$regex_run" != 0 ]; then
  for i in "${!regex_names[@]}"; do
    printf '%s\t%s\t%s\n' "${regex_names[$i]}" "${regex_pcre[$i]}" "${regex_ere[$i]}"
  done > "$results/regex.patterns"
fi

for name in "${corpora[@]}"; do
  dir="$corpus/$name"
  # A text set of 1000 words taken from the corpus itself: the first distinct words of its
  # free-text "note" fields, each of them rare, as the texts of a search list usually are.
  items="$results/$name.items"
  first="$(find "$dir" -name '*.csv' | sort | sed -n 1p)"
  head -c 4000000 "$first" | sed -n 's/.*,note \([^,\r]*\).*/\1/p' \
    | awk 'length($0) >= 6 && !seen[$0]++' | awk 'NR <= 1000' > "$items"
  cd "$dir"
  files=(*.csv)

  # One run of each command for its peak memory and its result count.
  measure "$results/$name.containing" "$cli" containing pineapple -q -- "${files[@]}"
  measure "$results/$name.not-containing" "$cli" not-containing pineapple -q -- "${files[@]}"
  measure "$results/$name.all" "$cli" all -q -- "${files[@]}"
  measure "$results/$name.dedupe" "$cli" all --dedupe -q -- "${files[@]}"

  # Timing; a command that failed under the memory cap is left out and reported as failed.
  limit="ulimit -v $cap_kb;"
  timed=()
  if succeeded "$results/$name.containing"; then
    add "tallowin containing" "$limit $cli containing pineapple -q -- *.csv"
    add "tallowin textset" "$limit $cli textset --items-file $items -q -- *.csv"
  fi
  add "rg containing" "rg -F -i -N --no-filename -j1 pineapple *.csv"
  add "grep containing" "grep -F -i -h pineapple *.csv"
  if succeeded "$results/$name.not-containing"; then
    add "tallowin not-containing" "$limit $cli not-containing pineapple -q -- *.csv"
  fi
  add "rg not-containing" "rg -F -i -v -N --no-filename -j1 pineapple *.csv"
  add "grep not-containing" "grep -F -i -v -h pineapple *.csv"
  if succeeded "$results/$name.all"; then
    add "tallowin all" "$limit $cli all -q -- *.csv"
  fi
  add "cat" "cat *.csv"
  if succeeded "$results/$name.dedupe"; then
    add "tallowin all --dedupe" "$limit $cli all --dedupe -q -- *.csv"
  fi
  add "awk dedupe" "awk '!seen[\$0]++' *.csv"
  hyperfine --shell=bash --warmup "$warmup" --runs "$runs" --style none \
    --export-json "$results/$name.json" "${timed[@]}" >/dev/null

  if [ "$regex_run" != 0 ]; then
    # The search options against plain "containing" (timed again here, so that each ratio
    # comes from one run), then each pattern in tallowin -P and its peers.
    measure "$results/$name.match-case" "$cli" containing -s pineapple -q -- "${files[@]}"
    measure "$results/$name.word" "$cli" containing -w pineapple -q -- "${files[@]}"
    measure "$results/$name.rg-match-case" rg -F -s -N --no-filename -j1 pineapple "${files[@]}"
    measure "$results/$name.rg-word" rg -F -i -w -N --no-filename -j1 pineapple "${files[@]}"
    timed=()
    if succeeded "$results/$name.containing"; then
      add "tallowin containing" "$limit $cli containing pineapple -q -- *.csv"
    fi
    if succeeded "$results/$name.match-case"; then
      add "tallowin containing -s" "$limit $cli containing -s pineapple -q -- *.csv"
    fi
    if succeeded "$results/$name.word"; then
      add "tallowin containing -w" "$limit $cli containing -w pineapple -q -- *.csv"
    fi
    # grep takes UTF-16 files for binary: their matching lines, counted by rg -P, are the lines
    # grep is expected to miss.
    utf16=()
    for file in "${files[@]}"; do
      [ "$(od -An -tx1 -N2 -- "$file" | tr -d ' ')" != fffe ] || utf16+=("$file")
    done
    for i in "${!regex_names[@]}"; do
      regex="${regex_names[$i]}"
      pcre="${regex_pcre[$i]}"
      out="$results/$name.regex.$regex"
      measure "$out.tallowin" "$cli" containing -P -q "$pcre" -- "${files[@]}"
      if succeeded "$out.tallowin"; then
        add "tallowin -P $regex" "$limit $cli containing -P -q '$pcre' -- *.csv"
      fi
      if [ ${#utf16[@]} -gt 0 ]; then
        # shellcheck disable=SC2086  # the peer's command line is split into its words
        measure "$out.utf16" ${regex_peers[0]} -e "$pcre" -- "${utf16[@]}"
      fi
      for j in "${!regex_peer_names[@]}"; do
        peer="${regex_peer_names[$j]}"
        pattern="$pcre"
        [ "$peer" != grep-E ] || pattern="${regex_ere[$i]}"
        # shellcheck disable=SC2086  # the peer's command line is split into its words
        measure "$out.$peer" ${regex_peers[$j]} -e "$pattern" -- "${files[@]}"
        add "$peer $regex" "${regex_peers[$j]} -e '$pattern' -- *.csv"
      done
    done
    hyperfine --shell=bash --warmup "$warmup" --runs "$runs" --style none \
      --export-json "$results/$name.regex.json" "${timed[@]}" >/dev/null
  fi

  if [ "$name" = mid ]; then
    measure_window "$results/$name.window" "$dir"
  fi
  if [ "$name" = huge ]; then
    # Stop clicked a moment into a run inside the one 2 GB file, before either could end.
    measure_window "$results/$name.stop-containing" --stop-after 100 --containing pineapple \
      "$dir/${files[0]}"
    measure_window "$results/$name.stop-all" --stop-after 300 "$dir/${files[0]}"
    # The command line stopped by SIGINT in the same file: from the signal to the exit.
    "$cli" all -q -- "$dir/${files[0]}" > /dev/null 2>"$results/$name.stop-cli.err" &
    pid=$!
    sleep 0.3
    sent=$(date +%s%N)
    kill -INT "$pid"
    status=0
    wait "$pid" || status=$?
    printf 'stop_latency_ms %s\nstopped %s\nstatus %s\n' $(( ($(date +%s%N) - sent) / 1000000 )) \
      "$([ "$status" = 130 ] && echo 1 || echo 0)" "$status" > "$results/$name.stop-cli"
  fi
  cd "$root"
done

# Compressed inputs: "containing" against rg -z (its own gzip -d child per file) and
# zcat | grep. grep -a reads the whole stream: without it grep takes the stream for binary at
# the first UTF-16 file, stops at its next match and cuts zcat short.
for name in "${compressed[@]}"; do
  cd "$corpus/$name"
  files=(*.csv.gz)
  measure "$results/$name.tallowin" "$cli" containing pineapple -q -- "${files[@]}"
  measure "$results/$name.rg" rg -z -F -i -N --no-filename -j1 pineapple "${files[@]}"
  measure "$results/$name.grep" bash -c 'zcat -- "$@" | grep -a -F -i pineapple' zcat "${files[@]}"
  limit="ulimit -v $cap_kb;"
  timed=()
  if succeeded "$results/$name.tallowin"; then
    add "tallowin containing" "$limit $cli containing pineapple -q -- *.csv.gz"
  fi
  add "rg -z containing" "rg -z -F -i -N --no-filename -j1 pineapple *.csv.gz"
  add "zcat grep containing" "zcat *.csv.gz | grep -a -F -i pineapple"
  hyperfine --shell=bash --warmup "$warmup" --runs "$runs" --style none \
    --export-json "$results/$name.json" "${timed[@]}" >/dev/null
  cd "$root"
done

if [ "$ten" = 1 ]; then
  parent="${TALLOWIN_TEN_DIR:-${TMPDIR:-/tmp}}"
  free_kb=$(df -Pk "$parent" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt $(( 12 * 1024 * 1024 )) ]; then
    echo "ten: less than 12 GB free in $parent, skipped" >&2
  else
    ten_dir="$(mktemp -d "$parent/tallowin-ten.XXXXXX")"
    start=$(date +%s)
    "$build/bench/make_corpus" "$ten_dir" ten
    echo "generation_s $(( $(date +%s) - start ))" > "$results/ten.generated"
    cp "$ten_dir/ten.manifest" "$results/ten.manifest"
    file="$ten_dir/ten/f00000.csv"
    measure "$results/ten.containing" "$cli" containing pineapple -q -- "$file"
    measure_window "$results/ten.window" --containing pineapple "$file"
    rm -rf "$ten_dir"
    ten_dir=""
  fi
fi

python3 "$root/bench/report.py" "$results" "$corpus" "${names[@]}"
