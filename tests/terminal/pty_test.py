#!/usr/bin/env python3
"""The shell at a terminal: keys typed into a pseudo-terminal, and what the
shell did with them.

Every scenario starts the shell in a fresh pseudo-terminal under `sh`, which
records `stty -g` before and after the run and the shell's exit status, so
each scenario also checks that the terminal's settings came back.

    pty_test.py BINARY
"""

import ctypes
import os
import pty
import re
import select
import signal
import struct
import sys
import tempfile
import time

from long_open import LONG_OPEN, write_long_open
import fcntl
import termios

PROMPT = b"Enter DBMS Commands: "
# The editor asks for bracketed paste each time it starts a line, so this
# starts a new prompt, not the prompt redrawn while a line is edited (the
# prompt follows, after the terminal's margins are turned off for drawing
# it, or at once when a line already read is shown whole).
NEXT_PROMPT = b"\x1b[?2004h"
# And it turns bracketed paste off when it hands the line over.
LINE_TAKEN = b"\x1b[?2004l"
UP = b"\x1b[A"
LEFT = b"\x1b[D"
CTRL_C = b"\x03"
CTRL_D = b"\x04"
TIMEOUT = 30
# What the shell asks before the session ends with statements unsaved.
END_QUESTION = b"when the session ends: y ends it; Enter goes back."
LC_CTYPE_MASK = 1


class Shell:
    """The shell running in a pseudo-terminal of 80 columns."""

    def __init__(self, binary, work, job_control=False, then=None):
        self.work = work
        self.output = b""
        self.seen = 0
        program = "/bin/sh"
        if job_control:
            # The shell as a job of its own, as an interactive shell runs it:
            # Ctrl-Z stops it, sh records the settings and brings it back.
            script = ('set -m; stty -g > before.txt; "$0"; s=$?; '
                      'if [ $s -eq 148 ]; then stty -g > stopped.txt; fg; s=$?; fi; '
                      'echo $s > status.txt; stty -g > after.txt')
        else:
            # Ctrl-C reaches the whole foreground group: sh, which runs no
            # job control, catches it to live on, and the shell gets it.
            script = ('trap : INT; stty -g > before.txt; "$0"; echo $? > status.txt; '
                      'stty -g > after.txt')
        if then:
            # What the parent shell does next, in the terminal the run left.
            program = "/bin/bash"
            script += "; " + then
        pid, fd = pty.fork()
        if pid == 0:
            os.chdir(work)
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            os.execv(program, [program, "-c", script, binary])
        self.pid = pid
        self.fd = fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.expect(NEXT_PROMPT)
        self.expect(PROMPT)

    def signal_shell(self, signum):
        """Sends signum to the shell itself, the child of sh."""
        os.kill(self.shell_pid(), signum)

    def shell_pid(self):
        with open("/proc/%d/task/%d/children" % (self.pid, self.pid)) as f:
            return int(f.read().split()[0])

    def settings_before(self):
        return self.recorded("before.txt")

    def recorded(self, name):
        """What sh recorded in the file name of the work directory: the
        terminal's settings before and after the run, its status."""
        with open(os.path.join(self.work, name)) as f:
            return f.read().strip()

    def read_some(self, wait):
        ready, _, _ = select.select([self.fd], [], [], wait)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        if not data:
            raise EOFError
        self.output += data
        return True

    def run(self, line):
        """Types line and Enter; returns the output up to the next prompt."""
        self.send(line + b"\r")
        return self.expect(NEXT_PROMPT)

    def send(self, data):
        """Writes data, reading the output meanwhile so neither side blocks."""
        while data:
            _, writable, _ = select.select([], [self.fd], [], 0.05)
            if writable:
                written = os.write(self.fd, data[:4096])
                data = data[written:]
            self.read_some(0)

    def expect(self, pattern, timeout=TIMEOUT):
        """Reads until pattern (bytes) shows after what was expected before;
        returns the output from there to the end of the match."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.output.find(pattern, self.seen)
            if at >= 0:
                chunk = self.output[self.seen:at + len(pattern)]
                self.seen = at + len(pattern)
                return chunk
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r in the output; its end: %r"
                                     % (pattern, self.output[-600:]))
            try:
                self.read_some(left)
            except EOFError:
                raise AssertionError("the shell ended before %r; its end: %r"
                                     % (pattern, self.output[-600:]))

    def end_session(self, keys=b"EXIT ;\r"):
        """Types keys that end the session (EXIT by default, or Ctrl-D) and,
        where the shell asks first because statements are unsaved, y;
        returns what finish returns."""
        self.send(keys)
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if END_QUESTION in self.output[self.seen:]:
                self.expect(END_QUESTION)
                self.send(b"y")
                break
            try:
                self.read_some(0.1)
            except EOFError:
                break
        return self.finish()

    def finish(self):
        """Waits for the run to end; returns its exit status and whether the
        terminal's settings are as they were before it."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            if time.monotonic() > deadline:
                raise AssertionError("the run did not end; its end: %r" % self.output[-600:])
            try:
                self.read_some(0.1)
            except EOFError:
                break
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return (int(self.recorded("status.txt")),
                self.recorded("before.txt") == self.recorded("after.txt"))


