#!/usr/bin/env python3
"""A SAVE cut by any signal that ends the process leaves no temporary file.

For each signal whose default action ends the process and that can be
caught or held, the shell replays a large database file and SAVEs the log
over db.txt; the signal comes once the temporary file has appeared. The
shell must end by that very signal, db.txt must hold exactly the old or the
new version, and no temporary file may be left. SIGKILL alone may leave one
(kill_during_save_test.py).

    signal_during_save_test.py BINARY
"""

import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

from kill_during_save_test import temporaries, version

# The ones the shell notes and acts on after the statement, and the ones it
# leaves to their default action, which it holds while the file exists.
SIGNALS = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS",
           "SIGFPE", "SIGSEGV", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGSTKFLT",
           "SIGXCPU", "SIGVTALRM", "SIGPROF", "SIGPWR", "SIGSYS"]
REAL_TIME = [("SIGRTMIN+1", signal.SIGRTMIN + 1), ("SIGRTMAX", signal.SIGRTMAX)]
# AddressSanitizer catches these to report a fault, and ends by a status.
CAUGHT_BY_SANITIZER = {"SIGBUS", "SIGFPE", "SIGSEGV"}
# The ones the shell notes: the rest it holds.
NOTED = {"SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM"}
TRIES = 5
TIMEOUT = 120


def is_sanitized(binary):
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def no_core():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def start(binary, work):
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    shell = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=no_core)
    shell.stdin.write(b"OPEN new ;\nSAVE db ;\n")
    shell.stdin.close()
    return shell


def cut_save(binary, work, name, signum, old, new):
    """Returns the problems and whether db.txt kept the old version, or None
    when the SAVE ended before the signal could come during it."""
    with open(os.path.join(work, "db.txt"), "wb") as f:
        f.write(old)
    shell = start(binary, work)
    deadline = time.monotonic() + TIMEOUT
    while not temporaries(work) and shell.poll() is None and time.monotonic() < deadline:
        time.sleep(0.0005)
    if shell.poll() is not None:
        shell.stderr.close()
        return None
    shell.send_signal(signum)
    err = shell.stderr.read()
    shell.stderr.close()
    shell.wait(timeout=TIMEOUT)
    problems = []
    if shell.returncode != -signum:
        problems.append(f"ended with {shell.returncode}")
    if err:
        problems.append(f"standard error: {err[:300]!r}")
    left = temporaries(work)
    if left:
        problems.append(f"left {left}")
        for name_left in left:
            os.remove(os.path.join(work, name_left))
    with open(os.path.join(work, "db.txt"), "rb") as f:
        found = f.read()
    if found not in (old, new):
        problems.append(f"db.txt is neither version ({len(found)} bytes)")
    kept_old = found == old
    extra = set(os.listdir(work)) - {"new.txt", "db.txt"}
    if extra:
        problems.append(f"unexpected files {sorted(extra)}")
    return [f"{name}: {p}" for p in problems], kept_old


def main():
    binary = os.path.abspath(sys.argv[1])
    chosen = [(name, getattr(signal, name)) for name in SIGNALS if hasattr(signal, name)]
    if is_sanitized(binary):
        chosen = [(n, s) for n, s in chosen if n not in CAUGHT_BY_SANITIZER]
    chosen += REAL_TIME
    old, new = b"old ;\n", version(b"n")
    failures = []
    cut = []
    kept_old = 0
    with tempfile.TemporaryDirectory(prefix="dbms-crash-") as work:
        with open(os.path.join(work, "new.txt"), "wb") as f:
            f.write(new)
        for name, signum in chosen:
            for _ in range(TRIES):
                outcome = cut_save(binary, work, name, signum, old, new)
                if outcome is not None:
                    failures += outcome[0]
                    cut.append(name)
                    if name not in NOTED:
                        kept_old += outcome[1]
                    break
            else:
                failures.append(f"{name}: the SAVE was over before the signal, {TRIES} times")
    print(f"{len(cut)} signals each cut a SAVE: {' '.join(cut)}; "
          f"{kept_old} of those it holds left the old version")
    # The signal comes with some 25 MiB left to write, and the SAVE gives up
    # at its next mebibyte: one that always went on to its end never does.
    if set(cut) - NOTED and kept_old == 0:
        failures.append("no SAVE gave up when the signal came: each wrote the new version")
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
