"""The inputs of the side-by-side run (peers.py): the sizes, and for each size
the CSV files of the two tables, the shell's scripts and sqlite3's scripts,
generated once into a directory and reused by later runs.
"""

import os
import shutil
from dataclasses import dataclass

import gen

WORKLOADS = ("load", "union", "diff")
# Timed, but only for the peak memory of the tables that union and diff load.
BASELINE = "load2"
# The table each workload's result is.
TARGET_TABLE = {"load": "t", "load2": "b", "union": "u", "diff": "d"}


def parse_size(text):
    """'10M', '300k' or '2000' as a number of rows."""
    text = text.strip()
    scale = {"k": 1000, "K": 1000, "m": 1000000, "M": 1000000}.get(text[-1:], 1)
    digits = text[:-1] if scale != 1 else text
    if not digits.isdigit() or int(digits) <= 0:
        raise ValueError("not a size: %r" % text)
    return int(digits) * scale


def size_name(n):
    if n % 1000000 == 0:
        return "%dM" % (n // 1000000)
    if n % 1000 == 0:
        return "%dk" % (n // 1000)
    return str(n)


@dataclass(frozen=True)
class Inputs:
    """The files of one size, in the inputs directory."""

    directory: str
    n: int

    def path(self, name):
        return os.path.join(self.directory, name % self.n)

    @property
    def a_csv(self):
        return self.path("a-%d.csv")

    @property
    def b_csv(self):
        return self.path("b-%d.csv")

    def script(self, workload):
        return self.path(workload + "-%d.dbms")

    def sql(self, workload, check):
        return self.path(workload + ("-%d.check.sql" if check else "-%d.sql"))


def write_atomically(path, write):
    """Calls write(file) into a temporary file renamed to path when done, so
    an interrupted generation is never mistaken for a finished one."""
    if os.path.exists(path):
        return
    temporary = path + ".part"
    with open(temporary, "w", encoding="ascii", newline="\n") as f:
        write(f)
    os.replace(temporary, path)


def write_rows(f, fmt, table, ids, chunk=500000):
    for start in range(ids.start, ids.stop, chunk):
        stop = min(start + chunk, ids.stop)
        f.write("".join(fmt.format(t=table, i=i) for i in range(start, stop)))


def write_load(f, table, ids):
    f.write(gen.CREATE_ONE.format(t=table) + "\n")
    write_rows(f, gen.INSERT + "\n", table, ids)


def sqlite_lines(workload, inputs):
    def load(table, csv):
        return [gen.SQL_CREATE.format(t=table), ".import --csv %s %s" % (csv, table)]
    if workload == "load":
        return load("t", inputs.a_csv)
    lines = load("a", inputs.a_csv) + load("b", inputs.b_csv)
    if workload == "union":
        lines.append("CREATE TABLE u AS SELECT * FROM a UNION SELECT * FROM b;")
    elif workload == "diff":
        lines.append("CREATE TABLE d AS SELECT * FROM a EXCEPT SELECT * FROM b;")
    return lines


def needed(workloads, tools):
    """The kinds of input the tools need for the workloads: CSV files, the
    shell's scripts (those of load2 for the baseline run of dbms too), sqlite3's
    scripts. At 100M the whole set would take about 45 GB."""
    scripts = set(workloads) if any(t.startswith(("dbms", "floor")) for t in tools) else set()
    if "dbms" in tools and {"union", "diff"} & set(workloads):
        scripts.add(BASELINE)
    return {"csv": bool({"duckdb", "sqlite3", "sort"} & set(tools)), "scripts": scripts,
            "sql": set(workloads) if "sqlite3" in tools else set()}


def write_two_loads(f, a, b, statement=None):
    write_load(f, "a", a)
    write_load(f, "b", b)
    if statement:
        f.write(statement + "\n")


def generate(directory, n, workloads, tools):
    """Writes what is missing of the inputs of size n that the tools need for
    the workloads; returns them."""
    os.makedirs(directory, exist_ok=True)
    inputs = Inputs(directory, n)
    need = needed(workloads, tools)
    a, b = gen.two_tables(n)
    csv = "{i},name{i}\n"
    if need["csv"]:
        write_atomically(inputs.a_csv, lambda f: write_rows(f, csv, "", a))
        write_atomically(inputs.b_csv, lambda f: write_rows(f, csv, "", b))
    if "load" in need["scripts"]:
        write_atomically(inputs.script("load"), lambda f: write_load(f, "t", range(n)))
    if BASELINE in need["scripts"]:
        write_atomically(inputs.script(BASELINE), lambda f: write_two_loads(f, a, b))
    for workload, statement in (("union", "u <- a + b ;"), ("diff", "d <- a - b ;")):
        path = inputs.script(workload)
        if workload not in need["scripts"] or os.path.exists(path):
            continue
        if os.path.exists(inputs.script(BASELINE)):
            # A copy of the two loads is faster than writing them again.
            shutil.copyfile(inputs.script(BASELINE), path + ".part")
            with open(path + ".part", "a", encoding="ascii") as f:
                f.write(statement + "\n")
            os.replace(path + ".part", path)
        else:
            write_atomically(path, lambda f: write_two_loads(f, a, b, statement))
    for workload in need["sql"]:
        lines = sqlite_lines(workload, inputs)
        count = "SELECT count(*) FROM %s;" % TARGET_TABLE[workload]
        write_atomically(inputs.sql(workload, False), lambda f: f.write("\n".join(lines) + "\n"))
        write_atomically(inputs.sql(workload, True),
                         lambda f: f.write("\n".join(lines + [count]) + "\n"))
    return inputs


def expected_rows(workload, n):
    return {"load": n, "load2": n, "union": n + n // 2 + n % 2, "diff": n // 2}[workload]
