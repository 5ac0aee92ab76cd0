#!/usr/bin/env python3
"""Runs the presentation-writes check over a small fixture and fails unless it reports exactly the marked
lines: "// expect: write" a repository write from presentation code, "// expect: followup" an inline write
follow-up (several words: several reports), and the fixture's one write under a reading name."""

import re
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
fixture = here / "fixture"
expected = {("features/notes/data/note_repository.cpp", 0, "misnamed")}
for path in sorted(fixture.rglob("*.cpp")):
    rel = str(path.relative_to(fixture))
    for number, line in enumerate(path.read_text().splitlines(), 1):
        m = re.search(r"// expect: (.*)$", line)
        for kind in (m.group(1).split() if m else []):
            expected.add((rel, number, kind))

run = subprocess.run([sys.executable, str(here / "check_presentation_writes.py"), str(fixture)],
                     capture_output=True, text=True)
reported = set()
for line in run.stdout.splitlines():
    if m := re.match(r"(\S+?):(\d+): (.*)", line):
        kind = "write" if "repository write" in m.group(3) else "followup" if "followedBy" in m.group(3) else "other"
        reported.add((m.group(1), int(m.group(2)), kind))
    elif m := re.match(r"(\S+?): \w+::\w+ writes under a reading name", line):
        reported.add((m.group(1), 0, "misnamed"))

missed = sorted(expected - reported)
extra = sorted(reported - expected)
for file, line, kind in missed:
    print(f"{file}:{line}: the check let a '{kind}' pass")
for file, line, kind in extra:
    print(f"{file}:{line}: the check refused a line that is not a '{kind}' fault")
if run.returncode != (1 if expected else 0):
    print(f"the check exited with {run.returncode}")
    sys.exit(1)
sys.exit(1 if missed or extra else 0)
