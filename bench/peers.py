"""The side-by-side run at large sizes: the shell beside the floor and the
peers that can be installed here, for load, union and diff, from a file and
from a pipe.

    bash bench/run.sh --sizes 1M,10M,30M [--only load,union,diff] [--runs 5]

The shell and the floor (../shared/bench/limit-mapped.cpp, built with the
shell's optimisation flags) read the script as a file on standard input
(dbms, floor) and through a pipe, `cat script | ...` (dbms-pipe, floor-pipe).

The peers:
- duckdb: DuckDB through its npm package @duckdb/node-api, driven by
  bench/duckdb_peer.cjs with two threads, loading the same rows from CSV files;
- sqlite3: `.import --csv` of the same files into :memory:, then the same
  CREATE TABLE ... AS SELECT ... UNION / EXCEPT;
- sort: `LC_ALL=C sort -u` of the two CSV files (union), and `comm -23` of the
  two files each sorted by `LC_ALL=C sort` in the same run (diff).

Every run is pinned with taskset to the same two cores. For each workload and
size every tool is checked once (the rows of its result counted), then timed
in rounds: each round runs every tool once, in an order that turns from round
to round, so that a busy spell of the shared machine falls on all of them.
Peak memory is the maximum resident set size of the run as /usr/bin/time
reports it from wait4 (the largest process of a pipeline). A tool whose first timed run takes longer
than SLOW_RUN seconds gets no more runs than fit in SLOW_BUDGET.

The inputs (peer_inputs.py) are generated once into WORK/inputs and reused by
later runs; the records of each (workload, size) are kept in WORK/peers.json,
replaced when that workload and size is measured again, so sizes can be run
separately.
"""

import datetime
import json
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import asdict, dataclass, field
from typing import List, Optional, Tuple

from peer_inputs import BASELINE, TARGET_TABLE, WORKLOADS, expected_rows, generate, size_name

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = ("dbms", "dbms-pipe", "floor", "floor-pipe", "duckdb", "sqlite3", "sort")
# The tools that read the shell's script, and whether through a pipe.
SCRIPT_READERS = {"dbms": False, "dbms-pipe": True, "floor": False, "floor-pipe": True}
# Tools whose check run is the timed run with a count of the result at the end.
COUNTED_AFTER = ("duckdb", "sqlite3")
RUNS = 5
SLOW_RUN = 30.0
SLOW_BUDGET = 90.0
# Longest single run before it is given up (a 30M-row union in sqlite3 takes minutes).
RUN_TIMEOUT = 1800
# A value of the name column as the shell shows it (the column's own name is
# "name"): the check counts these rows.
NAME_ROW = "name[0-9][0-9]*"


# ------------------------------------------------------------------ tools


@dataclass(frozen=True)
class Setup:
    """Where the binaries and the DuckDB package are, and the pinned cores."""

    dbms: str
    floor: Optional[str]
    duckdb_dir: str
    cpus: str

    def missing(self, tool):
        """Why tool cannot run here, or ""."""
        if tool.startswith("floor") and not self.floor:
            return "floor not built"
        if tool == "duckdb" and not os.path.isdir(
                os.path.join(self.duckdb_dir, "node_modules", "@duckdb", "node-api")):
            return "@duckdb/node-api not installed in %s" % self.duckdb_dir
        if tool == "duckdb" and not shutil.which("node"):
            return "node not found"
        return ""


def applies(tool, workload):
    if tool == "sort":
        return workload in ("union", "diff")
    return True


@dataclass(frozen=True)
class Command:
    argv: Tuple[str, ...]
    stdin: Optional[str] = None


def command(setup, tool, workload, inputs, check=False):
    """How tool runs workload; a check run's standard output ends with the
    number of rows of the result."""
    if tool in SCRIPT_READERS:
        binary = setup.dbms if tool.startswith("dbms") else setup.floor
        if not check and SCRIPT_READERS[tool]:
            return Command(("bash", "-c", 'cat "$1" | "$0"', binary, inputs.script(workload)))
        if not check:
            return Command((binary,), inputs.script(workload))
        # The script and a SHOW of the result through a pipe; the rows of its
        # name column counted (no echoed line looks like a name).
        pipeline = ('set -o pipefail; { cat "$1"; echo "SHOW $2 ;"; } | "$0"'
                    ' | LC_ALL=C grep -c -x "%s"' % NAME_ROW)
        return Command(("bash", "-c", pipeline, binary, inputs.script(workload),
                        TARGET_TABLE[workload]))
    if tool == "duckdb":
        argv = ("node", os.path.join(HERE, "duckdb_peer.cjs"), setup.duckdb_dir, workload,
                inputs.a_csv, inputs.b_csv)
        return Command(argv + (("--check",) if check else ()))
    if tool == "sqlite3":
        return Command(("sqlite3", "-batch", ":memory:"), inputs.sql(workload, check))
    if workload == "union":
        text = 'sort -u "$0" "$1"'
    else:
        # Both inputs sorted in the same run; wait collects the sorts.
        text = 'comm -23 <(sort "$0") <(sort "$1"); wait'
    if check:
        text = "{ %s; } | wc -l" % text
    return Command(("bash", "-c", "export LC_ALL=C; " + text, inputs.a_csv, inputs.b_csv))


