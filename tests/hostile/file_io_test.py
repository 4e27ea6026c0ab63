#!/usr/bin/env python3
"""SAVE, OPEN and standard output when what lies around the shell does not
behave plainly: a file renamed into place while it is replayed, a directory
that must be flushed after the rename, a standard output its parent made
non-blocking, a write that fails once, a read that fails, and SAVE onto
symbolic links, named pipes and devices, as root and as the user nobody.

    file_io_test.py BINARY [CASE-NAME...]   run the cases named, or all
    file_io_test.py --list                  the names of the cases

The cases that preload tests/hostile/file_calls.cpp find it in
DBMS_FILE_CALLS_SHIM, which CTest sets. Each case prints ok, FAIL or skip
with its reason; the exit status is 77 when every case asked for was skipped.
"""

import os
import pwd
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from hostile_test import (M_SHOWN, MAKE_M, PROMPT, QUERY, SHOW_M, V20, as_nobody,  # noqa: E402
                          echo, is_sanitized, open_failed, run_cases, save_failed, table,
                          why_not_as_nobody)
from shell_session import STARTUP, check_end, difference  # noqa: E402

SAVE_DB = MAKE_M + b"SAVE db ;\n"
SAVED = PROMPT + QUERY + PROMPT + echo(b"SAVE") + PROMPT


def refused(reason, name=b"db"):
    """The output of SAVE_DB, or of saving name, when the SAVE fails for
    reason."""
    return (PROMPT + QUERY + PROMPT + echo(b"SAVE") + save_failed(name + b".txt", reason)
            + PROMPT)


def save_as(name):
    return MAKE_M + b"SAVE " + name + b" ;\n"


# What a scratch directory holds, by path: each entry made before the run
# and looked for after it.
class File:
    def __init__(self, text, mode=None, owner=None):
        self.text, self.mode, self.owner = text, mode, owner


class Link:
    def __init__(self, target, owner=None):
        self.target, self.owner = target, owner


class Dir:
    def __init__(self, mode=None, owner=None):
        self.mode, self.owner = mode, owner


class Fifo:
    pass


def ids(user):
    entry = pwd.getpwnam(user)
    return entry.pw_uid, entry.pw_gid


def make(work, entries):
    # Parents before children, and a directory's mode after its children.
    for name, entry in sorted(entries.items()):
        path = os.path.join(work, name)
        if isinstance(entry, Dir):
            os.mkdir(path)
            if entry.owner:
                os.chown(path, *ids(entry.owner))
        elif isinstance(entry, Fifo):
            os.mkfifo(path)
        elif isinstance(entry, Link):
            os.symlink(entry.target, path)
            if entry.owner:
                os.lchown(path, *ids(entry.owner))
        else:
            with open(path, "wb") as f:
                f.write(entry.text)
            if entry.mode is not None:
                os.chmod(path, entry.mode)
            if entry.owner:
                os.chown(path, *ids(entry.owner))
    for name, entry in entries.items():
        if isinstance(entry, Dir) and entry.mode is not None:
            os.chmod(os.path.join(work, name), entry.mode)


def kind_of(info):
    """The entry class that an lstat result is, or None for anything else."""
    kinds = [(stat.S_ISLNK, Link), (stat.S_ISDIR, Dir), (stat.S_ISFIFO, Fifo),
             (stat.S_ISREG, File)]
    return next((kind for test, kind in kinds if test(info.st_mode)), None)


def entry_failures(path, name, entry):
    info = os.lstat(path)
    if kind_of(info) is not type(entry):
        return [f"{name} is no longer a {type(entry).__name__}"]
    failures = []
    if isinstance(entry, Link) and os.readlink(path) != entry.target:
        failures.append(f"{name} now leads to {os.readlink(path)!r}")
    if isinstance(entry, File):
        with open(path, "rb") as f:
            text = f.read()
        if text != entry.text:
            failures.append(f"{name} differs:\n" + difference(entry.text, text))
        if entry.mode is not None and info.st_mode & 0o7777 != entry.mode:
            failures.append(f"{name} has mode {info.st_mode & 0o7777:04o}, "
                            f"expected {entry.mode:04o}")
        if entry.owner and (info.st_uid, info.st_gid) != ids(entry.owner):
            failures.append(f"{name} belongs to {info.st_uid}:{info.st_gid}, not {entry.owner}")
    return failures


