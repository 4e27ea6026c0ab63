#!/usr/bin/env python3
"""Runs the whole-process benchmarks and writes results.md and results.png.

Called by bench/run.sh, which installs the tools and builds first:

    python3 bench/runner.py --build BUILD_DIR --work WORK_DIR [--quick]

For every workload and size it generates the scripts (gen.py), then for each
tool (tools.py: dbms, the limit, the floor, sqlite3 autocommit, sqlite3 inside
BEGIN/COMMIT):

1. a check run of the script with its check statement, whose output (or the
   file it wrote) must hold the expected number of rows;
2. a run under /usr/bin/time -v for the peak resident memory (for sqlite3,
   the check run gives it);
3. the timed runs, the fast tools of one workload and size in one hyperfine
   call and sqlite3's in another, output sent to /dev/null.

A tool that fails its check, or runs past the time limit, is not timed, and
the table says why. Then come the interleaved runs of the targets that compare
two runs (groups.py), the targets (targets.py) and the report (report.py).
Standard library only.
"""

import argparse
import json
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402
import groups  # noqa: E402
import measure  # noqa: E402
import peer_inputs  # noqa: E402
import peer_targets  # noqa: E402
import peers  # noqa: E402
import report  # noqa: E402
import suite  # noqa: E402
import targets  # noqa: E402
import tools as toolbox  # noqa: E402
from records import Extras, Run, from_json, to_json  # noqa: E402

DEFAULT_LIMIT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "shared", "bench",
                             "limit.cpp")
# The floor of the peers' run, built with the shell's Release flags.
DEFAULT_FLOOR = os.path.join(os.path.dirname(DEFAULT_LIMIT), "limit-mapped.cpp")
FLOOR_FLAGS = ("-O3", "-DNDEBUG")


def measure_size(workload, n, tools, args, timed_out):
    """Checks and times every tool on one workload and size; timed_out holds
    the tools that ran past the limit at a smaller size, which are skipped."""
    expected = gen.generate(workload.name, n, args.work)
    stem = os.path.join(args.work, "%s-%d" % (workload.name, n))
    rows, settings = [], {}
    for tool in tools:
        if tool.name in timed_out:
            checked = measure.Checked("skipped: timed out at a smaller N", None)
        else:
            checked = measure.check(tool, expected, stem, args.work, workload.check_timeout,
                                    with_peak=not tool.fast)
        if checked.note.startswith("timeout"):
            timed_out.add(tool.name)
        script = tool.script(stem, check=False)
        input_bytes = os.path.getsize(script) if os.path.exists(script) else 0
        run = Run(workload.name, n, tool.name, checked.note, checked.seconds,
                  suite.work_rows(expected), input_bytes, checked.peak_kb)
        if checked.note == "ok":
            if tool.fast:
                run.peak_kb = measure.peak_kb(tool, stem, args.work, workload.check_timeout)
            key = (tool.fast,) + suite.timed_runs(n, tool.fast, args.quick, checked.seconds)
            settings.setdefault(key, []).append(tool)
        rows.append(run)
    sys.stderr.write("%-7s %8d  %s\n" % (
        workload.name, n, "  ".join("%s:%s" % (r.tool, r.check) for r in rows)))
    by_tool = {r.tool: r for r in rows}
    for (_fast, runs, warmup), group in sorted(settings.items(), key=lambda kv: not kv[0][0]):
        for name, timing in measure.hyperfine(group, stem, args.work, runs, warmup).items():
            by_tool[name].timing = timing
    timed = [r for r in rows if r.timing]
    if timed:
        sys.stderr.write("         %s\n" % "  ".join(
            "%s %.3fs" % (r.tool, r.median) for r in timed))
    return rows


def run_table(args, tools, workloads):
    runs = []
    for workload in workloads:
        timed_out = set()
        for n in workload.sizes_for(args.quick):
            runs += measure_size(workload, n, tools, args, timed_out)
    return runs


def dbms_extras(args, tools, names):
    """write(2) calls of load and show, and their output sizes (SHOW's bytes
    are those of show less those of load), at the largest size."""
    extras = Extras()
    dbms = toolbox.by_name(tools)["dbms"].argv[0]
    top = suite.BY_NAME["load"].sizes_for(args.quick)[-1]
    for name in ("load", "show"):
        if name not in names:
            continue
        script = os.path.join(args.work, "%s-%d.dbms" % (name, top))
        extras.writes[name] = measure.syscall_writes(dbms, script, args.work)
    if "show" in names:
        for name in ("show", "load"):
            script = os.path.join(args.work, "%s-%d.dbms" % (name, top))
            if not os.path.exists(script):
                gen.generate(name, top, args.work)
            extras.output_bytes[name] = measure.output_bytes(dbms, script, args.work)
    return extras


def command_line(args):
    words = ["bash bench/run.sh"]
    if args.quick:
        words.append("--quick")
    if args.only:
        words.append("--only " + args.only)
    return " ".join(words)


