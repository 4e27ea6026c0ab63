#!/usr/bin/env python3
"""Standard input as a regular file, and a file that OPEN replays, which the
shell maps rather than reads, changed by another process while the shell runs
it: truncated, rewritten in place, appended to, changed while the shell is
stopped by Ctrl-Z; and the files the shell must read as they come: open for
writing by another process, or not the shell's to lease (run as the user
nobody).

    mapped_input_test.py BINARY [CASE-NAME...]   run the cases named, or all
    mapped_input_test.py --list                  the names of the cases

Each run must give exactly what a shell that reads its input as it comes
gives for the original script (and, after an append, for the script with the
appended lines), and a SAVE at its end must write the original lines. The
script blocks mid-way: the SHOW of a large value fills the pipe that stands
for standard output, which the test reads no further until it has changed
the file. Each case prints ok, FAIL or skip with its reason; the exit status
is 77 when every case asked for was skipped.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from hostile_test import as_nobody, run_cases, why_not_as_nobody  # noqa: E402
from shell_session import check_end, difference  # noqa: E402

VALUE = b"v" * (2 << 20)
# Rows whose values are views of the input, shown again after the change;
# the SHOW of the large value is where the shell blocks.
SCRIPT = (b"CREATE TABLE big ( v VARCHAR(20) ) ;\n"
          + b'INSERT INTO big VALUES FROM ( "' + VALUE + b'" ) ;\n'
          + b"m <- project ( Dessert ) MoarFood ;\n"
          + b"SHOW big ;\n"
          + b'INSERT INTO big VALUES FROM ( "after" ) ;\n'
          + b"both <- big * m ;\n"
          + b"SHOW both ;\n"
          + b"SAVE db ;\n")
APPENDED = b"SHOW m ;\nSAVE db2 ;\n"
# Other statements of the same length: run in place of the script, they
# would show the sample tables and save nothing.
REWRITTEN = (b"SHOW Food ;\n" * (len(SCRIPT) // 12 + 1))[:len(SCRIPT)]


OPEN_SCRIPT = b"OPEN script ;\n"
# How long a writer may wait for the shell's copy: far less than the lease
# break time (45 s by default), after which the kernel lets it go on anyway.
WRITER_LIMIT = 10


def reference(binary, script, replayed):
    """What a shell prints and saves that reads script from a pipe, or,
    replayed, reads OPEN_SCRIPT from a pipe with script in script.txt."""
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        if replayed:
            with open(os.path.join(work, "script.txt"), "wb") as f:
                f.write(script)
        done = subprocess.run([binary], input=OPEN_SCRIPT if replayed else script, cwd=work,
                              capture_output=True, timeout=120)
        return done.stdout, saved_files(work)


def saved_files(work):
    files = {}
    for name in sorted(os.listdir(work)):
        if name.endswith(".txt") and name != "script.txt":
            with open(os.path.join(work, name), "rb") as f:
                files[name] = f.read()
    return files


def read_until(fd, marker):
    out = b""
    while marker not in out:
        chunk = os.read(fd, 65536)
        if not chunk:
            break
        out += chunk
    return out


def read_to_end(fd):
    out = b""
    while chunk := os.read(fd, 1 << 20):
        out += chunk
    return out


def truncate(path):
    os.truncate(path, 0)


def truncate_without_waiting(path):
    """As coreutils truncate does: an open with O_NONBLOCK, refused with
    EAGAIN while the lease holds, tried again until the shell gave it up;
    past the limit, a truncate that waits, so that the wait shows."""
    deadline = time.monotonic() + WRITER_LIMIT
    while time.monotonic() < deadline:
        try:
            fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        except BlockingIOError:
            time.sleep(0.01)
            continue
        os.ftruncate(fd, 0)
        os.close(fd)
        return
    truncate(path)


def rewrite(path):
    fd = os.open(path, os.O_WRONLY)
    os.write(fd, REWRITTEN)
    os.close(fd)


def append(path):
    fd = os.open(path, os.O_WRONLY | os.O_APPEND)
    os.write(fd, APPENDED)
    os.close(fd)


def stopped(pid):
    with open(f"/proc/{pid}/stat", "rb") as f:
        return f.read().rsplit(b")", 1)[1].split()[0] == b"T"


def stop_and_continue(shell):
    """A stop, and the shell let go on, while it waits for input."""
    time.sleep(0.2)
    shell.send_signal(signal.SIGTSTP)
    deadline = time.monotonic() + 60
    while not stopped(shell.pid) and time.monotonic() < deadline:
        time.sleep(0.01)
    shell.send_signal(signal.SIGCONT)


def stop_then(change):
    """change made while the shell is stopped by Ctrl-Z, then it goes on.
    The shell runs in a process group of its own (Changed), so that the
    group is not orphaned, where the kernel would drop the stop."""
    def made_while_stopped(path, shell):
        shell.send_signal(signal.SIGTSTP)
        deadline = time.monotonic() + 60
        while not stopped(shell.pid) and time.monotonic() < deadline:
            time.sleep(0.01)
        change(path)
        shell.send_signal(signal.SIGCONT)
    return made_while_stopped


class Changed:
    """The shell runs SCRIPT from a regular file, its standard input or, when
    replayed, the file that OPEN_SCRIPT on a pipe opens; once it blocks
    mid-way, change(path, shell) changes the file. The run must be that of
    expected, the script a reading shell would have run."""

    def __init__(self, name, change, expected=SCRIPT, blocked=(), replayed=False,
                 before_open=None):
        self.name, self.change, self.expected = name, change, expected
        self.blocked = blocked  # signals blocked by whoever starts the shell
        self.replayed = replayed
        self.before_open = before_open  # done to the shell before OPEN is sent
        self.as_nobody = False

    def skip(self, binary):
        return None

    def check(self, binary):
        out, files = reference(binary, self.expected, self.replayed)
        with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
            path = os.path.join(work, "script.txt")
            with open(path, "wb") as f:
                f.write(SCRIPT)
            with open(path, "rb") as script:
                shell = subprocess.Popen(
                    [binary], cwd=work, stdin=subprocess.PIPE if self.replayed else script,
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, process_group=0,
                    preexec_fn=lambda: signal.pthread_sigmask(signal.SIG_BLOCK, self.blocked))
            if self.before_open:
                self.before_open(shell)
            if self.replayed:
                shell.stdin.write(OPEN_SCRIPT)
                shell.stdin.close()
            got = read_until(shell.stdout.fileno(), VALUE[:4096])
            began = time.monotonic()
            self.change(path, shell)
            waited = time.monotonic() - began
            got += read_to_end(shell.stdout.fileno())
            errors = shell.stderr.read()
            shell.wait(timeout=120)
            failures = check_end(subprocess.CompletedProcess([], shell.returncode, got, errors), 0)
            if waited > WRITER_LIMIT:
                failures.append(f"the writer waited {waited:.1f} s: the lease was not given up")
            if got != out:
                failures.append("standard output differs:\n" + difference(out, got))
            written = saved_files(work)
        for name, text in files.items():
            if written.get(name) != text:
                failures.append(f"{name} differs:\n" + difference(text, written.get(name, b"")))
        return failures


# A load of more rows than the reader's buffer holds, some of them out of the
# usual form, which rows read from the buffer and lines cut by its end meet.
LOAD = (b"CREATE TABLE t ( id INTEGER , name VARCHAR(20) ) ;\n"
        + b"".join(b'INSERT INTO t VALUES FROM ( %d , "name%d" ) ;\n' % (i, i)
                   if i % 997 else b'INSERT INTO t VALUES FROM ( %d ,  "name%d" ) ;\r\n' % (i, i)
                   for i in range(20000))
        + b"SHOW t ;\nSAVE db ;\n")


class ReadAsItComes:
    """The shell runs script from a regular file that it may not lease, its
    standard input or, when replayed, the file that OPEN_SCRIPT on a pipe
    opens; around(path) holds whatever keeps it from leasing the file while
    it runs."""

    def __init__(self, name, around, nobody=False, script=SCRIPT, replayed=False):
        self.name, self.around, self.as_nobody = name, around, nobody
        self.script, self.replayed = script, replayed

    def skip(self, binary):
        return why_not_as_nobody() if self.as_nobody else None

    def check(self, binary):
        out, files = reference(binary, self.script, self.replayed)
        with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
            os.chmod(work, 0o777)
            path = os.path.join(work, "script.txt")
            with open(path, "wb") as f:
                f.write(self.script)
            os.chmod(path, 0o644)
            prefix = as_nobody() if self.as_nobody else []
            with self.around(path), open(path, "rb") as script:
                if self.replayed:
                    done = subprocess.run(prefix + [binary], cwd=work, input=OPEN_SCRIPT,
                                          capture_output=True, timeout=120)
                else:
                    done = subprocess.run(prefix + [binary], cwd=work, stdin=script,
                                          capture_output=True, timeout=120)
            failures = check_end(done, 0)
            if done.stdout != out:
                failures.append("standard output differs:\n" + difference(out, done.stdout))
            if saved_files(work) != files:
                failures.append("the files saved differ")
        return failures


class OpenForWriting:
    def __init__(self, path):
        self.path = path

    def __enter__(self):
        self.fd = os.open(self.path, os.O_WRONLY)

    def __exit__(self, *exception):
        os.close(self.fd)


class Nothing:
    def __init__(self, path):
        pass

    def __enter__(self):
        pass

    def __exit__(self, *exception):
        pass


def cases():
    every = [
        Changed("mapped_input_truncated", lambda path, shell: truncate(path)),
        Changed("mapped_input_rewritten_in_place", lambda path, shell: rewrite(path)),
        Changed("mapped_input_truncated_by_an_opener_that_does_not_wait",
                lambda path, shell: truncate_without_waiting(path)),
        Changed("mapped_input_appended_to", lambda path, shell: append(path), SCRIPT + APPENDED),
        Changed("mapped_input_truncated_with_signals_blocked", lambda path, shell: truncate(path),
                blocked=range(signal.SIGRTMIN, signal.SIGRTMAX + 1)),
        Changed("mapped_input_truncated_while_stopped", stop_then(truncate)),
        Changed("mapped_input_rewritten_while_stopped", stop_then(rewrite)),
        Changed("replayed_file_truncated", lambda path, shell: truncate(path), replayed=True),
        Changed("replayed_file_rewritten_in_place", lambda path, shell: rewrite(path),
                replayed=True),
        Changed("replayed_file_truncated_while_stopped", stop_then(truncate), replayed=True),
        # The handler that copies before a stop is there again after one.
        Changed("replayed_file_truncated_while_stopped_a_second_time", stop_then(truncate),
                replayed=True, before_open=stop_and_continue),
        ReadAsItComes("input_open_for_writing_elsewhere", OpenForWriting),
        ReadAsItComes("input_of_another_user", Nothing, nobody=True),
        ReadAsItComes("load_open_for_writing_elsewhere", OpenForWriting, script=LOAD),
        ReadAsItComes("replayed_load_open_for_writing_elsewhere", OpenForWriting, script=LOAD,
                      replayed=True),
    ]
    return {case.name: case for case in every}


if __name__ == "__main__":
    every = cases()
    run_cases(every, every.__getitem__)
