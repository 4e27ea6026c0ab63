#!/usr/bin/env python3
"""Writes the benchmark workloads for one size N into a directory.

    python3 bench/gen.py WORKLOAD N OUTDIR

WORKLOAD is one of the names in suite.py. For each workload it writes
into OUTDIR:

    WORKLOAD-N.dbms        the shell's script, piped to dbms, the limit, the floor
    WORKLOAD-N.check.dbms  the same followed by the statement whose output the
                           runner counts to check the result (or the same file)
    WORKLOAD-N.sql         the equivalent SQL for sqlite3, autocommit
    WORKLOAD-N.tx.sql      the same inside BEGIN ; ... COMMIT ;
    WORKLOAD-N.check.sql / .check.tx.sql   with a count at the end
    WORKLOAD-N.json        what the runner checks: the expected rows per tool

plus the fixtures that the OPEN workload replays (s-N.txt, s-N.sql, s-N.tx.sql,
the latter two read by sqlite3's .read).

Only the standard library is used, so the generator runs on any python3.
"""

import json
import math
import os
import sys

import suite

CREATE_ONE = "CREATE TABLE {t} ( id INTEGER , name VARCHAR(20) ) ;"
CLOSE = "CLOSE {t} ;"
INSERT = 'INSERT INTO {t} VALUES FROM ( {i} , "name{i}" ) ;'
SQL_CREATE = "CREATE TABLE {t} (id INTEGER, name VARCHAR(20));"
SQL_INSERT = "INSERT INTO {t} VALUES ({i}, 'name{i}');"
# SHOWs of the same table in the show5 workload.
SHOWS = 5


def shell_load(table, ids):
    yield CREATE_ONE.format(t=table)
    for i in ids:
        yield INSERT.format(t=table, i=i)


def sql_load(table, ids):
    yield SQL_CREATE.format(t=table)
    for i in ids:
        yield SQL_INSERT.format(t=table, i=i)


def two_tables(n):
    # a and b share their second and first halves respectively.
    half = n // 2
    return range(0, n), range(half, half + n)


def nested_query(depth):
    # depth operators: t + ( t + ( ... ( t + t ) ... ) )
    if depth < 1:
        raise ValueError("depth must be at least 1")
    parts = ["x <- "]
    parts.append("t + ( " * (depth - 1))
    parts.append("t + t")
    parts.append(" )" * (depth - 1))
    parts.append(" ;")
    return "".join(parts)


