#!/usr/bin/env python3
"""Runs the whole-process benchmarks and writes results.md and results.png.

Called by bench/run.sh, which installs the tools and builds first:

    python3 bench/runner.py --build BUILD_DIR --work WORK_DIR [--quick]

For every workload and size it generates the scripts (gen.py), then for each
tool (dbms, the floor, sqlite3 autocommit, sqlite3 inside BEGIN/COMMIT):

1. a check run of the script with its check statement, whose output (or the
   file it wrote) must hold the expected number of rows;
2. a run under /usr/bin/time -v for the peak resident memory;
3. the timed runs, all tools of one workload and size in one hyperfine call,
   output sent to /dev/null.

A tool that fails its check, or runs past the time limit, is not timed, and
the table says why. Standard library only.
"""

import argparse
import datetime
import json
import os
import platform
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402

TOOLS = ["dbms", "floor", "sqlite3", "sqlite3-tx"]
# Workloads in the order they run; open needs nothing of save (its fixture is
# generated) but reads best after it in the table.
ORDER = ["load", "load2", "union", "diff", "cross", "nested", "show", "save", "open"]
DESCRIPTION = {
    "load": "CREATE TABLE, then N INSERT lines",
    "load2": "two N-row tables a, b sharing half their rows (baseline of union, diff)",
    "union": "load2, then u <- a + b ;",
    "diff": "load2, then d <- a - b ;",
    "cross": "two sqrt(N)-row tables, c <- a * b ; then SHOW c ; (N result rows)",
    "nested": "a 2-row table, then x <- t + ( t + ( ... ) ) ; nested N levels",
    "show": "load, then SHOW t ;",
    "save": "load, then SAVE of the N+1-line session",
    "open": "OPEN of an N+1-line file (the lines of load)",
}
CHECK_TIMEOUT = 600


def work_rows(expected):
    name, n = expected["workload"], expected["n"]
    if name in ("load2", "union", "diff"):
        return 2 * n
    if name == "cross":
        return expected["rows"]
    return n


def script_for(tool, stem, check):
    suffix = ".check" if check else ""
    if tool in ("dbms", "floor"):
        return stem + suffix + ".dbms"
    if tool == "sqlite3":
        return stem + suffix + ".sql"
    return stem + suffix + ".tx.sql"


def argv_for(tool, bins):
    if tool == "dbms":
        return [bins["dbms"]]
    if tool == "floor":
        return [bins["floor"]]
    return ["sqlite3", "-batch", ":memory:"]


