#!/usr/bin/env python3
"""Hostile input, end to end: huge lines and statements, deep nesting, odd
bytes, odd line ends, huge tables, files that cannot be opened or written,
and every message followed by proof that the shell went on (or ended with the
status it must).

Each case feeds the real binary a whole session on standard input in a fresh
directory and compares standard output (all of it, after the start-up block),
the exit status, the files left in the directory, and that standard error is
empty (tests/shell_session.py). CTest runs each case as a test of its own.

    hostile_test.py BINARY [CASE-NAME...]   run the cases named, or all
    hostile_test.py --list                  the names of the cases

A case is a function that builds a Case, entered in CASES under the case's
name; it is built only when it runs, since some cases hold hundreds of
megabytes.
"""

import os
import pwd
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from shell_session import DIR, FIFO, STARTUP, check_session, difference, path_in  # noqa: E402

PROMPT = b"Enter DBMS Commands: "
QUERY = b"Passing query to dbEngine.\n"
NOT_FOUND = b"FAILURE TO FIND: could not locate a Relation with this name."
CYCLE = b"the file is already being replayed"
REPLAYING = b"the file is being replayed"
NO_FILE = b"No such file or directory"
NOT_REGULAR = b"not a regular file"
LINE_OUT_OF_MEMORY = b"Failure: not enough memory to read the line; it was not run.\n"
OUT_OF_MEMORY = b"Failure: not enough memory to carry out the statement.\n"
MISSING_SEMICOLON = b"ERROR! missing semicolon \n"
SKIPPED = 77  # the status that tells CTest a case was skipped


def open_failed(path, reason):
    """The one line of an OPEN that failed on path, for reason."""
    return b"Failure to open: " + path + b": " + reason + b".\n"


def save_failed(path, reason):
    """The one line of a SAVE that failed on path, for reason."""
    return b"Failure to save: " + path + b": " + reason + b".\n"


def echo(keyword):
    return b"\nPassing the following arguments to dbEngine: \nCommand: " + keyword + b"\n"


def table(name, columns):
    """The display of a table: columns are (name, type, values)."""
    out = [b"--------------------------\n", name, b"\n"]
    for column, kind, values in columns:
        out += [b"-------------\n", column, b"\n", kind, b"\n\n"]
        out += [v + b"\n" for v in values]
        out.append(b"-------------\n")
    out.append(b"--------------------------\n")
    return b"".join(out)


V20 = b"VARCHAR(20)"
FOOD = [
    (b"Breakfast", V20, [b"Pancakes", b"Waffles", b"Biscuits"]),
    (b"Lunch", V20, [b"Turkey Sandwich", b"Caesar Salad", b"Pizza"]),
    (b"Dinner", V20, [b"Steak", b"Shrimp", b"Ribs"]),
]
DESSERT = [(b"Dessert", V20, [b"Ice Cream Sundae", b"Chocolate Bar"])]
MOARFOOD = DESSERT + [(b"Midnight Snack", V20, [b"Hummus and Carrots", b"Potato Chips"])]
# The start-up block shows Food * MoarFood as TEMP; the same table under
# another name.
FOOD_X_MOARFOOD = STARTUP.split(b"\nTEMP\n", 1)[1]


def renamed_product(name):
    return b"--------------------------\n" + name + b"\n" + FOOD_X_MOARFOOD


# A tiny table that the message cases show after each message, to prove that
# the shell went on with its tables intact.
MAKE_M = b"m <- project ( Dessert ) MoarFood ;\n"
SHOW_M = b"SHOW m ;\n"
M_SHOWN = echo(b"SHOW") + table(b"m", DESSERT)


class Case:
    def __init__(self, name, stdin, stdout, status=0, fixtures=None, files=None, timeout=900,
                 output_closed=False, memory_limit=None, output_full=False, **files_and_limits):
        self.name = name
        self.output_full = output_full  # standard output is /dev/full
        self.memory_limit = memory_limit  # bytes of address space, or None
        # stdout may be a function of the output and the scratch directory,
        # returning what is wrong; then a file expected with the text None
        # may hold anything.
        self.file_size_limit = files_and_limits.pop("file_size_limit", None)  # bytes, or None
        self.umask = files_and_limits.pop("umask", None)
        self.as_nobody = files_and_limits.pop("as_nobody", False)  # run as an unprivileged user
        # The mode of the working directory while the shell runs.
        self.directory_mode = files_and_limits.pop("directory_mode", None)
        self.fixture_modes = files_and_limits.pop("fixture_modes", {})
        self.fixture_owners = files_and_limits.pop("fixture_owners", {})  # name: user name
        # The permission bits a file must have afterwards.
        self.modes = files_and_limits.pop("modes", {})
        self.owners = files_and_limits.pop("owners", {})  # user name a file must belong to
        assert not files_and_limits, files_and_limits
        self.output_closed = output_closed  # the reader of standard output is gone
        self.timeout = timeout
        self.stdin = stdin
        self.stdout = stdout  # after the start-up block
        self.status = status
        self.fixtures = fixtures or {}
        self.files = files or {}  # every file that must be there afterwards

    def skip(self, binary):
        return why_skipped(binary, self)

    def check(self, binary):
        return run(binary, self)


