#!/usr/bin/env python3
"""The start-up block and every prompt reach the reader while the shell waits
for its next line on a pipe that stays open, as for a program that drives the
shell line by line: each answer is read before the next line is written.

    open_pipe_test.py BINARY
"""

import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import shell_session  # noqa: E402

PROMPT = b"Enter DBMS Commands: "
WAIT = 30  # seconds; an answer that is flushed comes at once


def echo(keyword):
    return b"\nPassing the following arguments to dbEngine: \nCommand: " + keyword + b"\n"


# Each line typed, and everything the shell must show before it waits again.
EXCHANGES = [
    (None, shell_session.STARTUP + PROMPT),
    (b"CREATE TABLE t ( a INTEGER ) ;", echo(b"CREATE") + PROMPT),
    (b"x <- project ( Dessert ) MoarFood ;", b"Passing query to dbEngine.\n" + PROMPT),
    (b"SHOW nothere ;", echo(b"SHOW") + b"-" * 26 + b"\nTEMP\n" + b"-" * 26 + b"\n" + PROMPT),
    (b"SHOW t", b"ERROR! missing semicolon \n" + PROMPT),
]


def read_exactly(stream, expected):
    """Reads until expected has come or WAIT has passed; returns what came."""
    got = b""
    deadline = time.monotonic() + WAIT
    while len(got) < len(expected):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            break
        chunk = os.read(stream.fileno(), len(expected) - len(got))
        if not chunk:
            break
        got += chunk
    return got


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory(prefix="dbms-pipe-") as work:
        shell = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        for line, expected in EXCHANGES:
            if line is not None:
                shell.stdin.write(line + b"\n")
                shell.stdin.flush()
            got = read_exactly(shell.stdout, expected)
            if got != expected:
                failures.append(f"after {line!r} the shell showed within {WAIT} s:\n"
                                + shell_session.difference(expected, got))
                break
        shell.stdin.close()
        rest = shell.stdout.read()
        if rest and not failures:
            failures.append(f"output after the end of input: {rest[:200]!r}")
        shell.stdout.close()
        errors = shell.stderr.read()
        shell.stderr.close()
        shell.wait(timeout=WAIT)
        done = subprocess.CompletedProcess([binary], shell.returncode, rest, errors)
        failures += shell_session.check_end(done, 0)
        failures += shell_session.check_files(work, {}, {})
    if failures:
        print("FAIL prompts on an open pipe")
        print("\n".join(failures))
        sys.exit(1)
    print("ok: the start-up block and every prompt came while the pipe stayed open")


if __name__ == "__main__":
    main()