def layout_failures(work, entries):
    """What differs between the directory and entries: every entry as it
    must be, and nothing else there (no temporary file left anywhere)."""
    failures = []
    found = set()
    for root, dirs, names in os.walk(work):
        for name in dirs + names:
            found.add(os.path.relpath(os.path.join(root, name), work))
    for extra in sorted(found - set(entries)):
        failures.append(f"unexpected entry {extra!r}")
    for name, entry in sorted(entries.items()):
        path = os.path.join(work, name)
        if not os.path.lexists(path):
            failures.append(f"{name} is gone")
        else:
            failures += entry_failures(path, name, entry)
    return failures


class Case:
    """One run of stdin in a directory laid out as before; afterwards the
    output must be STARTUP + stdout and the directory laid out as after.
    nobody runs the shell as the user nobody; root says that setting the
    directory up takes root (files of another user)."""

    def __init__(self, name, stdin, stdout, before, after, nobody=False, root=False,
                 umask=None, directory_mode=0o700):
        self.name, self.stdin, self.stdout = name, stdin, stdout
        self.before, self.after = before, after
        self.as_nobody, self.root, self.umask = nobody, root, umask
        self.directory_mode = directory_mode

    def skip(self, binary):
        if self.as_nobody:
            return why_not_as_nobody()
        if self.root and os.geteuid() != 0:
            return "not root: the files of another user cannot be set up"
        return None

    def check(self, binary):
        with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
            make(work, self.before)
            os.chmod(work, self.directory_mode)
            prefix = as_nobody() if self.as_nobody else []
            done = subprocess.run(prefix + [binary], input=self.stdin, cwd=work,
                                  capture_output=True, timeout=60,
                                  preexec_fn=(lambda: os.umask(self.umask)) if self.umask else None)
            failures = check_end(done, 0)
            if done.stdout != STARTUP + self.stdout:
                failures.append("standard output differs:\n"
                                + difference(STARTUP + self.stdout, done.stdout))
            return failures + layout_failures(work, self.after)


class Probe:
    """A test that drives the shell itself: check(binary) returns the
    failures, skip(binary) why it cannot run here or None."""

    def __init__(self, name, check, skip=lambda binary: None):
        self.name, self.check, self.skip = name, check, skip
        self.as_nobody = False


OLD = b"old\n"


def link_cases():
    """SAVE onto a symbolic link writes through it; the object replaced is
    the only one whose permission and protection count."""
    private = {"sub": Dir(), "sub/secret.txt": File(OLD, 0o600, "nobody"),
               "db.txt": Link("sub/secret.txt")}
    return [
        # The target is replaced in its own directory, keeps its protection,
        # and the link stays.
        Case("save_writes_through_a_link", SAVE_DB, SAVED, private,
             dict(private, **{"sub/secret.txt": File(MAKE_M, 0o600, "nobody")}), root=True),
        # A link to no file makes that file, as open(2) would.
        Case("save_through_a_dangling_link_makes_its_target", SAVE_DB, SAVED,
             {"db.txt": Link("made.txt")},
             {"db.txt": Link("made.txt"), "made.txt": File(MAKE_M, 0o640)}, umask=0o027),
        Case("save_through_a_link_to_a_device_is_refused", SAVE_DB,
             refused(b"not a regular file"), {"db.txt": Link("/dev/null")},
             {"db.txt": Link("/dev/null")}),
        Case("save_onto_a_named_pipe_is_refused", SAVE_DB, refused(b"not a regular file"),
             {"db.txt": Link("pipe"), "pipe": Fifo()}, {"db.txt": Link("pipe"), "pipe": Fifo()}),
        Case("save_through_a_link_to_a_directory_is_refused", SAVE_DB,
             refused(b"Is a directory"), {"db.txt": Link("sub"), "sub": Dir()},
             {"db.txt": Link("sub"), "sub": Dir()}),
        # Where anyone may write and the sticky bit is set, root does not
        # follow another user's link, as the kernel would not.
        Case("save_does_not_follow_a_planted_link_in_a_sticky_directory", SAVE_DB,
             refused(b"Permission denied"),
             {"db.txt": Link("victim.txt", "nobody"), "victim.txt": File(OLD, 0o644)},
             {"db.txt": Link("victim.txt", "nobody"), "victim.txt": File(OLD, 0o644)},
             root=True, directory_mode=0o1777),
        # nobody's own link to root's file: the file replaced is root's.
        Case("save_as_nobody_through_a_link_to_a_file_of_root_is_refused", SAVE_DB,
             refused(b"Permission denied"),
             {"db.txt": Link("root.txt", "nobody"), "root.txt": File(OLD, 0o644)},
             {"db.txt": Link("root.txt", "nobody"), "root.txt": File(OLD, 0o644)},
             nobody=True, directory_mode=0o777),
        # The directory written is the target's: here nobody may write it,
        # not the one that holds the link.
        Case("save_as_nobody_through_a_link_into_a_directory_it_may_write", SAVE_DB, SAVED,
             {"db.txt": Link("open/mine.txt"), "open": Dir(0o777),
              "open/mine.txt": File(OLD, 0o640, "nobody")},
             {"db.txt": Link("open/mine.txt"), "open": Dir(0o777),
              "open/mine.txt": File(MAKE_M, 0o640, "nobody")},
             nobody=True, directory_mode=0o755),
    ]