def long_line():
    name = b"t" * (10 << 20)
    create = name + b" <- project ( Dessert ) MoarFood ;"
    show = b" " * (10 << 20) + b"SHOW " + name + b" ;"
    return Case(
        "line_of_10_mb",
        create + b"\n" + show + b"\nSAVE db ;\n",
        PROMPT + QUERY + PROMPT + echo(b"SHOW") + table(name, DESSERT) + PROMPT + echo(b"SAVE")
        + PROMPT,
        # A SHOW after leading blanks does not begin with the keyword: it is kept.
        files={"db.txt": create + b"\n" + show + b"\n"},
    )


def million_tokens():
    # Only the first operator of a level counts; the rest is never examined.
    line = b"x <- Food * MoarFood" + b" * Food" * 499_997 + b" ;"
    assert len(line.split()) == 1_000_000
    return Case(
        "statement_of_a_million_tokens",
        line + b"\nSHOW x ;\n",
        PROMPT + QUERY + PROMPT + echo(b"SHOW") + renamed_product(b"x") + PROMPT,
    )


def million_token_table(columns=200_000):
    # Every column is named again in the key list: 5 tokens a column. Matching
    # each key against every column would take hours here, so a generous
    # limit tells that apart from the second or so that it needs.
    names = [b"c%d" % i for i in range(columns)]
    create = (b"CREATE TABLE w ( " + b" , ".join(n + b" INTEGER" for n in names)
              + b" ) PRIMARY KEY ( "
              + b" , ".join(names) + b" ) ;")
    assert columns < 1000 or abs(len(create.split()) - 1_000_000) < 10
    return Case(
        "create_table_statement_of_a_million_tokens",
        create + b"\nSHOW w ;\n",
        PROMPT + echo(b"CREATE") + PROMPT + echo(b"SHOW")
        + table(b"w", [(n, b"INTEGER", []) for n in names]) + PROMPT,
        timeout=120,
    )


def deep_nesting():
    depth = 100_000
    line = b"x <- " + b"Food + ( " * depth + b"Food + Food" + b" )" * depth + b" ;"
    return Case(
        "nesting_100000_levels",
        line + b"\nSHOW x ;\n",
        PROMPT + QUERY + PROMPT + echo(b"SHOW") + table(b"x", FOOD) + PROMPT,
    )


def odd_bytes():
    name = b"t\x00\xff\xfe"  # NUL and bytes that are no UTF-8
    column = b"c\xc3\x28\x00"
    value = b"v\x80\x00\xed\xa0\x80"  # a lone continuation byte, an encoded surrogate
    create = b"CREATE TABLE " + name + b" ( " + column + b" VARCHAR(20) ) ;"
    insert = b"INSERT INTO " + name + b' VALUES FROM ( "' + value + b'" ) ;'
    shown = echo(b"SHOW") + table(name, [(column, V20, [value])])
    saved = create + b"\n" + insert + b"\n"
    stdin = b"\n".join([
        create, insert, b"SHOW " + name + b" ;", b"SAVE db ;", b"SAVE \xff\xfe ;",
        b"SAVE a\x00b ;", b"CLOSE " + name + b" ;", b"OPEN db ;", b"SHOW " + name + b" ;", b""
    ])
    stdout = (PROMPT + echo(b"CREATE") + PROMPT + echo(b"INSERT") + PROMPT + shown
              + PROMPT + echo(b"SAVE") + PROMPT + echo(b"SAVE")
              # No file can be named with a NUL byte in it.
              + PROMPT + echo(b"SAVE")
              + save_failed(b"a\x00b.txt", b"a file name cannot hold a NUL byte")
              + PROMPT + echo(b"CLOSE")
              + PROMPT + echo(b"OPEN") + echo(b"CREATE") + echo(b"INSERT")
              + PROMPT + shown + PROMPT)
    return Case("nul_and_invalid_utf8", stdin, stdout,
                files={"db.txt": saved, b"\xff\xfe.txt": saved})


def crlf():
    query = b"x <- project ( Dessert ) MoarFood ;\r"
    replayed = b"y <- project ( Lunch ) Food ;\r\nSHOW y ;\r\n"
    lunch = [(b"Lunch", V20, [b"Turkey Sandwich", b"Caesar Salad", b"Pizza"])]
    return Case(
        "crlf_line_ends",
        query + b"\nSHOW x ;\r\nOPEN crlf ;\r\nSAVE db ;\r\n",
        PROMPT + QUERY + PROMPT + echo(b"SHOW") + table(b"x", DESSERT)
        + PROMPT + echo(b"OPEN") + QUERY + echo(b"SHOW") + table(b"y", lunch)
        + PROMPT + echo(b"SAVE") + PROMPT,
        fixtures={"crlf.txt": replayed},
        # The carriage return is part of the line and is kept.
        files={"crlf.txt": replayed, "db.txt": query + b"\ny <- project ( Lunch ) Food ;\r\n"},
    )


