#!/usr/bin/env python3
"""No mistake costs the session at a terminal: where a line would end the run
the shell asks, and only "y" typed alone after the question goes ahead; a
replay asks at the line that would end it, SAVE asks before replacing a file
the run has not seen, EXIT and Ctrl-D ask when typed statements are unsaved,
and messages are followed by hints. Driven through a pseudo-terminal as in
pty_test.py.

    held_test.py BINARY
"""

import os
import signal
import sys
import time

import pty_test
from long_open import LONG_OPEN, write_long_open
from pty_test import CTRL_C, CTRL_D, END_QUESTION, LEFT, LINE_TAKEN, NEXT_PROMPT, SHOW_FOOD, \
    UP, crlf

ESC = b"\x1b"
BACKSPACE = b"\x7f"
CTRL_U = b"\x15"
HELD = b"y runs it; Enter goes back to the line."
PAUSED = b"y runs it; Enter stops the replay here"
ASKED = b"y replaces it; Enter keeps the file."
KEYS = b"Only y typed alone goes ahead; Enter, n, Esc or Ctrl-C goes back."
DIM = b"\x1b[2m"
INTERRUPTED = crlf(b"Interrupted: the statement was stopped.\n")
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


def session_goes_on(shell):
    """The session still runs and its tables are there, once what was
    typed before has been taken alone."""
    time.sleep(0.2)
    shell.send(CTRL_U + b"SHOW Food ;\r")
    shell.expect(SHOW_FOOD)
    shell.expect(NEXT_PROMPT)


def held_typo_mended(shell):
    # Enter pressed with the cursor after "show": it comes back there.
    shell.send(b"show Food ;" + LEFT * 7 + b"\r")
    out = answer_after(shell, HELD, b"\r")
    assert b"show is not a command (commands are upper case: SHOW); HELP ; lists the commands:" \
        b" running this line ends the session. y runs it" in out, out
    assert b"Command:" not in out and b"Not a valid" not in out, out
    shell.expect(b"show Food ;")
    shell.send(BACKSPACE * 4 + b"SHOW\r")
    assert SHOW_FOOD in shell.expect(NEXT_PROMPT)
    # Ctrl-C, n and Esc go back too; the held line was never logged.
    for key in (CTRL_C, b"n", ESC):
        shell.send(b"bogus ;\r")
        answer_after(shell, HELD, key)
        shell.expect(b"bogus ;")
        shell.send(CTRL_U)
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
    (b'INSERT INTO Food VALUES FROM ( "a" , "b" ) ;',
     b"a value too few: \")\" stands where the value of column Dinner (VARCHAR(20)) should"),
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
        # The count of what is lost is the truth: one statement typed, no SAVE.
        assert reason in out and b"running this line ends the session, and 1 statement since" \
            b" the start (no SAVE yet) is lost. y runs it" in out, (line, out)
        # Nothing of the statement's own output shows.
        assert b"Command:" not in out and b"should be" not in out, (line, out)
        shell.expect(line)
        shell.send(CTRL_U)
    shell.send(b"SAVE s ;\r")
    shell.expect(NEXT_PROMPT)
    shell.send(b"exit ;\r")
    out = answer_after(shell, HELD, ESC)
    assert b"lists the commands: running this line ends the session. y runs it" in out, out
    shell.expect(b"exit ;")
    shell.send(CTRL_U)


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
    shell.send(CTRL_U)


def held_line_run_with_y(shell):
    shell.send(b"names <- project name ) Food ;\r")
    out = answer_after(shell, HELD, b"y")
    assert b"project needs \"(\"" in out, out
    shell.expect(b"Projection syntax incorrect.")
    ended = shell.finish()
    # The notice said it: no hint says it again.
    assert DIM not in shell.output[shell.seen:], shell.output[shell.seen:]
    return ended


def held_line_with_no_answer_to_come(shell):
    # The terminal hangs up while the question waits: no answer can come,
    # and the line runs as piped.
    shell.send(b"bogus ;\r")
    shell.expect(HELD)
    shell.signal_shell(signal.SIGHUP)
    shell.expect(b"Not a valid command or query.")
    return shell.finish()


def held_insert_run_with_y(shell):
    # The held output comes as a piped run gives it, then the run ends.
    shell.send(b'INSERT INTO Food VALUES FROM ( 1 , "b" , "c" ) ;\r')
    answer_after(shell, HELD, b"y")
    shell.expect(crlf(b"Command: INSERT\nIncorrect type matching. Tried to insert integer.\n"))
    shell.expect(crlf(b"The values should be: VARCHAR(20)\nVARCHAR(20)\nVARCHAR(20)\n"))
    return shell.finish()


