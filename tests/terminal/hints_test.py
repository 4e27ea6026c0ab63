#!/usr/bin/env python3
"""Hints at a terminal: for each typed line, the dimmed rows that follow its
output, and that output itself, byte for byte as a piped run writes it.

Each case runs twice, in a fresh directory with the same files: piped, and
through a pseudo-terminal as in pty_test.py. At the terminal, the output of
the case's line is split into what comes before the first hint and the hint
rows. The hint rows must close the output (in a replay, each replayed line's
follow its own output) and be exactly the case's hints (none, for a line
that needs none: never an empty row); the rest, with the
terminal's line ends and the blanks that start a fresh row taken out, must
equal the piped run's output of the line.

    hints_test.py BINARY
"""

import os
import re
import signal
import subprocess
import sys
import tempfile

from pty_test import LINE_TAKEN, NEXT_PROMPT, Shell

PROMPT = b"Enter DBMS Commands: "
HINT_ROW = re.compile(rb"\x1b\[2m(.*?)\x1b\[0m\r\n", re.S)
# What the terminal writes to start a fresh row: a row of blanks and CR.
FRESH_ROW = b" " * 80 + b"\r"
LOGGED = "the line is logged all the same: SAVE will write it, and OPEN will run it again"
TAKEN = ("{0} already named a table: the new {0} is kept beside the first, every lookup of {0}"
         " finds the first, and CLOSE {0} ; removes every table named {0}")
PETS = 'CREATE TABLE pets ( name VARCHAR(8) , age INTEGER ) ;'
FOUR = [f"CREATE TABLE t{c} ( {c} INTEGER ) ;" for c in "abcd"]


class Case:
    def __init__(self, line, hints, setup=(), files=None, replay=False):
        self.line = line
        self.replay = replay  # the hints of replayed lines stand between their outputs
        self.hints = hints
        self.setup = list(setup)
        self.files = files or {}