def no_final_eol():
    replayed = b"y <- project ( Dessert ) MoarFood ;\nSHOW y ;"
    return Case(
        "last_line_without_end_of_line",
        b"OPEN f ;\nSHOW MoarFood ;",
        PROMPT + echo(b"OPEN") + QUERY + echo(b"SHOW") + table(b"y", DESSERT)
        + PROMPT + echo(b"SHOW") + table(b"MoarFood", MOARFOOD) + PROMPT,
        fixtures={"f.txt": replayed},
        files={"f.txt": replayed},
    )


def wide_table():
    n = 10_000
    create = b"CREATE TABLE wide ( " + b" , ".join(
        b"c%d INTEGER" % i for i in range(n)) + b" ) ;"
    insert = b"INSERT INTO wide VALUES FROM ( " + b" , ".join(
        b"%d" % i for i in range(n)) + b" ) ;"
    columns = [(b"c%d" % i, b"INTEGER", [b"%d" % i]) for i in range(n)]
    return Case(
        "table_of_10000_columns",
        create + b"\n" + insert + b"\nSHOW wide ;\nSAVE db ;\n",
        PROMPT + echo(b"CREATE") + PROMPT + echo(b"INSERT") + PROMPT + echo(b"SHOW")
        + table(b"wide", columns) + PROMPT + echo(b"SAVE") + PROMPT,
        files={"db.txt": create + b"\n" + insert + b"\n"},
    )


def big_cross_product():
    n = 2_000
    lines = [b"CREATE TABLE a ( v INTEGER ) ;", b"CREATE TABLE b ( w INTEGER ) ;"]
    lines += [b"INSERT INTO a VALUES FROM ( %d ) ;" % i for i in range(n)]
    lines += [b"INSERT INTO b VALUES FROM ( %d ) ;" % (n + j) for j in range(n)]
    lines += [b"p <- a * b ;", b"SHOW p ;", b""]
    left = [b"%d" % i for i in range(n) for _ in range(n)]
    right = [b"%d" % (n + j) for j in range(n)] * n
    stdout = (PROMPT + echo(b"CREATE")) * 2 + (PROMPT + echo(b"INSERT")) * (2 * n)
    stdout += PROMPT + QUERY + PROMPT + echo(b"SHOW")
    stdout += table(b"p", [(b"v", b"INTEGER", left), (b"w", b"INTEGER", right)]) + PROMPT
    return Case("cross_product_of_two_2000_row_tables", b"\n".join(lines), stdout)


def too_large_cross_product():
    # 50,000 squared rows is more than a table can count.
    n = 50_000
    lines = [b"CREATE TABLE a ( v INTEGER ) ;"]
    lines += [b"INSERT INTO a VALUES FROM ( %d ) ;" % i for i in range(n)]
    lines += [b"p <- a * a ;", b"SHOW p ;", MAKE_M.rstrip(b"\n"), SHOW_M]
    stdout = PROMPT + echo(b"CREATE") + (PROMPT + echo(b"INSERT")) * n
    stdout += PROMPT + QUERY + b"Failure to cross: the product has too many rows.\n"
    stdout += PROMPT + echo(b"SHOW") + table(b"p", []) + PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT
    return Case("cross_product_too_large", b"\n".join(lines), stdout)


def out_of_memory():
    # The fourth product wants tens of gigabytes: that statement alone fails.
    lines = [b"a <- Food * Food ;", b"b <- a * a ;", b"c <- b * b ;", b"d <- c * c ;",
             MAKE_M.rstrip(b"\n"), SHOW_M]
    stdout = (PROMPT + QUERY) * 4 + b"Failure: not enough memory to carry out the statement.\n"
    stdout += PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT
    return Case("statement_out_of_memory", b"\n".join(lines), stdout, memory_limit=3 << 30)


def open_failures():
    # a -> b -> c -> a: the OPEN of a from c is refused, and every replay
    # goes on after it.
    ring = {
        "a.txt": b"OPEN b ;\na1 <- project ( Lunch ) Food ;\n",
        "b.txt": b"OPEN c ;\n",
        "c.txt": b"OPEN a ;\nc1 <- project ( Dessert ) MoarFood ;\n",
        "self.txt": b"OPEN self ;\ns1 <- project ( Dessert ) MoarFood ;\n",
    }
    fixtures = dict(ring, **{"dir.txt": DIR})
    # A chain longer than the nesting the shell allows: n0 opens n1 opens ...
    chain = 70
    for i in range(chain):
        fixtures["n%d.txt" % i] = b"OPEN n%d ;\n" % (i + 1)
    stdin = b"OPEN dir ;\nOPEN self ;\nOPEN a ;\nSHOW c1 ;\nOPEN n0 ;\n" + MAKE_M + SHOW_M
    stdout = (PROMPT + echo(b"OPEN") + open_failed(b"dir.txt", b"Is a directory")
              + PROMPT + echo(b"OPEN") + echo(b"OPEN") + open_failed(b"self.txt", CYCLE) + QUERY
              + PROMPT + echo(b"OPEN") * 4 + open_failed(b"a.txt", CYCLE) + QUERY + QUERY
              + PROMPT + echo(b"SHOW") + table(b"c1", DESSERT)
              + PROMPT + echo(b"OPEN") * 65
              + open_failed(b"n64.txt", b"database files are nested too deeply")
              + PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT)
    files = {k: v for k, v in fixtures.items() if v is not DIR}
    return Case("open_directory_self_cycle_and_depth", stdin, stdout, fixtures=fixtures,
                files=files)


