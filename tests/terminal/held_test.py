#!/usr/bin/env python3
"""No mistake costs the session at a terminal: a line that would end the run
is held, a replay pauses before such a line, SAVE asks before replacing a
file the run has not seen, and messages are followed by hints. Driven through
a pseudo-terminal as in pty_test.py.

    held_test.py BINARY
"""

import os
import sys

import pty_test
from pty_test import CTRL_C, LEFT, NEXT_PROMPT, SHOW_FOOD, crlf

ESC = b"\x1b"
BACKSPACE = b"\x7f"
HELD = b"Enter runs it anyway; Esc or Ctrl-C goes back to the line."
PAUSED = b"Enter runs it; Esc or Ctrl-C stops the replay here."
ASKED = b"Enter replaces it; Esc or Ctrl-C keeps the file."
DIM = b"\x1b[2m"
# A database file whose third line is not a statement.
PETS = (b"CREATE TABLE pets ( name VARCHAR(20) , age INTEGER ) ;\n"
        b'INSERT INTO pets VALUES FROM ( "Max" , 3 ) ;\n'
        b"show pets ;\n"
        b"SHOW pets ;\n")


def write_file(shell, name, text):
    with open(os.path.join(shell.work, name), "wb") as f:
        f.write(text)


def read_file(shell, name):
    with open(os.path.join(shell.work, name), "rb") as f:
        return f.read()


def answer_after(shell, notice, key):
    """Waits for the notice to be drawn, then presses key."""
    out = shell.expect(notice)
    shell.send(key)
    return out


