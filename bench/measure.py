"""Measuring one tool on one script: the check run, the peak memory, the timed
runs (hyperfine), and dbms's write(2) calls and output size."""

import json
import os
import re
import resource
import signal
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass
from typing import Optional

from records import Timing
from tools import CheckOutput


@dataclass(frozen=True)
class Checked:
    note: str  # "ok", "n/a", or what went wrong
    seconds: Optional[float]
    peak_kb: Optional[int] = None


def run_limited(argv, timeout, **kwargs):
    """subprocess.run with a time limit that also ends the children (the tool
    under /usr/bin/time): the run gets a process group of its own."""
    proc = subprocess.Popen(argv, start_new_session=True, **kwargs)
    try:
        _, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise
    return proc.returncode, err


def time_v(argv, report):
    return ["/usr/bin/time", "-v", "-o", report] + list(argv)


def read_peak_kb(report):
    try:
        with open(report) as f:
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    except OSError:
        return None
    return int(m.group(1)) if m else None


def check(tool, expected, stem, work, timeout, with_peak=False):
    """Runs the tool's check script once and counts its result; with_peak
    also takes the peak memory of that run."""
    if tool.missing:
        return Checked(tool.missing, None)
    if not tool.applies_to(expected):
        return Checked("n/a", None)
    out_path = os.path.join(work, "out-%s.txt" % tool.name)
    report = os.path.join(work, "time-v-check.txt")
    argv = time_v(tool.argv, report) if with_peak else list(tool.argv)
    started = time.monotonic()
    try:
        with open(tool.script(stem, check=True), "rb") as stdin, open(out_path, "wb") as stdout:
            status, err = run_limited(argv, timeout, stdin=stdin, stdout=stdout,
                                      stderr=subprocess.PIPE, cwd=work)
    except subprocess.TimeoutExpired:
        return Checked("timeout > %d s" % timeout, timeout)
    seconds = time.monotonic() - started
    if status != 0:
        return Checked("exit %d" % status, seconds)
    count = tool.counts(expected, CheckOutput(out_path, err, work))
    if count.note:
        note = count.note
    elif count.got == count.want:
        note = "ok"
    else:
        note = "WRONG: %s rows, expected %s" % (count.got, count.want)
    return Checked(note, seconds, read_peak_kb(report) if with_peak else None)


def peak_kb(tool, stem, work, timeout):
    """Maximum resident set size of one run of the timed script."""
    report = os.path.join(work, "time-v.txt")
    if os.path.exists(report):
        os.remove(report)
    try:
        with open(tool.script(stem, check=False), "rb") as stdin:
            run_limited(time_v(tool.argv, report), timeout, stdin=stdin,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    except subprocess.TimeoutExpired:
        return None
    return read_peak_kb(report)


def shell_quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def hyperfine(tools, stem, work, runs, warmup):
    """Times the tools on their scripts in one hyperfine call, output to
    /dev/null; returns {tool name: Timing}."""
    out = os.path.join(work, "hyperfine.json")
    argv = ["hyperfine", "--runs", str(runs), "--warmup", str(warmup), "--style", "none"]
    argv += ["--export-json", out]
    for tool in tools:
        cmd = " ".join(shell_quote(a) for a in tool.argv)
        cmd += " < " + shell_quote(tool.script(stem, check=False))
        argv += ["-n", tool.name, cmd]
    proc = subprocess.run(argv, cwd=work, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.stderr.write(proc.stdout + proc.stderr)
        raise RuntimeError("hyperfine failed")
    with open(out) as f:
        data = json.load(f)
    result = {}
    for entry in data["results"]:
        times = entry["times"]
        result[entry["command"]] = Timing(
            median=statistics.median(times),
            min=min(times),
            max=max(times),
            stddev=statistics.stdev(times) if len(times) > 1 else 0.0,
            runs=len(times),
            cpu=entry.get("user", 0.0) + entry.get("system", 0.0),
        )
    return result


def output_bytes(binary, script, work):
    """How many bytes binary writes to standard output for script."""
    out = os.path.join(work, "output-bytes.txt")
    with open(script, "rb") as stdin, open(out, "wb") as stdout:
        subprocess.run([binary], stdin=stdin, stdout=stdout, cwd=work)
    return os.path.getsize(out)


def syscall_writes(binary, script, work):
    """write(2) calls of binary on one script, with output to /dev/null."""
    report = os.path.join(work, "strace.txt")
    with open(script, "rb") as stdin:
        subprocess.run(
            ["strace", "-f", "-c", "-e", "trace=write", "-o", report, binary],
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


def timed_run(argv, script, work):
    """Wall and CPU seconds of one run, output to /dev/null."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    with open(script, "rb") as stdin:
        subprocess.run(
            argv, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work,
            check=True,
        )
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu
