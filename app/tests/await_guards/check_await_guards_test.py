#!/usr/bin/env python3
"""Runs the await check over a small fixture and fails unless it reports exactly the marked lines.

A fixture line ending in "// expect: deleted" must be reported as an await on something deleted on close,
"// expect: bare" as a bare await in a member coroutine, "// expect: copies" as a lambda copying its
captures inside an awaiting statement, "// expect: catches" as a handler that keeps OwnerGone from passing,
"// expect: guard" as a QPointer to a coroutine's own object (several words: several reports); no other
line may be.
"""

import re
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
fixture = here / "fixture"
expected = set()
for path in sorted(fixture.rglob("*.cpp")):
    rel = path.relative_to(fixture.parent)
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = re.search(r"// expect: (.*)$", line)
        for kind in (m.group(1).split() if m else []):
            expected.add((str(rel), number, kind))

run = subprocess.run([sys.executable, str(here / "check_await_guards.py"), str(fixture)], capture_output=True, text=True)
reported = set()
for line in run.stdout.splitlines():
    m = re.match(r"(\S+?):(\d+): (.*)", line)
    if m:
        kind = ("deleted" if "deleted on close" in m.group(3) else "bare" if "bare co_await" in m.group(3)
                else "copies" if "lambda copying" in m.group(3)
                else "catches" if "OwnerGone" in m.group(3)
                else "guard" if "QPointer guard" in m.group(3) else "other")
        reported.add((m.group(1), int(m.group(2)), kind))

missed = sorted(expected - reported)
extra = sorted(reported - expected)
for file, line, kind in missed:
    print(f"{file}:{line}: the check let a '{kind}' fault pass")
for file, line, kind in extra:
    print(f"{file}:{line}: the check reported '{kind}' where there is no fault")
if run.returncode != (1 if expected else 0):
    print(f"the check exited with {run.returncode}")
    sys.exit(1)
print(f"{len(expected)} faults found, none missed, no false report" if not (missed or extra) else "")
sys.exit(1 if missed or extra else 0)
