"""One session of the real dbms binary, for every test runner written in Python.

A session runs the binary in a scratch directory of its own with the given
standard input, and is judged by its standard output, its exit status, an
empty standard error and the files in the directory afterwards.

The rule for files: after the run the scratch directory holds exactly the
fixtures put there beforehand and the files the session must write, with
the expected text. The whole tree is walked; any other file, directory or
named pipe, at any depth, is a failure.
"""

import difflib
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# What the shell prints before its first prompt.
with open(os.path.join(HERE, "e2e", "startup.txt"), "rb") as _f:
    STARTUP = _f.read()

DIR = object()  # a fixture that is an empty directory
FIFO = object()  # a fixture that is a named pipe, with no writer

# Outputs larger than this are compared by their first difference: a diff
# of them would be unreadable and slow.
DIFF_LIMIT = 64 * 1024


def path_in(work, name):
    """The path of name (str or bytes) inside the scratch directory work."""
    return os.path.join(os.fsencode(work), os.fsencode(name))


def put_fixtures(work, fixtures):
    """Creates each fixture: name -> bytes, DIR or FIFO; names may hold '/'."""
    for name, content in fixtures.items():
        path = path_in(work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is DIR:
            os.makedirs(path, exist_ok=True)
        elif content is FIFO:
            os.mkfifo(path)
        else:
            with open(path, "wb") as f:
                f.write(content)


def difference(expected, actual):
    """A readable account of how two byte strings differ."""
    if len(expected) <= DIFF_LIMIT and len(actual) <= DIFF_LIMIT:
        def lines(data):
            return data.decode("utf-8", "backslashreplace").splitlines(keepends=True)
        return "".join(difflib.unified_diff(lines(expected), lines(actual), "expected",
                                            "actual"))
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    start = max(0, at - 200)
    return (f"lengths {len(expected)} expected, {len(actual)} actual; first difference at "
            f"byte {at}\n  expected: {expected[start:at + 200]!r}\n"
            f"  actual:   {actual[start:at + 200]!r}")


def run(binary, stdin, work, timeout, prefix=(), from_file=False, **popen):
    """Runs the binary in work, after the words of prefix (another user's
    setpriv, say); None when it does not end within timeout seconds.
    from_file gives it stdin as a regular file open for reading alone, which
    lies outside work, instead of a pipe."""
    popen.setdefault("stdout", subprocess.PIPE)
    with tempfile.TemporaryDirectory(prefix="dbms-input-") as holder:
        if from_file:
            path = os.path.join(holder, "input")
            with open(path, "wb") as f:
                f.write(stdin)
            popen["stdin"], stdin = open(path, "rb"), None
        try:
            return subprocess.run([*prefix, os.path.abspath(binary)], input=stdin, cwd=work,
                                  stderr=subprocess.PIPE, timeout=timeout, **popen)
        except subprocess.TimeoutExpired:
            return None
        finally:
            if from_file:
                popen["stdin"].close()


def check_end(done, status):
    """Failures of the exit status and of standard error, which must stay empty."""
    failures = []
    if done.returncode != status:
        failures.append(f"exit status {done.returncode}, expected {status}")
    if done.stderr:
        failures.append("standard error is not empty:\n"
                        + done.stderr[:2000].decode(errors="replace"))
    return failures


def check_files(work, fixtures, files):
    """Failures of the files rule: files maps name -> the text it must hold,
    or None for a file that must be there whatever it holds."""
    failures = []
    work = os.fsencode(work)
    expected = {os.fsencode(name): text for name, text in files.items()}
    allowed = set(expected) | {os.fsencode(name) for name in fixtures}
    for root, dirs, names in os.walk(work):
        for entry in names + dirs:
            name = os.path.relpath(os.path.join(root, entry), work)
            is_dir = entry in dirs
            # A directory is accounted for when a fixture or expected file lies in it.
            if is_dir and any(a.startswith(name + b"/") for a in allowed):
                continue
            if name not in allowed:
                failures.append(f"unexpected file left behind: {os.fsdecode(name)!r}")
    for name, text in expected.items():
        path = os.path.join(work, name)
        if not os.path.isfile(path):
            failures.append(f"file {os.fsdecode(name)!r} was not written")
            continue
        with open(path, "rb") as f:
            actual = f.read()
        if text is not None and actual != text:
            failures.append(f"file {os.fsdecode(name)!r} differs:\n" + difference(text, actual))
    return failures


def check_session(binary, stdin, output, status=0, fixtures=None, files=None, timeout=600,
                  prepare=None, inspect=None, prefix=(), from_file=False, **popen):
    """Runs one whole session and returns its failures (none when it passes).

    output is the whole expected standard output, start-up block included,
    a function of the output and the scratch directory that returns the
    failures it finds, or None where it is not read (popen may send it
    elsewhere: stdout=fd); fixtures and files are as for put_fixtures and
    check_files. prepare(work) runs after the fixtures are put, and
    inspect(work) after the run, returning failures of its own. from_file
    is as for run.
    """
    fixtures = fixtures or {}
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        put_fixtures(work, fixtures)
        try:
            if prepare:
                prepare(work)
            done = run(binary, stdin, work, timeout, prefix, from_file, **popen)
        finally:
            os.chmod(work, 0o700)  # a case may have taken away the right to clean up
        if done is None:
            return [f"no end after {timeout} s"]
        failures = []
        if callable(output):
            failures += output(done.stdout, work)
        elif output is not None and done.stdout != output:
            failures.append("standard output differs:\n" + difference(output, done.stdout))
        failures += check_end(done, status)
        failures += check_files(work, fixtures, files or {})
        if inspect:
            failures += inspect(work)
    return failures
