#!/usr/bin/env python3
"""Signals that end a piped run: SIGTERM, SIGHUP and SIGINT.

The shell must end by the signal itself (so its parent sees it), but only
after the output of every statement that had finished is written, and
without leaving the temporary file of a SAVE that the signal cut short.

    signal_test.py BINARY
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from long_open import LONG_OPEN, write_long_open

TEMP_PREFIX = ".dbms-save-"
FINISHED = b"SHOW MoarFood ;\nx <- Food * MoarFood ;\nSHOW Food ;\n"
TIMEOUT = 60


def start(binary, work, stdout=subprocess.PIPE):
    return subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE, stdout=stdout,
                            stderr=subprocess.PIPE)


def output_of(binary, work, text):
    """What a run of text prints when the input simply ends after it."""
    return subprocess.run([binary], cwd=work, input=text, stdout=subprocess.PIPE,
                          check=True).stdout


def check_end(shell, signum, expected_prefix, what):
    out, err = shell.communicate(timeout=TIMEOUT)
    problems = []
    if shell.returncode != -signum:
        problems.append("ended with %d, not by signal %d" % (shell.returncode, signum))
    if not out.startswith(expected_prefix):
        problems.append("output of finished statements lost: %d of %d bytes, %r"
                        % (len(out), len(expected_prefix), out[-200:]))
    if err:
        problems.append("standard error: %r" % err[:200])
    return ["%s, %s: %s" % (what, signal.Signals(signum).name, p) for p in problems]


def during_statement(binary, signum):
    """The signal comes while a long OPEN runs, with the output of earlier
    statements still in the shell's buffer."""
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        write_long_open(work)
        expected = output_of(binary, work, FINISHED)
        shell = start(binary, work)
        shell.stdin.write(FINISHED + LONG_OPEN + b"\n")
        shell.stdin.flush()
        time.sleep(0.2)
        shell.send_signal(signum)
        return check_end(shell, signum, expected, "during a statement")


def while_waiting(binary, signum):
    """The signal comes while the shell waits for input on an open pipe: the
    read it interrupts must not resume."""
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        expected = output_of(binary, work, FINISHED)
        shell = start(binary, work)
        shell.stdin.write(FINISHED + b"SHOW Fo")  # a line cut short: never run
        shell.stdin.flush()
        seen = b""
        while len(seen) < len(expected):
            seen += os.read(shell.stdout.fileno(), 65536)
        shell.send_signal(signum)
        problems = check_end(shell, signum, b"", "while waiting for input")
        if seen != expected:
            problems.append("while waiting for input: output %r" % seen[-200:])
        return problems


def during_save(binary):
    """SIGTERM while SAVE writes its temporary file: the file goes, the old
    database file stays."""
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        with open(os.path.join(work, "big.txt"), "wb") as f:
            for i in range(400):
                f.write(b"b" * (64 * 1024 - 8) + b"%07d\n" % i)
        with open(os.path.join(work, "db.txt"), "wb") as f:
            f.write(b"old\n")
        for _ in range(5):
            shell = start(binary, work, subprocess.DEVNULL)
            shell.stdin.write(b"OPEN big ;\nSAVE db ;\n")
            shell.stdin.flush()
            deadline = time.monotonic() + TIMEOUT
            while time.monotonic() < deadline and shell.poll() is None:
                if any(n.startswith(TEMP_PREFIX) for n in os.listdir(work)):
                    break
                time.sleep(0.0005)
            caught = shell.poll() is None
            shell.send_signal(signal.SIGTERM)
            shell.communicate(timeout=TIMEOUT)
            left = [n for n in os.listdir(work) if n.startswith(TEMP_PREFIX)]
            if left:
                return ["during SAVE: temporary file left: %s" % left]
            if not caught:
                continue  # the SAVE was over before the signal: try again
            if shell.returncode != -signal.SIGTERM:
                return ["during SAVE: ended with %d" % shell.returncode]
            with open(os.path.join(work, "db.txt"), "rb") as f:
                head = f.read(4)
            if head not in (b"old\n", b"b" * 4):
                return ["during SAVE: db.txt damaged: %r" % head]
            return []
        return ["during SAVE: the signal never came during a SAVE"]


def main():
    binary = os.path.abspath(sys.argv[1])
    problems = []
    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        problems += during_statement(binary, signum)
        problems += while_waiting(binary, signum)
    problems += during_save(binary)
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        print("ok   every signal ended the run by itself, output and files intact")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