def workload(name, n):
    """Returns (shell lines, shell check lines, sql lines, sql check lines,
    expected) for one workload; expected tells the runner what to expect.
    limit_check says how the limit's result is counted (None: the limit only
    echoes this workload's statements, so it has no row)."""
    expected = {"workload": name, "n": n, "limit_check": "show"}
    if name == "load":
        shell = list(shell_load("t", range(n)))
        sql = list(sql_load("t", range(n)))
        expected.update(rows=n, dbms_check="show", floor_rows=n, sql_check="count")
        return shell, shell + ["SHOW t ;"], sql, sql + ["SELECT count(*) FROM t;"], expected
    if name in ("load2", "union", "diff"):
        a, b = two_tables(n)
        shell = list(shell_load("a", a)) + list(shell_load("b", b))
        sql = list(sql_load("a", a)) + list(sql_load("b", b))
        rows = 2 * n
        target = None
        if name == "union":
            shell.append("u <- a + b ;")
            sql.append("CREATE TABLE u AS SELECT * FROM a UNION SELECT * FROM b;")
            rows, target = n + n // 2 + (n % 2), "u"
        elif name == "diff":
            shell.append("d <- a - b ;")
            sql.append("CREATE TABLE d AS SELECT * FROM a EXCEPT SELECT * FROM b;")
            rows, target = n // 2, "d"
        if target is not None:
            expected.update(limit_check=None)
        if target is None:
            shell_check = shell + ["SHOW a ;"]
            sql_check = sql + ["SELECT (SELECT count(*) FROM a) + (SELECT count(*) FROM b);"]
            # Counted from a alone in the shell; b is loaded by the same code.
            expected.update(rows=rows, dbms_check="show", dbms_rows=n)
        else:
            shell_check = shell + ["SHOW %s ;" % target]
            sql_check = sql + ["SELECT count(*) FROM %s;" % target]
            expected.update(rows=rows, dbms_check="show")
        expected.update(floor_rows=2 * n, sql_check="count")
        return shell, shell_check, sql, sql_check, expected
    if name == "cross":
        m = max(1, int(round(math.sqrt(n))))
        shell = list(shell_load("a", range(m))) + list(shell_load("b", range(m, 2 * m)))
        shell += ["c <- a * b ;", "SHOW c ;"]
        sql = list(sql_load("a", range(m))) + list(sql_load("b", range(m, 2 * m)))
        sql += [
            "CREATE TABLE c AS SELECT a.id AS id, a.name AS name, b.id AS id2, b.name AS name2"
            " FROM a, b;",
            "SELECT * FROM c;",
        ]
        expected.update(rows=m * m, side=m, dbms_check="show", floor_rows=2 * m, sql_check="lines")
        return shell, shell, sql, sql, expected
    if name == "nested":
        shell = list(shell_load("t", range(2))) + [nested_query(n)]
        # sqlite3 has no equivalent: it caps a compound SELECT at 500 terms
        # and an expression at 1000 levels.
        expected.update(
            rows=2, depth=n, dbms_check="show", floor_rows=2, sql_check=None, limit_check=None
        )
        return shell, shell + ["SHOW x ;"], None, None, expected
    if name == "show":
        shell = list(shell_load("t", range(n))) + ["SHOW t ;"]
        sql = list(sql_load("t", range(n))) + ["SELECT * FROM t;"]
        expected.update(rows=n, dbms_check="show", floor_rows=n, sql_check="lines")
        return shell, shell, sql, sql, expected
    if name == "show5":
        shell = list(shell_load("t", range(n))) + ["SHOW t ;"] * SHOWS
        sql = list(sql_load("t", range(n))) + ["SELECT * FROM t;"] * SHOWS
        expected.update(
            rows=n, dbms_check="show", floor_rows=n, sql_check="lines", sql_rows=SHOWS * n
        )
        return shell, shell, sql, sql, expected
    if name == "closes":
        # N tables, then N CLOSEs in the order of creation; the check shows
        # three of the closed names, none of which may still be a table.
        names = ["t%d" % i for i in range(n)]
        shell = [CREATE_ONE.format(t=t) for t in names] + [CLOSE.format(t=t) for t in names]
        asked = sorted({names[0], names[n // 2], names[-1]}, key=names.index)
        check = shell + ["SHOW %s ;" % t for t in asked]
        expected.update(
            rows=0,
            dbms_check="absent",
            asked=asked,
            floor_rows=0,
            sql_check=None,
            limit_check="lines",
            check_lines=len(check),
        )
        return shell, check, None, None, expected
    if name == "save":
        shell = list(shell_load("t", range(n))) + ["SAVE s-%d ;" % n]
        sql = list(sql_load("t", range(n))) + [".once s-%d.dump.sql" % n, ".dump"]
        expected.update(
            rows=n,
            dbms_check="file",
            file="s-%d.txt" % n,
            file_lines=n + 1,
            floor_rows=n,
            sql_check="dumpfile",
            sql_file="s-%d.dump.sql" % n,
            limit_check=None,
        )
        return shell, shell, sql, sql, expected
    if name == "open":
        shell = ["OPEN s-%d ;" % n]
        expected.update(
            rows=n, dbms_check="show", floor_rows=n, sql_check="count", limit_check=None
        )
        sql = [".read s-%d.sql" % n]
        sql_check = sql + ["SELECT count(*) FROM t;"]
        return shell, shell + ["SHOW t ;"], sql, sql_check, expected
    raise ValueError("unknown workload " + name)


WORKLOADS = suite.ORDER


def write_lines(path, lines):
    with open(path, "w", encoding="ascii", newline="\n") as f:
        for line in lines:
            f.write(line)
            f.write("\n")


def in_transaction(lines):
    return ["BEGIN;"] + list(lines) + ["COMMIT;"]


def generate(name, n, outdir):
    os.makedirs(outdir, exist_ok=True)
    shell, shell_check, sql, sql_check, expected = workload(name, n)
    stem = os.path.join(outdir, "%s-%d" % (name, n))
    write_lines(stem + ".dbms", shell)
    write_lines(stem + ".check.dbms", shell_check)
    if sql is not None:
        # Dot-commands and the final reads stay outside the transaction.
        body = [line for line in sql if not line.startswith(".") and not line.startswith("SELECT")]
        tail = [line for line in sql if line.startswith(".") or line.startswith("SELECT")]
        check_tail = [
            line for line in sql_check if line.startswith(".") or line.startswith("SELECT")
        ]
        write_lines(stem + ".sql", sql)
        write_lines(stem + ".check.sql", sql_check)
        if name == "open":
            # The tx variant replays a file that has the transaction in it.
            tx = [".read s-%d.tx.sql" % n]
            write_lines(stem + ".tx.sql", tx)
            write_lines(stem + ".check.tx.sql", tx + ["SELECT count(*) FROM t;"])
        else:
            write_lines(stem + ".tx.sql", in_transaction(body) + tail)
            write_lines(stem + ".check.tx.sql", in_transaction(body) + check_tail)
    if name == "open":
        write_lines(os.path.join(outdir, "s-%d.txt" % n), shell_load("t", range(n)))
        write_lines(os.path.join(outdir, "s-%d.sql" % n), sql_load("t", range(n)))
        write_lines(
            os.path.join(outdir, "s-%d.tx.sql" % n), in_transaction(sql_load("t", range(n)))
        )
    with open(stem + ".json", "w", encoding="ascii") as f:
        json.dump(expected, f)
    return expected


def main(argv):
    if len(argv) != 4 or argv[1] not in WORKLOADS:
        sys.stderr.write("usage: gen.py {%s} N OUTDIR\n" % ",".join(WORKLOADS))
        return 2
    generate(argv[1], int(argv[2]), argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
