#!/usr/bin/env python3
"""Random keys at the line editor: text in many scripts, grapheme clusters
(emoji sequences, flags, skin tones) and stray bytes, editing keys (readline's
kill ring, undo, searches both ways, word case, quoted insert, rxvt's
sequences among them), escape sequences cut anywhere, pastes, Ctrl-C and
resizes, for a bounded time from a fixed seed. Checks that the shell keeps answering,
that every drawing of the line fits the window it lands in, and that the
terminal's settings come back at the end.

The screen is modelled as far as the editor uses it: CR, LF, erase to the
end of the row, cursor right, clear, the automatic margins on and off, and
printable text as wide as the C library's wcwidth under C.UTF-8 says, with
emoji sequences drawn as terminals that know them draw them: what a ZWJ
joins and a skin tone go over the emoji before, and U+FE0F widens the
character before it to two columns.

    key_fuzz.py BINARY [--seconds N] [--seed N]
"""

import argparse
import fcntl
import os
import random
import re
import struct
import sys
import tempfile
import termios
import time

from pty_test import CTRL_C, NEXT_PROMPT, PROMPT, SHOW_FOOD, Shell, library_width, report

# A drawing read this soon after a resize may have been made for the width
# before it: the race the margins turned off make harmless.
RESIZE_RACE = 0.3