def path_link_cases():
    """Every link on the path, not only the last, holds to the rule a link
    in a sticky directory that others may write follows: it is followed
    only when it belongs to the user who follows it or to the directory's
    owner. SAVE and OPEN alike."""
    directory_link = {"dl": Link("sub", "nobody"), "sub": Dir()}
    owners_directory = {"sticky": Dir(0o1777, "nobody"), "sub": Dir()}
    return [
        Case("save_does_not_follow_a_planted_directory_link_in_a_sticky_directory",
             save_as(b"dl/db"), refused(b"Permission denied", b"dl/db"), directory_link,
             directory_link, root=True, directory_mode=0o1777),
        Case("save_follows_a_directory_link_of_the_sticky_directory_owner",
             save_as(b"sticky/dl/db"), SAVED,
             dict(owners_directory, **{"sticky/dl": Link("../sub", "nobody")}),
             dict(owners_directory, **{"sticky/dl": Link("../sub", "nobody"),
                                       "sub/db.txt": File(MAKE_M)}), root=True),
        Case("save_follows_a_link_of_the_sticky_directory_owner", save_as(b"sticky/db"), SAVED,
             dict(owners_directory, **{"sticky/db.txt": Link("../sub/db.txt", "nobody")}),
             dict(owners_directory, **{"sticky/db.txt": Link("../sub/db.txt", "nobody"),
                                       "sub/db.txt": File(MAKE_M)}), root=True),
        Case("open_does_not_follow_a_planted_link_in_a_sticky_directory", b"OPEN db ;\n",
             PROMPT + echo(b"OPEN") + open_failed(b"db.txt", b"Permission denied") + PROMPT,
             {"db.txt": Link("victim.txt", "nobody"), "victim.txt": File(b"SHOW Food ;\n")},
             {"db.txt": Link("victim.txt", "nobody"), "victim.txt": File(b"SHOW Food ;\n")},
             root=True, directory_mode=0o1777),
        Case("open_does_not_follow_a_planted_directory_link_in_a_sticky_directory",
             b"OPEN dl/db ;\n",
             PROMPT + echo(b"OPEN") + open_failed(b"dl/db.txt", b"Permission denied") + PROMPT,
             dict(directory_link, **{"sub/db.txt": File(b"SHOW Food ;\n")}),
             dict(directory_link, **{"sub/db.txt": File(b"SHOW Food ;\n")}),
             root=True, directory_mode=0o1777),
        # A sticky directory that others may not write holds no planted link.
        Case("save_follows_another_users_link_in_a_sticky_directory_others_may_not_write",
             save_as(b"closed/db"), SAVED,
             {"closed": Dir(0o1775), "closed/db.txt": Link("../sub/db.txt", "nobody"),
              "sub": Dir()},
             {"closed": Dir(0o1775), "closed/db.txt": Link("../sub/db.txt", "nobody"),
              "sub": Dir(), "sub/db.txt": File(MAKE_M)}, root=True),
        # As nobody in root's sticky directory: another user's directory
        # link is refused, its own is followed.
        Case("save_as_nobody_does_not_follow_a_directory_link_of_another_user",
             save_as(b"dl/db"), refused(b"Permission denied", b"dl/db"),
             {"dl": Link("sub", "daemon"), "sub": Dir(0o777)},
             {"dl": Link("sub", "daemon"), "sub": Dir(0o777)}, nobody=True,
             directory_mode=0o1777),
        Case("save_as_nobody_follows_its_own_directory_link", save_as(b"dl/db"), SAVED,
             {"dl": Link("sub", "nobody"), "sub": Dir(0o777)},
             {"dl": Link("sub", "nobody"), "sub": Dir(0o777),
              "sub/db.txt": File(MAKE_M, owner="nobody")}, nobody=True, directory_mode=0o1777),
    ]