def count_show_rows(path):
    """Rows of the last table shown: the values of its first column."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.rfind(b"Command: SHOW\n")
    if at < 0:
        return None
    lines = data[at:].split(b"\n")
    # Command: SHOW / table rule / name / column rule / column / type / blank
    try:
        i = lines.index(b"-------------", 1)
    except ValueError:
        return None
    i += 4
    count = 0
    while i < len(lines) and lines[i] != b"-------------":
        count += 1
        i += 1
    return count


def count_lines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def last_number(path):
    with open(path, "rb") as f:
        lines = [x for x in f.read().split(b"\n") if x.strip()]
    try:
        return int(lines[-1])
    except (IndexError, ValueError):
        return None


def floor_rows(path):
    with open(path, "rb") as f:
        lines = [x for x in f.read().split(b"\n") if x.strip()]
    m = re.match(rb"floor: (\d+) lines (\d+) rows", lines[-1]) if lines else None
    return int(m.group(2)) if m else None


def check(tool, expected, stem, work, bins):
    """Runs the check script once; returns (rows found, rows expected, seconds,
    note)."""
    out_path = os.path.join(work, "out-%s.txt" % tool)
    script = script_for(tool, stem, check=True)
    if tool.startswith("sqlite3") and expected["sql_check"] is None:
        return None, None, None, "n/a"
    started = time.monotonic()
    try:
        with open(script, "rb") as stdin, open(out_path, "wb") as stdout:
            proc = subprocess.run(
                argv_for(tool, bins),
                stdin=stdin,
                stdout=stdout,
                stderr=subprocess.PIPE,
                cwd=work,
                timeout=CHECK_TIMEOUT,
            )
    except subprocess.TimeoutExpired:
        return None, None, CHECK_TIMEOUT, "timeout > %d s" % CHECK_TIMEOUT
    seconds = time.monotonic() - started
    if proc.returncode != 0:
        return None, None, seconds, "exit %d" % proc.returncode
    if tool == "floor":
        got, want = floor_rows(out_path), expected["floor_rows"]
        if expected["workload"] == "save":
            lines = count_lines(os.path.join(work, expected["file"]))
            if lines != expected["file_lines"]:
                return got, want, seconds, "file has %d lines" % lines
    elif tool == "dbms":
        if expected["dbms_check"] == "file":
            got, want = count_lines(os.path.join(work, expected["file"])), expected["file_lines"]
        else:
            got, want = count_show_rows(out_path), expected.get("dbms_rows", expected["rows"])
    else:
        kind = expected["sql_check"]
        if kind == "count":
            got = last_number(out_path)
        elif kind == "lines":
            got = count_lines(out_path)
        else:
            with open(os.path.join(work, expected["sql_file"]), "rb") as f:
                got = f.read().count(b"\nINSERT INTO")
        want = expected["rows"]
    note = "ok" if got == want else "WRONG: %s rows, expected %s" % (got, want)
    return got, want, seconds, note


def peak_kb(tool, stem, work, bins):
    report = os.path.join(work, "time-v.txt")
    with open(script_for(tool, stem, check=False), "rb") as stdin:
        subprocess.run(
            ["/usr/bin/time", "-v", "-o", report] + argv_for(tool, bins),
            stdin=stdin,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            cwd=work,
            timeout=CHECK_TIMEOUT,
        )
    with open(report) as f:
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    return int(m.group(1)) if m else None


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def hyperfine(tools, stem, work, bins, runs, warmup):
    out = os.path.join(work, "hyperfine.json")
    argv = ["hyperfine", "--runs", str(runs), "--warmup", str(warmup), "--style", "none"]
    argv += ["--export-json", out]
    for tool in tools:
        cmd = " ".join(shell_quote(a) for a in argv_for(tool, bins))
        cmd += " < " + shell_quote(script_for(tool, stem, check=False))
        argv += ["-n", tool, cmd]
    proc = subprocess.run(argv, cwd=work, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.stderr.write(proc.stdout + proc.stderr)
        raise RuntimeError("hyperfine failed")
    with open(out) as f:
        data = json.load(f)
    result = {}
    for entry in data["results"]:
        times = entry["times"]
        result[entry["command"]] = {
            "median": statistics.median(times),
            "min": min(times),
            "max": max(times),
            "stddev": statistics.stdev(times) if len(times) > 1 else 0.0,
            "runs": len(times),
            "cpu": entry.get("user", 0.0) + entry.get("system", 0.0),
        }
    return result


def output_bytes(binary, script, work):
    """How many bytes binary writes to standard output for script."""
    out = os.path.join(work, "output-bytes.txt")
    with open(script, "rb") as stdin, open(out, "wb") as stdout:
        subprocess.run([binary], stdin=stdin, stdout=stdout, cwd=work)
    return os.path.getsize(out)


def syscall_writes(bins, script, work):
    """write(2) calls of dbms on one script, with output to /dev/null."""
    report = os.path.join(work, "strace.txt")
    with open(script, "rb") as stdin:
        subprocess.run(
            ["strace", "-f", "-c", "-e", "trace=write", "-o", report, bins["dbms"]],
            stdin=stdin,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            cwd=work,
        )
    with open(report) as f:
        for line in f:
            parts = line.split()
            if parts and parts[-1] == "write":
                return int(parts[3])
    return None


def run_all(args):
    bins = {
        "dbms": os.path.join(args.build, "dbms"),
        "floor": os.path.join(args.build, "bench", "floor"),
    }
    sizes = [10000, 100000] if args.quick else [10000, 100000, 1000000]
    # The shell and the floor take a fraction of sqlite3's time, so they get
    # more runs for the same budget; medians damp a busy machine.
    if args.quick:
        runs_for = lambda n, fast: 5 if fast else 3  # noqa: E731
    else:
        runs_for = lambda n, fast: {10000: 15, 100000: 10}.get(n, 7) if fast else 3  # noqa: E731
    workloads = args.only.split(",") if args.only else ORDER
    results = []
    for name in workloads:
        for n in sizes:
            stem_dir = args.work
            expected = gen.generate(name, n, stem_dir)
            stem = os.path.join(stem_dir, "%s-%d" % (name, n))
            timed = []
            rows = {}
            for tool in TOOLS:
                got, want, seconds, note = check(tool, expected, stem, args.work, bins)
                entry = {
                    "workload": name,
                    "n": n,
                    "tool": tool,
                    "check": note,
                    "check_seconds": seconds,
                    "work_rows": work_rows(expected),
                }
                if note == "ok":
                    entry["peak_kb"] = peak_kb(tool, stem, args.work, bins)
                    timed.append(tool)
                rows[tool] = entry
                results.append(entry)
            sys.stderr.write(
                "%-7s %8d  %s\n"
                % (name, n, "  ".join("%s:%s" % (t, rows[t]["check"]) for t in TOOLS))
            )
            if timed:
                times = {}
                for fast in (True, False):
                    group = [t for t in timed if (t in ("dbms", "floor")) == fast]
                    if group:
                        warmup = 1 if fast or n < 1000000 else 0
                        times.update(
                            hyperfine(group, stem, args.work, bins, runs_for(n, fast), warmup)
                        )
                for tool in timed:
                    rows[tool].update(times[tool])
                sys.stderr.write(
                    "         %s\n"
                    % "  ".join("%s %.3fs" % (t, rows[t]["median"]) for t in timed)
                )
    extra = {}
    top = sizes[-1]
    for name in ("load", "show"):
        if args.only and name not in workloads:
            continue
        script = os.path.join(args.work, "%s-%d.dbms" % (name, top))
        extra["writes_" + name] = syscall_writes(bins, script, args.work)
    if not args.only or "show" in workloads:
        # Bytes written by SHOW: the output of show less that of load.
        for name in ("show", "load"):
            script = os.path.join(args.work, "%s-%d.dbms" % (name, top))
            extra[name + "_bytes"] = output_bytes(bins["dbms"], script, args.work)
    return results, extra, sizes


def timed_run(argv, script, work):
    """Wall and CPU seconds of one run, output to /dev/null."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    with open(script, "rb") as stdin:
        subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, cwd=work, check=True)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


