"""The performance targets, as a table: each names its figure, its limit and
how the figure comes from the run. Targets are reported, never asserted."""

import json
import os
import statistics
from dataclasses import dataclass
from typing import Callable, Optional

import suite
from records import TargetRow

HERE = os.path.dirname(os.path.abspath(__file__))
BASELINE = os.path.join(HERE, "baseline.json")


@dataclass(frozen=True)
class Figure:
    value: Optional[float]
    detail: str = ""
    cpu: Optional[float] = None


class Measured:
    """Lookups into one run's records."""

    def __init__(self, runs, extras, quick, missing):
        self.runs = {(r.workload, r.n, r.tool): r for r in runs}
        self.extras = extras
        self.quick = quick
        self.missing = missing  # tools that could not run at all

    def top(self, workload="load"):
        return suite.BY_NAME[workload].sizes_for(self.quick)[-1]

    def prev(self, workload="load"):
        return suite.BY_NAME[workload].sizes_for(self.quick)[-2]

    def run(self, workload, tool, n=None):
        return self.runs.get((workload, n or self.top(workload), tool))

    def median(self, workload, tool="dbms", n=None):
        r = self.run(workload, tool, n)
        return r.median if r else None

    def peak_kb(self, workload, tool):
        r = self.run(workload, tool)
        return r.peak_kb if r else None

    def ran(self, workload):
        return self.run(workload, "dbms") is not None

    def group(self, name):
        return self.extras.groups.get(name)


def fmt(x, digits=3):
    return "–" if x is None else ("%.*f" % (digits, x))


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def median_time(values):
    return statistics.median(values) if values else None


def quartiles(values):
    values = sorted(values)
    if len(values) < 4:
        return values[0], values[-1]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def pair_figure(g, what, minus_one):
    """The median over rounds of measured / base, for a two-member group."""
    base_w, meas_w = g.walls
    base_c, meas_c = g.cpus
    ratios = [m / b for b, m in zip(base_w, meas_w)]
    cpu = statistics.median(m / b for b, m in zip(base_c, meas_c))
    lo, hi = quartiles(ratios)
    detail = ("%s %.3f s vs %.3f s, median of %d pairs, ratio quartiles %.2f–%.2f,"
              " ratio of the fastest runs %.2f") % (
        what, median_time(meas_w), median_time(base_w), len(ratios), lo, hi,
        min(meas_w) / min(base_w))
    shift = 1 if minus_one else 0
    return Figure(statistics.median(ratios) - shift, detail, cpu - shift)


def pair_ratio(group, what):
    def compute(m):
        g = m.group(group)
        return pair_figure(g, what, False) if g else None
    return compute


def pair_added(group, what):
    def compute(m):
        g = m.group(group)
        return pair_figure(g, what, True) if g else None
    return compute


def added_ratio(group, workload, base, tool, reference):
    """What workload adds to base for tool, over what it adds for reference:
    medians over the rounds of the added times, then their ratio."""
    def compute(m):
        g = m.group(group)
        if not g:
            return None

        def added(t, series):
            return [w - b for b, w in zip(series(base + "/" + t), series(workload + "/" + t))]
        ours, theirs = added(tool, g.wall), added(reference, g.wall)
        ours_c, theirs_c = added(tool, g.cpu), added(reference, g.cpu)
        value = ratio(median_time(ours), median_time(theirs))
        detail = "%s adds %s s (%s s vs %s s), %s adds %s s (%s s vs %s s), %d rounds" % (
            tool, fmt(median_time(ours)), fmt(median_time(g.wall(workload + "/" + tool))),
            fmt(median_time(g.wall(base + "/" + tool))), reference, fmt(median_time(theirs)),
            fmt(median_time(g.wall(workload + "/" + reference))),
            fmt(median_time(g.wall(base + "/" + reference))), len(ours))
        return Figure(value, detail, ratio(median_time(ours_c), median_time(theirs_c)))
    return compute


def median_ratio(workload, top_tool, bottom_tool):
    def compute(m):
        if not m.ran(workload) or {top_tool, bottom_tool} & m.missing:
            return None
        a, b = m.median(workload, top_tool), m.median(workload, bottom_tool)
        return Figure(ratio(a, b), "medians %s s / %s s" % (fmt(a), fmt(b)))
    return compute


def peak_ratio(workload, tool, reference):
    def compute(m):
        if not m.ran(workload) or {tool, reference} & m.missing:
            return None
        a, b = m.peak_kb(workload, tool), m.peak_kb(workload, reference)
        return Figure(ratio(a, b), "%s MB vs %s MB" % (
            fmt(a and a / 1024, 1), fmt(b and b / 1024, 1)))
    return compute


def growth(workload):
    def compute(m):
        if not m.ran(workload):
            return None
        a, b = m.median(workload, n=m.top(workload)), m.median(workload, n=m.prev(workload))
        detail = "medians %s s / %s s" % (fmt(a), fmt(b))
        for n, median in ((m.top(workload), a), (m.prev(workload), b)):
            r = m.run(workload, "dbms", n)
            if median is None and r:
                detail += "; at %d: %s" % (n, r.check)
        return Figure(ratio(a, b), detail)
    return compute