def not_an_answer(shell):
    # Text that is not an answer, a "y" with more keys in one read and a
    # pasted "y" say once which keys answer, and answer nothing.
    shell.send(b"bogus ;\r")
    shell.expect(HELD)
    for keys in (b"yes", b"yy", b"\x1b[200~y\x1b[201~", b"no\r"):
        shell.send(keys)
        time.sleep(0.2)
    shell.send(b"n")
    shell.expect(b"bogus ;")
    out = shell.output[shell.output.rindex(HELD):]
    assert out.count(KEYS) == 1, out
    session_goes_on(shell)


def typed_ahead_answers_nothing(shell):
    # A "y" typed while the statement ran, before the question: set aside.
    shell.send(b"bogus ;\ry")
    out = shell.expect(HELD)
    out += shell.expect(b"not run.")
    assert b"The 1 line typed after it is in the history (Up brings it back), not run." in out, \
        out
    shell.send(ESC)
    shell.expect(b"bogus ;")
    session_goes_on(shell)


# Ways a user goes back or means to: each keeps the session at a held line
# and keeps the file at SAVE's question. Each step is keys, then a pause.
GOING_BACK = [
    ("double Enter", [(b"\r", 0.15), (b"\r", 0.3)]),
    ("double Enter at once", [(b"\r\r", 0.3), (ESC, 0.2)]),
    ("no Enter", [(b"\r", 0.3), (b"no\r", 0.3), (ESC, 0.2)]),
    ("n o Enter", [(b"\r", 0.3), (b"n", 0.05), (b"o\r", 0.3)]),
    ("paste", [(b"\r", 0.3), (b"\x1b[200~y\rSHOW MoarFood ;\r\x1b[201~", 0.3), (ESC, 0.2)]),
] + [("Enter, Ctrl-C after %d ms" % ms, [(b"\r", ms / 1000), (CTRL_C, 0.3)])
     for ms in (0, 10, 30, 60)]


def going_back_at_held_line(shell):
    for name, steps in GOING_BACK:
        shell.send(b"show zoo ;")
        for keys, pause in steps:
            shell.send(keys)
            time.sleep(pause)
        shell.expect(HELD)
        session_goes_on(shell)
    assert b"Not a valid" not in shell.output


ZOO = b"".join(b"z%02d <- Food ;\n" % i for i in range(20))


def going_back_at_save(shell):
    write_file(shell, "zoo.txt", ZOO)
    for name, steps in GOING_BACK:
        shell.send(b"SAVE zoo ;")
        for keys, pause in steps:
            shell.send(keys)
            time.sleep(pause)
        shell.expect(b"zoo.txt was kept: SAVE wrote nothing.")
        session_goes_on(shell)
        assert read_file(shell, "zoo.txt") == ZOO, name
    # y replaces it, with the one line of the session a SAVE keeps: the "o"
    # typed after "n" answered.
    shell.send(b"SAVE zoo ;\r")
    answer_after(shell, ASKED, b"y")
    shell.expect(NEXT_PROMPT)
    assert read_file(shell, "zoo.txt") == b"o\n", read_file(shell, "zoo.txt")


def held_paste_sets_the_rest_aside(shell):
    shell.send(b"\x1b[200~SHOW pets;\rINSERT INTO Food VALUES FROM ( 'a' , 'b' , 'c' ) ;\r"
               b"SHOW Food ;\rSHOW MoarFood ;\r\x1b[201~")
    out = shell.expect(HELD)
    out += shell.expect(b"not run.")
    assert b"'a' cannot go in column Breakfast (VARCHAR(20)): text stands in double quotes," \
        b" not single quotes" in out, out
    assert b"The 2 lines typed after it are in the history (Up brings them back), not run." \
        in out, out
    shell.send(ESC)
    shell.expect(b"'c' ) ;")
    # Up brings the lines set aside back, the last first.
    shell.send(CTRL_U + UP)
    shell.expect(b"SHOW MoarFood ;")
    shell.send(b"\r")
    out = shell.expect(NEXT_PROMPT)
    assert b"Breakfast" not in out and b"Dessert" in out, out


def held_replayed_line_stopped_and_run(shell):
    write_file(shell, "pets.txt", PETS)
    shell.send(b"OPEN pets ;\r")
    out = answer_after(shell, b"line 3 of pets.txt: show is not a command", ESC)
    assert crlf(b"Command: INSERT\n") in out, out
    out = shell.expect(NEXT_PROMPT)
    assert b"Enter stops the replay here; the 2 lines replayed before it ran and stay." in out, \
        out
    assert b"Failure to open: pets.txt: the replay stopped after 2 of 4 lines." in out, out
    # The failure names the file: no hint names the place again.
    assert DIM not in out, out
    shell.send(b"SHOW pets ;\r")
    assert b"Max" in shell.expect(NEXT_PROMPT)
    shell.send(b"OPEN pets ;\r")
    answer_after(shell, PAUSED, b"y")
    shell.expect(b"Not a valid command or query.")
    ended = shell.finish()
    assert DIM not in shell.output[shell.seen:], shell.output[shell.seen:]
    return ended