CASES = [
    # Lines that need no hint get none, not even an empty row.
    Case("x <- Food * MoarFood ;", []),
    Case("SHOW Food ;", []),
    Case("x <- ( Food * MoarFood ) ;", []),
    Case("SAVE nodir/x ;", []),
    Case('INSERT INTO pets VALUES FROM ( "Bo" , 2 ) ;', [], [PETS]),
    # A missing semicolon: what it takes, and that the line is logged.
    Case("EXIT", ['EXIT ; ends the run: a statement ends with ";", standing apart', LOGGED]),
    Case("SHOW Food ; extra", ['";" must be the last word of the line, and extra stands after it']),
    Case("SHOW Food;", ['";" must stand apart, as in Food ;']),
    Case("CREATE TABLE cats (", ['a statement ends with ";", standing apart at the end of its line:'
                                 ' it cannot go on to the next line', LOGGED]),
    Case("INSERT INTO Food VALUE FROM ( 1 ) ;",
         ["expected VALUES FROM after the table name as word 4, found VALUE", LOGGED]),
    # The word expected, and what the word found has wrong.
    Case('INSERT into Food VALUES FROM ( "a" , "b" , "c" ) ;',
         ["expected INTO after INSERT as word 2, found into (keywords are upper case: INTO)",
          LOGGED]),
    Case('INSERT INTO Food VALUES FROM ("a" , "b" , "c" ) ;',
         ['expected "(" or RELATION after VALUES FROM as word 6, found ("a" ("(" and ")" stand'
          ' apart from the words beside them)', LOGGED]),
    # Names taken: at once for a typed line, once per file for a replay.
    Case("x <- Food * MoarFood ;", [TAKEN.format("x")], ["x <- Food * MoarFood ;"]),
    Case("CREATE TABLE t ( a INTEGER ) ;", [TAKEN.format("t")], ["CREATE TABLE t ( a INTEGER ) ;"]),
    Case("OPEN db ;", ["db.txt made tables under names already taken: x, y; every lookup finds the"
                       " first table of a name, so CLOSE them before the file is replayed again"],
         ["OPEN db ;"],
         {"db.txt": b"x <- Food * MoarFood ;\ny <- Food * MoarFood ;\nx <- Food * Food ;\n"}),
    # What a statement did not read.
    Case("big <- ta * tb * tc * td ;",
         ["only ta * tb was read: each level holds one operator, and parentheses nest on the"
          " right, as in ta * ( tb * ( tc * td ) )"], FOUR),
    Case("x <- ( Food * MoarFood ) * Food ;",
         ["only ( Food * MoarFood was read: each level holds one operator, and parentheses nest"
          " on the right, as in A + ( B * C )"]),
    Case("x <- project ( Lunch ) Food MoarFood ;",
         ["only project ( Lunch ) Food was read: MoarFood after it is not part of the"
          " expression"]),
    Case("SHOW Food * MoarFood ;",
         ["SHOW Food shows the table Food alone and reads no further; to see an expression, store"
          " it first, as in x <- Food * MoarFood ; and SHOW x ;"]),
    Case('INSERT INTO Food VALUES FROM ( "a" , "b" , "c" ) ( 3 ) ;',
         ['the row ends at its ")", so ( 3 ) was not read']),
    Case("CREATE TABLE k ( a INTEGER ) PRIMARY KEY a ;",
         ["the key list was not read: it is written PRIMARY KEY ( names ), with the blanks"]),
    Case("CREATE TABLE k ( a INTEGER ) b ;",
         ['CREATE TABLE ends at the ")" before b, which was not read']),
    # Statements that change nothing.
    Case("UPDATE Food SET ( Lunch = Pizza ) ;",
         ["UPDATE reads the statement and changes no table: Food is as it was"]),
    Case("UPDATE Food SET Lunch = Pizza ;",
         ["UPDATE read no assignment (the SET list stands in parentheses: SET ( Lunch = Pizza )),"
          " and it changes no table anyway: Food is as it was"]),
    Case("DELETE FROM Food ;",
         ["DELETE FROM reads the statement and changes no table: Food is as it was"]),
    Case("INSERT INTO pets VALUES FROM RELATION pets * Food ;",
         ["the rows went into a new table named TEMP, not into pets, which is as it was:"
          " INSERT ... FROM RELATION adds the result as a table of its own"], [PETS]),
    Case("CLOSE pest ;",
         ["CLOSE removed nothing: no table is named pest; the tables are Food, MoarFood"]),
    # Empty results, and their cause in the statement.
    Case("a <- Food ;", ["Food alone is no expression, so the result is an empty table: an"
                         " expression joins two tables with +, - or *, or is project ( columns )"
                         " Food"]),
    Case("a <- select * FROM pets ;", ["select is not evaluated, so the result is an empty table:"
                                       " only project ( columns ) table, +, - and * are"]),
    Case("a <- rename x ;", ["rename is not evaluated, so the result is an empty table: only"
                             " project ( columns ) table, +, - and * are"]),
    Case("a <- project ( cx Lunch ) Food ;",
         ["Food has no column cx, so the projection leaves it out; its columns are Breakfast,"
          " Lunch, Dinner"]),
    Case("x <- PROJECT ( Dessert ) MoarFood ;",
         ["PROJECT is no table, so the result is an empty table: the operator is written"
          " project, in lower case"]),
    Case("x <- Fod * MoarFood ;", ["no table is named Fod; the tables are Food, MoarFood"]),
    Case("x <- Food x MoarFood ;",
         ["x is no operator, so the result is an empty table: after Food comes +, - or *"]),
    Case("x <- Food + project ( Lunch ) Food ;",
         ["project cannot be an operand, so the result is an empty table: a projection is a whole"
          " expression; store it first (p <- project ( a ) t ;) and use p"]),
    Case("x <- ( ( Food - Food ) + Food ) ;",
         ["a parenthesised left operand is not read: parentheses nest on the right, as in"
          " A + ( B - C )"]),
    # The hint comes after the table it explains.
    Case("SHOW pest ;", ["no table is named pest; the tables are Food, MoarFood"]),
    # Values the column does not hold, on the row path and off it.
    Case('INSERT INTO pets VALUES FROM ( "Bo" , two ) ;',
         ["two is no whole number, but column age (INTEGER) stores any word without quotes, as"
          " written"], [PETS]),
    Case('INSERT INTO pets VALUES FROM ( "doggydoggy" 2.5 ) ;',
         ['"doggydoggy" has 10 characters, more than column name (VARCHAR(8)) is declared to'
          ' hold: it was stored whole',
          "2.5 is no whole number, but column age (INTEGER) stores any word without quotes, as"
          " written"], [PETS]),
    Case("OPEN rows ;",
         ["two is no whole number, but column age (INTEGER) stores any word without quotes, as"
          " written (from line 2 of rows.txt)",
          "2 values of rows.txt were stored as written although their column's type or length"
          " does not hold them; the first is hinted above"],
         files={"rows.txt": (PETS + '\nINSERT INTO pets VALUES FROM ( "Bo" , two ) ;\n'
                             'INSERT INTO pets VALUES FROM ( "Al" , 3 ) ;\n'
                             'INSERT INTO pets VALUES FROM ( "Cy" , 2.5 ) ;\n').encode()},
         replay=True),
    # File names.
    Case("SAVE pets.txt ;", ["SAVE adds .txt to the name, so it wrote pets.txt.txt; SAVE pets ;"
                             " writes pets.txt"]),
    Case("SAVE ;", ['SAVE ; names no file, so it wrote ;.txt: the name stands before ";", as in'
                    ' SAVE pets ;']),
    Case("OPEN pets.txt ;",
         ["OPEN adds .txt to the name, so it looked for pets.txt.txt; OPEN pets ; reads pets.txt",
          "the database files here are a, before, pets (OPEN takes the name without .txt)"],
         files={"pets.txt": b"", "a.txt": b""}),
]