# Targets that compare two runs: each pair runs back to back, in alternating
# order, so that a busy spell of the machine falls on both of its runs.
# (name, base workload, base tool, measured workload, measured tool)
PAIRS = [
    ("load-vs-floor", "load", "floor", "load", "dbms"),
    ("union", "load2", "dbms", "union", "dbms"),
    ("diff", "load2", "dbms", "diff", "dbms"),
    ("nested", "load", "dbms", "nested", "dbms"),
    ("open", "load", "dbms", "open", "dbms"),
    ("save", "load", "dbms", "save", "dbms"),
    ("show", "load", "dbms", "show", "dbms"),
]


def quartiles(values):
    values = sorted(values)
    if len(values) < 4:
        return values[0], values[-1]
    q = statistics.quantiles(values, n=4)
    return q[0], q[2]


def run_pairs(args, bins, top, pairs_runs):
    out = {}
    for name, base_w, base_t, w, t in PAIRS:
        base = os.path.join(args.work, "%s-%d" % (base_w, top))
        meas = os.path.join(args.work, "%s-%d" % (w, top))
        if not (os.path.exists(base + ".dbms") and os.path.exists(meas + ".dbms")):
            continue
        if w == "open":
            gen.generate("open", top, args.work)
        walls, cpus = [], []
        for i in range(pairs_runs):
            order = [(0, base_t, base), (1, t, meas)]
            if i % 2:
                order.reverse()
            got = {}
            for key, tool, stem in order:
                got[key] = timed_run(argv_for(tool, bins), stem + ".dbms", args.work)
            walls.append((got[0][0], got[1][0]))
            cpus.append((got[0][1], got[1][1]))
        ratio_w = [m / b for b, m in walls]
        ratio_c = [m / b for b, m in cpus]
        out[name] = {
            "base_median": statistics.median(b for b, _ in walls),
            "median": statistics.median(m for _, m in walls),
            "ratio": statistics.median(ratio_w),
            "ratio_q": quartiles(ratio_w),
            "cpu_ratio": statistics.median(ratio_c),
            # Best of each side: the runs least disturbed by the machine.
            "min_ratio": min(m for _, m in walls) / min(b for b, _ in walls),
            "runs": pairs_runs,
        }
        sys.stderr.write(
            "pair %-14s %s: %.3f s vs %.3f s, ratio %.3f (cpu %.3f)\n"
            % (name, top, out[name]["median"], out[name]["base_median"], out[name]["ratio"],
               out[name]["cpu_ratio"])
        )
    return out