def open_named_pipe():
    # Waiting for a writer that never comes would hang the shell for good.
    return Case("open_named_pipe", MAKE_M + b"OPEN pipe ;\n" + SHOW_M,
                PROMPT + QUERY + PROMPT + echo(b"OPEN") + open_failed(b"pipe.txt", NOT_REGULAR)
                + PROMPT + M_SHOWN + PROMPT,
                fixtures={"pipe.txt": FIFO}, timeout=30)


def save_failures():
    longest = b"n" * 251  # with ".txt", the longest name a Linux file system takes
    stdin = (MAKE_M + b"SAVE nodir/db ;\nSAVE " + longest + b"n ;\nSAVE " + longest + b" ;\n"
             + SHOW_M)
    stdout = (PROMPT + QUERY + PROMPT + echo(b"SAVE") + save_failed(b"nodir/db.txt", NO_FILE)
              + PROMPT + echo(b"SAVE") + save_failed(longest + b"n.txt", b"File name too long")
              + PROMPT + echo(b"SAVE") + PROMPT + M_SHOWN + PROMPT)
    return Case("save_to_missing_directory_and_too_long_name", stdin, stdout,
                files={longest + b".txt": MAKE_M})


def typed_line_lost(name, megabytes, limit):
    """A typed line too large for the memory there is: it is dropped whole,
    neither run nor logged (SAVE shows that), and the shell goes on."""
    return Case(name, b"x" * (megabytes << 20) + b" ;\n" + MAKE_M + SHOW_M + b"SAVE db ;\n",
                PROMPT + LINE_OUT_OF_MEMORY + PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT
                + echo(b"SAVE") + PROMPT,
                files={"db.txt": MAKE_M}, memory_limit=limit)


def typed_line_out_of_memory():
    # 64 MB under a limit of 48 MB of address space: the line cannot be read.
    return typed_line_lost("typed_line_too_long_for_memory", 64, 48 << 20)


def typed_line_cannot_be_logged():
    # 60 MB fit in the line read (64 MB of room) but not once more in the log.
    return typed_line_lost("typed_line_that_cannot_be_logged", 60, 115 << 20)


def open_stops_part_way():
    # 100 lines of 1 MB, each logged as it is replayed, under a limit that
    # holds about half of them: the replay stops, says after how many lines,
    # and the shell goes on with what was replayed.
    lines = 100
    text = b"".join(b"%03d" % i + b"x" * ((1 << 20) - 4) + b"\n" for i in range(lines))
    stop = re.compile(
        rb"Failure to open: big\.txt: the replay stopped after (\d+) of (\d+) lines\.\n")

    def check(stdout, work):
        if not stdout.startswith(STARTUP):
            return ["standard output: " + difference(STARTUP, stdout)]
        stdout = stdout[len(STARTUP):]
        with open(os.path.join(work, "db.txt"), "rb") as f:
            saved = f.read()
        head = PROMPT + echo(b"OPEN")
        tail = PROMPT + QUERY + PROMPT + M_SHOWN + PROMPT + echo(b"SAVE") + PROMPT
        if not stdout.startswith(head) or not stdout.endswith(tail):
            return ["standard output: " + difference(head + b"..." + tail, stdout)]
        found = stop.fullmatch(stdout[len(head):-len(tail)].split(b"\n")[-2] + b"\n")
        messages = stdout[len(head):-len(tail)].split(b"\n")[:-2]
        if found is None:
            return ["no message that the replay stopped: " + repr(stdout[-300:])]
        replayed, total = int(found.group(1)), int(found.group(2))
        failures = []
        if total != lines or not 0 < replayed < lines:
            failures.append(f"replay stopped after {replayed} of {total} lines")
        # A line that was taken in ran: each prints its message.
        expected = {MISSING_SEMICOLON[:-1], OUT_OF_MEMORY[:-1]}
        if len(messages) != replayed or set(messages) - expected:
            failures.append(f"{len(messages)} messages for {replayed} lines replayed")
        if saved != b"".join(text.splitlines(True)[:replayed]) + MAKE_M:
            failures.append("db.txt does not hold the lines replayed and the query")
        return failures

    return Case("open_stops_part_way_out_of_memory",
                b"OPEN big ;\n" + MAKE_M + SHOW_M + b"SAVE db ;\n", check,
                fixtures={"big.txt": text}, files={"big.txt": text, "db.txt": None},
                memory_limit=64 << 20)


def save_onto_replayed_file():
    # A line kept with a leading blank is a SAVE when replayed: it must not
    # cut db.txt down to the lines before it.
    stdin = MAKE_M + b" SAVE db ;\nSAVE db ;\nOPEN db ;\n" + SHOW_M
    saved = MAKE_M + b" SAVE db ;\n"
    return Case("save_onto_the_file_being_replayed", stdin,
                PROMPT + QUERY + PROMPT + echo(b"SAVE") + PROMPT + echo(b"SAVE")
                + PROMPT + echo(b"OPEN") + QUERY + echo(b"SAVE")
                + save_failed(b"db.txt", REPLAYING)
                + PROMPT + M_SHOWN + PROMPT,
                files={"db.txt": saved})