def tool_label(tool, workload):
    if tool == "sort":
        return "comm -23" if workload == "diff" else "sort -u"
    return tool


# ------------------------------------------------------------------- runs


@dataclass(frozen=True)
class Ran:
    wall: float
    cpu: float
    peak_kb: int
    status: int
    output: bytes = b""


def pinned(setup, argv, report):
    # /usr/bin/time forks the run from a small process: a child forked by
    # this script would count its size at the fork in its peak.
    return ["/usr/bin/time", "-f", "%M", "-o", report, "taskset", "-c", setup.cpus] + list(argv)


def read_peak(report):
    try:
        with open(report) as f:
            words = f.read().split()
    except OSError:
        return 0
    return int(words[-1]) if words and words[-1].isdigit() else 0


def run_once(setup, cmd, cwd, capture=False, timeout=RUN_TIMEOUT):
    """One run pinned to the cores, with its wall and CPU time (from wait4)
    and its peak resident memory; output to /dev/null unless captured."""
    report = os.path.join(cwd, "peak.txt")
    stdin = open(cmd.stdin, "rb") if cmd.stdin else subprocess.DEVNULL
    out = subprocess.PIPE if capture else subprocess.DEVNULL
    started = time.perf_counter()
    try:
        proc = subprocess.Popen(pinned(setup, cmd.argv, report), stdin=stdin, stdout=out,
                                stderr=subprocess.DEVNULL, cwd=cwd, start_new_session=True)
    finally:
        if cmd.stdin:
            stdin.close()
    timer = threading.Timer(timeout, lambda: os.killpg(proc.pid, signal.SIGKILL))
    timer.start()
    output = proc.stdout.read() if capture else b""
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - started
    timer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if capture:
        proc.stdout.close()
    return Ran(wall, usage.ru_utime + usage.ru_stime, read_peak(report), proc.returncode,
               output)


def check(setup, tool, workload, inputs, cwd):
    """("ok" or why the tool's result is not the expected one, the run)."""
    ran = run_once(setup, command(setup, tool, workload, inputs, check=True), cwd, capture=True)
    lines = ran.output.split()
    got = lines[-1].decode(errors="replace") if lines else "nothing"
    want = expected_rows(workload, inputs.n)
    if got == str(want) and ran.status == 0:
        return "ok", ran
    return "WRONG: %s rows, expected %d (exit %d)" % (got, want, ran.status), ran


@dataclass
class ToolRuns:
    tool: str
    check: str
    walls: List[float] = field(default_factory=list)
    cpus: List[float] = field(default_factory=list)
    peaks_kb: List[int] = field(default_factory=list)
    input_bytes: int = 0


@dataclass
class Measurement:
    """Every tool on one workload and size, the rounds interleaved."""

    workload: str
    n: int
    commit: str
    when: str
    cpus: str
    load_average: str
    tools: List[ToolRuns]

    def by_tool(self):
        return {t.tool: t for t in self.tools}


def order_of(round_index, count):
    start = round_index % count
    order = [(start + k) % count for k in range(count)]
    return order[::-1] if round_index % 2 else order


def record(result, ran):
    result.walls.append(ran.wall)
    result.cpus.append(ran.cpu)
    result.peaks_kb.append(ran.peak_kb)


def slow_runs(runs, first):
    """How many timed runs a tool gets whose first run took first seconds."""
    return runs if first <= SLOW_RUN else max(1, min(runs, int(SLOW_BUDGET / first)))