def crlf(text):
    """What the terminal shows for the shell's output text."""
    return text.replace(b"\n", b"\r\n")


SHOW_FOOD = crlf(b"Command: SHOW\n--------------------------\nFood\n")
SHOW_MOAR = crlf(b"Command: SHOW\n--------------------------\nMoarFood\n")


def typo_mended(shell):
    shell.send(b"SHOW Fod ;" + LEFT * 3 + b"o\r")
    out = shell.expect(NEXT_PROMPT)
    assert SHOW_FOOD in out, out
    assert b"missing semicolon" not in out, out


def stray_arrow(shell):
    shell.send(UP + LEFT + b"\x1b[C\x1bOA\x1b[1;5D\x1b[200~\x1b[201~SHOW Food ;\r")
    out = shell.expect(NEXT_PROMPT)
    assert SHOW_FOOD in out, out


def up_reruns(shell):
    shell.run(b"SHOW MoarFood ;")
    out = shell.run(UP)
    assert SHOW_MOAR in out, out


def tab_completes(shell):
    out = shell.run(b"SH\tMoa\t;")
    assert PROMPT + b"SHOW MoarFood ;" in out, out
    assert SHOW_MOAR in out, out
    # A table made in this run is a candidate too.
    shell.run(b"Zebra <- Food ;")
    out = shell.run(b"SHOW Zeb\t;")
    assert crlf(b"Command: SHOW\n--------------------------\nZebra\n") in out, out


def sequence_split_by_a_pause(shell):
    # Over a slow link a key's sequence can come in two reads, further apart
    # than the editor waits for the rest of one: still that key, not text.
    shell.send(b"SHOW Fod ;" + LEFT * 2)
    shell.send(b"\x1b")
    time.sleep(0.2)
    shell.send(b"[D\x1b[")
    time.sleep(0.2)
    shell.send(b"C" + LEFT + b"o\r")
    out = shell.expect(NEXT_PROMPT)
    assert SHOW_FOOD in out, out


def completion_after_show(shell):
    # "Food Projection" holds a blank: no token can name it, so it is not a
    # second candidate for "Fo".
    shell.run(b"INSERT INTO x VALUES FROM RELATION project ( Lunch ) Food ;")
    out = shell.run(b"SHOW Fo\t;")
    assert PROMPT + b"SHOW Food ;" in out, out
    assert SHOW_FOOD in out, out
    # At the start of a line only the statement keywords are candidates.
    shell.send(b"S\t\t")
    out = shell.expect(b"SHOW")
    assert b"SAVE" in out and b"Food" not in out, out
    shell.send(b"\x15")


def completion_after_open(shell):
    shell.run(b"shopping <- Food * MoarFood ;")
    shell.run(b"SAVE shop ;")
    os.rename(os.path.join(shell.work, "shop.txt"), os.path.join(shell.work, "groceries.txt"))
    shell.run(b"CLOSE shopping ;")
    # The database files of the working directory, without their ".txt".
    out = shell.run(b"OPEN gro\t;")
    assert PROMPT + b"OPEN groceries ;" in out, out
    out = shell.run(b"SHOW shop\t;")
    assert PROMPT + b"SHOW shopping ;" in out, out
    assert b"Pancakes" in out, out