def chain_of_links(count):
    """db.txt, then links l1 to l(count-1), each to the next, the last to
    the file: count links followed in all."""
    entries = {"db.txt": Link("l1" if count > 1 else "file.txt")}
    for i in range(1, count):
        entries[f"l{i}"] = Link(f"l{i + 1}" if i + 1 < count else "file.txt")
    return entries


def link_chain_cases():
    """Links are followed as the kernel follows them for open(2): 40 in
    all, and no more."""
    forty = chain_of_links(40)
    forty_one = chain_of_links(41)
    return [
        Case("save_through_a_chain_of_40_links", SAVE_DB, SAVED, forty,
             dict(forty, **{"file.txt": File(MAKE_M)})),
        Case("save_through_a_chain_of_41_links_is_refused", SAVE_DB,
             refused(b"Too many levels of symbolic links"), forty_one, forty_one),
    ]


def long_link(length):
    """A relative path of length bytes to a file two or more directories
    down: the directories it needs, and the path."""
    depth = max(0, (length - 50) // 101)
    directories = ["/".join(("d%d" % i).ljust(100, "d") for i in range(1, n + 1))
                   for n in range(1, depth + 1)]
    name = "f".ljust(length - 101 * depth, "f")
    path = "/".join(directories[-1:] + [name])
    assert len(path) == length
    return directories, path


def link_length_cases():
    """A link's text is read whole: however long, SAVE through it writes the
    file it names, never one at the text cut short."""
    cases = []
    for length in (255, 256, 257, 511, 512, 513):
        directories, path = long_link(length)
        before = {name: Dir() for name in directories}
        before["db.txt"] = Link(path)
        cases.append(Case(f"save_through_a_link_of_{length}_bytes", SAVE_DB, SAVED, before,
                          dict(before, **{path: File(MAKE_M)})))
    return cases


def value_table(value):
    return table(b"big", [(b"v", V20, [value])])


def big_value_statements(value):
    return (b"CREATE TABLE big ( v VARCHAR(20) ) ;\n"
            + b'INSERT INTO big VALUES FROM ( "' + value + b'" ) ;\n')


def check_rename_during_replay(binary):
    # The SHOW of a 2 MB value blocks the replay on the pipe until it is
    # read, so the rename lands after OPEN read a.txt and before its SAVE.
    value = b"v" * (2 << 20)
    replayed = big_value_statements(value) + b"SHOW big ;\nSAVE a ;\n"
    renamed = b"x <- project ( Dessert ) MoarFood ;\n"
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        with open(os.path.join(work, "a.txt"), "wb") as f:
            f.write(replayed)
        shell = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        shell.stdin.write(b"OPEN a ;\n")
        shell.stdin.close()
        out = b""
        while value[:4096] not in out:
            chunk = os.read(shell.stdout.fileno(), 65536)
            if not chunk:
                break
            out += chunk
        with open(os.path.join(work, "new.txt"), "wb") as f:
            f.write(renamed)
        os.rename(os.path.join(work, "new.txt"), os.path.join(work, "a.txt"))
        rest, errors = shell.stdout.read(), shell.stderr.read()
        shell.wait(timeout=60)
        with open(os.path.join(work, "a.txt"), "rb") as f:
            kept = f.read()
        entries = sorted(os.listdir(work))
    expected = (STARTUP + PROMPT + echo(b"OPEN") + echo(b"CREATE") + echo(b"INSERT")
                + echo(b"SHOW") + value_table(value) + echo(b"SAVE")
                + save_failed(b"a.txt", b"the file is being replayed") + PROMPT)
    failures = check_end(subprocess.CompletedProcess([], shell.returncode, out + rest, errors), 0)
    if out + rest != expected:
        failures.append("standard output differs:\n" + difference(expected, out + rest))
    if kept != renamed:
        failures.append("the file renamed into place was replaced")
    if entries != ["a.txt"]:
        failures.append(f"the directory holds {entries}")
    return failures


def shim_env(**settings):
    return dict(os.environ, LD_PRELOAD=os.environ["DBMS_FILE_CALLS_SHIM"], **settings)


def why_no_shim(binary):
    if is_sanitized(binary):
        return "the sanitizers must be the first library loaded"
    if "DBMS_FILE_CALLS_SHIM" not in os.environ:
        return "no DBMS_FILE_CALLS_SHIM: run it from CTest"
    return None


def check_directory_flushed_after_rename(binary):
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        log = os.path.join(work, "calls.log")
        done = subprocess.run([binary], input=SAVE_DB, cwd=work, capture_output=True,
                              timeout=60, env=shim_env(DBMS_FILE_CALLS_LOG=log))
        with open(log, "rb") as f:
            calls = f.read().split(b"\n")[:-1]
    failures = check_end(done, 0)
    # The new file on disk before it takes the name, then the name on disk.
    if calls != [b"fsync file", b"rename", b"fsync directory"]:
        failures.append(f"the calls were {calls}")
    return failures


def check_failed_large_write(binary):
    # The line of over 1 MiB goes to the file in a write of its own; that
    # write fails, the ones after it do not.
    line = MAKE_M.rstrip(b"\n") + b" " * (2 << 20)
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        with open(os.path.join(work, "db.txt"), "wb") as f:
            f.write(OLD)
        done = subprocess.run([binary], input=line + b"\nSAVE db ;\n", cwd=work,
                              capture_output=True, timeout=60,
                              env=shim_env(DBMS_FAIL_LARGE_SAVE_WRITE="1"))
        failures = check_end(done, 0)
        failures += layout_failures(work, {"db.txt": File(OLD)})
    expected = STARTUP + refused(b"Input/output error")
    if done.stdout != expected:
        failures.append("standard output differs:\n" + difference(expected, done.stdout))
    return failures


# Three lines, the read failing in the third: "SHOW Fo" of it was read.
CUT_SCRIPT = MAKE_M + SHOW_M + b"SHOW Food ;\n"
CUT_AFTER = len(MAKE_M + SHOW_M) + len(b"SHOW Fo")


def run_with_failing_read(binary, name, stdin):
    """Runs the shell with reads of name, which holds CUT_SCRIPT and is held
    open for writing, so that it is read, not mapped, failing after
    CUT_AFTER bytes. stdin is the bytes to pipe in, or None for name
    itself as standard input."""
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(CUT_SCRIPT)
        with open(path, "ab"), open(path, "rb") as script:
            return subprocess.run([binary], input=stdin, stdin=None if stdin else script,
                                  cwd=work, capture_output=True, timeout=60,
                                  env=shim_env(DBMS_FAIL_READ_OF=name,
                                               DBMS_FAIL_READ_AFTER=str(CUT_AFTER)))


def check_read_error_during_replay(binary):
    # The lines read before the error ran and stay; the line the error cut
    # short did not run; the failure is said, and the session goes on.
    done = run_with_failing_read(binary, "a.txt", b"OPEN a ;\nSHOW m ;\n")
    expected = (STARTUP + PROMPT + echo(b"OPEN") + QUERY + M_SHOWN
                + open_failed(b"a.txt", b"Input/output error") + PROMPT + M_SHOWN + PROMPT)
    failures = check_end(done, 0)
    if done.stdout != expected:
        failures.append("standard output differs:\n" + difference(expected, done.stdout))
    return failures


def check_read_error_on_standard_input(binary):
    # A read error of standard input ends the run as its end would, without
    # the line it cut short.
    done = run_with_failing_read(binary, "input.txt", None)
    expected = STARTUP + PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT
    failures = check_end(done, 0)
    if done.stdout != expected:
        failures.append("standard output differs:\n" + difference(expected, done.stdout))
    return failures


def check_non_blocking_output(binary, pause=0):
    # The parent set O_NONBLOCK on the pipe and reads it slowly, perhaps
    # after a pause: the shell waits whenever the pipe is full, however long,
    # and loses nothing.
    value = b"w" * (1 << 20)
    reader, writer = os.pipe()
    os.set_blocking(writer, False)
    with tempfile.TemporaryDirectory(prefix="dbms-test-") as work:
        shell = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE, stdout=writer,
                                 stderr=subprocess.PIPE)
        os.close(writer)
        shell.stdin.write(big_value_statements(value) + b"SHOW big ;\n")
        shell.stdin.close()
        time.sleep(pause)
        out = b""
        while chunk := os.read(reader, 16384):
            out += chunk
            time.sleep(0.002)
        os.close(reader)
        errors = shell.stderr.read()
        shell.wait(timeout=60)
    expected = (STARTUP + PROMPT + echo(b"CREATE") + PROMPT + echo(b"INSERT") + PROMPT
                + echo(b"SHOW") + value_table(value) + PROMPT)
    failures = check_end(subprocess.CompletedProcess([], shell.returncode, out, errors), 0)
    if out != expected:
        failures.append("standard output differs:\n" + difference(expected, out))
    return failures