def find(results, workload, n, tool):
    for r in results:
        if r["workload"] == workload and r["n"] == n and r["tool"] == tool:
            return r
    return None


def median_of(results, workload, n, tool):
    r = find(results, workload, n, tool)
    return r.get("median") if r else None


def fmt(x, digits=3):
    return "–" if x is None else ("%.*f" % (digits, x))


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def targets(results, extra, sizes):
    """The targets of the performance issue, each with its measured figure:
    (target, figure, cpu figure, limit, met, detail)."""
    top = sizes[-1]
    prev = sizes[-2]
    pairs = extra.get("pairs", {})
    m = lambda w, n=top, t="dbms": median_of(results, w, n, t)  # noqa: E731
    out = []

    def add(name, figure, limit, met, detail="", cpu=None):
        out.append((name, figure, cpu, limit, met, detail))

    def pair_detail(p, what):
        lo, hi = p["ratio_q"]
        return ("%s %.3f s vs %.3f s, median of %d pairs, ratio quartiles %.2f–%.2f,"
                " ratio of the fastest runs %.2f") % (
            what, p["median"], p["base_median"], p["runs"], lo, hi, p["min_ratio"])

    p = pairs.get("load-vs-floor")
    if p:
        add("load %d: dbms / floor" % top, p["ratio"], "<= 1.3", p["ratio"] <= 1.3,
            pair_detail(p, "dbms"), p["cpu_ratio"])
    r = ratio(m("load", t="sqlite3-tx"), m("load"))
    add("load %d: sqlite3 (BEGIN/COMMIT) / dbms" % top, r, ">= 4", r is not None and r >= 4,
        "medians %s s / %s s" % (fmt(m("load", t="sqlite3-tx")), fmt(m("load"))))
    for op in ("union", "diff"):
        p = pairs.get(op)
        if p:
            add("%s %d: added time / load of both tables" % (op, top), p["ratio"] - 1,
                "<= 0.3", p["ratio"] - 1 <= 0.3, pair_detail(p, op + " workload over load2"),
                p["cpu_ratio"] - 1)
    for w in ORDER:
        r = ratio(m(w), m(w, prev))
        add("%s: time at %d / time at %d" % (w, top, prev), r,
            "<= %.0f" % (1.1 * top / prev), r is not None and r <= 1.1 * top / prev,
            "medians %s s / %s s" % (fmt(m(w)), fmt(m(w, prev))))
    p = pairs.get("nested")
    if p:
        add("nested %d levels / load %d rows" % (top, top), p["ratio"],
            "well under 1 (read as <= 0.5)", p["ratio"] <= 0.5, pair_detail(p, "nested"),
            p["cpu_ratio"])
    p = pairs.get("open")
    if p:
        add("OPEN %d lines / piping them" % top, p["ratio"], "<= 1.2", p["ratio"] <= 1.2,
            pair_detail(p, "open"), p["cpu_ratio"])
    p = pairs.get("save")
    if p:
        add("SAVE %d-line log: added time / load" % top, p["ratio"] - 1, "<= 0.2",
            p["ratio"] - 1 <= 0.2, pair_detail(p, "save workload over load"),
            p["cpu_ratio"] - 1)
    pk = find(results, "load", top, "dbms")
    pf = find(results, "load", top, "floor")
    r = ratio(pk and pk.get("peak_kb"), pf and pf.get("peak_kb"))
    add("peak memory, load %d: dbms / floor" % top, r, "<= 1.5", r is not None and r <= 1.5,
        "%s MB vs %s MB" % (fmt(pk and pk.get("peak_kb") and pk["peak_kb"] / 1024, 1),
                            fmt(pf and pf.get("peak_kb") and pf["peak_kb"] / 1024, 1)))
    writes = extra.get("writes_show")
    if writes and extra.get("show_bytes"):
        per = extra["show_bytes"] / writes
        p = pairs.get("show")
        detail = "%d write(2) calls for %.1f MB" % (writes, extra["show_bytes"] / 1e6)
        if p:
            added = p["median"] - p["base_median"]
            shown = extra["show_bytes"] - extra.get("load_bytes", 0)
            detail += "; SHOW adds %.3f s for %.1f MB (%s MB/s)" % (
                added, shown / 1e6, fmt(shown / added / 1e6, 0) if added > 0 else "–")
        add("SHOW %d rows: bytes per write(2)" % top, per, ">= 4096 (no flush per line)",
            per >= 4096, detail)
    return out


