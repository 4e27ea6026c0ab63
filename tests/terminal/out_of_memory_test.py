#!/usr/bin/env python3
"""Out of memory at a terminal: each allocation of a typed held line, of
SAVE's question and of a statement with a hint fails in turn, one a run.

The shell must never crash nor let an exception escape: the statement fails
with the memory message, or runs as it would piped. A mistake answered "y"
always ends the run with status 1, and every other session ends with the
status its EXIT gives. The allocation that fails is chosen through the
preloaded tests/hostile/fail_allocation.cpp, which CTest names in
DBMS_FAIL_ALLOCATION_SHIM.

    out_of_memory_test.py BINARY
"""

import os
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import pty_test

MEMORY_MESSAGES = (b"not enough memory", b"for want of memory")
# Said when the question was drawn but its answer could not be waited for.
NOT_ANSWERED = b"not enough memory to wait for the answer"
ESCAPED = (b"terminate called", b"bad_alloc", b"Aborted", b"Segmentation")
# What the shell draws when it waits for a key again: a line's prompt, or a
# question's keys.
WAITING = (b"Enter DBMS Commands: ", b"y runs it", b"y replaces it", b"y ends it")
QUIET = 0.1  # and how long it then says nothing
LOST = b"not enough memory to read the line"
RUN_LIMIT = 30
WORKERS = 4
# Allocations before the first of a scenario's that are still swept: the
# count of a session ended by Ctrl-D at once is only near the point where
# typing begins.
MARGIN = 5

DB = b"CREATE TABLE kept ( v VARCHAR(20) ) ;\n"


class Scenario:
    """keys: what is typed, one step at a time, each once the shell is
    quiet, before EXIT; status: what the run must end with when the mistake
    (if any) ran; lost_status: when memory ran out instead, with a
    message."""

    def __init__(self, name, keys, status, lost_status=0, files=None, asked=None):
        self.name, self.keys, self.status = name, keys, status
        self.lost_status, self.files = lost_status, files or {}
        self.asked = asked  # the question's words: once drawn, y gives status


SCENARIOS = [
    # A held line answered y: it runs, and the run ends with status 1. Where
    # memory ran out before the line could be held or run, it is dropped
    # with the message, and EXIT ends the run.
    Scenario("held_line_answered_yes", [b"exit ;\r", b"y"], 1, asked=b"y runs it"),
    # SAVE over a file this run has not seen asks first.
    Scenario("save_question_answered_yes", [b"SAVE db ;\r", b"y"], 0,
             files={"db.txt": DB}),
    # A statement whose message is followed by a hint.
    Scenario("hinted_statement", [b"SHOW Fod ;\r"], 0),
]


def wrapper(work, binary, shim, failing, count):
    """A program that runs the shell with the shim preloaded, so that sh and
    stty around it run without it."""
    path = os.path.join(work, "dbms-under-shim")
    env = f"LD_PRELOAD={shim} DBMS_FAIL_ALLOCATION={failing}"
    if count:
        env += " DBMS_COUNT_ALLOCATIONS=1"
    with open(path, "w") as f:
        f.write(f'#!/bin/sh\nexec env {env} "{binary}" 2> allocations.txt\n')
    os.chmod(path, 0o755)
    return path


def read_more(shell, wait):
    """Reads what comes within wait seconds: True when something came, False
    when nothing did, None when the run ended."""
    try:
        return shell.read_some(wait)
    except EOFError:
        return None


def read_until(shell, start, found):
    """Reads until found(output from start) holds; False when the run ended
    first."""
    deadline = time.monotonic() + RUN_LIMIT
    while not found(shell.output[start:]):
        if time.monotonic() > deadline:
            raise AssertionError("the shell never waited again; its end: %r"
                                 % shell.output[-300:])
        if read_more(shell, 0.1) is None:
            return False
    return True


def type_and_settle(shell, keys):
    """Types keys, then reads until the shell waits for a key again: its
    prompt or a question is drawn, and nothing more comes for a moment.
    False when the run ended."""
    start = len(shell.output)
    os.write(shell.fd, keys)
    if keys.endswith(b"\r"):
        # The line is drawn once more as it is taken, or said to be lost;
        # what it does follows.
        def taken(out):
            return min((at for at in (out.find(pty_test.LINE_TAKEN), out.find(LOST))
                        if at >= 0), default=-1)
        if not read_until(shell, start, lambda out: taken(out) >= 0):
            return False
        start += taken(shell.output[start:])
    if not read_until(shell, start, lambda out: any(w in out for w in WAITING)):
        return False
    while (more := read_more(shell, QUIET)) is True:
        pass
    return more is False


def run(binary, shim, scenario, failing, count=False):
    """One run; returns (status, output, allocations counted or None)."""
    with tempfile.TemporaryDirectory(prefix="dbms-oom-") as work:
        for name, text in scenario.files.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(text)
        program = wrapper(work, binary, shim, failing, count)
        try:
            shell = pty_test.Shell(program, work)
        except AssertionError as cut:
            # The allocation was one of the start's: the shell said so.
            if b"not enough memory to start" not in str(cut).encode():
                raise
            return scenario.status, b"", None
        # EXIT ends the rest, y answering its question about unsaved
        # statements; one whose own line could not be read is typed again.
        for keys in scenario.keys + [b"\x15EXIT ;\r", b"y"] * 3:
            if not type_and_settle(shell, keys):
                break
        status, _ = shell.finish()
        counted = None
        if count:
            with open(os.path.join(work, "allocations.txt")) as f:
                counted = int(f.read().split()[-1])
        return status, shell.output, counted


def problems_of(scenario, failing, status, output):
    what = f"{scenario.name}, allocation {failing} failing"
    found = [f"{what}: {word.decode()} in the output" for word in ESCAPED if word in output]
    lost = any(message in output for message in MEMORY_MESSAGES)
    if status == scenario.status:
        return found
    if scenario.asked and scenario.asked in output and NOT_ANSWERED not in output:
        return found + [f"{what}: answered y, yet status {status}, output ends "
                        f"{output[-300:]!r}"]
    if lost and status == scenario.lost_status:
        return found
    return found + [f"{what}: status {status}, output ends {output[-300:]!r}"]


def sweep(binary, shim, scenario):
    plain = Scenario("plain", [b"\x04"], 0)
    _, _, before = run(binary, shim, plain, -1, count=True)
    status, output, total = run(binary, shim, scenario, -1, count=True)
    problems = problems_of(scenario, -1, status, output)
    numbers = range(max(0, before - MARGIN), total + 1)
    with ThreadPoolExecutor(WORKERS) as pool:
        outcomes = pool.map(lambda n: (n, run(binary, shim, scenario, n)), numbers)
        for failing, (status, output, _) in outcomes:
            problems += problems_of(scenario, failing, status, output)
    return problems, len(numbers)


def main():
    binary = os.path.abspath(sys.argv[1])
    shim = os.environ.get("DBMS_FAIL_ALLOCATION_SHIM")
    if not shim:
        print("skip: no DBMS_FAIL_ALLOCATION_SHIM: run it from CTest")
        return 77
    with open(binary, "rb") as f:
        if b"__asan_init" in f.read():
            print("skip: the sanitizers must be the first library loaded")
            return 77
    problems = []
    for scenario in SCENARIOS:
        found, runs = sweep(binary, shim, scenario)
        print(f"{scenario.name}: {runs} runs, each failing one allocation")
        problems += found
    return pty_test.report(problems, "no crash, no exception, every status as it should be")


if __name__ == "__main__":
    sys.exit(main())