def held_nested_replay(shell):
    # The notice names the nested file and its line; the held line's own
    # output (its echo line) is not shown, the lines before it are.
    write_file(shell, "outer.txt", b"SHOW MoarFood ;\nOPEN inner ;\nSHOW Food ;\n")
    write_file(shell, "inner.txt",
               b"CREATE TABLE t ( a INTEGER ) ;\nINSERT INTO t VALUES FROM ( \"x\" ) ;\n")
    shell.send(b"OPEN outer ;\r")
    out = shell.expect(PAUSED)
    assert b"line 2 of inner.txt: \"x\" cannot go in column a (INTEGER)" in out, out
    assert crlf(b"Command: CREATE\n") in out and b"Command: INSERT" not in out, out
    shell.send(b"\r")
    out = shell.expect(NEXT_PROMPT)
    assert b"; the 2 lines replayed before it ran and stay." in out, out
    assert b"Failure to open: inner.txt: the replay stopped after 1 of 2 lines." in out, out
    assert b"Failure to open: outer.txt: the replay stopped after 1 of 3 lines." in out, out
    assert b"Command: INSERT" not in out and SHOW_FOOD not in out, out
    shell.send(b"SAVE after ;\r")
    shell.expect(NEXT_PROMPT)
    # The lines that ran stay, and are saved; the withdrawn one is not.
    assert read_file(shell, "after.txt") == b"CREATE TABLE t ( a INTEGER ) ;\n", \
        read_file(shell, "after.txt")


def nested_replay_names_the_inner_line(shell):
    # A hint and a held line inside a nested replay name the nested file and
    # their own line in it, not the line of the OPEN in the outer file.
    write_file(shell, "outer.txt", b"SHOW MoarFood ;\nSHOW MoarFood ;\nOPEN inner ;\n")
    write_file(shell, "inner.txt", b"SHOW Fod ;\nbogus ;\n")
    shell.send(b"OPEN outer ;\r")
    out = shell.expect(PAUSED)
    assert b"(from line 1 of inner.txt)" in out, out
    assert b"line 2 of inner.txt: bogus is not a command" in out, out
    assert b"of outer.txt" not in out, out
    shell.send(b"\r")
    shell.expect(NEXT_PROMPT)


def replayed_failure_names_its_line(shell):
    # A failure that has no hint of its own, inside a replay, still says
    # which line of which file it came from.
    write_file(shell, "outer.txt", b"SHOW MoarFood ;\nOPEN missing ;\n")
    shell.send(b"OPEN outer ;\r")
    out = shell.expect(NEXT_PROMPT)
    assert b"Failure to open: missing.txt: No such file or directory." in out, out
    assert DIM + b"from line 2 of outer.txt" in out, out


def save_over_unread_file(shell):
    write_file(shell, "pets.txt", PETS)
    shell.send(b"SAVE pets ;\r")
    out = answer_after(shell, ASKED, ESC)
    assert b"pets.txt holds 4 lines this session has not opened: SAVE replaces them with" \
        b" this session's statements." in out, out
    assert b"pets.txt was kept: SAVE wrote nothing." in shell.expect(NEXT_PROMPT)
    assert read_file(shell, "pets.txt") == PETS, read_file(shell, "pets.txt")
    shell.send(b"SAVE pets ;\r")
    answer_after(shell, ASKED, b"y")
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


def ends_at_once(shell, keys):
    """Presses keys, which end the session without a question."""
    shell.send(keys)
    status, same = shell.finish()
    assert END_QUESTION not in shell.output, shell.output[-600:]
    return status, same


def exit_with_nothing_unsaved(shell):
    # Shown and closed tables, and replayed lines, are no work a SAVE keeps.
    write_file(shell, "good.txt", b"CREATE TABLE g ( a INTEGER ) ;\n")
    for line in (b"SHOW Food ;", b"OPEN good ;", b"CLOSE g ;", b""):
        shell.run(line)
    return ends_at_once(shell, b"EXIT ;\r")


def exit_after_save(shell):
    shell.run(b"x <- Food ;")
    shell.run(b"SAVE s ;")
    return ends_at_once(shell, b"EXIT ;\r")


