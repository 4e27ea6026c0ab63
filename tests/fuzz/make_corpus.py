#!/usr/bin/env python3
"""Rebuilds the seed corpus from the end-to-end cases.

Each case's input section becomes one seed named after the case. A seed
cannot bring files along, so each fixture database file of the case goes in
front of the input as its lines followed by a SAVE under its name: the seed
then OPENs a file much like the fixture. Large inputs and duplicates are left
out.

    python3 tests/fuzz/make_corpus.py
"""

import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from run_case import parse_case  # noqa: E402

MAX_SEED = 64 * 1024


def seed_of(sections):
    data = b""
    for section in sections:
        if section["kind"] == "fixture":
            name = section["args"][0]
            if name.endswith(".txt") and "\n" not in name:
                data += section["text"]
                if not data.endswith(b"\n"):
                    data += b"\n"
                data += b"SAVE " + name[:-4].encode() + b" ;\n"
    for section in sections:
        if section["kind"] == "input":
            data += section["text"]
    return data


def main():
    corpus = os.path.join(HERE, "corpus")
    os.makedirs(corpus, exist_ok=True)
    for old in glob.glob(os.path.join(corpus, "*")):
        os.remove(old)
    seen = set()
    cases = sorted(glob.glob(os.path.join(HERE, "..", "e2e", "cases", "*.case")))
    for case in cases:
        data = seed_of(parse_case(case))
        if not data or len(data) > MAX_SEED or data in seen:
            continue
        seen.add(data)
        name = os.path.splitext(os.path.basename(case))[0]
        with open(os.path.join(corpus, name), "wb") as f:
            f.write(data)
    print(f"{len(seen)} seeds from {len(cases)} cases")


if __name__ == "__main__":
    main()