def parse_args():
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
    p.add_argument("--sizes", help="comma-separated sizes (1M,10M,30M): run the shell beside"
                   " the peers (peers.py) for load, union and diff instead of the table")
    p.add_argument("--runs", type=int, default=peers.RUNS,
                   help="timed rounds of the peers' run (default %(default)s)")
    p.add_argument("--tools", default=",".join(peers.TOOLS),
                   help="the tools of the peers' run (default %(default)s)")
    p.add_argument("--cpus", default=os.environ.get("DBMS_BENCH_CPUS"),
                   help="the two cores the peers' run is pinned to (default: the idlest two)")
    p.add_argument("--limit-source", default=os.environ.get("DBMS_BENCH_LIMIT", DEFAULT_LIMIT),
                   help="the limit's source, compiled at run time (default %(default)s)")
    p.add_argument("--floor-source", default=os.environ.get("DBMS_BENCH_FLOOR", DEFAULT_FLOOR),
                   help="the peers' run's floor, compiled at run time (default %(default)s)")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    args.work = os.path.abspath(args.work)
    args.out = os.path.abspath(args.out)
    return args


def run_peers(args, started):
    """The shell beside the peers at the sizes asked for; the records merge
    with those of earlier runs in BUILD/bench-peers, results.md gets their
    section."""
    names = args.only.split(",") if args.only else list(peers.WORKLOADS)
    unknown = [w for w in names if w not in peers.WORKLOADS]
    tools = args.tools.split(",")
    unknown += [t for t in tools if t not in peers.TOOLS]
    sizes = [peer_inputs.parse_size(s) for s in args.sizes.split(",")]
    if unknown:
        sys.stderr.write("the peers' run has no workload or tool: %s\n" % ", ".join(unknown))
        return 2
    floor, why = toolbox.build_limit(args.floor_source, args.build, "limit-mapped", FLOOR_FLAGS)
    if why:
        sys.stderr.write(why + "\n")
    setup = peers.Setup(os.path.join(args.build, "dbms"), floor,
                        os.path.join(args.build, "peers"), args.cpus or peers.idle_cpus())
    sys.stderr.write("peers: pinned to cores %s\n" % setup.cpus)
    work = os.path.join(args.build, "bench-peers")
    records = peers.measure_all(setup, work, sizes, [w for w in peers.WORKLOADS if w in names],
                                args.runs, report.git_rev(), [t for t in peers.TOOLS if t in tools])
    rows = peer_targets.evaluate_peers(records)
    words = "bash bench/run.sh --sizes " + args.sizes
    if args.only:
        words += " --only " + args.only
    report.write_peers(records, rows, words, time.monotonic() - started, args.out)
    for t in rows:
        sys.stderr.write("%-66s %8s  %-6s %s  %s\n" % (
            t.name, targets.fmt(t.figure, 2), t.limit, report.met_cell(t), t.detail))
    return 0


def main():
    args = parse_args()
    started = time.monotonic()
    if args.sizes:
        return run_peers(args, started)
    names = args.only.split(",") if args.only else suite.ORDER
    unknown = [w for w in names if w not in suite.BY_NAME]
    if unknown:
        sys.stderr.write("unknown workload(s): %s\n" % ", ".join(unknown))
        return 2
    workloads = [suite.BY_NAME[w] for w in suite.ORDER if w in names]
    saved = os.path.join(args.work, "results.json")
    if args.reuse:
        with open(saved) as f:
            runs, extras = from_json(json.load(f))
    else:
        if os.path.isdir(args.work):
            shutil.rmtree(args.work)
        os.makedirs(args.work)
    tools = toolbox.make_tools(args.build, args.limit_source)
    notes = [t.missing for t in tools if t.missing]
    for note in notes:
        sys.stderr.write(note + "\n")
    if not args.reuse:
        runs = run_table(args, tools, workloads)
        extras = dbms_extras(args, tools, names)
    top = suite.BY_NAME["load"].sizes_for(args.quick)[-1]
    extras.groups = groups.run_groups(names, toolbox.by_name(tools), top, args.work,
                                      suite.pair_rounds(args.quick))
    with open(saved, "w") as f:
        json.dump(to_json(runs, extras), f, indent=1)
    targets_list = targets.evaluate(runs, extras, args.quick, {t.name for t in tools if t.missing})
    micro = [] if args.no_micro else report.micro_summary(args.build)
    report.write_plot(runs, tools, args.work, args.out)
    lines = report.write_markdown(runs, targets_list, micro, command_line(args),
                                  time.monotonic() - started, args.out, notes)
    if not args.quick and not args.only:
        report.update_readme(lines, args.out)
    for t in targets_list:
        sys.stderr.write("%-60s %8s  %-12s %s  %s\n" % (
            t.name, targets.fmt(t.figure, 2), t.limit, report.met_cell(t), t.detail))
    return 0


if __name__ == "__main__":
    sys.exit(main())