def paste_keeps_empty_line(shell):
    # CR LF, then an empty line ended by LF alone: still an empty line.
    shell.send(b"\x1b[200~x <- Food ;\r\n\nSAVE e ;\r\n\x1b[201~")
    shell.expect(NEXT_PROMPT)
    shell.expect(NEXT_PROMPT)
    shell.expect(NEXT_PROMPT)
    with open(os.path.join(shell.work, "e.txt"), "rb") as f:
        saved = f.read()
    assert saved == b"x <- Food ;\n\n", saved


def long_line(shell):
    value = b"v" * 100000
    shell.run(b"CREATE TABLE t ( a VARCHAR(10) ) ;")
    shell.send(b'INSERT INTO t VALUES FROM ( "' + value + b'" ) ;\r')
    shell.expect(NEXT_PROMPT)
    out = shell.run(b"SHOW t ;")
    assert b"\r\n" + value + b"\r\n" in out, out[-300:]


def paste_of_three_lines(shell):
    # Pasted as one burst of bytes, and once more between paste brackets.
    for start, end in [(b"", b""), (b"\x1b[200~", b"\x1b[201~")]:
        shell.send(start + b"SHOW Food ;\rSHOW MoarFood ;\rx <- Food ;\r" + end)
        out = shell.expect(NEXT_PROMPT) + shell.expect(NEXT_PROMPT) + shell.expect(NEXT_PROMPT)
        assert SHOW_FOOD in out and SHOW_MOAR in out, out
        assert b"Passing query to dbEngine." in out, out


def ctrl_c_at_prompt(shell):
    shell.send(b"SHOW Fo" + CTRL_C)
    shell.expect(b"SHOW Fo\x1b[K^C\r")
    shell.expect(PROMPT)
    shell.run(b"SAVE kept ;")
    shell.send(b"EXIT ;\r")
    status, same = shell.finish()
    with open(os.path.join(shell.work, "kept.txt"), "rb") as f:
        saved = f.read()
    # The dropped line was never logged: the saved log holds no trace of it.
    assert b"Fo" not in saved, saved
    return status, same


def make_t8(shell):
    """Makes t8, Food crossed with itself three times: 6561 rows, far more
    than the terminal takes while nothing reads it."""
    for line in [b"t2 <- Food * Food ;", b"t4 <- t2 * t2 ;", b"t8 <- t4 * t4 ;"]:
        shell.run(line)


def start_show_of_t8(shell):
    """Makes t8 and starts its SHOW, which soon fills the terminal."""
    make_t8(shell)
    shell.send(b"SHOW t8 ;\r")
    shell.expect(crlf(b"Command: SHOW\n"))


