"""The targets of the side-by-side run with the peers (peers.py) at ten,
thirty, fifty and a hundred million rows, as a table in the form of
targets.py's."""

import json
import os
import statistics

import peers
from targets import Figure, Target, median_time, quartiles

HERE = os.path.dirname(os.path.abspath(__file__))
BEFORE_PEERS = os.path.join(HERE, "before-peers.json")
M = 1000000


class PeerMeasured:
    """Lookups into the records of the peers' runs, {(workload, n): Measurement}."""

    def __init__(self, records):
        self.records = records

    def sizes(self):
        return sorted({n for _, n in self.records})

    def top(self, workload="load"):
        sizes = self.sizes()
        return sizes[-1] if sizes else 0

    def prev(self, workload="load"):
        sizes = self.sizes()
        return sizes[-2] if len(sizes) > 1 else 0

    def runs(self, workload, n, tool="dbms"):
        m = self.records.get((workload, n))
        r = m.by_tool().get(tool) if m else None
        return r if r and r.walls else None

    def peak_kb(self, workload, n, tool="dbms"):
        r = self.runs(workload, n, tool)
        return max(r.peaks_kb) if r else None


def peer_pair(workload, n, peer, ours_tool="dbms"):
    """ours_tool's time over peer's, the median of the rounds both ran."""
    def compute(m):
        rec = m.records.get((workload, n))
        ours, theirs = m.runs(workload, n, ours_tool), m.runs(workload, n, peer)
        if not rec or not ours or not theirs:
            return None
        ratios = peers.round_ratios(rec, ours_tool, peer)
        cpus = [a / b for a, b in zip(ours.cpus, theirs.cpus)]
        lo, hi = quartiles(ratios)
        return Figure(statistics.median(ratios), "%s %.3f s vs %s %.3f s, median of %d rounds,"
                      " ratio range %.2f–%.2f" % (
                          ours_tool, median_time(ours.walls), peers.tool_label(peer, workload),
                          median_time(theirs.walls), len(ratios), lo, hi),
                      statistics.median(cpus))
    return compute


def peer_bytes_per_row(workload, n, tool="dbms"):
    def compute(m):
        peak = m.peak_kb(workload, n, tool)
        if peak is None:
            return None
        return Figure(peak * 1024 / n, "%s peak %.1f MB over %d rows, the whole log kept"
                      % (tool, peak / 1024, n))
    return compute


def peer_private_bytes(workload, n, tool="dbms"):
    """The peak less the script, which a file run maps and the kernel may drop,
    per row."""
    def compute(m):
        r = m.runs(workload, n, tool)
        if not r or not r.input_bytes:
            return None
        peak = max(r.peaks_kb) * 1024
        return Figure((peak - r.input_bytes) / n, "peak %.1f MB less the %.1f MB script mapped,"
                      " over %d rows" % (peak / 2 ** 20, r.input_bytes / 2 ** 20, n))
    return compute


def peer_growth(workload, n, smaller):
    def compute(m):
        a, b = m.runs(workload, n), m.runs(workload, smaller)
        if not a or not b:
            return None
        x, y = median_time(a.walls), median_time(b.walls)
        return Figure(x / y, "medians %.3f s / %.3f s" % (x, y),
                      median_time(a.cpus) / median_time(b.cpus))
    return compute


def peer_added_bytes(workload, n):
    """What workload's peak adds to the peak of the two loads alone, per row
    of one operand."""
    def compute(m):
        peak, base = m.peak_kb(workload, n), m.peak_kb(peers.BASELINE, n)
        if peak is None or base is None:
            return None
        return Figure((peak - base) * 1024 / n, "peak %.1f MB vs %.1f MB for the two loads"
                      % (peak / 1024, base / 1024))
    return compute


def peer_steady(workload, n, tool="dbms"):
    def compute(m):
        r = m.runs(workload, n, tool)
        if not r or len(r.walls) < 2:
            return None
        return Figure(max(r.walls) / min(r.walls), "%d runs, %.3f–%.3f s"
                      % (len(r.walls), min(r.walls), max(r.walls)))
    return compute


