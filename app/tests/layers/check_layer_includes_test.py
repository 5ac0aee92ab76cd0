#!/usr/bin/env python3
"""Runs the layer check over a small fixture of three layers (low, mid, high).

The low layer must be refused on exactly the lines marked "// expect: up", and write no stamp; the mid
layer, which includes only the layer below it, must pass and write its stamp.
"""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
fixture = here / "fixture"
check = here.parents[2] / "cmake" / "check_layer_includes.py"


def run(layer, above, folder, stamp):
    files = sorted(str(path) for path in (fixture / folder).rglob("*") if path.suffix in (".h", ".cpp"))
    listing = Path(stamp).with_suffix(".txt")
    listing.write_text("\n".join(files) + "\n")
    return subprocess.run([sys.executable, str(check), "--root", str(fixture), "--layer", layer, "--above", above,
                           "--files", str(listing), "--stamp", stamp], capture_output=True, text=True)


failures = []
with tempfile.TemporaryDirectory() as scratch:
    expected = set()
    for path in sorted((fixture / "low").rglob("*")):
        if path.is_file():
            for number, line in enumerate(path.read_text().splitlines(), 1):
                if line.endswith("// expect: up"):
                    expected.add((str(path.relative_to(fixture)), number))
    low_stamp = Path(scratch) / "low.stamp"
    low = run("low", "mid,high", "low", str(low_stamp))
    reported = {(m.group(1), int(m.group(2))) for m in re.finditer(r"^(\S+?):(\d+): includes", low.stdout, re.M)}
    failures += [f"{file}:{line}: an upward include passed" for file, line in sorted(expected - reported)]
    failures += [f"{file}:{line}: refused, yet it includes no layer above" for file, line in sorted(reported - expected)]
    if low.returncode != 1 or low_stamp.exists():
        failures.append(f"the low layer's check exited with {low.returncode} and left a stamp: {low_stamp.exists()}")

    mid_stamp = Path(scratch) / "mid.stamp"
    mid = run("mid", "high", "mid", str(mid_stamp))
    if mid.returncode != 0 or not mid_stamp.exists():
        failures.append(f"the mid layer's check failed (exit {mid.returncode}): {mid.stdout}{mid.stderr}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
