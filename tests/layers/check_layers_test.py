#!/usr/bin/env python3
"""Runs scripts/check-layers.py on the fixture tree beside this file, whose
files break each rule once (and keep it elsewhere), and fails unless the
checker reports exactly those includes and exits with 1."""
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
CHECKER = HERE.parent.parent / "scripts" / "check-layers.py"
EXPECTED = [
    'src/extra/Tool.cpp: library "extra" has no place in the layer order '
    "(scripts/check-layers.py)",
    "src/planning/Rules.cpp:3: planning includes a Qt header",
    "src/planning/Rules.cpp:6: planning includes an internal header of sql",
    "src/platform/Upward.h:4: platform includes mrp, which is not below it",
    "src/sql/Peer.cpp:3: sql includes recordbuffer, which is not below it",
    "layers: 5 includes against the layer order",
]

run = subprocess.run([sys.executable, str(CHECKER), str(HERE / "fixture")],
                     capture_output=True, text=True)
lines = run.stdout.splitlines()
if run.returncode != 1 or lines != EXPECTED:
    print(f"exit code {run.returncode}, output:\n{run.stdout}{run.stderr}")
    print("expected exit code 1, output:\n" + "\n".join(EXPECTED))
    sys.exit(1)
print("check-layers: the fixture's five wrong includes are reported")
