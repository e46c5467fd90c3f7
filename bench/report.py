"""Turns the runs of compare.sh into tables of ratios, memory and the window's figures
(standard library only).
    report.py RESULTS CORPUS NAME...
"""
import json
import statistics
import sys
from pathlib import Path

MB = 1024 * 1024

# label, tallowin's command, the peer's command, target per corpus (None: for information)
RATIOS = [
    ("containing / rg -F -i -j1", "tallowin containing", "rg containing",
     {"many": 1.5, "*": 1.0}),
    ("containing / grep -F -i", "tallowin containing", "grep containing", None),
    ("not-containing / rg -F -i -v -j1", "tallowin not-containing", "rg not-containing",
     {"*": 1.0}),
    ("not-containing / grep -F -i -v", "tallowin not-containing", "grep not-containing", None),
    ("all / cat", "tallowin all", "cat", {"*": 1.2}),
    ("all --dedupe / awk '!seen[$0]++'", "tallowin all --dedupe", "awk dedupe", {"*": 0.15}),
    ("textset 1000 / containing", "tallowin textset", "tallowin containing", {"*": 1.5}),
]

TIMES = ["tallowin containing", "rg containing", "grep containing", "tallowin not-containing",
         "rg not-containing", "grep not-containing", "tallowin all", "cat",
         "tallowin all --dedupe", "awk dedupe", "tallowin textset"]

FIXED_MB = 64
DEDUPE_PER_BYTE = 1.0
DEDUPE_PER_LINE = 24
WINDOW_PER_BYTE = 1.3
WINDOW_PER_ROW = 32
WINDOW_TIMES_CAT = 4.0
WINDOW_GAP_MS = 50


def medians(path):
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    return {r["command"]: statistics.median(r["times"]) for r in data["results"]}


def pairs(path):
    """A file of "key value" lines as a dict of strings ({} when missing)."""
    if not path.exists():
        return {}
    values = {}
    for line in path.read_text().splitlines():
        parts = line.split()
        if len(parts) == 2:
            values[parts[0]] = parts[1]
    return values


def verdict(value, limit):
    return "ok" if value <= limit else "over"


def target_text(targets):
    if targets is None:
        return "information"
    rest = targets["*"]
    special = [f"{k} <= {v}" for k, v in targets.items() if k != "*"]
    return f"<= {rest}" + (f"; {', '.join(special)}" if special else "")


