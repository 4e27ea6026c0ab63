#!/usr/bin/env python3
"""Runs one end-to-end case file against the dbms binary.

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

import difflib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
STARTUP_FILE = os.path.join(HERE, "startup.txt")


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


def show(data):
    return data.decode("utf-8", "backslashreplace").splitlines(keepends=True)


def main():
    binary, case_path = sys.argv[1], sys.argv[2]
    sections = parse_case(case_path)
    with open(STARTUP_FILE, "rb") as f:
        startup = f.read()
    stdin = b""
    expected_out = None
    expected_status = 0
    fixtures = {}
    fixture_dirs = []
    expected_files = {}
    for s in sections:
        kind, args, text = s["kind"], s["args"], s["text"]
        if kind == "input":
            stdin = text
        elif kind == "output":
            expected_out = startup + text
        elif kind == "status":
            expected_status = int(text.strip())
        elif kind == "fixture":
            fixtures[args[0]] = text
        elif kind == "fixture-dir":
            fixture_dirs.append(args[0])
        elif kind == "file":
            expected_files[args[0]] = text
        else:
            sys.exit(f"{case_path}: unknown section {kind}")
    if expected_out is None:
        sys.exit(f"{case_path}: no output section")

    failures = []
    with tempfile.TemporaryDirectory(prefix="dbms-e2e-") as work:
        for d in fixture_dirs:
            os.makedirs(os.path.join(work, d), exist_ok=True)
        for name, text in fixtures.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(text)
        run = subprocess.run([binary], input=stdin, cwd=work, capture_output=True,
                             timeout=600)
        if run.stdout != expected_out:
            diff = difflib.unified_diff(show(expected_out), show(run.stdout),
                                        "expected", "actual", n=3)
            failures.append("standard output differs:\n" + "".join(diff))
        if run.stderr:
            failures.append("standard error is not empty:\n" + run.stderr.decode(errors="replace"))
        if run.returncode != expected_status:
            failures.append(f"exit status {run.returncode}, expected {expected_status}")
        for name, text in expected_files.items():
            path = os.path.join(work, name)
            if not os.path.isfile(path):
                failures.append(f"file {name} was not written")
                continue
            with open(path, "rb") as f:
                actual = f.read()
            if actual != text:
                diff = difflib.unified_diff(show(text), show(actual), "expected " + name,
                                            "actual " + name)
                failures.append(f"file {name} differs:\n" + "".join(diff))
        present = set()
        for root, dirs, files in os.walk(work):
            for entry in files + [d for d in dirs if not os.listdir(os.path.join(root, d))]:
                present.add(os.path.relpath(os.path.join(root, entry), work))
        allowed = set(fixtures) | set(expected_files) | set(fixture_dirs)
        extra = sorted(present - allowed)
        if extra:
            failures.append("unexpected files left behind: " + ", ".join(extra))
    if failures:
        print(f"FAIL {case_path}")
        print("\n".join(failures))
        sys.exit(1)
    print(f"ok {os.path.basename(case_path)}")


if __name__ == "__main__":
    main()