def check_value_between_one_and_two_buffers(binary):
    # 96 KiB: more than the output buffer holds, less than two of it.
    value = b"m" * (96 << 10)
    done = subprocess.run([binary], input=big_value_statements(value) + b"SHOW big ;\n",
                          capture_output=True, timeout=60)
    expected = (STARTUP + PROMPT + echo(b"CREATE") + PROMPT + echo(b"INSERT") + PROMPT
                + echo(b"SHOW") + value_table(value) + PROMPT)
    failures = check_end(done, 0)
    if done.stdout != expected:
        failures.append("standard output differs:\n" + difference(expected, done.stdout))
    return failures


def check_closed_pipe_with_sigpipe_ignored(binary):
    # With SIGPIPE ignored, as its parent may leave it, a write to a pipe
    # nobody reads fails with EPIPE: the run goes on and ends with status 0,
    # since a reader that went away is no output lost.
    reader, writer = os.pipe()
    os.close(reader)
    done = subprocess.run([binary], input=b"SHOW Food ;\n" * 1000, stdout=writer,
                          stderr=subprocess.PIPE, timeout=60,
                          preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
    os.close(writer)
    failures = []
    if done.returncode != 0:
        failures.append(f"ended with {done.returncode}")
    if done.stderr:
        failures.append(f"standard error: {done.stderr[:200]!r}")
    return failures


def cases():
    probes = [
        Probe("output_of_a_value_between_one_and_two_buffers",
              check_value_between_one_and_two_buffers),
        Probe("output_to_a_closed_pipe_with_sigpipe_ignored",
              check_closed_pipe_with_sigpipe_ignored),
        Probe("save_refused_over_a_file_renamed_into_place_during_its_replay",
              check_rename_during_replay),
        Probe("save_flushes_the_directory_after_the_rename", check_directory_flushed_after_rename,
              why_no_shim),
        Probe("save_reports_a_large_write_that_failed_once", check_failed_large_write,
              why_no_shim),
        Probe("open_reports_a_read_error_during_its_replay", check_read_error_during_replay,
              why_no_shim),
        Probe("standard_input_ends_at_a_read_error", check_read_error_on_standard_input,
              why_no_shim),
        Probe("output_to_a_non_blocking_pipe_read_slowly", check_non_blocking_output),
        Probe("output_to_a_non_blocking_pipe_read_after_a_pause",
              lambda binary: check_non_blocking_output(binary, pause=1.5)),
    ]
    every = (probes + link_cases() + path_link_cases() + link_chain_cases()
             + link_length_cases())
    return {case.name: case for case in every}


if __name__ == "__main__":
    every = cases()
    run_cases(every, every.__getitem__)
