#!/usr/bin/env python3
"""Fails when a file of one layer includes a header of a layer above it.

Usage: check_layer_includes.py --root DIR --layer NAME --above F1,F2,... --files LIST [--stamp FILE]

LIST names the layer's sources and headers, one path a line. An include is read as a path from DIR
(the layers' shared include root), or from the including file's folder when it starts with "./" or
"../". Each include of a file under one of the folders given with --above is printed as
"path:line: ..." and makes the exit status 1; otherwise the stamp file, if given, is written.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def upward_includes(root, path, above):
    folder = os.path.dirname(path)
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if header.startswith(("./", "../")):
                header = os.path.relpath(os.path.normpath(os.path.join(folder, header)), root)
            for layer_folder in above:
                if header.startswith(layer_folder + "/"):
                    yield number, match.group(1), layer_folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True)
    parser.add_argument("--layer", required=True)
    parser.add_argument("--above", default="")
    parser.add_argument("--files", required=True)
    parser.add_argument("--stamp")
    args = parser.parse_args()

    root = os.path.abspath(args.root)
    above = [folder.strip("/") for folder in args.above.split(",") if folder.strip("/")]
    with open(args.files, encoding="utf-8") as listing:
        paths = [line.strip() for line in listing if line.strip()]

    faults = 0
    for path in paths:
        for number, header, layer_folder in upward_includes(root, os.path.abspath(path), above):
            shown = os.path.relpath(os.path.abspath(path), root)
            print(f"{shown}:{number}: includes \"{header}\" of {layer_folder}/, a layer above {args.layer}")
            faults += 1
    if faults:
        print(f"{args.layer}: {faults} include(s) of a layer above it; move the file up or turn the "
              f"dependency around (the higher layer registers into the lower one)", file=sys.stderr)
        return 1
    if args.stamp:
        os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
        with open(args.stamp, "w", encoding="utf-8") as stamp:
            stamp.write(f"{len(paths)} files\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