def file_size_limit():
    # A file larger than the process may write fails like a full disk: the
    # message, the old file intact, no temporary file, and the shell goes on.
    rows = b"".join(b'INSERT INTO m VALUES FROM ( "%0100d" ) ;\n' % i for i in range(100))
    stdin = MAKE_M + rows + b"SAVE db ;\nSAVE small ;\n" + SHOW_M
    stdout = PROMPT + QUERY + (PROMPT + echo(b"INSERT")) * 100
    stdout += PROMPT + echo(b"SAVE") + save_failed(b"db.txt", b"File too large")
    stdout += PROMPT + echo(b"SAVE") + save_failed(b"small.txt", b"File too large")
    m = table(b"m", [(b"Dessert", V20, [b"Ice Cream Sundae", b"Chocolate Bar"]
                      + [b"%0100d" % i for i in range(100)])])
    return Case("save_beyond_the_file_size_limit", stdin,
                stdout + PROMPT + echo(b"SHOW") + m + PROMPT,
                fixtures={"db.txt": b"old\n"}, files={"db.txt": b"old\n"},
                file_size_limit=4096)


def save_protection():
    """The cases of SAVE over a protected file, by name."""
    replaced = MAKE_M
    stdin = MAKE_M + b"SAVE db ;\n" + SHOW_M
    saved = PROMPT + QUERY + PROMPT + echo(b"SAVE") + PROMPT + M_SHOWN + PROMPT
    refused = (PROMPT + QUERY + PROMPT + echo(b"SAVE")
               + save_failed(b"db.txt", b"Permission denied") + PROMPT + M_SHOWN + PROMPT)
    cases = [
        # root owns the file and only root may write it.
        Case("save_over_a_read_only_target", stdin, refused, as_nobody=True,
             directory_mode=0o777, fixtures={"db.txt": b"old\n"}, fixture_modes={"db.txt": 0o444},
             files={"db.txt": b"old\n"}, modes={"db.txt": 0o444}),
        # Write and search but no read: the directory cannot be opened for its
        # flush, and the rename replaces the file all the same.
        Case("save_in_a_directory_without_read_permission", stdin, saved, as_nobody=True,
             directory_mode=0o333, fixtures={"db.txt": b"old\n"}, fixture_modes={"db.txt": 0o666},
             files={"db.txt": replaced}, modes={"db.txt": 0o666}),
        Case("save_keeps_a_private_file_private", stdin, saved, umask=0o022,
             fixtures={"db.txt": b"old\n"}, fixture_modes={"db.txt": 0o600},
             files={"db.txt": replaced}, modes={"db.txt": 0o600}),
        Case("save_keeps_the_owner", stdin, saved, fixtures={"db.txt": b"old\n"},
             fixture_modes={"db.txt": 0o640}, fixture_owners={"db.txt": "nobody"},
             files={"db.txt": replaced}, modes={"db.txt": 0o640}, owners={"db.txt": "nobody"}),
        Case("save_of_a_new_file_follows_the_umask", stdin, saved, umask=0o027,
             files={"db.txt": replaced}, modes={"db.txt": 0o640}),
    ]
    return {case.name: case for case in cases}


# Each statement, its message, and then SHOW m: the shell went on.
MESSAGES = [
    (b"SHOW m", b"ERROR! missing semicolon \n"),
    (b"CLOSE a b c ;", echo(b"CLOSE") + b"Syntax error!\n"),
    (b"x <- ( nosuch + Food ) ;", QUERY + NOT_FOUND),
    (b"x <- Food + MoarFood ;", QUERY
     + b"Failure to union: the relations are not union-compatible.\n"
     + b"returning the first relation.\n"),
    (b"x <- Food - MoarFood ;", QUERY
     + b"Failure to diff: the relations are not union-compatible.\n"
     + b"returning the first relation.\n"),
    (b"INSERT Food ;", echo(b"INSERT") + b"Syntax error! 1\n"),
    (b"INSERT INTO Food VALUES ;", echo(b"INSERT") + b"Syntax error! 2\n"),
    (b"INSERT INTO Food VALUES FROM x ;", echo(b"INSERT") + b"Syntax error! 3\nSyntax error! 2\n"),
    (b"CREATE TABLE ;", echo(b"CREATE")
     + b"Syntax error! the statement ends before the table name.\n"),
    (b"CREATE TABLE t ( a INTEGER ;", echo(b"CREATE")
     + b"Syntax error! the column list is not closed before the end of the statement.\n"),
    (b"CREATE TABLE t ( a INTEGER ) PRIMARY KEY ( a ;", echo(b"CREATE")
     + b"Syntax error! the key list is not closed before the end of the statement.\n"),
    (b"CREATE TABLE t ( a INTEGER , ) ;", echo(b"CREATE")
     + b"Syntax error! a comma stands directly before a closing parenthesis.\n"),
    (b"CREATE TABLE t ( a VARCHAR ) ;", echo(b"CREATE")
     + b"Syntax error! a type other than INTEGER needs a length in parentheses, "
     + b"as in VARCHAR(20).\n"),
    (b"UPDATE t SET ( a = ;", echo(b"UPDATE")
     + b"Syntax error! the SET list is not closed before the end of the statement.\n"),
    (b"INSERT INTO i3 VALUES FROM ( 1 ;", echo(b"INSERT")
     + b"Syntax error! the value list runs past the end of the statement.\n"),
    (b"INSERT INTO nosuch VALUES FROM ( 1 ) ;", echo(b"INSERT") + NOT_FOUND),
    # The first table named m2 takes the row; the second has two columns.
    (b"INSERT INTO m2 VALUES FROM ( 1 ) ;", echo(b"INSERT")
     + b"Failure to insert: the sizes do not match."),
    (b"UPDATE t SET ( a = ) ;", echo(b"UPDATE")
     + b'Syntax error! a value is missing after "=".\n'),
    (b"UPDATE ;", echo(b"UPDATE") + b"Syntax error! the statement ends before the table name.\n"),
    (b"DELETE t ;", echo(b"DELETE") + b"Syntax error!\n"),
    (b"OPEN nofile ;", echo(b"OPEN") + open_failed(b"nofile.txt", NO_FILE)),
    (b"SAVE nodir/x ;", echo(b"SAVE") + save_failed(b"nodir/x.txt", NO_FILE)),
]

