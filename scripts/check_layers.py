#!/usr/bin/env python3
"""Checks the include graph of src/: each folder is one library and includes only its own files
and the folders it is declared to build on.

The folders, lowest first, and what each may include (besides itself):
  os           -                                     the operating system's file calls
  core         os                                    text reading, folding, rows, paths
  platform     os core                               interfaces, roles, long operations
  platform_qt  os core platform                      the Qt implementations of platform
  extract      os core platform                      the extraction commands
  filelist     os core platform                      file list, folder scan, sample files
  results      os core platform                      exports and result commands
  jobs         os core platform extract filelist results
  app          every folder above but cli            the windows
  cli          every folder above but app and platform_qt (the command line has services of
               its own and never links the Qt implementations)
A folder may only build on folders listed before it, so the graph has no circle and the
commands (extract, filelist, results) never include each other, nor do the two front-ends.
Inside app/, the main window's panels, the marker and text-set windows and the window base they
share never include the main window (mainwindow). Outside app/, no file includes Qt's item
models (<QAbstractItemModel>, <QAbstractTableModel>, <QAbstractListModel>) or
app/rowtablemodel.h: everywhere else the rows are a plain RowList, so the command line models no
window. Prints every include that breaks a rule; exit 1 if any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# What only the windows may include: Qt's item models (by class or by header file name) and
# the table model over a row list.
ITEM_MODELS = {"qabstractitemmodel", "qabstracttablemodel", "qabstractlistmodel"}
WINDOW_TABLE_MODEL = "app/rowtablemodel.h"

COMMAND_BASE = ("os", "core", "platform")
FOLDERS = {
    "os": (),
    "core": ("os",),
    "platform": ("os", "core"),
    "platform_qt": ("os", "core", "platform"),
    "extract": COMMAND_BASE,
    "filelist": COMMAND_BASE,
    "results": COMMAND_BASE,
    "jobs": COMMAND_BASE + ("extract", "filelist", "results"),
    "app": COMMAND_BASE + ("platform_qt", "extract", "filelist", "results", "jobs"),
    "cli": COMMAND_BASE + ("extract", "filelist", "results", "jobs"),
}


def folder_of(path: str) -> str:
    """The folder (library) a path of src/ belongs to."""
    folder = path.split("/", 1)[0]
    if folder not in FOLDERS:
        raise SystemExit(f"{path}: not in a known folder")
    return folder


def table_errors() -> list[str]:
    """Folders that build on a folder listed after them, which would allow a circle."""
    order = list(FOLDERS)
    return [f"{folder} builds on {base}, which is not below it"
            for folder, bases in FOLDERS.items() for base in bases
            if base not in FOLDERS or order.index(base) >= order.index(folder)]


def include_errors(source: str, number: int, target: str) -> list[str]:
    folder, target_folder = folder_of(source), folder_of(target)
    if target_folder == folder:
        own_window = re.match(
            r"app/(markerwindow|textsetwindow|commandwindow|filelistpanel|filelistgestures|"
            r"commandpanel|resultspanel)", source)
        if own_window and target.startswith("app/mainwindow"):
            return [f"{source}:{number}: {target} (a part of the window includes the main window)"]
        return []
    if target_folder not in FOLDERS[folder]:
        return [f"{source}:{number}: {target} ({folder} does not build on {target_folder})"]
    return []


def item_model_errors(source: str, number: int, line: str) -> list[str]:
    """An include of a Qt item model or of the window's table model outside app/."""
    if folder_of(source) == "app":
        return []
    quoted, system = INCLUDE.match(line), SYSTEM_INCLUDE.match(line)
    if quoted and quoted.group(1) == WINDOW_TABLE_MODEL:
        target = quoted.group(1)
    elif system and system.group(1).rsplit("/", 1)[-1].lower().removesuffix(".h") in ITEM_MODELS:
        target = f"<{system.group(1)}>"
    else:
        return []
    return [f"{source}:{number}: {target} (only the windows model rows for a view)"]


def main() -> int:
    broken = table_errors()
    files = [p for p in ROOT.rglob("*") if p.suffix in (".h", ".cpp")]
    for file in sorted(files):
        source = file.relative_to(ROOT).as_posix()
        for number, line in enumerate(file.read_text(encoding="utf-8").splitlines(), 1):
            broken += item_model_errors(source, number, line)
            match = INCLUDE.match(line)
            if not match or not (ROOT / match.group(1)).exists():
                continue  # a generated or outside header
            broken += include_errors(source, number, match.group(1))
    for line in broken:
        print(line)
    print(f"include graph: {len(files)} files, {len(broken)} includes out of place")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
