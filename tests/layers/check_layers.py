#!/usr/bin/env python3
"""Checks that each layer of the tree includes only the layers below it.

    check_layers.py [ROOT]

storage/ may include storage/ alone, parser/ storage/ and parser/. The build
already compiles storage/ with an include path that holds only storage/, but
a relative include ("../parser/Parser.h") is found beside the including file
and slips past it; this check resolves every include as the compiler would
and fails on any that lands in a layer above. Prints each such include and
exits 1; exits 0 when there is none.
"""

import os
import re
import sys

ALLOWED = {
    "storage": {"storage"},
    "parser": {"parser", "storage"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")


def resolve(root, including, quote, name):
    """The project file an include names, or None for a system header."""
    candidates = [os.path.join(root, name)]
    if quote == '"':
        candidates.insert(0, os.path.join(os.path.dirname(including), name))
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.realpath(candidate), os.path.realpath(root))
    return None


def layer_of(path):
    return path.split(os.sep, 1)[0]


def crossings(root):
    found = []
    for layer, allowed in sorted(ALLOWED.items()):
        for directory, _, files in os.walk(os.path.join(root, layer)):
            for file_name in sorted(files):
                if not file_name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, file_name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for quote, name in INCLUDE.findall(text):
                    target = resolve(root, path, quote, name)
                    if target is not None and (target.startswith("..")
                                               or layer_of(target) not in allowed):
                        found.append(f"{os.path.relpath(path, root)}: includes {name}"
                                     f" ({target}), outside {', '.join(sorted(allowed))}")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = crossings(root)
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