# Statements that end the run: the statement after them never runs.
FATAL = [
    ("not_a_command", b"show m ;", b"Not a valid command or query.\n", 1),
    ("lone_semicolon", b";", b"Not a valid command or query.\n", 1),
    ("projection_without_paren", b"x <- project Lunch Food ;",
     QUERY + b"Projection syntax incorrect.\n", 1),
    ("insert_wrong_type", b'INSERT INTO Food VALUES FROM ( "a" , b , "c" ) ;', echo(b"INSERT")
     + b"Incorrect type matching. Tried to insert integer.\nThe values should be: "
     + b"VARCHAR(20)\nVARCHAR(20)\nVARCHAR(20)\n", 1),
    ("insert_too_many", b'INSERT INTO m VALUES FROM ( "a" "b" ) ;', echo(b"INSERT")
     + b"Too many values trying to be inserted. Only insert 1 values.The values should be: "
     + b"VARCHAR(20)\n", 1),
    ("exit", b"EXIT now ;", echo(b"EXIT"), 0),
]


def messages():
    tables = [b"CREATE TABLE i3 ( a INTEGER , b INTEGER , c INTEGER ) ;",
              b"CREATE TABLE m2 ( a INTEGER ) ;", b"CREATE TABLE m2 ( a INTEGER , b INTEGER ) ;"]
    stdin = MAKE_M + b"".join(t + b"\n" for t in tables)
    stdin += b"".join(s + b"\n" + SHOW_M for s, _ in MESSAGES)
    stdout = PROMPT + QUERY + (PROMPT + echo(b"CREATE")) * len(tables)
    stdout += b"".join(PROMPT + out + PROMPT + M_SHOWN for _, out in MESSAGES)
    return Case("every_message_then_the_shell_goes_on", stdin, stdout + PROMPT)


def fatal_case(row, replayed):
    name, statement, out, status = row
    if not replayed:
        return Case("ends_run_" + name, MAKE_M + statement + b"\n" + SHOW_M,
                    PROMPT + QUERY + PROMPT + out, status)
    # The same statement replayed from a file ends the run just as well.
    return Case("ends_run_replayed_" + name, MAKE_M + b"OPEN f ;\n" + SHOW_M,
                PROMPT + QUERY + PROMPT + echo(b"OPEN") + out, status,
                fixtures={"f.txt": statement + b"\n" + SHOW_M},
                files={"f.txt": statement + b"\n" + SHOW_M})


def closed_output():
    # The operating system ends the shell, as for any program that writes
    # into a pipe nobody reads; the shell neither hangs nor complains.
    return Case("output_pipe_closed", b"SHOW Food ;\n" * 10_000, b"", -signal.SIGPIPE,
                timeout=60, output_closed=True)


def full_output():
    # Nothing can be written, yet the statements still run (the SAVE writes
    # its file), and the status tells that the output was lost.
    stdin = b"CREATE TABLE t ( a INTEGER ) ;\nSAVE db ;\n" + b"SHOW Food ;\n" * 10_000
    return Case("output_device_full", stdin, b"", 1, timeout=60, output_full=True,
                files={"db.txt": b"CREATE TABLE t ( a INTEGER ) ;\n"})


STARTUP_OUT_OF_MEMORY = b"Failure: not enough memory to start the shell.\n"
SHOW_FOOD = b"SHOW Food ;\n"
SHOW_FOOD_SESSION = STARTUP + PROMPT + echo(b"SHOW") + table(b"Food", FOOD) + PROMPT


def small_full_output():
    # The statement's few lines stay in the buffer until the final drain at
    # the end of input, which alone fails.
    return Case("small_output_to_a_full_device", SHOW_FOOD, b"", 1, timeout=60, output_full=True)


class Sweep:
    """Many short runs of one session under conditions that change from run
    to run; check(binary) returns the failures, skip(binary) why it cannot
    run here or None."""

    def __init__(self, name, check, skip):
        self.name, self.check, self.skip = name, check, skip
        self.as_nobody = False


