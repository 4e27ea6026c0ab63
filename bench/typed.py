#!/usr/bin/env python3
"""Typed against piped: the time from Enter to the next prompt of the same
statements typed at a pseudo-terminal and piped into the shell, with 3 rows,
1M rows and about 2 GB loaded, and the shell's child processes while each
statement runs (a typed line must fork none).

Target: typed within 1.05 x piped + 1 ms for each statement. Reported, never
asserted; the machine is shared, so each figure is the median of a few runs.

    python3 bench/typed.py BINARY [--runs 5] [--work DIR]
"""

import argparse
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import fcntl
import termios

PROMPT = b"Enter DBMS Commands: "
# The editor asks for bracketed paste as it starts each new line.
NEXT_PROMPT = b"\x1b[?2004h"
ROWS = 1000000

# name: (the lines that load the tables, the statements timed, each with the
# untimed line that undoes it).
SETTINGS = {
    "3 rows": ([], [("SHOW Food ;", None), ("CLOSE nothere ;", None),
                    ("x <- Food * MoarFood ;", "CLOSE x ;")]),
    "1M rows": (["OPEN big ;"],
                [("SHOW Food ;", None), ("CLOSE nothere ;", None),
                 ("x <- big * Food ;", "CLOSE x ;"), ("y <- big + big ;", "CLOSE y ;")]),
    "2 GB": (["OPEN big ;", "w <- big * Food ;", "w2 <- w * MoarFood ;", "w3 <- w2 * Food ;"],
             [("SHOW Food ;", None), ("CLOSE nothere ;", None),
              ("v <- w * Food ;", "CLOSE v ;")]),
}


def write_big(work):
    with open(os.path.join(work, "big.txt"), "w") as f:
        f.write("CREATE TABLE big ( a INTEGER , b VARCHAR(20) ) ;\n")
        for i in range(ROWS):
            f.write('INSERT INTO big VALUES FROM ( %d , "v%d" ) ;\n' % (i, i))


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return len(f.read().split())
    except OSError:
        return 0


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    return 0


class Session:
    """The shell at a pseudo-terminal (typed) or on pipes (piped)."""

    def __init__(self, binary, work, typed):
        self.typed = typed
        self.tail = b""
        self.most_children = 0
        if typed:
            self.pid, self.fd = pty.fork()
            if self.pid == 0:
                os.chdir(work)
                os.execv(binary, [binary])
            fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            self.out, self.marker = self.fd, NEXT_PROMPT
        else:
            self.process = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE)
            self.pid = self.process.pid
            self.out, self.marker = self.process.stdout.fileno(), PROMPT
        self.wait_for(self.marker)

    def send(self, data):
        if self.typed:
            while data:
                written = os.write(self.fd, data)
                data = data[written:]
        else:
            self.process.stdin.write(data)
            self.process.stdin.flush()

    def wait_for(self, pattern):
        """Reads until pattern shows in what comes; counts the children meanwhile."""
        while True:
            self.most_children = max(self.most_children, children(self.pid))
            ready, _, _ = select.select([self.out], [], [], 0.001)
            if not ready:
                continue
            data = os.read(self.out, 1 << 20)
            if not data:
                raise EOFError("the shell ended")
            seen = self.tail + data
            if pattern in seen:
                self.tail = seen[seen.rindex(pattern) + len(pattern):][-64:]
                return
            self.tail = seen[-64:]

    def run(self, line):
        """Runs line; returns the seconds from Enter to the next prompt."""
        line = line.encode()
        if self.typed:
            # Typed first and drawn, so that only Enter is timed.
            self.send(line)
            self.wait_for(line[-8:])
            start = time.perf_counter()
            self.send(b"\r")
        else:
            start = time.perf_counter()
            self.send(line + b"\n")
        self.wait_for(self.marker)
        return time.perf_counter() - start

    def close(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)


def measure(binary, work, typed, setting, runs):
    load, statements = SETTINGS[setting]
    session = Session(binary, work, typed)
    try:
        for line in load:
            session.run(line)
        memory = rss_mb(session.pid)
        session.most_children = 0
        times = {}
        for line, undo in statements:
            taken = []
            for _ in range(runs):
                taken.append(session.run(line))
                if undo:
                    session.run(undo)
            times[line] = taken
        return times, memory, session.most_children
    finally:
        session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--work")
    parser.add_argument("--settings", nargs="*", default=list(SETTINGS))
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory(prefix="dbms-typed-", dir=args.work) as work:
        write_big(work)
        print("| loaded | statement | piped (ms) | typed (ms) | typed / piped | target "
              "| children |")
        print("|---|---|---|---|---|---|---|")
        for setting in args.settings:
            piped, _, _ = measure(binary, work, False, setting, args.runs)
            typed, memory, forked = measure(binary, work, True, setting, args.runs)
            for line in piped:
                p = statistics.median(piped[line]) * 1000
                t = statistics.median(typed[line]) * 1000
                met = "met" if t <= 1.05 * p + 1 else "missed"
                print("| %s (%d MB) | `%s` | %.2f | %.2f | %.2f | %s | %d |"
                      % (setting, memory, line, p, t, t / p if p else 0, met, forked))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