def peer_peak_gb(workload, n, tool="dbms"):
    def compute(m):
        peak = m.peak_kb(workload, n, tool)
        if peak is None:
            return None
        return Figure(peak * 1024 / 1e9, "%s %.0f MiB (%.2f GiB), the largest of %d runs"
                      % (tool, peak / 1024, peak / 1024 ** 2, len(m.runs(workload, n, tool).walls)))
    return compute


def peer_before(workload, n, before):
    def compute(m):
        then = before.get(workload, {}).get(str(n))
        r = m.runs(workload, n)
        if not then or not r:
            return None
        now, cpu = median_time(r.walls), median_time(r.cpus)
        return Figure(now / then["median"], "median %.3f s now vs %.3f s then, cpu %.3f vs %.3f s"
                      % (now, then["median"], cpu, then["cpu"]), cpu / then["cpu"])
    return compute


def peer_table(before):
    ten, thirty, hundred = 10 * M, 30 * M, 100 * M
    rows = [
        Target("load 10M from a file: dbms / floor", "<=", 1.15, peer_pair("load", ten, "floor")),
        Target("load 10M from a pipe: dbms / floor", "<=", 1.15,
               peer_pair("load", ten, "floor-pipe", "dbms-pipe")),
        Target("load 10M from a pipe: dbms / duckdb", "<=", 1.0,
               peer_pair("load", ten, "duckdb", "dbms-pipe")),
        Target("load 10M from a pipe: peak bytes per row", "<=", 40,
               peer_bytes_per_row("load", ten, "dbms-pipe")),
        Target("load 10M from a file: private bytes per row", "<=", 16,
               peer_private_bytes("load", ten)),
        Target("load: time at 30M / time at 10M", "<=", 3.4, peer_growth("load", thirty, ten)),
    ]
    for workload in ("union", "diff"):
        text_tool = peers.tool_label("sort", workload)
        for tool, source in (("dbms", "file"), ("dbms-pipe", "pipe")):
            rows += [
                Target("%s 10M, whole script from a %s: dbms / %s" % (workload, source, text_tool),
                       "<=", 0.75, peer_pair(workload, ten, "sort", tool)),
                Target("%s 10M, whole script from a %s: dbms / duckdb" % (workload, source),
                       "<=", 0.6, peer_pair(workload, ten, "duckdb", tool)),
            ]
    rows += [Target("%s 10M%s: dbms max/min of its runs" % (w, " from a pipe" if pipe else ""),
                    "<=", 1.2, peer_steady(w, ten, "dbms-pipe" if pipe else "dbms"))
             for w in peers.WORKLOADS for pipe in (False, True)]
    rows.append(Target("30M loaded twice and their union, from a pipe: dbms peak GB (10^9 bytes)",
                       "<=", 3.0, peer_peak_gb("union", thirty, "dbms-pipe")))
    rows += [
        Target("load 100M from a file: dbms / floor", "<=", 1.15,
               peer_pair("load", hundred, "floor")),
        Target("load: time at 100M / time at 30M", "<=", 3.4,
               peer_growth("load", hundred, thirty)),
    ]
    rows += [Target("50M loaded twice and their union, from a %s: dbms peak GB (10^9 bytes)"
                    % source, "<=", 8.0, peer_peak_gb("union", 50 * M, tool))
             for tool, source in (("dbms", "file"), ("dbms-pipe", "pipe"))]
    rows += [Target("%s 1M: dbms time / before (before-peers.json)" % w, "<=", 1.0,
                    peer_before(w, M, before)) for w in peers.WORKLOADS]
    return rows


def evaluate_peers(records):
    try:
        with open(BEFORE_PEERS) as f:
            before = json.load(f)["dbms"]
    except OSError:
        before = {}
    m = PeerMeasured(records)
    return [t.row(m) for t in peer_table(before)]