def machine():
    cpu = platform.processor() or ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores, %s" % (cpu, os.cpu_count() or 0, platform.platform())


def git_rev():
    try:
        return subprocess.run(
            ["git", "-C", HERE, "rev-parse", "--short", "HEAD"],
            capture_output=True,
            text=True,
        ).stdout.strip()
    except OSError:
        return "?"


def micro_summary(args):
    micro = os.path.join(args.build, "bench", "micro")
    if not os.path.exists(micro):
        return ["(bench/micro not built: Google Benchmark missing)"]
    proc = subprocess.run(
        [micro, "--benchmark_min_time=0.1"], capture_output=True, text=True, timeout=1800
    )
    lines = []
    for line in proc.stdout.splitlines():
        if line.startswith("BM_"):
            lines.append(" ".join(line.split()[:3]))
    return lines


def write_plot(results, sizes, args):
    data_dir = os.path.join(args.work, "plot")
    os.makedirs(data_dir, exist_ok=True)
    names = [w for w in ORDER if any(r["workload"] == w for r in results)]
    plot = os.path.join(args.out, "results.png")
    gp = [
        "set terminal pngcairo size 1500,1200 font ',10'",
        "set output '%s'" % plot,
        "set multiplot layout 3,3 title 'Whole-process time against N (log-log)'",
        "set logscale xy",
        "set xlabel 'N'",
        "set ylabel 'median s'",
        "set key top left",
        "set grid",
        "set xrange [%g:%g]" % (sizes[0] / 1.5, sizes[-1] * 1.5),
    ]
    for w in names:
        series = []
        for tool in TOOLS:
            pts = [
                (r["n"], r["median"])
                for r in results
                if r["workload"] == w and r["tool"] == tool and "median" in r
            ]
            if not pts:
                continue
            path = os.path.join(data_dir, "%s-%s.dat" % (w, tool))
            with open(path, "w") as f:
                for n, t in sorted(pts):
                    f.write("%d %g\n" % (n, t))
            series.append("'%s' using 1:2 with linespoints title '%s'" % (path, tool))
        gp.append("set title '%s'" % w)
        if series:
            gp.append("plot " + ", ".join(series))
    gp.append("unset multiplot")
    script = os.path.join(data_dir, "plot.gp")
    with open(script, "w") as f:
        f.write("\n".join(gp) + "\n")
    subprocess.run(["gnuplot", script], check=True)