def ratio_table(names, times, ratios=RATIOS, title="ratio"):
    print(f"| {title} (target) | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for label, mine, peer, targets in ratios:
        cells = []
        for name in names:
            t = times[name]
            if mine not in t:
                cells.append("failed")
            elif peer not in t:
                cells.append("failed" if peer.startswith("tallowin") else "-")
            else:
                ratio = t[mine] / t[peer]
                if targets is None:
                    cells.append(f"{ratio:.2f}")
                else:
                    limit = targets.get(name, targets["*"])
                    cells.append(f"{ratio:.2f} {verdict(ratio, limit)}")
        print(f"| {label} ({target_text(targets)}) | " + " | ".join(cells) + " |")


def time_table(names, times, commands=None):
    """Each command's median time; `commands` are (hyperfine's name, label) pairs."""
    print("| median time | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for command, label in commands or [(c, c) for c in TIMES]:
        missing = "failed" if command.startswith("tallowin") else "-"
        cells = [f"{times[n][command]:.3f} s" if command in times[n] else missing
                 for n in names]
        print(f"| {label} | " + " | ".join(cells) + " |")


def failure(path, status):
    """How a run failed: the last message the window showed, else the last line written to
    standard error, else its exit status."""
    lines = path.read_text(errors="replace").strip().splitlines() if path.exists() else []
    messages = [line for line in lines if line.startswith("message: ")]
    lines = messages or lines
    return f"failed: {lines[-1][:70]}" if lines else f"failed (exit status {status})"


def run_cells(run, expected, limit_mb, path):
    """Peak, limit, verdict, count and expected count of one measured CLI run (written to
    `path` by compare.sh, its standard error beside it)."""
    if not run:
        return ["-", "-", "-", "-", str(expected)]
    peak_mb = int(run["peak_kb"]) / 1024
    if run["status"] != "0":
        return [f"{peak_mb:.0f} MB", f"{limit_mb:.0f} MB",
                failure(Path(f"{path}.err"), run["status"]), "-", str(expected)]
    count = int(run["lines"])
    mark = "" if count == expected else " differs"
    return [f"{peak_mb:.1f} MB", f"{limit_mb:.0f} MB", verdict(peak_mb, limit_mb),
            f"{count}{mark}", str(expected)]


def memory_table(names, results, corpus):
    print("| corpus | command | peak memory | limit | | result lines | expected |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        m = {k: int(v) for k, v in pairs(corpus / f"{name}.manifest").items()}
        dedupe = pairs(results / f"{name}.dedupe")
        dedupe_limit = FIXED_MB + ((DEDUPE_PER_BYTE * int(dedupe["bytes"]) +
                                    DEDUPE_PER_LINE * int(dedupe["lines"])) / MB
                                   if dedupe.get("status") == "0" else 0)
        rows = [
            ("containing", m["pineapple"], FIXED_MB),
            ("not-containing", m["lines"] - m["pineapple"], FIXED_MB),
            ("all", m["lines"], FIXED_MB),
            ("dedupe", m["distinct"], dedupe_limit),
        ]
        for command, expected, limit in rows:
            path = results / f"{name}.{command}"
            label = "all --dedupe" if command == "dedupe" else command
            cells = run_cells(pairs(path), expected, limit, path)
            print(f"| {name} | {label} | " + " | ".join(cells) + " |")
    print()
    print(f"Limits: {FIXED_MB} MB; with --dedupe {FIXED_MB} MB + {DEDUPE_PER_BYTE} x the bytes "
          f"of its output (the UTF-8 bytes of the unique results) + {DEDUPE_PER_LINE} bytes a "
          "line of it.")


def window_figures(w, results_bytes, results_rows):
    """Peak and retained growth of the window's memory over the run, and its limit (MB)."""
    before = int(w["rss_before_kb"])
    peak = (int(w["peak_kb"]) - before) / 1024
    kept = (int(w["rss_after_kb"]) - before) / 1024
    limit = FIXED_MB + (WINDOW_PER_BYTE * results_bytes + WINDOW_PER_ROW * results_rows) / MB
    return peak, kept, limit


def window_report(results, times):
    w = pairs(results / "mid.window")
    if not w:
        return
    print()
    if "seconds" not in w:
        print(f"Window, Extract All Lines on mid: "
              f"{failure(results / 'mid.window.err', w.get('status'))}, "
              f"peak memory {int(w.get('process_peak_kb', 0)) / 1024:.0f} MB.")
        return
    seconds = float(w["seconds"])
    cat = times["mid"].get("cat")
    cli_all = pairs(results / "mid.all")
    rows = int(w["results"])
    print("| window, Extract All Lines on mid | figure | target | |")
    print("|---|---|---|---|")
    if cat:
        ratio = seconds / cat
        print(f"| time / cat of the same files | {seconds:.2f} s / {cat:.3f} s = {ratio:.1f} | "
              f"<= {WINDOW_TIMES_CAT} | {verdict(ratio, WINDOW_TIMES_CAT)} |")
    if cli_all.get("status") == "0":
        peak, kept, limit = window_figures(w, int(cli_all["bytes"]), rows)
        print(f"| results memory (peak growth during the run) | {peak:.0f} MB | <= {limit:.0f} MB "
              f"| {verdict(peak, limit)} |")
        print(f"| results memory kept after the run | {kept:.0f} MB | <= {limit:.0f} MB "
              f"| {verdict(kept, limit)} |")
        same = "same" if rows == int(cli_all["lines"]) else f"CLI {cli_all['lines']}"
        print(f"| result rows (UTF-8 bytes of the CLI's all) | {rows} ({same}) "
              f"| {int(cli_all['bytes']) / MB:.0f} MB | |")
    gap = int(w["longest_gap_ms"])
    print(f"| longest stretch without handling events | {gap} ms | <= {WINDOW_GAP_MS} ms "
          f"| {verdict(gap, WINDOW_GAP_MS)} |")
    print()
    print(f"Window limit: {FIXED_MB} MB + {WINDOW_PER_BYTE} x the results' UTF-8 bytes + "
          f"{WINDOW_PER_ROW} bytes a row; the whole process peaked at "
          f"{int(w['process_peak_kb']) / 1024:.0f} MB.")


def ten_report(results):
    m = {k: int(v) for k, v in pairs(results / "ten.manifest").items()}
    if not m:
        return
    generated = pairs(results / "ten.generated")
    print()
    print(f"10 GB file ({m['lines']} lines, generated in {generated.get('generation_s', '?')} s, "
          "removed after):")
    print()
    print("| 10 GB file, containing pineapple | time | peak memory | limit | | result lines "
          "| expected |")
    print("|---|---|---|---|---|---|---|")
    run = pairs(results / "ten.containing")
    cells = run_cells(run, m["pineapple"], FIXED_MB, results / "ten.containing")
    print(f"| tallowin-cli | {float(run.get('seconds', 0)):.1f} s | " + " | ".join(cells) + " |")
    w = pairs(results / "ten.window")
    if "seconds" not in w:
        print(f"| window | - | {int(w.get('process_peak_kb', 0)) / 1024:.0f} MB | - | "
              f"{failure(results / 'ten.window.err', w.get('status'))} | - | {m['pineapple']} |")
        return
    rows = int(w["results"])
    if run.get("status") == "0":
        peak, _, limit = window_figures(w, int(run["bytes"]), rows)
        cells = [f"{peak:.0f} MB (growth)", f"{limit:.0f} MB", verdict(peak, limit)]
    else:
        cells = [f"{(int(w['peak_kb']) - int(w['rss_before_kb'])) / 1024:.0f} MB (growth)",
                 "-", "-"]
    mark = "" if rows == m["pineapple"] else " differs"
    if rows != m["pineapple"]:
        cells[2] = failure(results / "ten.window.err", w.get("status"))
    print(f"| window | {float(w['seconds']):.1f} s | " + " | ".join(cells) +
          f" | {rows}{mark} | {m['pineapple']} |")
    print()
    print(f"Window limit: {FIXED_MB} MB + its results ({WINDOW_PER_BYTE} x their UTF-8 bytes "
          f"+ {WINDOW_PER_ROW} bytes a row).")


# Compressed inputs: label, tallowin's command, the peer's command, target (None: information)
COMPRESSED_RATIOS = [
    ("containing / rg -z -F -i -j1", "tallowin containing", "rg -z containing", {"*": 1.0}),
    ("containing / zcat \\| grep -a -F -i", "tallowin containing", "zcat grep containing", None),
]
# The measured runs of compare.sh: file suffix, label, tallowin's own (held to the limit)
COMPRESSED_RUNS = [
    ("tallowin", "tallowin-cli containing pineapple", True),
    ("rg", "rg -z -F -i -N --no-filename -j1 pineapple", False),
    ("grep", "zcat \\| grep -a -F -i pineapple", False),
]
# hyperfine's name of a command, its label in the table (a "|" escaped for Markdown)
COMPRESSED_TIMES = [("tallowin containing", "tallowin containing"),
                    ("rg -z containing", "rg -z containing"),
                    ("zcat grep containing", "zcat \\| grep containing")]


def compressed_report(names, results, corpus, times):
    """Containing on the gzipped corpora: ratios, times, and every command's peak memory and
    result count against the manifest."""
    ratio_table(names, times, COMPRESSED_RATIOS, "compressed, containing pineapple")
    print()
    time_table(names, times, COMPRESSED_TIMES)
    print()
    print("| corpus | command | peak memory | limit | | result lines | expected |")
    print("|---|---|---|---|---|---|---|")
    for name in names:
        expected = int(pairs(corpus / f"{name}.manifest").get("pineapple", "0"))
        for suffix, label, held in COMPRESSED_RUNS:
            path = results / f"{name}.{suffix}"
            run = pairs(path)
            cells = run_cells(run, expected, FIXED_MB, path)
            if not held and run:
                # A peer's memory is shown, not judged; its count is held to the manifest.
                cells[1] = "-"
                if run["status"] == "0":
                    cells[2] = ""
            print(f"| {name} | {label} | " + " | ".join(cells) + " |")
    print()
    print(f"Limit: {FIXED_MB} MB for tallowin-cli. A peer's peak is that of its largest process "
          "(rg's gzip -d children, zcat and grep included)." +
          (" grep reads the UTF-16 files of gz as bytes, so its count there is short by their "
           "matching lines." if "gz" in names else ""))


STOP_TARGET_MS = 100


def stop_report(results):
    """Time from a Stop click to the end of a run inside the 2 GB file, per command."""
    rows = []
    for name, label in (("huge.stop-containing", "window, containing pineapple"),
                        ("huge.stop-all", "window, Extract All Lines"),
                        ("huge.stop-cli", "tallowin-cli all, SIGINT (status 130)")):
        w = pairs(results / name)
        if not w:
            continue
        if w.get("stopped") != "1":
            rows.append(f"| {label} | {failure(results / (name + '.err'), w.get('status'))} "
                        f"| <= {STOP_TARGET_MS} ms | not stopped |")
            continue
        latency = float(w["stop_latency_ms"])
        rows.append(f"| {label} | {latency:.0f} ms | <= {STOP_TARGET_MS} ms "
                    f"| {verdict(latency, STOP_TARGET_MS)} |")
    if not rows:
        return
    print()
    print("| Stop inside the 2 GB file (click to the run's end) | time | target | |")
    print("|---|---|---|---|")
    for row in rows:
        print(row)


# The second run of compare.sh on the plain corpora: the search options against plain
# "containing" in the same run.
OPTION_RATIOS = [
    ("containing -s / containing (match case)", "tallowin containing -s", "tallowin containing",
     {"*": 1.1}),
    ("containing -w / containing (whole word)", "tallowin containing -w", "tallowin containing",
     {"*": 1.1}),
]
OPTION_TIMES = [("tallowin containing", "tallowin containing pineapple"),
                ("tallowin containing -s", "tallowin containing -s pineapple"),
                ("tallowin containing -w", "tallowin containing -w pineapple")]
# The measured runs of the options: tallowin's file suffix, the peer's, their labels.
OPTION_RUNS = [
    ("match-case", "rg-match-case", "containing -s pineapple", "rg -F -s -j1"),
    ("word", "rg-word", "containing -w pineapple", "rg -F -i -w -j1"),
]
# The peers of tallowin -P for every pattern: the suffix of hyperfine's name and of the result
# file, the label, the target of tallowin -P / the peer (None: for information), and whether
# it reads UTF-16 (grep takes those files for binary).
REGEX_PEERS = [
    ("rg-P", "rg -P -i -j1", {"*": 1.0}, True),
    ("rg", "rg -i -j1", {"*": 1.5}, True),
    ("grep-P", "grep -P -i", None, False),
    ("grep-E", "grep -E -i", None, False),
]


def markdown(text):
    return text.replace("|", "\\|")


def regex_patterns(results):
    """compare.sh's patterns: (name, PCRE2 spelling, ERE spelling); [] when it ran none."""
    path = results / "regex.patterns"
    if not path.exists():
        return []
    return [tuple(line.split("\t")) for line in path.read_text().splitlines() if line]


def cpu_times(path):
    """Each command's mean CPU time (user and system, its shell and pipe included), which the
    other work of a shared machine sways less than the time on the clock."""
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    return {r["command"]: r["user"] + r["system"] for r in data["results"]}


def cpu_ratios(ratios):
    """The ratios that have a target, for information as CPU time."""
    return [(label, mine, peer, None) for label, mine, peer, targets in ratios if targets]


def regex_ratios(patterns):
    return [(f"-P {name} / {label}", f"tallowin -P {name}", f"{peer} {name}", targets)
            for name, _, _ in patterns for peer, label, targets, _ in REGEX_PEERS]


def regex_times(patterns):
    return [(f"{command} {name}", f"{label} {name}") for name, _, _ in patterns
            for command, label in [("tallowin -P", "tallowin -P")] +
            [(peer, label) for peer, label, _, _ in REGEX_PEERS]]


def peer_count(run):
    """A peer's result lines (exit status 1 is its "nothing found"), else None."""
    return int(run["lines"]) if run and run["status"] in ("0", "1") else None


def tallowin_cells(run, path):
    """Result lines (None when it failed), then peak, limit and verdict of a tallowin run."""
    if not run:
        return None, ["-", "-", "-"]
    peak_mb = int(run["peak_kb"]) / 1024
    if run["status"] != "0":
        return None, [f"{peak_mb:.0f} MB", f"{FIXED_MB} MB",
                      failure(Path(f"{path}.err"), run["status"])]
    return int(run["lines"]), [f"{peak_mb:.1f} MB", f"{FIXED_MB} MB", verdict(peak_mb, FIXED_MB)]


def count_cell(count, expected, what, mismatches):
    """A peer's result lines, marked and listed when they are not the `expected` ones."""
    if count is None:
        mismatches.append(f"{what}: failed")
        return "failed"
    if expected is None or count == expected:
        return str(count)
    mismatches.append(f"{what}: {count}, expected {expected}")
    return f"{count} **DIFFERS**"


def regex_report(names, results, patterns):
    """The second run: the options' and the patterns' ratios and times, then the result lines
    of every measured command, tallowin's against each peer's, and tallowin's peak memory."""
    times = {name: medians(results / f"{name}.regex.json") for name in names}
    print()
    ratio_table(names, times, OPTION_RATIOS, "search options, pineapple")
    print()
    time_table(names, times, OPTION_TIMES)
    print()
    mismatches = []
    print("| corpus | search | tallowin | peer | peer's lines | tallowin peak | limit | |")
    print("|---|---|---|---|---|---|---|---|")
    for name in names:
        for mine_suffix, peer_suffix, search, label in OPTION_RUNS:
            path = results / f"{name}.{mine_suffix}"
            mine, memory = tallowin_cells(pairs(path), path)
            peer = count_cell(peer_count(pairs(results / f"{name}.{peer_suffix}")), mine,
                              f"{name}, {search}, {label}", mismatches)
            if mine is None:
                mismatches.append(f"{name}, {search}, tallowin: failed")
            print(f"| {name} | {search} | {'failed' if mine is None else mine} | {label} | "
                  f"{peer} | " + " | ".join(memory) + " |")
    print()
    print("| pattern | PCRE2: tallowin -P, rg -P, rg, grep -P | POSIX ERE: grep -E |")
    print("|---|---|---|")
    for name, pcre, ere in patterns:
        print(f"| {name} | `{markdown(pcre)}` | `{markdown(ere)}` |")
    print()
    ratio_table(names, times, regex_ratios(patterns), "regular expression, case ignored")
    print()
    cpu = {name: cpu_times(results / f"{name}.regex.json") for name in names}
    ratio_table(names, cpu, cpu_ratios(OPTION_RATIOS + regex_ratios(patterns)),
                "CPU time (user + system)")
    print()
    time_table(names, times, regex_times(patterns))
    print()
    peers = " | ".join(label for _, label, _, _ in REGEX_PEERS)
    print(f"| corpus | pattern | tallowin -P | {peers} | of them in UTF-16 files "
          "| tallowin peak | limit | |")
    print("|---|---|---|" + "---|" * len(REGEX_PEERS) + "---|---|---|---|")
    for name in names:
        for pattern, _, _ in patterns:
            out = f"{name}.regex.{pattern}"
            mine, memory = tallowin_cells(pairs(results / f"{out}.tallowin"),
                                          results / f"{out}.tallowin")
            utf16 = peer_count(pairs(results / f"{out}.utf16")) or 0
            cells = []
            for peer, label, _, reads_utf16 in REGEX_PEERS:
                expected = None if mine is None else mine if reads_utf16 else mine - utf16
                cells.append(count_cell(peer_count(pairs(results / f"{out}.{peer}")), expected,
                                        f"{name}, -P {pattern}, {label}", mismatches))
            if mine is None:
                mismatches.append(f"{name}, -P {pattern}, tallowin: failed")
            print(f"| {name} | {pattern} | {'failed' if mine is None else mine} | " +
                  " | ".join(cells + [str(utf16)] + memory) + " |")
    print()
    if mismatches:
        print("RESULT LINES THAT DIFFER FROM TALLOWIN'S:")
        for mismatch in mismatches:
            print(f"- {mismatch}")
    else:
        print("Result lines: every peer found the lines tallowin found.")
    print(f"Limit: {FIXED_MB} MB for tallowin-cli. grep takes the UTF-16 files for binary: its "
          "expected count is tallowin's less the lines rg -P finds in those files (the UTF-16 "
          "column).")


def main():
    results, corpus = Path(sys.argv[1]), Path(sys.argv[2])
    names = [n for n in sys.argv[3:] if n not in ("ten", "gz", "gzbig")]
    packed = [n for n in sys.argv[3:] if n in ("gz", "gzbig")]
    times = {name: medians(results / f"{name}.json") for name in names + packed}
    if names:
        ratio_table(names, times)
        print()
        time_table(names, times)
        print()
        memory_table(names, results, corpus)
        if "mid" in names:
            window_report(results, times)
        if "huge" in names:
            stop_report(results)
        patterns = regex_patterns(results)
        if patterns:
            regex_report(names, results, patterns)
    if packed:
        if names:
            print()
        compressed_report(packed, results, corpus, times)
    ten_report(results)


if __name__ == "__main__":
    main()
