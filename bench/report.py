"""Writes results.md, results.png and the README's copy of the targets."""

import datetime
import os
import platform
import subprocess

import peers
import suite
from targets import fmt, ratio

HERE = os.path.dirname(os.path.abspath(__file__))
# Workloads whose rows get the bytes-per-row column.
LOADS = ("load", "load2")
# One colour per tool in every panel of the plot.
COLOURS = {"dbms": "#9400d3", "limit": "#009e73", "floor": "#56b4e9", "sqlite3": "#e69f00",
           "sqlite3-tx": "#d55e00"}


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


def micro_summary(build):
    micro = os.path.join(build, "bench", "micro")
    if not os.path.exists(micro):
        return ["(bench/micro not built: Google Benchmark missing)"]
    proc = subprocess.run(
        [micro, "--benchmark_min_time=0.1"], capture_output=True, text=True, timeout=1800
    )
    return [" ".join(line.split()[:3]) for line in proc.stdout.splitlines()
            if line.startswith("BM_")]


def write_plot(runs, tools, work, out):
    data_dir = os.path.join(work, "plot")
    os.makedirs(data_dir, exist_ok=True)
    names = [w for w in suite.ORDER if any(r.workload == w for r in runs)]
    sizes = sorted({r.n for r in runs})
    gp = [
        "set terminal pngcairo size 1500,1600 font ',10'",
        "set output '%s'" % os.path.join(out, "results.png"),
        "set multiplot layout 4,3 title 'Whole-process time against N (log-log)'",
        "set logscale xy",
        "set xlabel 'N'",
        "set ylabel 'median s'",
        "set key top left",
        "set grid",
        "set xrange [%g:%g]" % (sizes[0] / 1.5, sizes[-1] * 1.5),
    ]
    for w in names:
        series = []
        for index, tool in enumerate(tools):
            pts = sorted((r.n, r.median) for r in runs
                         if r.workload == w and r.tool == tool.name and r.median is not None)
            if not pts:
                continue
            path = os.path.join(data_dir, "%s-%s.dat" % (w, tool.name))
            with open(path, "w") as f:
                for n, t in pts:
                    f.write("%d %g\n" % (n, t))
            series.append("'%s' using 1:2 with linespoints lc rgb '%s' pt %d title '%s'"
                          % (path, COLOURS.get(tool.name, "black"), index + 1, tool.name))
        gp.append("set title '%s'" % w)
        if series:
            gp.append("plot " + ", ".join(series))
    gp.append("unset multiplot")
    script = os.path.join(data_dir, "plot.gp")
    with open(script, "w") as f:
        f.write("\n".join(gp) + "\n")
    subprocess.run(["gnuplot", script], check=True)


def met_cell(t):
    if t.met is None:
        return "–"
    if t.met:
        return "yes"
    if t.missed_by is None:
        return "**no** (no figure)"
    return "**no** (off by %.2fx)" % t.missed_by


def target_lines(targets_list):
    lines = [
        "| target | measured (wall) | same on cpu time | limit | met | detail |",
        "|---|---|---|---|---|---|",
    ]
    for t in targets_list:
        lines.append("| %s | %s | %s | %s | %s | %s |" % (
            t.name, fmt(t.figure, 2), fmt(t.cpu, 2), t.limit, met_cell(t), t.detail))
    return lines


def run_lines(runs):
    lines = [
        "| workload | N | tool | median s | spread s | runs | cpu s | peak MB | bytes/row |"
        " rows/s | x limit | x floor | x sqlite3 | x sqlite3 tx | check |",
        "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|",
    ]
    medians = {(r.workload, r.n, r.tool): r.median for r in runs}
    for r in runs:
        med, t = r.median, r.timing

        def x(tool):
            return fmt(ratio(med, medians.get((r.workload, r.n, tool))), 2)
        per_row = r.bytes_per_row() if r.workload in LOADS else None
        lines.append("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                     % (
                         r.workload,
                         r.n,
                         r.tool,
                         fmt(med),
                         "%.3f–%.3f" % (t.min, t.max) if t else "–",
                         t.runs if t else "–",
                         fmt(t.cpu if t else None),
                         fmt(r.peak_kb and r.peak_kb / 1024, 1),
                         fmt(per_row, 0),
                         "–" if not med else "{:,.0f}".format(r.work_rows / med),
                         x("limit"),
                         x("floor"),
                         x("sqlite3"),
                         x("sqlite3-tx"),
                         r.check,
                     ))
    return lines


