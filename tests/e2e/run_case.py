#!/usr/bin/env python3
"""Runs one end-to-end case file against the dbms binary, with standard
input piped and then read from a file.

A case file is a few sections, each opened by a header line:

    === input              what standard input holds
    === output             what standard output must hold after the start-up
                           block; the section's final end of line is not part
                           of it (the output usually ends with the prompt)
    === status             the exit status (0 when the section is absent)
    === fixture NAME       a file created in the working directory beforehand
    === fixture-dir NAME   a directory created beforehand (the section is empty)
    === file NAME          a file that must exist afterwards, with this text

Text before the first header is a description. input, fixture and file
sections keep every end of line they hold; add "noeol" after the header
(=== input noeol) to drop the last one. After the run the working directory
must hold exactly the fixtures and the expected files, nothing else.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import shell_session  # noqa: E402


def parse_case(path):
    with open(path, "rb") as f:
        data = f.read()
    sections = []
    current = None
    for line in data.splitlines(keepends=True):
        if line.startswith(b"=== "):
            words = line[4:].decode().split()
            current = {"kind": words[0], "args": words[1:], "text": b""}
            sections.append(current)
        elif current is not None:
            current["text"] += line
    for section in sections:
        args = section["args"]
        if section["kind"] == "output" or "noeol" in args:
            if section["text"].endswith(b"\n"):
                section["text"] = section["text"][:-1]
        section["args"] = [a for a in args if a != "noeol"]
    return sections


def main():
    binary, case_path = sys.argv[1], sys.argv[2]
    sections = parse_case(case_path)
    stdin = b""
    expected_out = None
    expected_status = 0
    fixtures = {}
    expected_files = {}
    for s in sections:
        kind, args, text = s["kind"], s["args"], s["text"]
        if kind == "input":
            stdin = text
        elif kind == "output":
            expected_out = shell_session.STARTUP + text
        elif kind == "status":
            expected_status = int(text.strip())
        elif kind == "fixture":
            fixtures[args[0]] = text
        elif kind == "fixture-dir":
            fixtures[args[0]] = shell_session.DIR
        elif kind == "file":
            expected_files[args[0]] = text
        else:
            sys.exit(f"{case_path}: unknown section {kind}")
    if expected_out is None:
        sys.exit(f"{case_path}: no output section")

    # Standard input as a pipe, and as a regular file, which the shell maps
    # rather than reads: both must give the same run.
    failures = []
    for from_file, how in ((False, "piped"), (True, "from a file")):
        failures += [f"{how}: {failure}" for failure in shell_session.check_session(
            binary, stdin, expected_out, expected_status, fixtures, expected_files,
            from_file=from_file)]
    if failures:
        print(f"FAIL {case_path}")
        print("\n".join(failures))
        sys.exit(1)
    print(f"ok {os.path.basename(case_path)}")


if __name__ == "__main__":
    main()
