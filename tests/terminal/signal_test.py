#!/usr/bin/env python3
"""Signals that end a piped run: SIGTERM, SIGHUP and SIGINT.

The shell must end by the signal itself (so its parent sees it), but only
after the output of every statement that had finished is written, the one
it cut closed by the line that says so, and without leaving the temporary
file of a SAVE that the signal cut short.

    signal_test.py BINARY
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

from long_open import LONG_OPEN, write_long_open
from pty_test import report

TEMP_PREFIX = ".dbms-save-"
FINISHED = b"SHOW MoarFood ;\nx <- Food * MoarFood ;\nSHOW Food ;\n"
INTERRUPTED = b"Interrupted: the statement was stopped.\n"
# A last line without its end of line: it must never run, and it would print
# a table if it did.
CUT_LINE = b"SHOW Food ;"
TIMEOUT = 60
# How long a shell waiting for input may take to act on a signal.
EXIT_WAIT = 10


def start(binary, work, stdout=subprocess.PIPE, ignored=None, group=None):
    """The shell on pipes; ignored: a signal it inherits ignored, as under
    nohup; group: 0 for a process group of its own."""
    def ignore():
        signal.signal(ignored, signal.SIG_IGN)

    return subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE, stdout=stdout,
                            stderr=subprocess.PIPE, preexec_fn=ignore if ignored else None,
                            process_group=group)


def output_of(binary, work, text):
    """What a run of text prints when the input simply ends after it."""
    return subprocess.run([binary], cwd=work, input=text, stdout=subprocess.PIPE,
                          check=True).stdout


def read_at_least(shell, size):
    seen = b""
    while len(seen) < size:
        got = os.read(shell.stdout.fileno(), 1 << 20)
        if not got:
            break
        seen += got
    return seen


def check_end(shell, signum, what):
    """Waits for the end; returns what the shell printed meanwhile and the
    problems found."""
    out, err = shell.communicate(timeout=TIMEOUT)
    problems = []
    if shell.returncode != -signum:
        problems.append("ended with %d, not by signal %d" % (shell.returncode, signum))
    if err:
        problems.append("standard error: %r" % err[:200])
    return out, ["%s, %s: %s" % (what, signal.Signals(signum).name, p) for p in problems]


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
        what = "during a statement"
        out, problems = check_end(shell, signum, what)
        if not out.startswith(expected):
            problems.append("%s: output of finished statements lost: %d of %d bytes, %r"
                            % (what, len(out), len(expected), out[-200:]))
        if not out.endswith(INTERRUPTED):
            problems.append("%s: the cut statement's output ends %r" % (what, out[-200:]))
        return problems


# The signal comes while the shell waits for input on a pipe that stays
# open, after a last line cut short: (signal, whether it was ignored at
# start). An ignored one, as SIGHUP under `nohup dbms < script` or SIGINT
# under `dbms < script &`, stays ignored and the script runs to its end.
WHILE_WAITING = [
    (signal.SIGTERM, False),
    (signal.SIGHUP, False),
    (signal.SIGINT, False),
    (signal.SIGHUP, True),
    (signal.SIGINT, True),
]


def while_waiting(binary, signum, ignored):
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        expected = output_of(binary, work, FINISHED)
        shell = start(binary, work, ignored=signum if ignored else None)
        shell.stdin.write(FINISHED + CUT_LINE)
        shell.stdin.flush()
        seen = read_at_least(shell, len(expected))
        shell.send_signal(signum)
        what = "while waiting for input" + (", ignored at start" if ignored else "")
        problems = []
        if seen != expected:
            problems.append("%s: output %r" % (what, seen[-200:]))
        if ignored:
            rest = b"\nSHOW MoarFood ;\n"
            out, _ = shell.communicate(rest, timeout=TIMEOUT)
            whole = output_of(binary, work, FINISHED + CUT_LINE + rest)
            if shell.returncode != 0 or seen + out != whole:
                problems.append("%s: ended with %d after %r"
                                % (what, shell.returncode, out[-200:]))
            return problems
        # Standard input stays open: the signal alone must end the wait.
        try:
            shell.wait(timeout=EXIT_WAIT)
        except subprocess.TimeoutExpired:
            problems.append("%s: still waiting %d s after the signal" % (what, EXIT_WAIT))
            shell.kill()
        out, ended = check_end(shell, signum, what)
        if out:
            problems.append("%s: printed after the signal: %r" % (what, out[-200:]))
        return problems + ended


def stop_ignored_at_start(binary):
    """A job-control stop ignored when the shell started stays ignored: the
    shell neither stops nor loses the run."""
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        expected = output_of(binary, work, FINISHED)
        # In a process group of its own, which is not orphaned: the kernel
        # drops a stop sent to an orphaned group, where a test runner may
        # have put the shell.
        shell = start(binary, work, ignored=signal.SIGTSTP, group=0)
        shell.stdin.write(FINISHED)
        shell.stdin.flush()
        seen = read_at_least(shell, len(expected))
        shell.send_signal(signal.SIGTSTP)
        time.sleep(0.3)
        with open("/proc/%d/stat" % shell.pid, "rb") as f:
            state = f.read().rsplit(b")", 1)[1].split()[0]
        if state == b"T":
            shell.send_signal(signal.SIGCONT)
        out, _ = shell.communicate(b"SHOW MoarFood ;\n", timeout=TIMEOUT)
        whole = output_of(binary, work, FINISHED + b"SHOW MoarFood ;\n")
        problems = []
        if state == b"T":
            problems.append("SIGTSTP ignored at start: the shell stopped")
        if shell.returncode != 0 or seen + out != whole:
            problems.append("SIGTSTP ignored at start: ended with %d after %r"
                            % (shell.returncode, out[-200:]))
        return problems


def write_tables(work):
    """a and b: 1,000 short values each; la and lb: 1,000 values of 1 KB each,
    so that a difference of their products takes about a second."""
    for name, value in (("a", "%d"), ("b", "%d"), ("la", "v" * 1000 + "%d"),
                        ("lb", "w" * 1000 + "%d")):
        with open(os.path.join(work, name + ".txt"), "w") as f:
            f.write("CREATE TABLE %s ( %s VARCHAR(20) ) ;\n" % (name, name + "v"))
            for i in range(1000):
                f.write('INSERT INTO %s VALUES FROM ( "%s" ) ;\n' % (name, value % i))


ECHO = b"\nPassing the following arguments to dbEngine: \nCommand: SHOW\n"
# A statement cut by SIGTERM: (what, the lines before it, the statement, how
# much of its output is read before the signal (None: read nothing but wait),
# what its output must be when cut). Its output then ends with the line that
# says so, and neither looks finished nor shows a table never computed.
CUT_STATEMENTS = [
    # The reader stops in the last of the two columns of a million values: the
    # shell waits on the full pipe there.
    ("a SHOW of a million rows", b"OPEN a ;\nOPEN b ;\np <- a * b ;\n", b"SHOW p ;\n",
     6 << 20, rb"(?s).*\n[0-9]+\n"),
    ("a SHOW of a difference being computed",
     b"OPEN la ;\nOPEN lb ;\np <- la * lb ;\nq <- la * lb ;\n", b"SHOW ( p - q ) ;\n",
     None, re.escape(ECHO)),
]
CUT_TRIALS = 4


def cut_statement(binary, work, before, statement, read_first, expected, whole):
    """One run cut by SIGTERM: returns its output from the statement on, and
    the problems with its end."""
    shell = start(binary, work)
    shell.stdin.write(before)
    shell.stdin.flush()
    seen = read_at_least(shell, len(expected))
    shell.stdin.write(statement)
    shell.stdin.flush()
    if read_first is not None:
        seen += read_at_least(shell, len(expected) + read_first)
    # Far less than the statement takes, so that the signal comes while it
    # runs.
    time.sleep(0.1)
    shell.send_signal(signal.SIGTERM)
    rest, problems = check_end(shell, signal.SIGTERM, "a cut statement")
    return (seen + rest)[len(expected):], problems


def cut_statements(binary):
    problems = []
    with tempfile.TemporaryDirectory(prefix="dbms-signal-") as work:
        write_tables(work)
        for what, before, statement, read_first, cut_form in CUT_STATEMENTS:
            expected = output_of(binary, work, before)
            whole = output_of(binary, work, before + statement)[len(expected):]
            finished = whole[:-len(b"Enter DBMS Commands: ")]
            cuts = 0
            for _ in range(CUT_TRIALS):
                out, found = cut_statement(binary, work, before, statement, read_first,
                                           expected, whole)
                problems += found
                if not out.endswith(INTERRUPTED):
                    # The signal came before the statement was read, or after
                    # its end.
                    if out not in (b"", whole):
                        problems.append("%s: cut output ends %r" % (what, out[-200:]))
                    continue
                cuts += 1
                cut = out[:-len(INTERRUPTED)]
                if not whole.startswith(cut):
                    problems.append("%s: output no run has: %r" % (what, cut[-200:]))
                elif cut != finished and not re.fullmatch(cut_form, cut):
                    problems.append("%s: cut output ends %r" % (what, cut[-200:]))
            if not cuts:
                problems.append("%s: the signal never cut the statement" % what)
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
    for signum, ignored in WHILE_WAITING:
        problems += while_waiting(binary, signum, ignored)
    problems += stop_ignored_at_start(binary)
    problems += cut_statements(binary)
    problems += during_save(binary)
    return report(problems, "every signal ended the run by itself, output and files intact")


if __name__ == "__main__":
    sys.exit(main())
