#!/usr/bin/env python3
"""Checks the include graph of src/: a file includes only its own folder and the layers below.

Layers, lowest first:
  0  platform/filesystem.h, platform/posix/   the operating system's file calls
  1  core/
  2  platform/ (with platform/qt/)
  3  extract/, filelist/, results/            the commands; siblings never include each other
  4  jobs/                                     job files, over the commands' inputs and outputs
  5  app/, cli/                               the two front-ends, which never include each other
Inside app/, the marker and text-set windows (form2, form3) and the window base they share
never include the main window (form1). Prints every include that breaks a rule; exit 1 if any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def unit(path: str) -> tuple[int, str]:
    """The layer and the folder a path of src/ belongs to."""
    if path.startswith("platform/filesystem") or path.startswith("platform/posix/"):
        return 0, "os"
    folder = path.split("/", 1)[0]
    layers = {"core": 1, "platform": 2, "extract": 3, "filelist": 3, "results": 3,
              "jobs": 4, "app": 5, "cli": 5}
    if folder not in layers:
        raise SystemExit(f"{path}: not in a known layer")
    return layers[folder], folder


def main() -> int:
    broken = []
    files = [p for p in ROOT.rglob("*") if p.suffix in (".h", ".cpp")]
    for file in sorted(files):
        source = file.relative_to(ROOT).as_posix()
        layer, folder = unit(source)
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or not (ROOT / match.group(1)).exists():
                continue  # a generated or outside header
            target = match.group(1)
            target_layer, target_folder = unit(target)
            if target_folder == folder:
                own_window = re.match(r"app/(form2|form3|commandwindow)", source)
                if own_window and target.startswith("app/form1"):
                    broken.append(f"{source}:{number}: {target} (a command window includes the "
                                  "main window)")
                continue
            if target_layer >= layer:
                broken.append(f"{source}:{number}: {target} (layer {target_layer} from layer "
                              f"{layer})")
    for line in broken:
        print(line)
    print(f"include graph: {len(files)} files, {len(broken)} includes out of place")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
