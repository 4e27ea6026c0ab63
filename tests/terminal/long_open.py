"""A database file whose replay runs far longer than any test waits and
prints almost nothing: deep.txt opens d1.txt, which opens d2.txt 100 times,
which holds a million empty lines. Each empty line is only logged, so the
replay costs little memory for its length, and it prints one echo line per
OPEN, one in a million lines."""

import os

LONG_OPEN = b"OPEN deep ;"


def write_long_open(work):
    files = {"deep": "OPEN d1 ;\n", "d1": "OPEN d2 ;\n" * 100, "d2": "\n" * 1000000}
    for name, text in files.items():
        with open(os.path.join(work, name + ".txt"), "w") as f:
            f.write(text)
