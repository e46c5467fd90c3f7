"""Turns the runs of compare.sh into the ratio table (standard library only)."""
import json
import statistics
import sys
from pathlib import Path

TARGETS = [
    ("containing / grep -F -i", "tallowin containing", "grep containing", 1.0),
    ("containing / rg -j1", "tallowin containing", "rg containing", 2.0),
    ("not-containing / grep -v", "tallowin not-containing", "grep not-containing", 1.0),
    ("not-containing / rg -v -j1", "tallowin not-containing", "rg not-containing", 1.5),
    ("all / cat", "tallowin all", "cat", 1.5),
    ("all --dedupe / awk", "tallowin all --dedupe", "awk dedupe", 0.33),
    ("all --dedupe / all", "tallowin all --dedupe", "tallowin all", 1.5),
    ("textset 1000 / containing", "tallowin textset", "tallowin containing", 2.0),
]


def medians(path):
    data = json.loads(Path(path).read_text())
    return {r["command"]: statistics.median(r["times"]) for r in data["results"]}


def manifest(path):
    values = {}
    for line in Path(path).read_text().split("\n"):
        if line.strip():
            key, value = line.split()
            values[key] = int(value)
    return values


def main():
    results, corpus, names = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3:]
    table = {name: medians(results / f"{name}.json") for name in names}
    print("| ratio (target) | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for label, mine, peer, target in TARGETS:
        cells = []
        for name in names:
            ratio = table[name][mine] / table[name][peer]
            cells.append(f"{ratio:.2f} {'ok' if ratio <= target else 'over'}")
        print(f"| {label} (<= {target}) | " + " | ".join(cells) + " |")
    print()
    print("| corpus | tallowin containing | grep containing | rg containing | count | expected | peak memory of all | limit |")
    print("|---|---|---|---|---|---|---|---|")
    for name in names:
        m = manifest(corpus / f"{name}.manifest")
        count = int((results / f"{name}.count").read_text().split()[0])
        peak_mb = int((results / f"{name}.mem").read_text().split()[-1]) / 1024
        limit_mb = 2 * m["utf16_units"] * 2 / 2**20 + 64
        t = table[name]
        print(f"| {name} | {t['tallowin containing']:.3f} s | {t['grep containing']:.3f} s | "
              f"{t['rg containing']:.3f} s | {count} | {m['pineapple']} | {peak_mb:.0f} MB | "
              f"{limit_mb:.0f} MB |")
    window = results / "mid.window"
    if window.exists():
        w = dict(line.split() for line in window.read_text().splitlines() if line.strip())
        cli_all = table["mid"]["tallowin all"]
        print()
        print(f"Window, Extract All Lines on mid: {float(w['seconds']):.2f} s = "
              f"{float(w['seconds']) / cli_all:.2f} x the CLI's all (target <= 2), "
              f"longest wait for events {w['longest_gap_ms']} ms (target <= 100).")


if __name__ == "__main__":
    main()