def against_baseline(workload, baseline):
    """dbms's median now over its median in the results of before."""
    def compute(m):
        then = baseline.get(workload, {}).get(str(m.top(workload)))
        if not then or not m.ran(workload):
            return None
        now = m.median(workload)
        r = m.run(workload, "dbms")
        cpu = r.timing.cpu if r and r.timing else None
        return Figure(ratio(now, then["median"]), "median %s s now vs %s s then, cpu %s vs %s s"
                      % (fmt(now), fmt(then["median"]), fmt(cpu), fmt(then["cpu"])),
                      ratio(cpu, then["cpu"]))
    return compute


def closes_time(m):
    if not m.ran("closes"):
        return None
    now = m.median("closes")
    r = m.run("closes", "dbms")
    return Figure(now, "median of dbms" if now is not None else (r.check if r else ""))


def show_writes(m):
    writes = m.extras.writes.get("show")
    shown = m.extras.output_bytes.get("show")
    if not writes or not shown:
        return None
    detail = "%d write(2) calls for %.1f MB" % (writes, shown / 1e6)
    g = m.group("show")
    if g:
        added = median_time(g.wall("show/dbms")) - median_time(g.wall("load/dbms"))
        extra = shown - m.extras.output_bytes.get("load", 0)
        detail += "; SHOW adds %.3f s for %.1f MB (%s MB/s)" % (
            added, extra / 1e6, fmt(extra / added / 1e6, 0) if added > 0 else "–")
    return Figure(shown / writes, detail)


@dataclass(frozen=True)
class Target:
    name: str  # {top} is the largest size of the workload named by size_of
    op: str  # "<=" or ">="
    bound: float
    compute: Callable[[Measured], Optional[Figure]]
    limit: str = ""  # shown instead of "op bound"
    size_of: str = "load"

    def row(self, m):
        figure = self.compute(m)
        name = self.name.format(top=m.top(self.size_of), prev=m.prev(self.size_of))
        limit = self.limit or "%s %g" % (self.op, self.bound)
        if figure is None:
            return TargetRow(name, None, None, limit, None, None, "not measured in this run")
        value = figure.value
        if value is None:
            return TargetRow(name, None, figure.cpu, limit, False, None, figure.detail)
        met = value <= self.bound if self.op == "<=" else value >= self.bound
        off = None
        if not met:
            off = value / self.bound if self.op == "<=" else self.bound / value
        return TargetRow(name, value, figure.cpu, limit, met, off, figure.detail)


def load_baseline():
    try:
        with open(BASELINE) as f:
            return json.load(f)
    except OSError:
        return {"source": "", "dbms": {}}


def table(baseline):
    """The targets, in the order of the report."""
    before = baseline["dbms"]
    rows = [
        Target("load {top}: dbms / limit", "<=", 1.5,
               pair_ratio("load-vs-limit", "dbms")),
        Target("peak memory, load {top}: dbms / limit", "<=", 1.15,
               peak_ratio("load", "dbms", "limit")),
        Target("load {top}: sqlite3 (BEGIN/COMMIT) / dbms", ">=", 10,
               median_ratio("load", "sqlite3-tx", "dbms")),
        Target("cross product to {top} rows + SHOW: dbms / limit", "<=", 1.5,
               pair_ratio("cross-vs-limit", "dbms"), size_of="cross"),
        Target("peak memory, cross product to {top} rows + SHOW: dbms / limit", "<=", 1.15,
               peak_ratio("cross", "dbms", "limit"), size_of="cross"),
        Target("five SHOWs of {top} rows: time added, dbms / limit", "<=", 2,
               added_ratio("show5", "show5", "load", "dbms", "limit"), size_of="show5"),
    ]
    for op in ("union", "diff"):
        rows.append(Target("%s {top}: added time / load of both tables" % op, "<=", 0.2,
                           pair_added(op, op + " workload over load2"), size_of=op))
    rows += [
        Target("load {top}: dbms / floor", "<=", 1.3, pair_ratio("load-vs-floor", "dbms")),
        Target("peak memory, load {top}: dbms / floor", "<=", 1.5,
               peak_ratio("load", "dbms", "floor")),
    ]
    for w in suite.ORDER:
        work = suite.BY_NAME[w]
        rows.append(Target("%s: time at {top} / time at {prev}" % w, "<=",
                           round(1.1 * work.sizes[-1] / work.sizes[-2], 3), growth(w),
                           size_of=w))
    for w in suite.ORDER:
        if w in before:
            rows.append(Target("%s {top}: dbms time / before (baseline.json)" % w, "<=", 1.0,
                               against_baseline(w, before), size_of=w))
    rows += [
        Target("nested {top} levels / load {top} rows", "<=", 0.5,
               pair_ratio("nested", "nested"), "well under 1 (read as <= 0.5)"),
        Target("OPEN {top} lines / piping them", "<=", 1.2, pair_ratio("open", "open")),
        Target("SAVE {top}-line log: added time / load", "<=", 0.2,
               pair_added("save", "save workload over load")),
        Target("SHOW {top} rows: bytes per write(2)", ">=", 4096, show_writes,
               ">= 4096 (no flush per line)", size_of="show"),
        Target("{top} tables then {top} CLOSEs: dbms seconds", "<=", 0.5, closes_time,
               "well under 1 s (read as <= 0.5)", size_of="closes"),
    ]
    return rows


def evaluate(runs, extras, quick, missing=frozenset()):
    m = Measured(runs, extras, quick, set(missing))
    return [t.row(m) for t in table(load_baseline())]
