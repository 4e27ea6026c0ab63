"""The tools of the benchmark suite: how each is run and how its result of a
check script is counted.

- dbms: the shell under test.
- floor: bench/floor.cpp, the least any shell does per line (echo, keep the
  line and the INSERT values as strings).
- limit: ../shared/bench/limit.cpp, the least a shell that keeps its whole
  input can do (an arena, values as views, one write(2) buffer) with a minimal
  column store; built here at run time, never copied into the project.
- sqlite3 autocommit, and inside BEGIN/COMMIT.
"""

import os
import re
import subprocess
from dataclasses import dataclass
from typing import Callable, Optional, Tuple


@dataclass(frozen=True)
class Count:
    """Rows found by a check and rows expected; note replaces "WRONG ..."."""

    got: Optional[int]
    want: Optional[int]
    note: Optional[str] = None


@dataclass(frozen=True)
class CheckOutput:
    """What a check run left: its standard output and error, and its directory."""

    out_path: str
    stderr: bytes
    work: str


@dataclass(frozen=True)
class Tool:
    name: str
    argv: Tuple[str, ...]
    suffix: str  # of its scripts: WORKLOAD-N[.check]SUFFIX
    fast: bool  # timed beside dbms, with more runs
    counts: Callable[[dict, CheckOutput], Count]
    # The key of gen.py's expectations that says how to check this tool;
    # None there means the tool has no row for the workload ("n/a").
    check_key: str
    missing: str = ""  # why the tool cannot run in this suite, if it cannot

    def script(self, stem, check):
        return stem + (".check" if check else "") + self.suffix

    def applies_to(self, expected):
        return expected.get(self.check_key) is not None


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def shown_tables(data):
    """(name, rows) of every table shown: the values of its first column."""
    out = []
    for block in data.split(b"Command: SHOW\n")[1:]:
        lines = block.split(b"\n")
        # table rule / name / column rule / column / type / blank / values
        name = lines[1] if len(lines) > 1 else b""
        try:
            i = lines.index(b"-------------", 1)
        except ValueError:
            out.append((name.decode(errors="replace"), None))
            continue
        i += 4
        count = 0
        while i < len(lines) and lines[i] != b"-------------":
            count += 1
            i += 1
        out.append((name.decode(errors="replace"), count))
    return out


def last_show_rows(path):
    data = read_bytes(path)
    at = data.rfind(b"Command: SHOW\n")
    return shown_tables(data[at:])[0][1] if at >= 0 else None


def count_lines(path):
    return read_bytes(path).count(b"\n")


def last_number(path):
    lines = [x for x in read_bytes(path).split(b"\n") if x.strip()]
    try:
        return int(lines[-1])
    except (IndexError, ValueError):
        return None


def dbms_counts(expected, out):
    kind = expected["dbms_check"]
    if kind == "file":
        return Count(count_lines(os.path.join(out.work, expected["file"])), expected["file_lines"])
    if kind == "absent":
        # Every name asked for must show the empty display of a missing table.
        shown = shown_tables(read_bytes(out.out_path))
        if len(shown) != len(expected["asked"]):
            return Count(None, 0)
        return Count(sum(1 for name, _ in shown if name in expected["asked"]), 0)
    return Count(last_show_rows(out.out_path), expected.get("dbms_rows", expected["rows"]))


def floor_counts(expected, out):
    lines = [x for x in read_bytes(out.out_path).split(b"\n") if x.strip()]
    m = re.match(rb"floor: (\d+) lines (\d+) rows", lines[-1]) if lines else None
    got = int(m.group(2)) if m else None
    if expected["workload"] == "save":
        lines = count_lines(os.path.join(out.work, expected["file"]))
        if lines != expected["file_lines"]:
            return Count(got, expected["floor_rows"], "file has %d lines" % lines)
    return Count(got, expected["floor_rows"])


def limit_counts(expected, out):
    if expected["limit_check"] == "lines":
        m = re.search(rb"lines=(\d+)", out.stderr)
        return Count(int(m.group(1)) if m else None, expected["check_lines"])
    return Count(last_show_rows(out.out_path), expected.get("dbms_rows", expected["rows"]))


def sqlite_counts(expected, out):
    kind = expected["sql_check"]
    if kind == "count":
        got = last_number(out.out_path)
    elif kind == "lines":
        got = count_lines(out.out_path)
    else:
        got = read_bytes(os.path.join(out.work, expected["sql_file"])).count(b"\nINSERT INTO")
    return Count(got, expected.get("sql_rows", expected["rows"]))


def build_limit(source, build_dir, name="limit", flags=("-O2",)):
    """Compiles the limit (or another program beside the shell, `name`) from
    its source where it lies; returns (path, why not) with path None when
    there is none to run."""
    binary = os.path.join(build_dir, "bench", name)
    if not os.path.exists(source):
        return None, "%s not measured: %s not found" % (name, source)
    if os.path.exists(binary) and os.path.getmtime(binary) >= os.path.getmtime(source):
        return binary, ""
    os.makedirs(os.path.dirname(binary), exist_ok=True)
    proc = subprocess.run(
        ["g++"] + list(flags) + ["-std=c++20", "-o", binary, source], capture_output=True,
        text=True
    )
    if proc.returncode != 0:
        return None, "%s not measured: %s does not build: %s" % (
            name, source, (proc.stderr.strip().splitlines() or ["?"])[0])
    return binary, ""


def make_tools(build_dir, limit_source):
    """The tools in the order of the table's rows."""
    limit, why = build_limit(limit_source, build_dir)
    sqlite = ("sqlite3", "-batch", ":memory:")
    return [
        Tool("dbms", (os.path.join(build_dir, "dbms"),), ".dbms", True, dbms_counts, "dbms_check"),
        Tool("limit", (limit,) if limit else (), ".dbms", True, limit_counts, "limit_check", why),
        Tool("floor", (os.path.join(build_dir, "bench", "floor"),), ".dbms", True, floor_counts,
             "floor_rows"),
        Tool("sqlite3", sqlite, ".sql", False, sqlite_counts, "sql_check"),
        Tool("sqlite3-tx", sqlite, ".tx.sql", False, sqlite_counts, "sql_check"),
    ]


def by_name(tools):
    return {t.name: t for t in tools}
