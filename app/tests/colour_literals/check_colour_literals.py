#!/usr/bin/env python3
"""Fails on a colour written anywhere in the application but its theme.

Colours live in core/theme: roles by meaning (surface, text, muted, accent, the tones a status can take)
in a light and a dark shade. Anywhere else a colour is asked of the theme, so it is written once and
follows the theme. Reported, each as file:line, outside core/theme and the tests:
  * "#rgb", "#rrggbb" and "#aarrggbb" (in a style sheet, a colour name, anything);
  * rgb(...) and rgba(...) with numbers, and a colour name after "color:" or "background:" in a style sheet;
  * a QColor made from numbers or a name (QColor(0xFF112233), QColor(15, 23, 42), QColor::fromRgb(...),
    QColor("red")), and an opaque ARGB number (0xFF112233) or any number given to a QRgb;
  * Qt's named colours (Qt::white, Qt::red, ...). Qt::transparent is no colour and stays allowed.

Usage: check_colour_literals.py APP_DIR   (the folder holding core/, features/ and shared/)
"""

import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "source_text"))
from cpp_text import blank_comments  # noqa: E402

SKIPPED = ("core/theme", "tests")
CSS_NAMES = r"(?:white|black|red|green|blue|gray|grey|yellow|orange|purple|pink|navy|silver)"
PATTERNS = [
    (re.compile(r"(?<![\w&])#(?:[0-9A-Fa-f]{8}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})\b"), "a hex colour"),
    (re.compile(r"\brgba?\s*\(\s*\d"), "an rgb() colour"),
    (re.compile(r"\b(?:color|background(?:-color)?|border(?:-\w+)?)\s*:[^;\"]*\b" + CSS_NAMES + r"\b"),
     "a named colour in a style sheet"),
    (re.compile(r"\bQColor(?:\s+\w+)?\s*(?:\(|\{)\s*(?:\d|0x|\"|QStringLiteral|QLatin1String|u\")"),
     "a QColor from numbers or a name"),
    (re.compile(r"\bQColor::from(?:Rgb|Rgba|RgbF|Hsv|HsvF|Hsl|HslF|Cmyk|String)\s*\(\s*(?:\d|0x|\"|QStringLiteral|QLatin1String)"),
     "a QColor from numbers or a name"),
    (re.compile(r"\b0x[Ff]{2}[0-9A-Fa-f]{6}\b"), "an ARGB number"),
    (re.compile(r"\bQRgb\b[^;(]*?=\s*\{?\s*0x"), "an ARGB number"),
    (re.compile(r"\bQt::(?:white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|"
                r"darkBlue|darkCyan|darkMagenta|darkYellow|color0|color1)\b"), "a named Qt colour"),
]


def check(app):
    faults = []
    for path in sorted(list(app.rglob("*.cpp")) + list(app.rglob("*.h"))):
        rel = path.relative_to(app).as_posix()
        if any(rel == skipped or rel.startswith(skipped + "/") for skipped in SKIPPED):
            continue
        for number, line in enumerate(blank_comments(path.read_text(encoding="utf-8"), keep_strings=True).splitlines(), 1):
            if line.lstrip().startswith("#"):  # preprocessor lines: #include, #define, #pragma
                continue
            for pattern, what in PATTERNS:
                found = pattern.search(line)
                if found:
                    faults.append(f"{rel}:{number}: {what} outside the theme ({line.strip()[:90]}): "
                                  "ask core/theme for the role or tone instead")
                    break
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    faults = check(Path(sys.argv[1]).resolve())
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