def start_up_failures(label, done):
    """What is wrong with a run that may have found too little memory: it
    must either start and run the session, or say in one line that it could
    not start, with status 1; never a signal, never standard error."""
    if done.returncode == 1 and done.stdout == STARTUP_OUT_OF_MEMORY and not done.stderr:
        return []
    if done.returncode == 0 and done.stdout.startswith(STARTUP) and not done.stderr:
        return []
    return [f"{label}: status {done.returncode}, standard output {done.stdout[-200:]!r}, "
            f"standard error {done.stderr[:200]!r}"]


def run_show_food(binary, env=None, preexec_fn=None):
    return subprocess.run([binary], input=SHOW_FOOD, capture_output=True, timeout=60,
                          env=env, preexec_fn=preexec_fn)


def check_start_up_under_limits(binary):
    failures = []
    started = refused = 0
    for kib in range(4_000, 16_000, 40):
        limit = kib * 1024
        done = run_show_food(binary, preexec_fn=lambda limit=limit: resource.setrlimit(
            resource.RLIMIT_AS, (limit, limit)))
        if done.returncode == 127 and not done.stdout:
            continue  # too little for the loader to set the program up at all
        failures += start_up_failures(f"address space of {kib} KiB", done)
        started += done.returncode == 0
        refused += done.returncode == 1
    ten_mb = run_show_food(binary, preexec_fn=lambda: resource.setrlimit(
        resource.RLIMIT_AS, (10_000 * 1024, 10_000 * 1024)))
    if ten_mb.stdout != SHOW_FOOD_SESSION or ten_mb.returncode != 0:
        failures.append(f"10,000 KiB is room enough to start: status {ten_mb.returncode}")
    if not refused or not started:
        failures.append(f"the sweep should reach both ends: {started} runs started, "
                        f"{refused} refused")
    return failures


def check_each_allocation_failing(binary):
    shim = os.environ["DBMS_FAIL_ALLOCATION_SHIM"]
    env = dict(os.environ, LD_PRELOAD=shim)
    counted = run_show_food(binary, env=dict(env, DBMS_COUNT_ALLOCATIONS="1"))
    allocations = int(counted.stderr)
    failures = []
    for n in range(allocations + 1):
        done = run_show_food(binary, env=dict(env, DBMS_FAIL_ALLOCATION=str(n)))
        failures += start_up_failures(f"allocation {n} of {allocations} failing", done)
    if allocations == 0:
        failures.append("the shim saw no allocation")
    return failures


def why_no_limits(binary):
    return "a memory limit does not fit the sanitizers" if is_sanitized(binary) else None


def why_no_shim(binary):
    if is_sanitized(binary):
        return "the sanitizers must be the first library loaded"
    if "DBMS_FAIL_ALLOCATION_SHIM" not in os.environ:
        return "no DBMS_FAIL_ALLOCATION_SHIM: run it from CTest"
    return None


CASES = {
    "line_of_10_mb": long_line,
    "statement_of_a_million_tokens": million_tokens,
    "create_table_statement_of_a_million_tokens": million_token_table,
    "nesting_100000_levels": deep_nesting,
    "nul_and_invalid_utf8": odd_bytes,
    "crlf_line_ends": crlf,
    "last_line_without_end_of_line": no_final_eol,
    "table_of_10000_columns": wide_table,
    "cross_product_of_two_2000_row_tables": big_cross_product,
    "statement_out_of_memory": out_of_memory,
    "cross_product_too_large": too_large_cross_product,
    "open_directory_self_cycle_and_depth": open_failures,
    "open_named_pipe": open_named_pipe,
    "save_to_missing_directory_and_too_long_name": save_failures,
    "every_message_then_the_shell_goes_on": messages,
    "output_pipe_closed": closed_output,
    "output_device_full": full_output,
    "small_output_to_a_full_device": small_full_output,
    "typed_line_too_long_for_memory": typed_line_out_of_memory,
    "typed_line_that_cannot_be_logged": typed_line_cannot_be_logged,
    "open_stops_part_way_out_of_memory": open_stops_part_way,
    "save_onto_the_file_being_replayed": save_onto_replayed_file,
    "save_beyond_the_file_size_limit": file_size_limit,
    "start_up_under_address_space_limits": lambda: Sweep(
        "start_up_under_address_space_limits", check_start_up_under_limits, why_no_limits),
    "start_up_with_each_allocation_failing": lambda: Sweep(
        "start_up_with_each_allocation_failing", check_each_allocation_failing, why_no_shim),
}
for _name in save_protection():
    CASES[_name] = lambda name=_name: save_protection()[name]
for _row in FATAL:
    CASES["ends_run_" + _row[0]] = lambda row=_row: fatal_case(row, replayed=False)
    CASES["ends_run_replayed_" + _row[0]] = lambda row=_row: fatal_case(row, replayed=True)


def limits(case):
    """What the child sets up before it runs the shell, or None."""
    if case.memory_limit is None and case.file_size_limit is None and case.umask is None:
        return None

    def set_up():
        if case.memory_limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (case.memory_limit, case.memory_limit))
        if case.file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (case.file_size_limit, case.file_size_limit))
        if case.umask is not None:
            os.umask(case.umask)
    return set_up


