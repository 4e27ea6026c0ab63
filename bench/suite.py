"""The workloads of the suite: their order, sizes, time limits and run counts."""

from dataclasses import dataclass
from typing import Tuple

# Longest check run before a tool is given up on for a workload and size.
CHECK_TIMEOUT = 600


@dataclass(frozen=True)
class Workload:
    name: str
    description: str
    sizes: Tuple[int, ...] = (10000, 100000, 1000000)
    quick_sizes: Tuple[int, ...] = (10000, 100000)
    check_timeout: int = CHECK_TIMEOUT

    def sizes_for(self, quick):
        return self.quick_sizes if quick else self.sizes


# In the order they run; open needs nothing of save (its fixture is generated)
# but reads best after it in the table.
WORKLOADS = [
    Workload("load", "CREATE TABLE, then N INSERT lines"),
    Workload("load2", "two N-row tables a, b sharing half their rows (baseline of union, diff)"),
    Workload("union", "load2, then u <- a + b ;"),
    Workload("diff", "load2, then d <- a - b ;"),
    Workload("cross", "two sqrt(N)-row tables, c <- a * b ; then SHOW c ; (N result rows)"),
    Workload("nested", "a 2-row table, then x <- t + ( t + ( ... ) ) ; nested N levels"),
    Workload("show", "load, then SHOW t ;"),
    Workload("show5", "load, then SHOW t ; five times"),
    Workload("save", "load, then SAVE of the N+1-line session"),
    Workload("open", "OPEN of an N+1-line file (the lines of load)"),
    # A shell whose CLOSE rebuilds its name index takes 6 s at 10k tables and
    # half an hour at 100k: the time limit lets such a run finish all the same.
    Workload(
        "closes",
        "N tables (CREATE TABLE), then N CLOSEs of them; N is the number of tables",
        sizes=(1000, 10000, 100000),
        quick_sizes=(1000, 10000),
        check_timeout=60,
    ),
]
BY_NAME = {w.name: w for w in WORKLOADS}
ORDER = [w.name for w in WORKLOADS]

# A tool whose check run took longer than this gets fewer timed runs, so
# that one slow tool cannot take the suite's whole budget.
SLOW_CHECK = 3.0
TIMED_BUDGET = 40.0


def work_rows(expected):
    """Rows the workload handles, for rows/s and bytes per row."""
    name, n = expected["workload"], expected["n"]
    if name in ("load2", "union", "diff"):
        return 2 * n
    if name == "cross":
        return expected["rows"]
    return n


def timed_runs(n, fast, quick, check_seconds):
    """(runs, warmup runs) for the timed runs of one tool.

    The shell, the floor and the limit take a fraction of sqlite3's time, so
    they get more runs for the same budget; medians damp a busy machine. At 1M
    rows sqlite3 takes 5 to 30 s a run, 5 to 40 times dbms's time: one timed
    run after its check run, no warmup, keeps a full run near 20 minutes."""
    if quick:
        runs = 5 if fast else 3
    elif fast:
        runs = {10000: 15, 100000: 10}.get(n, 7)
    else:
        runs = 3 if n < 1000000 else 1
    warmup = 1 if fast or n < 1000000 else 0
    if check_seconds and check_seconds > SLOW_CHECK:
        runs = max(1, min(runs, int(TIMED_BUDGET / check_seconds)))
        warmup = 0
    return runs, warmup


def pair_rounds(quick):
    return 9 if quick else 11