def held_typo_mended(shell):
    # Enter pressed with the cursor after "show": it comes back there.
    shell.send(b"show Food ;" + LEFT * 7 + b"\r")
    out = answer_after(shell, HELD, ESC)
    assert b"show is not a command (commands are upper case: SHOW); HELP ; lists the commands:" \
        b" running this line ends the session" in out, out
    assert b"Command:" not in out and b"Not a valid" not in out, out
    shell.expect(b"show Food ;")
    shell.send(BACKSPACE * 4 + b"SHOW\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)
    # Ctrl-C goes back too, and n; the held line was never logged.
    for key in (CTRL_C, b"n"):
        shell.send(b"bogus ;\r")
        answer_after(shell, HELD, key)
        shell.expect(b"bogus ;")
        shell.send(b"\x15")  # Ctrl-U empties the line
    shell.send(b"SAVE kept ;\r")
    shell.expect(NEXT_PROMPT)
    saved = read_file(shell, "kept.txt")
    assert b"show" not in saved and b"bogus" not in saved, saved


# Each line that would end the run, and what its notice says is wrong.
HELD_LINES = [
    (b"exit ;", b"exit is not a command (commands are upper case: EXIT); HELP ; lists the"
     b" commands"),
    (b"names<- Food ;", b"names<- is not a command or query (\"<-\" must stand apart); HELP ;"
     b" lists the commands"),
    (b"SELECT * FROM pets ;", b"SELECT is not a command: select is lower case and stands in a"
     b" query, as in x <- project ( a b ) t ;; HELP ; lists the commands"),
    (b"HELP ;", b"The commands, one a line, each word and the final \";\" set apart by blanks:"),
    (b"names <- project (name) pets ;",
     b"\"(\" must stand apart from the column names, as in project ( name )"),
    (b'INSERT INTO pets VALUES FROM ( "Max Jr" , 3 ) ;',
     b"the value \"Max Jr\" holds a blank, and the line is split at blanks, so Jr\" was read as"
     b" the value of column age: a value cannot hold a blank"),
    (b'INSERT INTO pets VALUES FROM ( "Max",3 ) ;',
     b"\"Max\",3 was read as one value: values glued together must stand apart, as in"
     b" \"Max\" , 3"),
    (b"names <- project ( Lunch Food ;", b"the column names after project ( have no \")\""),
    (b'INSERT INTO pets VALUES FROM ( "Max" ) ;',
     b"a value too few: \")\" was read as the value of column age (INTEGER)"),
    (b'INSERT INTO pets VALUES FROM ( "Max" , 3 , 4 ) ;',
     b"pets has 2 columns, and the row goes on with 4 where \")\" should close it"),
    (b'INSERT INTO pets VALUES FROM ( "Max" , "3" ) ;',
     b"\"3\" cannot go in column age (INTEGER): a number stands without quotes"),
    (b'INSERT INTO pets VALUES FROM ( "Max" , 3) ;',
     b"3) is the last value glued to \")\": it must stand apart"),
    (b"INSERT INTO pets VALUES FROM ( Max, 3 ) ;",
     b"Max, cannot go in column name (VARCHAR(20)): text stands in double quotes;"
     b" \",\" and \")\" stand apart from the values"),
]


def held_notices(shell):
    shell.send(b"CREATE TABLE pets ( name VARCHAR(20) , age INTEGER ) ;\r")
    shell.expect(NEXT_PROMPT)
    for line, reason in HELD_LINES:
        shell.send(line + b"\r")
        out = answer_after(shell, HELD, ESC)
        assert reason in out and b"running this line ends the session" in out, (line, out)
        shell.expect(line)
        shell.send(b"\x15")


def held_rest_of_a_split_statement(shell):
    # The second half of a statement split over two lines is no command: the
    # notice says why, and the first half's hint says a statement ends its line.
    shell.send(b"CREATE TABLE cats (\r")
    out = shell.expect(NEXT_PROMPT)
    assert DIM + b"a statement ends with \";\", standing apart at the end of its line: it" \
        b" cannot go on to the next line" in out, out
    shell.send(b"name VARCHAR(10) ) ;\r")
    out = answer_after(shell, HELD, ESC)
    assert b"the line before had no \";\", and a statement cannot go on to the next line: name" \
        b" is taken as a statement of its own" in out, out
    shell.expect(b") ;")
    shell.send(b"\x15")


def held_line_suspended(shell):
    # Ctrl-Z while the question waits; brought back by sh's fg, the question
    # is shown again and still answers.
    shell.send(b"bogus ;\r")
    shell.expect(HELD)
    shell.send(b"\x1a")
    shell.expect(HELD)
    shell.send(ESC)
    shell.expect(b"bogus ;")
    shell.send(b"\x15")


def held_line_run_with_y(shell):
    shell.send(b"names <- project name ) Food ;\r")
    out = answer_after(shell, HELD, b"y")
    assert b"project needs \"(\"" in out, out
    shell.expect(b"Projection syntax incorrect.")
    ended = shell.finish()
    # The notice said it: no hint says it again.
    assert DIM not in shell.output[shell.seen:], shell.output[shell.seen:]
    return ended


def held_paste_sets_the_rest_aside(shell):
    shell.send(b"\x1b[200~SHOW pets;\rINSERT INTO Food VALUES FROM ( 'a' , 'b' , 'c' ) ;\r"
               b"SHOW Food ;\rSHOW MoarFood ;\r\x1b[201~")
    out = shell.expect(HELD)
    out += shell.expect(b"set aside, not run.")
    assert b"'a' cannot go in column Breakfast (VARCHAR(20)): text stands in double quotes," \
        b" not single quotes" in out, out
    assert b"The 2 lines typed after it were set aside, not run." in out, out
    shell.send(ESC)
    shell.expect(b"'c' ) ;")
    shell.send(b"\x15SHOW MoarFood ;\r")
    out = shell.expect(NEXT_PROMPT)
    assert b"Breakfast" not in out, out


def held_replayed_line_stopped_and_run(shell):
    write_file(shell, "pets.txt", PETS)
    shell.send(b"OPEN pets ;\r")
    out = answer_after(shell, b"line 3 of pets.txt: show is not a command", ESC)
    assert crlf(b"Command: INSERT\n") in out, out
    out = shell.expect(NEXT_PROMPT)
    assert b"Failure to open: pets.txt: the replay stopped after 2 of 4 lines." in out, out
    # The failure names the file: no hint names the place again.
    assert DIM not in out, out
    shell.send(b"SHOW pets ;\r")
    assert b"Max" in shell.expect(NEXT_PROMPT)
    shell.send(b"OPEN pets ;\r")
    answer_after(shell, PAUSED, b"\r")
    shell.expect(b"Not a valid command or query.")
    ended = shell.finish()
    assert DIM not in shell.output[shell.seen:], shell.output[shell.seen:]
    return ended


def save_over_unread_file(shell):
    write_file(shell, "pets.txt", PETS)
    shell.send(b"SAVE pets ;\r")
    out = answer_after(shell, ASKED, ESC)
    assert b"pets.txt holds 4 lines this session has not opened: SAVE replaces them with" \
        b" this session's statements." in out, out
    assert b"pets.txt was kept: SAVE wrote nothing." in shell.expect(NEXT_PROMPT)
    assert read_file(shell, "pets.txt") == PETS, read_file(shell, "pets.txt")
    shell.send(b"SAVE pets ;\r")
    answer_after(shell, ASKED, b"\r")
    shell.expect(NEXT_PROMPT)
    assert read_file(shell, "pets.txt") == b"", read_file(shell, "pets.txt")
    # Written by this run now: replaced without a question.
    shell.send(b"CREATE TABLE t ( a INTEGER ) ;\r")
    shell.expect(NEXT_PROMPT)
    shell.send(b"SAVE pets ;\r")
    assert ASKED not in shell.expect(NEXT_PROMPT)
    assert read_file(shell, "pets.txt") == b"CREATE TABLE t ( a INTEGER ) ;\n", \
        read_file(shell, "pets.txt")


def save_over_opened_file(shell):
    write_file(shell, "good.txt", b"CREATE TABLE g ( a INTEGER ) ;\n")
    shell.send(b"OPEN good ;\r")
    shell.expect(NEXT_PROMPT)
    # The same file, however its name is spelt.
    shell.send(b"SAVE ./good ;\r")
    out = shell.expect(NEXT_PROMPT)
    assert ASKED not in out and b"kept" not in out, out
    assert read_file(shell, "good.txt") == b"CREATE TABLE g ( a INTEGER ) ;\n", \
        read_file(shell, "good.txt")


# Each line, the message it gives and the hint that follows it, dimmed.
HINTS = [
    (b"SHOW pest ;", b"Command: SHOW",
     b"no table is named pest; the tables are Food, MoarFood"),
    (b"x <- ( pest * Food ) ;", b"FAILURE TO FIND: could not locate a Relation with this name.",
     b"no table is named pest; the tables are Food, MoarFood"),
    (b"INSERT INTO Food VALUE FROM ( 1 ) ;", b"Syntax error! 2",
     b"expected VALUES FROM after the table name as word 4, found VALUE"),
    (b"CREATE TABLE t ( a VARCHAR ) ;", b"needs a length in parentheses",
     b"expected INTEGER, or a type with its length such as VARCHAR(20) as word 6, found"
     b" VARCHAR"),
    (b"UPDATE Food SET ( Lunch Pizza ) ;", b"Syntax error! 2",
     b"expected \"=\" after the column name as word 6, found Pizza"),
    (b"DELETE Food ;", b"Syntax error!",
     b"expected FROM after DELETE as word 2, found Food"),
    (b"CLOSE gone too far ;", b"Syntax error!",
     b"expected the end of the statement as word 4, found far"),
    (b"SHOW Food;", b"ERROR! missing semicolon",
     b"\";\" must stand apart, as in Food ;"),
    (b"u <- Food + MoarFood ;", b"returning the first relation.",
     b"the column names differ: Food has Breakfast, Lunch, Dinner; MoarFood has Dessert,"
     b" Midnight Snack"),
    (b"OPEN typo ;", b"Command: SHOW",
     b"no table is named Fod; the tables are Food, MoarFood, x, u (from line 2 of typo.txt)"),
]


def hints(shell):
    write_file(shell, "typo.txt", b"SHOW Food ;\nSHOW Fod ;\n")
    for line, message, hint in HINTS:
        shell.send(line + b"\r")
        out = shell.expect(NEXT_PROMPT)
        at = out.find(message)
        assert at >= 0 and out.find(DIM + hint + b"\x1b[0m\r\n", at) > 0, (line, out)


SCENARIOS = [
    (held_typo_mended, 0),
    (held_notices, 0),
    (held_rest_of_a_split_statement, 0),
    (held_line_suspended, 0),
    (held_line_run_with_y, 1),
    (held_paste_sets_the_rest_aside, 0),
    (held_replayed_line_stopped_and_run, 1),
    (save_over_unread_file, 0),
    (save_over_opened_file, 0),
    (hints, 0),
]


pty_test.SHELL_OPTIONS[held_line_suspended] = {"job_control": True}

if __name__ == "__main__":
    sys.exit(pty_test.main(SCENARIOS))