def measure(setup, workload, inputs, cwd, runs, tools, commit):
    results = []
    for tool in tools:
        if not applies(tool, workload):
            continue
        result = ToolRuns(tool, setup.missing(tool))
        if not result.check:
            result.check, ran = check(setup, tool, workload, inputs, cwd)
            if result.check == "ok" and tool in COUNTED_AFTER and ran.wall > SLOW_RUN:
                # The check differs from the timed run by a count of the result:
                # a slow tool's check serves as its first timed run.
                record(result, ran)
        if tool in SCRIPT_READERS:
            result.input_bytes = os.path.getsize(inputs.script(workload))
        results.append(result)
        sys.stderr.write("peers %-6s %5s %-8s %s\n"
                         % (workload, size_name(inputs.n), tool, result.check))
    timed = [r for r in results if r.check == "ok"]
    allowed = {r.tool: slow_runs(runs, r.walls[0]) if r.walls else runs for r in timed}
    for i in range(runs if timed else 0):
        for k in order_of(i, len(timed)):
            r = timed[k]
            if len(r.walls) >= allowed[r.tool]:
                continue
            ran = run_once(setup, command(setup, r.tool, workload, inputs), cwd)
            if ran.status != 0:
                r.check = "exit %d in a timed run" % ran.status
                allowed[r.tool] = 0
                continue
            record(r, ran)
            if len(r.walls) == 1:
                allowed[r.tool] = slow_runs(runs, ran.wall)
    sys.stderr.write("peers %-6s %5s  %s\n" % (workload, size_name(inputs.n), "  ".join(
        "%s %.3fs" % (r.tool, sorted(r.walls)[len(r.walls) // 2]) for r in timed if r.walls)))
    return Measurement(workload, inputs.n, commit,
                       datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"),
                       setup.cpus, load_average(), results)


def load_average():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def idle_cpus(count=2, seconds=1.0):
    """The count cores that were idlest over a short look at /proc/stat."""
    def sample():
        times = {}
        with open("/proc/stat") as f:
            for line in f:
                parts = line.split()
                if parts[0].startswith("cpu") and parts[0] != "cpu":
                    values = [int(x) for x in parts[1:]]
                    times[int(parts[0][3:])] = (values[3] + values[4], sum(values))
        return times
    allowed = os.sched_getaffinity(0)
    before = sample()
    time.sleep(seconds)
    after = sample()

    def busy(cpu):
        idle = after[cpu][0] - before[cpu][0]
        total = after[cpu][1] - before[cpu][1]
        return 1.0 - idle / total if total else 1.0
    chosen = sorted((c for c in after if c in allowed and c in before), key=busy)[:count]
    return ",".join(str(c) for c in sorted(chosen))


# ---------------------------------------------------------------- records


def records_path(work):
    return os.path.join(work, "peers.json")


def load_records(work):
    """The measurements kept from earlier runs, by (workload, n)."""
    try:
        with open(records_path(work)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    out = {}
    for m in data:
        m["tools"] = [ToolRuns(**t) for t in m["tools"]]
        measurement = Measurement(**m)
        out[(measurement.workload, measurement.n)] = measurement
    return out


def save_records(work, records):
    rank = WORKLOADS + (BASELINE,)
    ordered = sorted(records.values(), key=lambda m: (m.n, rank.index(m.workload)))
    with open(records_path(work), "w") as f:
        json.dump([asdict(m) for m in ordered], f, indent=1)


def measure_all(setup, work, sizes, workloads, runs, commit, tools=TOOLS):
    """Measures each workload at each size and merges the records into
    WORK/peers.json; returns all records kept."""
    records = load_records(work)
    cwd = os.path.join(work, "runs")
    os.makedirs(cwd, exist_ok=True)
    for n in sizes:
        sys.stderr.write("peers: inputs of %s rows\n" % size_name(n))
        inputs = generate(os.path.join(work, "inputs"), n, workloads, tools)
        baseline_done = False
        for workload in workloads:
            records[(workload, n)] = measure(setup, workload, inputs, cwd, runs, tools, commit)
            if workload in ("union", "diff") and not baseline_done:
                # One run of the shell on the two loads alone: what union and diff add.
                records[(BASELINE, n)] = measure(setup, BASELINE, inputs, cwd, 1, ("dbms",),
                                                 commit)
                baseline_done = True
            save_records(work, records)
    return records


def median(values):
    values = sorted(values)
    if not values:
        return None
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else (values[mid - 1] + values[mid]) / 2


def round_ratios(measurement, tool, reference="dbms"):
    """tool's time over reference's, round by round (the rounds both ran)."""
    runs = measurement.by_tool()
    if tool not in runs or reference not in runs:
        return []
    return [t / r for t, r in zip(runs[tool].walls, runs[reference].walls)]
