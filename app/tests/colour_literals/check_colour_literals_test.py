#!/usr/bin/env python3
"""Runs the colour check over a small fixture and fails unless it reports exactly the marked lines.

A fixture line ending in "// expect: colour" must be reported; no other line may be (the fixture's
core/theme folder writes colours freely).
"""

import re
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
fixture = here / "fixture"
expected = set()
for path in sorted(fixture.rglob("*.cpp")):
    rel = path.relative_to(fixture).as_posix()
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if re.search(r"// expect: colour\s*$", line):
            expected.add((rel, number))

run = subprocess.run([sys.executable, str(here / "check_colour_literals.py"), str(fixture)], capture_output=True, text=True)
reported = set()
for line in run.stdout.splitlines():
    m = re.match(r"(\S+?):(\d+): ", line)
    if m:
        reported.add((m.group(1), int(m.group(2))))

missed = sorted(expected - reported)
extra = sorted(reported - expected)
for file, line in missed:
    print(f"{file}:{line}: the check let a colour pass")
for file, line in extra:
    print(f"{file}:{line}: the check reported a colour where there is none")
if run.returncode != (1 if expected else 0):
    print(f"the check exited with {run.returncode}")
    sys.exit(1)
if not (missed or extra):
    print(f"{len(expected)} colours found, none missed, no false report")
sys.exit(1 if missed or extra else 0)