def ctrl_c_during_open(shell):
    write_long_open(shell.work)
    shell.send(LONG_OPEN + b"\r")
    shell.expect(LINE_TAKEN)
    time.sleep(0.5)
    shell.send(CTRL_C)
    out = shell.expect(NEXT_PROMPT)
    assert b"Failure to open: deep.txt: the replay stopped after " in out, out
    assert crlf(b"Interrupted: the statement was stopped.\n") in out, out
    shell.send(b"SHOW Food ;\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def ctrl_c_during_show(shell):
    start_show_of_t8(shell)
    # The shell waits on the full terminal while nothing is read from it.
    time.sleep(0.3)
    shell.send(CTRL_C)
    out = shell.expect(crlf(b"Interrupted: the statement was stopped.\n"))
    shell.expect(NEXT_PROMPT)
    # 6561 rows in each of 24 columns: far from all of them were shown.
    assert out.count(b"\r\n") < 6561 * 24 // 2, out.count(b"\r\n")
    shell.send(b"SHOW MoarFood ;\r")
    assert SHOW_MOAR in shell.expect(NEXT_PROMPT)


def ctrl_c_during_show_read_late(shell):
    # The terminal is read again only well after the Ctrl-C: a Ctrl-C only
    # stops the statement, so the shell waits for the terminal as long as
    # it takes, and drops none of what follows.
    start_show_of_t8(shell)
    time.sleep(0.3)
    os.write(shell.fd, CTRL_C)
    time.sleep(1.5)
    shell.expect(crlf(b"Interrupted: the statement was stopped.\n"))
    shell.expect(NEXT_PROMPT)
    shell.send(b"SHOW MoarFood ;\r")
    assert SHOW_MOAR in shell.expect(NEXT_PROMPT)


def background_stop_leaves_the_terminal(shell):
    # SIGTTOU and SIGTTIN stop a shell in the background, which must not
    # touch the terminal the foreground job has: not a byte written, no mode
    # set. (Here the group has no job control, so the stop itself is dropped
    # by the kernel, and the shell goes on.)
    for signum in (signal.SIGTTOU, signal.SIGTTIN):
        before = len(shell.output)
        shell.signal_shell(signum)
        time.sleep(0.3)
        while shell.read_some(0.1):
            pass
        assert len(shell.output) == before, shell.output[before:]
    shell.send(b"SHOW Food ;\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def exit_statement(shell):
    shell.send(b"EXIT ;\r")
    return shell.finish()


def status_one_exit(shell):
    # Held first; y runs it as a piped run would.
    shell.send(b"bogus ;\r")
    out = shell.expect(b"goes back to the line.")
    assert b"Not a valid command or query." not in out, out
    shell.send(b"y")
    shell.expect(b"Not a valid command or query.")
    return shell.finish()


def ctrl_d(shell):
    shell.run(b"SHOW Food ;")
    # On a line with text Ctrl-D deletes; on an empty line it ends the input.
    shell.send(b"x" + LEFT + CTRL_D + CTRL_D)
    status, same = shell.finish()
    # After the drawing of the empty line, a new row for the host shell's
    # prompt (and blanks that start one only where the cursor is not at the
    # start of a row).
    rest = shell.output[shell.output.rindex(PROMPT) + len(PROMPT):]
    assert re.sub(rb"\x1b\[[?0-9;]*[A-Za-z]|\r", b"", rest).rstrip(b" ") == b"\n", rest
    return status, same


def drawings(output):
    """The rows the editor drew in output, with the cursor's column: the
    text between the margins turned off and on, escapes taken out."""
    rows = []
    for row, column in re.findall(rb"\x1b\[\?7l\r(.*?)\x1b\[K\r(?:\x1b\[(\d+)C)?\x1b\[\?7h",
                                  output, re.S):
        rows.append((row, int(column or 0)))
    return rows


def library_width():
    """wcwidth under a C.UTF-8 locale of its own, as the shell uses it."""
    libc = ctypes.CDLL(None)
    libc.newlocale.restype = ctypes.c_void_p
    libc.newlocale.argtypes = [ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p]
    libc.uselocale.restype = ctypes.c_void_p
    libc.uselocale.argtypes = [ctypes.c_void_p]
    libc.wcwidth.argtypes = [ctypes.c_uint32]
    locale = libc.newlocale(LC_CTYPE_MASK, b"C.UTF-8", None)
    if not locale:
        raise SystemExit("no C.UTF-8 locale")
    libc.uselocale(locale)
    return libc.wcwidth


def assert_within(output, columns):
    """Every drawing fits a window of columns, the cursor included."""
    width = library_width()
    found = drawings(output)
    assert found, output[-300:]
    for row, column in found:
        drawn = sum(max(width(ord(c)), 0) for c in row.decode())
        assert drawn < columns and column < columns, (row, column)


def resize(shell, columns):
    fcntl.ioctl(shell.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))


def narrow_window(shell):
    resize(shell, 12)
    shell.send(b"SHOW Food ;")
    # 11 columns: the prompt shows its end and the line keeps 8 of them.
    shell.expect(b"\rs: W Food ;\x1b[K\r\x1b[11C")
    shell.send(b"\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def long_search_query(shell):
    shell.run(b"SHOW Food ;")
    shell.send(b"\x12" + b"q" * 100)
    out = shell.expect(b"q" * 40 + b"'): \x1b[K\r")
    assert_within(out, 80)
    shell.send(CTRL_C)
    shell.expect(PROMPT)


def fifty_rockets(shell):
    # Two columns each: the line scrolls sideways and stays on its row.
    for _ in range(50):
        shell.send("\U0001F680".encode())
        time.sleep(0.005)
    shell.send(CTRL_C)
    out = shell.expect(b"^C\r")
    assert_within(out, 80)
    # 58 columns after the prompt's 21, the last one kept free: 29 rockets.
    last = drawings(out)[-1]
    assert last == (PROMPT + "\U0001F680".encode() * 29, 79), last


def rocket_cursor(shell):
    # 'a' one column, the rocket two, 'b' one: after the prompt's 21.
    shell.send("a\U0001F680b".encode())
    shell.expect(b"\r\x1b[25C")
    shell.send(LEFT)
    shell.expect(b"\r\x1b[24C")
    shell.send(LEFT)
    shell.expect(b"\r\x1b[22C")
    shell.send(CTRL_C)
    shell.expect(PROMPT)


FAMILY = "\U0001F468\u200d\U0001F469\u200d\U0001F467".encode()


def cluster_cursor(shell):
    # A ZWJ family is one emoji of two columns; a flag is one character.
    shell.send(b"a" + FAMILY + b"b")
    shell.expect(b"\r\x1b[25C")
    shell.send(LEFT)
    shell.expect(b"\r\x1b[24C")
    shell.send(LEFT)
    shell.expect(b"\r\x1b[22C")
    shell.send(b"\x05\x15" + "\U0001F1FA\U0001F1F8".encode() + b"\x7f")
    shell.expect(PROMPT + b"\x1b[K\r\x1b[21C")
    # A byte order mark before OPEN shows.
    shell.send("\ufeffOPEN x ;".encode())
    shell.expect(PROMPT + b"\\ufeffOPEN x ;\x1b[K")
    shell.send(CTRL_C)
    shell.expect(PROMPT)


def ctrl_c_in_pasted_script(shell):
    make_t8(shell)
    queries = b"".join(b"q%03d <- Food ;\r" % i for i in range(360))
    script = b"\x1b[200~SHOW t8 ;\r" + queries + b"\x1b[201~"
    assert len(script) > 5000
    shell.send(script)
    shell.expect(crlf(b"Command: SHOW\n"))
    time.sleep(0.3)
    shell.send(CTRL_C)
    shell.expect(crlf(b"Interrupted: the statement was stopped.\n"))
    out = shell.expect(NEXT_PROMPT)
    assert re.search(rb"\d+ pasted lines that had not run were dropped\.", out), out
    assert b"Passing query" not in out, out
    # The paste is over: Tab completes again.
    shell.send(b"SH\tFood ;\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def is_running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def ctrl_c_after_pasted_lines(shell):
    # Quick statements, and a Ctrl-C in the same read as them: a key behind
    # the lines read ahead, seen between two of them (or a signal, should it
    # come while one runs); either way the rest is dropped.
    queries = b"".join(b"q%03d <- Food ;\r" % i for i in range(200))
    shell.send(b"\x1b[200~" + queries + b"\x1b[201~" + CTRL_C)
    out = shell.expect(b"pasted lines that had not run were dropped.")
    shell.expect(NEXT_PROMPT)
    assert out.count(b"Passing query") < 200, out.count(b"Passing query")
    shell.send(b"SH\tFood ;\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def ends_soon_after_sigterm(shell, room=0):
    """SIGTERM during a long SHOW at a terminal that takes nothing more, or
    only room bytes after the signal: the shell ends at once all the same."""
    start_show_of_t8(shell)
    # Nothing is read from here on but room: the terminal takes no more.
    time.sleep(0.5)
    pid = shell.shell_pid()
    os.kill(pid, signal.SIGTERM)
    if room:
        time.sleep(0.1)
        os.read(shell.fd, room)
    started = time.monotonic()
    # Watched by its process, as sh's own report of the signal waits for
    # the terminal too.
    while is_running(pid) and time.monotonic() - started < TIMEOUT:
        time.sleep(0.02)
    took = time.monotonic() - started
    assert took < 1.5, "ended %.2f s after %s" % (
        took, "the terminal took %d bytes" % room if room else "SIGTERM")
    return shell.finish()


def sigterm_at_a_stalled_terminal(shell):
    return ends_soon_after_sigterm(shell)


def sigterm_at_a_terminal_with_some_room(shell):
    # Far fewer bytes than a page: writes no larger than the room the
    # terminal has keep any from blocking.
    return ends_soon_after_sigterm(shell, room=1000)


def wide_characters(shell):
    # Two columns each: after Left the cursor stands between them.
    shell.send("日本".encode() + LEFT)
    shell.expect(b"\r\x1b[23C")
    shell.send(b"\x7f\x1b[3~")
    shell.expect(PROMPT + b"\x1b[K")


def resize_redraws(shell):
    shell.send(b"SHOW Food ;")
    shell.expect(b"SHOW Food ;")
    fcntl.ioctl(shell.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 30, 0, 0))
    # 30 columns leave 8 for the line after the prompt: it scrolls sideways.
    shell.expect(b"\r" + PROMPT + b"W Food ;\x1b[K")
    shell.send(b"\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def resize_narrow_and_back(shell):
    # A long line with the cursor at its end: narrowed to 20 and to 1 column
    # the window moves right; widened again it shows as much as fits.
    line = b"SHOW books ; " + b"1234567890" * 7
    shell.send(line)
    # 58 columns after the prompt, the last one kept free.
    whole_width = b"\r" + PROMPT + line[-58:] + b"\x1b[K\r\x1b[79C"
    shell.expect(whole_width)
    # 20 columns keep 8 for the line and the prompt's end; 1 keeps none.
    for narrow, drawn in ((20, b"\r Commands: 34567890\x1b[K\r\x1b[19C"), (1, b"\r\x1b[K\r")):
        resize(shell, narrow)
        shell.expect(drawn)
        resize(shell, 80)
        shell.expect(whole_width)
    shell.send(b"\x15")
    shell.expect(PROMPT + b"\x1b[K")


def readline_keys(shell):
    shell.run(b"SHOW Food ;")
    shell.run(b"SHOW MoarFood ;")
    # Ctrl-S reaches the editor (the terminal's flow control is off while a
    # line is edited): from the older line it finds the newer one.
    out = shell.run(UP + UP + b"\x13Moar")
    assert SHOW_MOAR in out, out
    # Kills in a row add up: both words come back.
    out = shell.run(b"SHOW MoarFood\x17\x17\x19 ;")
    assert SHOW_MOAR in out, out
    # An edit of a recalled line stays with it after Ctrl-C.
    shell.send(UP + b"\x05\x17\x17Food ;" + CTRL_C)
    shell.expect(b"^C\r")
    out = shell.run(UP)
    assert SHOW_FOOD in out, out


def alt_key_timeout(shell):
    shell.send(b"SHOW Food ;")
    shell.expect(b"\r\x1b[32C")
    # Esc, then b soon after: Alt-B, a word back.
    shell.send(b"\x1b")
    time.sleep(0.25)
    shell.send(b"b")
    shell.expect(b"SHOW Food ;\x1b[K\r\x1b[31C")
    # Esc alone for longer than readline waits: then b is text.
    shell.send(b"\x1b")
    time.sleep(0.8)
    shell.send(b"b")
    shell.expect(b"SHOW Food b;\x1b[K\r\x1b[32C")
    shell.send(CTRL_C)
    shell.expect(PROMPT)


def ctrl_c_on_a_long_line(shell):
    # Only what the window shows is written again, not the whole line.
    shell.send(b"v" * 200000)
    shell.expect(b"v" * 58 + b"\x1b[K\r\x1b[79C")
    while shell.read_some(0.3):
        pass
    shell.seen = len(shell.output)
    shell.send(CTRL_C)
    out = shell.expect(PROMPT + b"\x1b[K")
    # Two columns of the window are kept for the ^C.
    assert b"\r" + PROMPT + b"v" * 56 + b"\x1b[K^C\r" in out, out
    assert len(out) < 1000, len(out)


def ctrl_z_suspends(shell):
    shell.send(b"SHOW Fo")
    shell.expect(b"SHOW Fo")
    shell.send(b"\x1a")
    # Brought back by sh's fg, the line is drawn again.
    shell.expect(PROMPT + b"SHOW Fo\x1b[K")
    with open(os.path.join(shell.work, "stopped.txt")) as f:
        assert f.read().strip() == shell.settings_before(), "not restored while stopped"
    shell.send(b"od ;\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)


def sigterm_while_editing(shell):
    shell.send(b"SHOW Fo")
    shell.expect(b"SHOW Fo")
    shell.signal_shell(signal.SIGTERM)
    ended = shell.finish()
    # The host shell's prompt starts on a row of its own.
    rest = shell.output[shell.output.rindex(b"SHOW Fo"):]
    assert b"\n" in rest, rest
    return ended


def sighup_during_statement(shell):
    write_long_open(shell.work)
    shell.send(LONG_OPEN + b"\r")
    shell.expect(LINE_TAKEN)
    time.sleep(0.3)
    shell.signal_shell(signal.SIGHUP)
    return shell.finish()


def typed_ahead_dropped(shell):
    # Keys typed while a statement runs, before a signal ends the run, are
    # not read by the parent shell as a command of its own.
    write_long_open(shell.work)
    shell.send(LONG_OPEN + b"\r")
    shell.expect(LINE_TAKEN)
    time.sleep(0.2)
    shell.send(b"SHOW Food ;\r")
    time.sleep(0.3)
    shell.signal_shell(signal.SIGTERM)
    ended = shell.finish()
    typed = re.findall(rb"\[(.*)\]", shell.output[shell.seen:])
    assert typed == [b""], typed
    return ended


def hang_up_then_interrupt(shell):
    """SIGHUP, then at once SIGINT: the hang-up is not cancelled."""
    pid = shell.shell_pid()
    for signum in (signal.SIGHUP, signal.SIGINT):
        try:
            os.kill(pid, signum)
        except ProcessLookupError:
            pass
    return shell.finish()


def hang_up_then_interrupt_at_prompt(shell):
    shell.send(b"SHOW Fo")
    shell.expect(b"SHOW Fo")
    return hang_up_then_interrupt(shell)


def hang_up_then_interrupt_during_statement(shell):
    write_long_open(shell.work)
    shell.send(LONG_OPEN + b"\r")
    shell.expect(LINE_TAKEN)
    time.sleep(0.3)
    return hang_up_then_interrupt(shell)


class Screen:
    """Just enough of a terminal to read the shell's rows back: characters,
    with the wrap deferred at the last column as terminals do, CR, LF, erase
    to the end of the row and cursor forward; other sequences change
    nothing here."""

    SEQUENCE = re.compile(rb"\x1b\[([?0-9;]*)([A-Za-z~])")

    def __init__(self, columns):
        self.columns = columns
        self.rows = [[]]
        self.row = 0
        self.column = 0
        self.wrap_waits = False

    def feed(self, data):
        at = 0
        while at < len(data):
            sequence = self.SEQUENCE.match(data, at)
            if sequence:
                self.act(sequence.group(2), sequence.group(1))
                at = sequence.end()
                continue
            byte = data[at:at + 1]
            at += 1
            if byte == b"\r":
                self.column, self.wrap_waits = 0, False
            elif byte == b"\n":
                self.down()
            else:
                self.put(byte.decode("latin-1"))

    def down(self):
        self.row += 1
        self.wrap_waits = False
        if self.row == len(self.rows):
            self.rows.append([])

    def put(self, character):
        if self.wrap_waits:
            self.down()
            self.column = 0
        cells = self.rows[self.row]
        cells.extend(" " * (self.column + 1 - len(cells)))
        cells[self.column] = character
        if self.column == self.columns - 1:
            self.wrap_waits = True
        else:
            self.column += 1

    def act(self, final, arguments):
        if final == b"K":
            del self.rows[self.row][self.column:]
        elif final == b"C":
            self.column = min(self.column + int(arguments or b"1"), self.columns - 1)
            self.wrap_waits = False

    def text(self):
        return ["".join(cells).rstrip() for cells in self.rows]


NOT_FOUND = "FAILURE TO FIND: could not locate a Relation with this name."


def message_kept_above_prompt(shell):
    # A message that does not end its line, at widths where it ends within a
    # row, fills its last row exactly, and leaves one character on a row of
    # its own.
    for run, columns in enumerate((80, len(NOT_FOUND), len(NOT_FOUND) - 1)):
        fcntl.ioctl(shell.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        # A new name each time: a taken one would add a hint.
        shell.send(b"x%d <- ( nothere * Food ) ;\r" % run)
        shell.expect(LINE_TAKEN)
        screen = Screen(columns)
        screen.feed(shell.expect(NEXT_PROMPT) + shell.expect(b"\x1b[K"))
        wrapped = [NOT_FOUND[at:at + columns] for at in range(0, len(NOT_FOUND), columns)]
        # The hint, on a row of its own below the message, comes first.
        hint = "no table is named nothere; the tables are Food, MoarFood" + "".join(
            ", x%d" % earlier for earlier in range(run))
        hint_rows = [hint[at:at + columns] for at in range(0, len(hint), columns)]
        expected = (["Passing query to dbEngine."] + wrapped + hint_rows
                    + [PROMPT.decode().rstrip()])
        assert screen.text() == expected, (columns, screen.text())


# Each scenario returns (status, settings equal) when it ends the run itself;
# otherwise the run is ended by EXIT and must end with status 0.
SCENARIOS = [
    (typo_mended, 0),
    (stray_arrow, 0),
    (up_reruns, 0),
    (tab_completes, 0),
    (sequence_split_by_a_pause, 0),
    (completion_after_show, 0),
    (completion_after_open, 0),
    (paste_keeps_empty_line, 0),
    (long_line, 0),
    (paste_of_three_lines, 0),
    (ctrl_c_at_prompt, 0),
    (ctrl_c_during_open, 0),
    (ctrl_c_during_show, 0),
    (ctrl_c_during_show_read_late, 0),
    (background_stop_leaves_the_terminal, 0),
    (exit_statement, 0),
    (status_one_exit, 1),
    (ctrl_d, 0),
    (narrow_window, 0),
    (long_search_query, 0),
    (rocket_cursor, 0),
    (fifty_rockets, 0),
    (cluster_cursor, 0),
    (ctrl_c_in_pasted_script, 0),
    (ctrl_c_after_pasted_lines, 0),
    (wide_characters, 0),
    (resize_redraws, 0),
    (resize_narrow_and_back, 0),
    (readline_keys, 0),
    (alt_key_timeout, 0),
    (ctrl_c_on_a_long_line, 0),
    (ctrl_z_suspends, 0),
    # sh reports a child ended by signal N as status 128 + N.
    (sigterm_while_editing, 128 + signal.SIGTERM),
    (sighup_during_statement, 128 + signal.SIGHUP),
    (typed_ahead_dropped, 128 + signal.SIGTERM),
    (hang_up_then_interrupt_at_prompt, 128 + signal.SIGHUP),
    (hang_up_then_interrupt_during_statement, 128 + signal.SIGHUP),
    (message_kept_above_prompt, 0),
    (sigterm_at_a_stalled_terminal, 128 + signal.SIGTERM),
    (sigterm_at_a_terminal_with_some_room, 128 + signal.SIGTERM),
]
# The shells of the scenarios that need another than the plain one.
SHELL_OPTIONS = {
    ctrl_z_suspends: {"job_control": True},
    typed_ahead_dropped: {"then": 'read -t 1 x; echo "[$x]"'},
}


def report(failures, success):
    """Prints each failure, or the line of success when there is none; the
    exit status of a run that found them."""
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print("ok   " + success)
    return 1 if failures else 0


def main(scenarios=SCENARIOS):
    """Runs each (scenario, expected status) against the binary in argv[1]."""
    binary = os.path.abspath(sys.argv[1])
    failures = []
    for scenario, expected_status in scenarios:
        with tempfile.TemporaryDirectory(prefix="dbms-pty-") as work:
            shell = Shell(binary, work, **SHELL_OPTIONS.get(scenario, {}))
            try:
                ended = scenario(shell)
                if ended is None:
                    ended = shell.end_session()
                status, same = ended
                assert status == expected_status, "status %d" % status
                assert same, "stty -g differs after the run"
                print("ok   %s" % scenario.__name__)
            except (AssertionError, OSError) as error:
                failures.append(scenario.__name__)
                print("FAIL %s: %s" % (scenario.__name__, error))
                try:
                    os.killpg(shell.pid, signal.SIGKILL)
                except OSError:
                    pass
    if failures:
        print("%d of %d scenarios failed" % (len(failures), len(scenarios)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