def write_markdown(runs, targets_list, micro, command, elapsed, out, notes):
    lines = [
        "# Benchmark results",
        "",
        "Written by `%s` on %s UTC, commit %s, in %.0f s."
        % (
            command,
            datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"),
            git_rev(),
            elapsed,
        ),
        "Machine: %s. Times are whole processes, output to /dev/null; spread is"
        " min–max over the timed runs; cpu is the mean user+system time; peak is the"
        " maximum resident set size from `/usr/bin/time -v`; bytes/row (loads only) is the"
        " peak less the size of the script read, over the rows loaded. Ratios divide this"
        " row's median by the limit's, the floor's and sqlite3's (autocommit, and inside"
        " BEGIN/COMMIT) for the same workload and N." % machine(),
    ]
    lines += [""] + ["Note: " + n for n in notes] if notes else []
    lines += ["", "## Targets", ""] + target_lines(targets_list)
    lines += [
        "",
        "Ratios between workloads or tools come from runs interleaved round by round"
        " (pairs back to back in alternating order; medians of the per-pair ratios), so"
        " that a busy spell of the shared machine falls on all runs of a round; the"
        " growth, sqlite3 and baseline ratios come from the medians of the table below."
        " \"before\" is bench/baseline.json: dbms's medians in the results committed"
        " before the zero-copy work; medians of two runs hours apart on a shared machine"
        " differ by 10-30% with no change at all.",
        "",
        "## Whole-process runs",
        "",
    ]
    lines += run_lines(runs)
    lines += ["", "Workloads:", ""]
    for w in suite.WORKLOADS:
        lines.append("- `%s`: %s." % (w.name, w.description))
    lines += [
        "",
        "sqlite3 has no row for `nested`: it caps a compound SELECT at 500 terms and an"
        " expression at 1000 levels, nor for `closes`. The floor does no relational work,"
        " so its rows for union, diff and cross only show the cost of reading their"
        " scripts. The limit keeps tables and does cross products and SHOW, and only"
        " echoes every other statement; it has no row where the workload's work lies in"
        " those (union, diff, nested, save, open), and in `closes` its row is the cost of"
        " the CREATEs and of reading the CLOSE lines.",
        "",
        "## Micro-benchmarks (bench/micro, fitted complexity)",
        "",
        "```",
    ]
    lines += micro
    lines += ["```", "", "![time against N](results.png)", ""]
    path = os.path.join(out, "results.md")
    kept = ""
    if os.path.exists(path):
        with open(path) as f:
            kept = peers_block(f.read())
    with open(path, "w") as f:
        f.write("\n".join(lines + ([kept, ""] if kept else [])))
    return lines


def update_readme(lines, out):
    """Copies the targets of a full run into the README between its markers."""
    readme = os.path.join(out, "README.md")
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


# The peers' section of results.md: written by a run with --sizes, kept by the
# other runs.
PEERS_BEGIN, PEERS_END = "<!-- peers -->", "<!-- end of peers -->"


def peers_block(text):
    if PEERS_BEGIN not in text or PEERS_END not in text:
        return ""
    _, rest = text.split(PEERS_BEGIN, 1)
    return PEERS_BEGIN + rest.split(PEERS_END, 1)[0] + PEERS_END


def peer_run_lines(measurement):
    lines = [
        "| workload | tool | median s | max/min | runs | cpu s | x dbms | peak MB | bytes/row"
        " | check |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    rows_loaded = {"load": 1, "load2": 2}.get(measurement.workload)
    for r in measurement.tools:
        med = peers.median(r.walls)
        peak = max(r.peaks_kb) if r.peaks_kb else None
        per_row = peak * 1024 / (rows_loaded * measurement.n) if peak and rows_loaded else None
        lines.append("| %s | %s | %s | %s | %d | %s | %s | %s | %s | %s |" % (
            measurement.workload, peers.tool_label(r.tool, measurement.workload), fmt(med),
            fmt(max(r.walls) / min(r.walls), 2) if len(r.walls) > 1 else "–", len(r.walls),
            fmt(peers.median(r.cpus)), fmt(peers.median(peers.round_ratios(measurement, r.tool)),
                                           2),
            fmt(peak and peak / 1024, 1), fmt(per_row, 0), r.check))
    return lines


def peer_lines(records, targets_list, command, elapsed):
    lines = [
        PEERS_BEGIN,
        "## Beside the peers at large sizes",
        "",
        "Last written by `%s` on %s UTC, in %.0f s (each size keeps the rows of the run that"
        " last measured it; its heading says when, on which commit and cores)." % (
            command,
            datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M"), elapsed),
        "Every run pinned with taskset to two cores; rounds interleaved (each round runs every"
        " tool once, the order turning from round to round); median s and max/min over the"
        " timed runs; cpu is the median user+system time; x dbms is the median over the rounds"
        " of this tool's time over the shell's in the same round; peak is the largest maximum"
        " resident set size that wait4 reported over the runs (of the largest process of a"
        " pipeline); bytes/row (loads) is that peak over the rows loaded, the kept log and"
        " the input included. dbms and the floor (`limit-mapped.cpp`, built with the shell's flags)"
        " read the shell's script, as a file on standard input and, as dbms-pipe and"
        " floor-pipe, through a pipe (`cat script |`); duckdb (two threads,"
        " `@duckdb/node-api`), sqlite3 (`.import --csv`) and sort/comm read the same rows as"
        " two CSV files. comm's time includes sorting both inputs. load2 (the two loads of"
        " union and diff alone) is run once, for what union and diff add to the peak.",
        "",
        "### Targets at ten and thirty million rows",
        "",
    ]
    lines += target_lines(targets_list)
    for n in sorted({n for _, n in records}):
        rows = [m for (w, k), m in records.items() if k == n]
        rows.sort(key=lambda m: (peers.WORKLOADS + (peers.BASELINE,)).index(m.workload))
        first = rows[0]
        lines += ["", "### %s rows" % peers.size_name(n), "",
                  "Measured %s UTC, commit %s, cores %s, load average %s (of %d cores)." % (
                      first.when, first.commit, first.cpus, first.load_average,
                      os.cpu_count() or 0), ""]
        for m in rows:
            body = peer_run_lines(m)
            lines += body if m is first else body[2:]
    lines.append(PEERS_END)
    return lines


def write_peers(records, targets_list, command, elapsed, out):
    """Puts the peers' section into results.md, replacing the one there."""
    path = os.path.join(out, "results.md")
    text = ""
    if os.path.exists(path):
        with open(path) as f:
            text = f.read()
    block = "\n".join(peer_lines(records, targets_list, command, elapsed))
    old = peers_block(text)
    text = text.replace(old, block) if old else text.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w") as f:
        f.write(text)