class Screen:
    """The rows of a terminal and its cursor, as the editor's bytes leave
    them. Counts the faults: a drawing cut at the window's edge, a cursor
    moved past it."""

    def __init__(self, columns, rows, width):
        self.width = width
        self.columns = columns
        self.rows = [[] for _ in range(rows)]
        self.row = 0
        self.column = 0
        self.wrap = True
        self.pending_wrap = False
        self.drawing = False
        self.resized_at = 0.0
        self.faults = []
        self.text = b""
        self.last = None  # the character put last on the row, for emoji sequences
        self.joined = False  # a ZWJ was put: the next character goes over the last

    def resize(self, columns, rows):
        self.columns = columns
        self.rows = [r[:columns] for r in self.rows][-rows:]
        while len(self.rows) < rows:
            self.rows.append([])
        self.row = min(self.row, rows - 1)
        self.column = min(self.column, columns - 1)
        self.pending_wrap = False
        self.resized_at = time.monotonic()

    def fault(self, what):
        if time.monotonic() - self.resized_at > RESIZE_RACE:
            self.faults.append(what)

    def new_row(self):
        self.row += 1
        if self.row == len(self.rows):
            self.rows.pop(0)
            self.rows.append([])
            self.row -= 1

    def put(self, char):
        code = ord(char)
        if self.joined or code == ZWJ or (code in SKIN_TONES and pictographic(self.last)):
            # Drawn raw only inside an emoji sequence: over the emoji before.
            self.joined = code == ZWJ
            return
        if code == EMOJI_PRESENTATION and self.last is not None and self.width(
                ord(self.last)) == 1 and (self.last in KEYCAP_BASES or ord(self.last) >= 0x2000):
            self.widen()
            return
        self.last = char
        columns = self.width(code)
        if columns < 0:
            self.fault("unprintable %r drawn" % char)
            columns = 1
        if columns == 0:
            return
        if self.pending_wrap and self.wrap:
            self.column = 0
            self.new_row()
        self.pending_wrap = False
        if self.column + columns > self.columns:
            if self.drawing:
                self.fault("drawing cut at column %d of %d" % (self.column, self.columns))
            if not self.wrap:
                return
            self.column = 0
            self.new_row()
        row = self.rows[self.row]
        while len(row) < self.column + columns:
            row.append(" ")
        row[self.column] = char
        self.column += columns
        if self.column >= self.columns:
            self.column = self.columns - 1
            self.pending_wrap = True

    def widen(self):
        """The character before takes one column more."""
        if self.column + 1 > self.columns:
            if self.drawing:
                self.fault("emoji widened past column %d" % self.columns)
            return
        row = self.rows[self.row]
        while len(row) < self.column + 1:
            row.append(" ")
        self.column += 1
        if self.column >= self.columns:
            self.column = self.columns - 1
            self.pending_wrap = True

    def row_moved(self):
        """The cursor left the character put last: no sequence goes on."""
        self.last = None
        self.joined = False

    def control(self, parameters, final):
        self.row_moved()
        if parameters == "?7" and final in "lh":
            self.wrap = final == "h"
            self.drawing = final == "l"
        elif final == "K":
            del self.rows[self.row][self.column:]
        elif final == "C":
            target = self.column + int(parameters or 1)
            if target >= self.columns:
                self.fault("cursor moved to column %d of %d" % (target, self.columns))
            self.column = min(target, self.columns - 1)
        elif final == "J" and parameters == "2":
            self.rows = [[] for _ in self.rows]
        elif final == "H":
            self.row = self.column = 0
        self.pending_wrap = False

    def feed(self, data):
        self.text += data
        text = self.text.decode("utf-8", "replace")
        # An incomplete sequence or character at the end waits for the rest.
        keep = 0
        tail = re.search(r"\x1b(\[[0-9;?]*)?$|\ufffd$", text)
        if tail and self.text.endswith(tail.group(0).encode("utf-8", "replace")[:1]):
            keep = len(tail.group(0))
        if keep:
            text, rest = text[:-keep], text[-keep:]
            self.text = rest.encode("utf-8", "surrogateescape")
        else:
            self.text = b""
        for match in re.finditer(r"\x1b\[([0-9;?]*)([@-~])|\x1b.?|.", text, re.S):
            if match.group(2):
                self.control(match.group(1), match.group(2))
            elif match.group(0).startswith("\x1b"):
                continue
            elif match.group(0) == "\r":
                self.column = 0
                self.pending_wrap = False
                self.row_moved()
            elif match.group(0) == "\n":
                self.new_row()
                self.pending_wrap = False
                self.row_moved()
            elif match.group(0) == "\t":
                self.column = min(self.column // 8 * 8 + 8, self.columns - 1)
            elif match.group(0) >= " ":
                self.put(match.group(0))


ZWJ = 0x200D
EMOJI_PRESENTATION = 0xFE0F
SKIN_TONES = range(0x1F3FB, 0x1F400)
KEYCAP_BASES = "#*0123456789"


def pictographic(char):
    """Near enough to Extended_Pictographic for the characters typed here."""
    return char is not None and (ord(char) >= 0x1F000 or 0x2600 <= ord(char) <= 0x27BF)


TEXT = ["a", "b", "Food", " ", ";", "(", "*", "\t", "é", "日本", "\U0001F680", "⚡", "⭐",
        "กั้", "क्षि", "\u1112\u1161\u11ab", "e\u0301", "\u200d", "\u0085",
        # Grapheme clusters: a ZWJ family, a flag, a skin tone, emoji made by
        # U+FE0F, a rainbow flag; and format characters shown as escapes.
        "\U0001F468\u200d\U0001F469\u200d\U0001F467", "\U0001F1FA\U0001F1F8",
        "\U0001F44B\U0001F3FD", "\u2764\ufe0f", "1\ufe0f\u20e3",
        "\U0001F3F3\ufe0f\u200d\U0001F308", "\u200b", "\ufeff", "\u2060", "\u200c"]
STRAY = [b"\xff", b"\xc3", b"\xe6\x97", b"\xed\xa0\x80", b"\x7f"]
KEYS = [b"\x1b[D", b"\x1b[C", b"\x1b[A", b"\x1b[B", b"\x1b[H", b"\x1b[F", b"\x1b[3~",
        b"\x1bOD", b"\x1bOC", b"\x1b[1;5D", b"\x1b[1;5C", b"\x1bb", b"\x1bf", b"\x1bd",
        b"\x1b\x7f", b"\x01", b"\x02", b"\x05", b"\x06", b"\x08", b"\x0b", b"\x0c", b"\x0e",
        b"\x10", b"\x12", b"\x14", b"\x15", b"\x17", b"\x19", b"\x07", b"\x1b", b"\t",
        b"\x7f", b"\x1b[5~", b"\x1b[15;2~",
        # Undo, the kill ring, Alt-., word case, quoted insert, Ctrl-Delete,
        # rxvt's Alt and Ctrl with arrows, a search towards newer lines (with
        # Ctrl-Q, should the Ctrl-S reach the terminal while a line runs).
        b"\x1f", b"\x18\x15", b"\x18", b"\x1by", b"\x1b.", b"\x1bu", b"\x1bl", b"\x1bc",
        b"\x16", b"\x13\x11", b"\x1b[3;5~", b"\x1b[3^", b"\x1b\x1b[D", b"\x1b\x1b[C",
        b"\x1bOd", b"\x1bOc"]
SAFE_LINES = [b"SHOW Food ;", b"x <- Food ;", b"SHOW MoarFood ;", b"y <- Food + MoarFood ;"]


class Fuzz:
    def __init__(self, shell, screen, rng):
        self.shell = shell
        self.screen = screen
        self.rng = rng
        self.fed = 0
        self.counts = {}

    def pump(self, wait=0.0):
        try:
            self.shell.read_some(wait)
        except EOFError:
            raise AssertionError("the shell ended; its end: %r" % self.shell.output[-600:])
        self.screen.feed(self.shell.output[self.fed:])
        self.fed = len(self.shell.output)

    def send(self, data):
        self.shell.send(data)
        self.pump()

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def text(self):
        pieces = []
        for _ in range(self.rng.randint(1, 12)):
            if self.rng.random() < 0.1:
                pieces.append(self.rng.choice(STRAY))
            else:
                pieces.append(self.rng.choice(TEXT).encode())
        if self.rng.random() < 0.03:
            pieces.append(b"v" * self.rng.randint(100, 400))
        return b"".join(pieces)

    def step(self):
        choice = self.rng.random()
        if choice < 0.35:
            self.count("text")
            self.send(self.text())
        elif choice < 0.7:
            self.count("key")
            self.send(self.rng.choice(KEYS))
        elif choice < 0.8:
            # An escape sequence cut anywhere, its rest after a pause.
            self.count("cut sequence")
            key = self.rng.choice([k for k in KEYS if len(k) > 2])
            cut = self.rng.randint(1, len(key) - 1)
            self.send(key[:cut])
            time.sleep(self.rng.choice([0, 0.01, 0.03, 0.08]))
            self.send(key[cut:])
        elif choice < 0.86:
            self.count("paste")
            lines = [self.rng.choice(SAFE_LINES) for _ in range(self.rng.randint(0, 3))]
            if lines:
                self.clear_line()
            body = b"".join(line + b"\r" for line in lines) + self.text()
            if self.rng.random() < 0.5:
                body = b"\x1b[200~" + body + b"\x1b[201~"
            self.send(body)
        elif choice < 0.92:
            self.count("resize")
            columns = self.rng.choice([1, 2, 5, 12, 21, 22, 25, 40, 80, 91, 132, 200])
            rows = self.rng.randint(2, 50)
            self.pump(0.01)
            fcntl.ioctl(self.shell.fd, termios.TIOCSWINSZ,
                        struct.pack("HHHH", rows, columns, 0, 0))
            self.screen.resize(columns, rows)
        elif choice < 0.96:
            self.count("Ctrl-C")
            self.send(CTRL_C)
        else:
            self.count("statement")
            self.run_line(self.rng.choice(SAFE_LINES))

    def clear_line(self):
        """Ends a search and empties the line, whatever state the keys left."""
        # An escape sequence cut short is given up by now; a lone Escape is
        # ended by the Ctrl-G.
        time.sleep(0.06)
        self.send(b"\x07\x05\x15")

    def run_line(self, line):
        self.clear_line()
        self.send(line + b"\r")

    def check_answers(self):
        """Runs a line and checks the new prompt's row: the prompt, or as
        much of its end as the window leaves, and the cursor after it."""
        self.run_line(b"SHOW Food ;")
        self.shell.expect(SHOW_FOOD, timeout=20)
        self.shell.expect(NEXT_PROMPT, timeout=20)
        # Lines pasted before may still run: the screen settles first.
        settled = time.monotonic() + 20
        while self.shell.read_some(0.3) and time.monotonic() < settled:
            pass
        self.pump()
        row = "".join(self.screen.rows[self.screen.row])
        if not PROMPT.decode().endswith(row) or self.screen.column != len(row):
            self.screen.fault("the prompt's row is %r, the cursor in column %d"
                              % (row, self.screen.column))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=19)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory(prefix="dbms-keys-") as work:
        shell = Shell(binary, work)
        screen = Screen(80, 24, library_width())
        fuzz = Fuzz(shell, screen, rng)
        fuzz.pump()
        deadline = time.monotonic() + args.seconds
        steps = 0
        try:
            while time.monotonic() < deadline:
                fuzz.step()
                steps += 1
                if steps % 200 == 0:
                    fuzz.check_answers()
            fuzz.check_answers()
            fuzz.clear_line()
            status, same = shell.end_session()
            screen.feed(shell.output[fuzz.fed:])
        except AssertionError as error:
            print("FAIL after %d steps: %s" % (steps, error))
            os.killpg(shell.pid, 9)
            return 1
    print("%d steps: %s" % (steps, ", ".join("%d %s" % (n, what)
                                             for what, n in sorted(fuzz.counts.items()))))
    failures = []
    if status != 0:
        failures.append("status %d" % status)
    if not same:
        failures.append("stty -g differs after the run")
    failures += screen.faults[:20]
    return report(failures,
                  "the shell answered, every drawing fit its window, the terminal came back")


if __name__ == "__main__":
    sys.exit(main())