def ctrl_d_with_nothing_unsaved(shell):
    shell.run(b"SHOW Food ;")
    return ends_at_once(shell, CTRL_D)


def unsaved_work_asked_for(shell, end):
    """end (EXIT or Ctrl-D) asks with the count of statements lost; Enter
    goes back and y ends the session."""
    shell.run(b"x <- Food ;")
    shell.run(b"SAVE s ;")
    for line in (b"y <- Food ;", b"SHOW y ;", b"CREATE TABLE t ( a INTEGER ) ;"):
        shell.run(line)
    shell.send(end)
    out = answer_after(shell, END_QUESTION, b"\r")
    assert b"2 statements since the last SAVE are lost when the session ends: y ends it;" \
        b" Enter goes back." in out, out
    session_goes_on(shell)
    shell.send(end)
    answer_after(shell, END_QUESTION, b"y")
    status, same = shell.finish()
    assert b"Command: EXIT" in shell.output or end == CTRL_D, shell.output[-600:]
    return status, same


def exit_with_unsaved_work(shell):
    return unsaved_work_asked_for(shell, b"EXIT ;\r")


def ctrl_d_with_unsaved_work(shell):
    return unsaved_work_asked_for(shell, CTRL_D)


def exit_withdrawn_leaves_no_trace(shell):
    shell.run(b"x <- Food ;")
    shell.send(b"EXIT ;\r")
    out = answer_after(shell, END_QUESTION, ESC)
    assert b"1 statement since the start (no SAVE yet) is lost" in out, out
    out = shell.expect(NEXT_PROMPT)
    assert b"Command: EXIT" not in out, out
    shell.run(b"SAVE s ;")
    assert read_file(shell, "s.txt") == b"x <- Food ;\n", read_file(shell, "s.txt")


def replayed_exit_asks(shell):
    # An EXIT in a file asks too, naming its line; going back stops the
    # replay there.
    write_file(shell, "ex.txt", b"CREATE TABLE t ( a INTEGER ) ;\nEXIT ;\nSHOW Food ;\n")
    shell.run(b"x <- Food ;")
    shell.send(b"OPEN ex ;\r")
    out = answer_after(shell, b"Enter stops the replay here.", b"\r")
    assert b"line 2 of ex.txt: 1 statement since the start (no SAVE yet) is lost when the" \
        b" session ends: y ends it;" in out, out
    out = shell.expect(NEXT_PROMPT)
    assert b"Failure to open: ex.txt: the replay stopped after 1 of 3 lines." in out, out
    assert SHOW_FOOD not in out and b"Command: EXIT" not in out, out
    session_goes_on(shell)


def interrupt_during_a_slow_statement(shell):
    write_long_open(shell.work)
    shell.send(LONG_OPEN + b"\r")
    shell.expect(LINE_TAKEN)
    time.sleep(0.3)
    sent = time.monotonic()
    shell.send(CTRL_C)
    shell.expect(INTERRUPTED)
    waited = time.monotonic() - sent
    assert waited < 0.3, "Interrupted after %.3f s" % waited
    session_goes_on(shell)


def children_of(pid):
    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
        return f.read().split()


def no_child_processes(shell):
    shell.run(b"CREATE TABLE t ( a INTEGER ) ;")
    for i in range(20):
        shell.run(b"INSERT INTO t VALUES FROM ( %d ) ;" % i if i % 2 else b"SHOW t ;")
        assert children_of(shell.shell_pid()) == [], children_of(shell.shell_pid())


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
    (held_insert_run_with_y, 1),
    (held_line_with_no_answer_to_come, 1),
    (not_an_answer, 0),
    (typed_ahead_answers_nothing, 0),
    (going_back_at_held_line, 0),
    (going_back_at_save, 0),
    (held_paste_sets_the_rest_aside, 0),
    (held_replayed_line_stopped_and_run, 1),
    (held_nested_replay, 0),
    (nested_replay_names_the_inner_line, 0),
    (replayed_failure_names_its_line, 0),
    (save_over_unread_file, 0),
    (save_over_opened_file, 0),
    (exit_with_nothing_unsaved, 0),
    (exit_after_save, 0),
    (ctrl_d_with_nothing_unsaved, 0),
    (exit_with_unsaved_work, 0),
    (ctrl_d_with_unsaved_work, 0),
    (exit_withdrawn_leaves_no_trace, 0),
    (replayed_exit_asks, 0),
    (interrupt_during_a_slow_statement, 0),
    (no_child_processes, 0),
    (hints, 0),
]


pty_test.SHELL_OPTIONS[held_line_suspended] = {"job_control": True}

if __name__ == "__main__":
    sys.exit(pty_test.main(SCENARIOS))
