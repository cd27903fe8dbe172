#!/usr/bin/env python3
"""Checks that every include in ROOT/src points down the layer order.

usage: check-layers.py ROOT   (ROOT holds src/)

Prints every "file:line: message" that breaks a rule and exits with 1:
- a library folder under src/ must have a place in LAYER_RANKS;
- "lib/..." may be included from lib itself or from a library of a higher
  rank; libraries of one rank do not include each other;
- "lib/internal/..." may be included only from lib itself;
- Qt headers (<Q...>) may be included only in the libraries that link Qt.
The CTest tests of tests/layers/ run it on the tree and on a fixture that
must fail.
"""
import pathlib
import re
import sys

# Ranks, from the bottom up; the libraries of one entry share a rank.
LAYER_RANKS = [
    ["platform"],
    ["sql", "recordbuffer", "dbf"],
    ["querydataset"],
    ["planning"],
    ["mrp", "import", "reports"],
    ["cli", "shell"],
    ["app"],
]
QT_LAYERS = {"shell", "reports", "app"}

RANK = {name: rank for rank, names in enumerate(LAYER_RANKS) for name in names}
OWN_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^/"]+)/(internal/)?')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s*<Q")


def violations(root):
    found = []
    sources = sorted(p for p in (root / "src").rglob("*") if p.suffix in (".h", ".cpp"))
    for path in sources:
        name = path.relative_to(root).as_posix()
        layer = path.relative_to(root / "src").parts[0]
        if layer not in RANK:
            found.append(f"{name}: library \"{layer}\" has no place in the layer order "
                         "(scripts/check-layers.py)")
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            own = OWN_INCLUDE.match(line)
            if own:
                target, internal = own.group(1), own.group(2)
                if target not in RANK or target == layer:
                    continue
                if internal:
                    found.append(f"{name}:{number}: {layer} includes an internal header of {target}")
                elif RANK[target] >= RANK[layer]:
                    found.append(f"{name}:{number}: {layer} includes {target}, which is not below it")
            elif QT_INCLUDE.match(line) and layer not in QT_LAYERS:
                found.append(f"{name}:{number}: {layer} includes a Qt header")
    return found, len(sources)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2])
        return 2
    found, count = violations(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    if found:
        print(f"layers: {len(found)} includes against the layer order")
        return 1
    print(f"layers: {count} files follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