def nobody():
    try:
        return pwd.getpwnam("nobody")
    except KeyError:
        return None


def as_nobody():
    user = nobody()
    return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups"]


def why_not_as_nobody():
    """Why a case cannot run as an unprivileged user here, or None."""
    if os.geteuid() != 0:
        return "not root, so no other user to run as"
    if nobody() is None or shutil.which("setpriv") is None:
        return "no user nobody or no setpriv"
    return None


def runnable_by_nobody(binary, scratch):
    """The binary, or a copy of it in scratch where the build tree is closed
    to other users (a clone in a private temporary directory); None where
    nobody may run neither."""
    def runnable(path):
        return subprocess.run(as_nobody() + ["test", "-x", path]).returncode == 0
    if runnable(binary):
        return binary
    os.chmod(scratch, 0o755)
    copy = shutil.copy(binary, scratch)
    os.chmod(copy, 0o755)
    return copy if runnable(copy) else None


def is_sanitized(binary):
    # AddressSanitizer reserves terabytes of address space: no limit fits it.
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def protect(case):
    """Sets the fixtures' modes and owners and the directory's mode."""
    def prepare(work):
        for name, mode in case.fixture_modes.items():
            os.chmod(path_in(work, name), mode)
        for name, user in case.fixture_owners.items():
            entry = pwd.getpwnam(user)
            os.chown(path_in(work, name), entry.pw_uid, entry.pw_gid)
        if case.directory_mode is not None:
            os.chmod(work, case.directory_mode)
    return prepare


def check_protection(case):
    """The failures of the modes and owners the files must have afterwards."""
    def inspect(work):
        failures = []
        for name, mode in case.modes.items():
            actual = os.stat(path_in(work, name)).st_mode & 0o7777
            if actual != mode:
                failures.append(f"file {name!r} has mode {actual:04o}, expected {mode:04o}")
        for name, user in case.owners.items():
            info = os.stat(path_in(work, name))
            entry = pwd.getpwnam(user)
            if (info.st_uid, info.st_gid) != (entry.pw_uid, entry.pw_gid):
                failures.append(f"file {name!r} belongs to {info.st_uid}:{info.st_gid}, "
                                f"expected {entry.pw_uid}:{entry.pw_gid}")
        return failures
    return inspect


def run(binary, case):
    popen = {"preexec_fn": limits(case), "prepare": protect(case),
             "inspect": check_protection(case), "prefix": as_nobody() if case.as_nobody else ()}
    if case.output_full:
        with open("/dev/full", "wb") as full:
            return check_session(binary, case.stdin, None, case.status, case.fixtures,
                                 case.files, case.timeout, stdout=full, **popen)
    if not case.output_closed:
        output = case.stdout if callable(case.stdout) else STARTUP + case.stdout
        return check_session(binary, case.stdin, output, case.status,
                             case.fixtures, case.files, case.timeout, **popen)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        # The child gets the default action of SIGPIPE back.
        return check_session(binary, case.stdin, None, case.status, case.fixtures,
                             case.files, case.timeout, stdout=writer, **popen)
    finally:
        os.close(writer)


def why_skipped(binary, case):
    """Why the case cannot run here, or None."""
    if case.memory_limit is not None and is_sanitized(binary):
        return "a memory limit does not fit the sanitizers"
    if case.as_nobody:
        return why_not_as_nobody()
    if case.owners and os.geteuid() != 0:
        return "only root may give a file to another owner"
    return None


def run_cases(names, build):
    """The main of a runner of hostile cases, whose usage its docstring gives:
    lists names, or builds each case asked for with build(name) and runs it.
    A case has a name, as_nobody, skip(binary), why it cannot run here or None,
    and check(binary), the failures. Exits 1 when a case failed, SKIPPED when
    every case asked for was skipped."""
    if sys.argv[1:] == ["--list"]:
        print("\n".join(names))
        return
    binary, wanted = os.path.abspath(sys.argv[1]), sys.argv[2:] or list(names)
    failed = skipped = 0
    for name in wanted:
        case = build(name)
        assert case.name == name, f"the case entered as {name} calls itself {case.name}"
        reason = case.skip(binary)
        if reason:
            print(f"skip {name} ({reason})")
            skipped += 1
            continue
        with tempfile.TemporaryDirectory(prefix="dbms-binary-") as scratch:
            runner = runnable_by_nobody(binary, scratch) if case.as_nobody else binary
            if runner is None:
                print(f"skip {name} (the user nobody cannot run the binary)")
                skipped += 1
                continue
            start = time.monotonic()
            failures = case.check(runner)
            took = time.monotonic() - start
        if failures:
            failed += 1
            print(f"FAIL {name} ({took:.1f} s)")
            for failure in failures:
                print("  " + failure.replace("\n", "\n  "))
        else:
            print(f"ok   {name} ({took:.1f} s)")
    sys.exit(1 if failed else SKIPPED if skipped == len(wanted) else 0)


if __name__ == "__main__":
    run_cases(CASES, lambda name: CASES[name]())