def write_markdown(results, extra, sizes, targets_list, micro, args, elapsed):
    lines = [
        "# Benchmark results",
        "",
        "Written by `bash bench/run.sh%s` on %s UTC, commit %s, in %.0f s."
        % (
            " --quick" if args.quick else "",
            datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"),
            git_rev(),
            elapsed,
        ),
        "Machine: %s. Times are whole processes, output to /dev/null; spread is"
        " min–max over the timed runs; cpu is the mean user+system time; peak is the maximum resident set size from"
        " `/usr/bin/time -v`. Ratios divide this row's median by the floor's and"
        " sqlite3's (autocommit, and inside BEGIN/COMMIT) for the same workload and N."
        % machine(),
        "",
        "## Targets",
        "",
        "| target | measured (wall) | same on cpu time | limit | met | detail |",
        "|---|---|---|---|---|---|",
    ]
    for name, figure, cpu, limit, met, detail in targets_list:
        lines.append(
            "| %s | %s | %s | %s | %s | %s |"
            % (name, fmt(figure, 2), fmt(cpu, 2), limit, "yes" if met else "**no**", detail)
        )
    lines += [
        "",
        "Ratios between two workloads come from pairs of runs back to back in"
        " alternating order (medians of the per-pair ratios), so that a busy spell"
        " of the shared machine falls on both runs of a pair; the growth and"
        " sqlite3 ratios come from the medians of the table below.",
    ]
    lines += [
        "",
        "## Whole-process runs",
        "",
        "| workload | N | tool | median s | spread s | runs | cpu s | peak MB | rows/s |"
        " x floor | x sqlite3 | x sqlite3 tx | check |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    for r in results:
        med = r.get("median")
        floor = median_of(results, r["workload"], r["n"], "floor")
        sql = median_of(results, r["workload"], r["n"], "sqlite3")
        sqltx = median_of(results, r["workload"], r["n"], "sqlite3-tx")
        spread = (
            "%.3f–%.3f" % (r["min"], r["max"]) if med is not None else "–"
        )
        lines.append(
            "| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
            % (
                r["workload"],
                r["n"],
                r["tool"],
                fmt(med),
                spread,
                r.get("runs", "–"),
                fmt(r.get("cpu")),
                fmt(r.get("peak_kb") and r["peak_kb"] / 1024, 1),
                "–" if not med else "{:,.0f}".format(r["work_rows"] / med),
                fmt(ratio(med, floor), 2),
                fmt(ratio(med, sql), 2),
                fmt(ratio(med, sqltx), 2),
                r["check"],
            )
        )
    lines += ["", "Workloads:", ""]
    for w in ORDER:
        lines.append("- `%s`: %s." % (w, DESCRIPTION[w]))
    lines += [
        "",
        "sqlite3 has no row for `nested`: it caps a compound SELECT at 500 terms and an"
        " expression at 1000 levels. The floor does no relational work, so its rows for"
        " union, diff and cross only show the cost of reading their scripts.",
        "",
        "## Micro-benchmarks (bench/micro, fitted complexity)",
        "",
        "```",
    ]
    lines += micro
    lines += ["```", "", "![time against N](results.png)", ""]
    with open(os.path.join(args.out, "results.md"), "w") as f:
        f.write("\n".join(lines))
    if not args.quick:
        update_readme(lines, args)


def update_readme(lines, args):
    """Copies the targets of a full run into the README between its markers."""
    readme = os.path.join(args.out, "README.md")
    if not os.path.exists(readme):
        return
    begin, end = "<!-- latest targets -->", "<!-- end of latest targets -->"
    with open(readme) as f:
        text = f.read()
    if begin not in text or end not in text:
        return
    first = lines.index("## Targets") + 2
    last = lines.index("## Whole-process runs")
    block = "\n".join([lines[2], ""] + lines[first:last]).rstrip() + "\n"
    head, rest = text.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(readme, "w") as f:
        f.write(head + begin + "\n" + block + end + tail)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--out", default=HERE)
    p.add_argument("--quick", action="store_true")
    p.add_argument("--only", help="comma-separated workloads (for trying one out)")
    p.add_argument("--no-micro", action="store_true")
    p.add_argument(
        "--reuse", action="store_true", help="keep the table of the last run; redo the pairs"
    )
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)
    args.out = os.path.abspath(args.out)
    started = time.monotonic()
    saved = os.path.join(args.work, "results.json")
    if args.reuse:
        with open(saved) as f:
            data = json.load(f)
        results, extra = data["results"], data["extra"]
        sizes = data.get("sizes") or sorted({r["n"] for r in results if r["workload"] == "load"})
    else:
        if os.path.isdir(args.work):
            shutil.rmtree(args.work)
        os.makedirs(args.work)
        results, extra, sizes = run_all(args)
        with open(saved, "w") as f:
            json.dump({"results": results, "extra": extra, "sizes": sizes}, f, indent=1)
    bins = {
        "dbms": os.path.join(args.build, "dbms"),
        "floor": os.path.join(args.build, "bench", "floor"),
    }
    extra["pairs"] = run_pairs(args, bins, sizes[-1], 9 if args.quick else 11)
    targets_list = targets(results, extra, sizes)
    micro = [] if args.no_micro else micro_summary(args)
    write_plot(results, sizes, args)
    write_markdown(results, extra, sizes, targets_list, micro, args, time.monotonic() - started)
    for name, figure, _cpu, limit, met, detail in targets_list:
        sys.stderr.write(
            "%-50s %8s  %-12s %s  %s\n" % (name, fmt(figure, 2), limit, "met" if met else "NOT MET", detail)
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
