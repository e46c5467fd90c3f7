#!/usr/bin/env bash
# CSV inputs read as records, side by side with Miller and csvkit on generated CSV corpora (a
# header, CR LF, most lines with letters outside ASCII, some quoted fields), printed as ratios
# of medians in one hyperfine run, then peak memory and result counts, then the window.
#   bench/csvfields.sh [csvmid] [csvbig] [csvutf16] [csvmany]   (default: csvmid csvbig)
# csvmid: 100 files of 2 MB; csvbig: 4 of 100 MB; csvutf16: csvmid in UTF-16 LE with a mark;
# csvmany: 5,000 files of 20 KB. Made once into $TALLOWIN_CORPUS (default build/corpus).
# Targets: all --fields --csv <= 0.3x mlr cat and <= 2.0x plain all (CPU time, perf stat);
# containing --fields --column country DE --csv <= 0.3x mlr filter; the window's Extract All
# Lines with fields <= 1.5x its time without, results memory <= 1.3x; CLI peak <= 64 MB.
# csvkit (csvstack, csvgrep) is timed once on csvmid only, for information.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
cli="$build/tallowin-cli"
window="$build/bench/window_bench"
corpus="${TALLOWIN_CORPUS:-$build/corpus}"
runs="${TALLOWIN_BENCH_RUNS:-3}"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(csvmid csvbig)
for tool in hyperfine mlr csvstack csvgrep perf iconv /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "build first: scripts/build.sh release" >&2; exit 1; }

make_corpus() {
  local name=$1 dir="$corpus/$1"
  [ -f "$dir/.done" ] && return
  rm -rf "$dir"
  case "$name" in
    csvmid) python3 "$root/bench/make_csv_corpus.py" "$dir" 100 2000000 ;;
    csvbig) python3 "$root/bench/make_csv_corpus.py" "$dir" 4 100000000 ;;
    csvmany) python3 "$root/bench/make_csv_corpus.py" "$dir" 5000 20000 ;;
    csvutf16)
      make_corpus csvmid
      mkdir -p "$dir"
      for f in "$corpus/csvmid"/*.csv; do
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$f"; } > "$dir/${f##*/}"
      done ;;
    *) echo "unknown corpus $name" >&2; exit 2 ;;
  esac
  touch "$dir/.done"
}

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
ratio() { python3 -c "import json,sys; r={x['command']:x['median'] for x in json.load(open(sys.argv[1]))['results']}; print('%.2f' % (r[sys.argv[2]]/r[sys.argv[3]]))" "$@"; }
cpu() { perf stat -x, -e task-clock -r "$runs" "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ {print $1}'; }

for name in "${names[@]}"; do
  make_corpus "$name"
  dir="$corpus/$name"
  files=("$dir"/*.csv)
  echo "== $name: ${#files[@]} files, $(du -sh "$dir" | cut -f1)"
  # Miller reads no UTF-16: on that shape it is timed on the same records in UTF-8 (csvmid).
  peer_dir="$dir"
  [ "$name" = csvutf16 ] && peer_dir="$corpus/csvmid"
  peer_files=("$peer_dir"/*.csv)
  # Thousands of names make too long a command for hyperfine: tallowin scans the folder (the
  # same files in the same order) and the shell expands the peers' names.
  hyperfine -w 1 -r "$runs" --export-json "$results/$name.json" \
    -n all "$cli all --folder $dir" \
    -n fields "$cli all --fields --csv --folder $dir" \
    -n mlr-cat "mlr --icsv --ocsv cat $peer_dir/*.csv" \
    -n column "$cli containing --fields --column country DE --csv --folder $dir" \
    -n mlr-filter "mlr --icsv --ocsv filter '\$country =~ \"(?i)DE\"' $peer_dir/*.csv" \
    > "$results/$name.txt" 2>&1 || { cat "$results/$name.txt"; exit 1; }
  echo "ratio fields / mlr cat:           $(ratio "$results/$name.json" fields mlr-cat)   (target <= 0.3)"
  echo "ratio column / mlr filter:        $(ratio "$results/$name.json" column mlr-filter)   (target <= 0.3)"
  echo "wall ratio fields / all:          $(ratio "$results/$name.json" fields all)"
  all_cpu=$(cpu "$cli" all "${files[@]}")
  fields_cpu=$(cpu "$cli" all --fields --csv "${files[@]}")
  echo "CPU ratio fields / all:           $(python3 -c "print('%.2f' % ($fields_cpu/$all_cpu))")   (target <= 2.0; ${fields_cpu} ms / ${all_cpu} ms)"
  for command in "all --fields --csv" "containing --fields --column country DE --csv"; do
    # shellcheck disable=SC2086
    /usr/bin/time -f "%M" -o "$results/mem" "$cli" $command "${files[@]}" > "$results/out"
    echo "peak $(($(cat "$results/mem") / 1024)) MB, $(($(wc -l < "$results/out") - 1)) lines: tallowin-cli $command (target <= 64 MB)"
  done
  mlr --icsv --ocsv filter '$country =~ "(?i)DE"' "${peer_files[@]}" | wc -l | awk '{print "mlr filter lines: " $1 - 1}'
  if [ "$name" = csvmid ]; then
    # csvgrep reads one file: it is given csvstack's output, as its users stack files first.
    for peer in "csvstack ${files[*]}" "csvstack ${files[*]} | csvgrep -c country -r '(?i)DE'"; do
      start=$(date +%s.%N)
      bash -c "$peer" > /dev/null
      echo "csvkit (information): ${peer%% /*}...$([[ $peer == *csvgrep* ]] && echo " | csvgrep") $(python3 -c "print('%.1f s' % ($(date +%s.%N) - $start))")"
    done
    if [ -x "$window" ]; then
      plain=$("$window" "$dir" 2>/dev/null | tr "\n" " ")
      with=$("$window" --fields "$dir" 2>/dev/null | tr "\n" " ")
      echo "window without fields: $plain"
      echo "window with fields:    $with"
    fi
  fi
done