def piped_output(binary, case, work):
    """The piped run's output of the case's line: between its prompt and the next."""
    lines = case.setup + [case.line]
    done = subprocess.run([binary], input="".join(line + "\n" for line in lines).encode(),
                          cwd=work, stdout=subprocess.PIPE, timeout=60)
    parts = done.stdout.split(PROMPT)
    return parts[len(lines)]


def terminal_output(binary, case, work):
    """The bytes the terminal shows after the case's line is taken, up to the next prompt."""
    shell = Shell(binary, work)
    try:
        for line in case.setup:
            shell.run(line.encode())
        shell.send(case.line.encode() + b"\r")
        shell.expect(LINE_TAKEN)
        return shell.expect(NEXT_PROMPT)[:-len(NEXT_PROMPT)]
    finally:
        # How the session ends is not this test's business.
        os.killpg(shell.pid, signal.SIGKILL)
        os.waitpid(shell.pid, 0)
        os.close(shell.fd)


def put_files(work, files):
    for name, text in files.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(text)


def check(binary, case):
    with tempfile.TemporaryDirectory(prefix="dbms-hints-") as piped_work, \
            tempfile.TemporaryDirectory(prefix="dbms-hints-") as terminal_work:
        put_files(piped_work, case.files)
        put_files(terminal_work, case.files)
        piped = piped_output(binary, case, piped_work)
        shown = terminal_output(binary, case, terminal_work).replace(FRESH_ROW, b"")
    first = shown.find(b"\x1b[2m")
    body, rows = (shown, b"") if first < 0 else (shown[:first], shown[first:])
    if case.replay:
        body, rows = HINT_ROW.sub(b"", shown), b""
    hints = [hint.decode() for hint in HINT_ROW.findall(shown)]
    assert HINT_ROW.sub(b"", rows) == b"", "the hints are not the last rows: %r" % rows
    assert hints == case.hints, "hints %r" % hints
    assert body.replace(b"\r\n", b"\n") == piped, \
        "the output around the hints differs from the piped one:\n%r\n%r" % (body, piped)


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = 0
    for case in CASES:
        try:
            check(binary, case)
            print("ok   %s" % case.line)
        except AssertionError as error:
            failures += 1
            print("FAIL %s: %s" % (case.line, error))
    if failures:
        print("%d of %d cases failed" % (failures, len(CASES)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
