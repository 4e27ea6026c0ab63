"""Interleaved runs for the targets that compare runs with each other.

A group is a few (workload, tool) members at the largest size. Each round
runs every member once, in an order that turns from round to round (a pair
alternates), so that a busy spell of the shared machine falls on all of them;
the targets then take medians of per-round ratios.
"""

import os
import sys
from dataclasses import dataclass
from typing import Tuple

import gen
from measure import timed_run
from records import GroupRuns


@dataclass(frozen=True)
class Group:
    name: str
    members: Tuple[str, ...]  # "workload/tool"; the first is the base of a pair

    def workloads(self):
        return {m.split("/")[0] for m in self.members}

    def tools(self):
        return {m.split("/")[1] for m in self.members}


GROUPS = [
    Group("load-vs-floor", ("load/floor", "load/dbms")),
    Group("load-vs-limit", ("load/limit", "load/dbms")),
    Group("cross-vs-limit", ("cross/limit", "cross/dbms")),
    Group("show5", ("load/dbms", "show5/dbms", "load/limit", "show5/limit")),
    Group("union", ("load2/dbms", "union/dbms")),
    Group("diff", ("load2/dbms", "diff/dbms")),
    Group("nested", ("load/dbms", "nested/dbms")),
    Group("open", ("load/dbms", "open/dbms")),
    Group("save", ("load/dbms", "save/dbms")),
    Group("show", ("load/dbms", "show/dbms")),
]


def wanted(group, workloads, tools):
    """A group runs when the run covers what it measures (the workloads of
    its members other than the base) and has all of its tools."""
    base = group.members[0].split("/")[0]
    measured = group.workloads() - {base} or group.workloads()
    return measured & set(workloads) and all(
        t in tools and not tools[t].missing for t in group.tools())


def order_of(round_index, count):
    if count == 2:
        return [1, 0] if round_index % 2 else [0, 1]
    start = round_index % count
    return [(start + k) % count for k in range(count)]


def run_group(group, n, tools, work, rounds):
    stems = {}
    for member in group.members:
        workload = member.split("/")[0]
        stem = os.path.join(work, "%s-%d" % (workload, n))
        # The base's scripts may not be there when --only left it out; the
        # OPEN fixture may have been overwritten by a later size.
        if not os.path.exists(stem + ".dbms") or workload == "open":
            gen.generate(workload, n, work)
        stems[member] = stem
    walls = [[] for _ in group.members]
    cpus = [[] for _ in group.members]
    for i in range(rounds):
        for k in order_of(i, len(group.members)):
            member = group.members[k]
            tool = tools[member.split("/")[1]]
            wall, cpu = timed_run(tool.argv, tool.script(stems[member], False), work)
            walls[k].append(wall)
            cpus[k].append(cpu)
    runs = GroupRuns(group.name, n, list(group.members), walls, cpus)
    sys.stderr.write(
        "group %-14s %d: %s\n"
        % (group.name, n, "  ".join(
            "%s %.3f s" % (m, sorted(w)[len(w) // 2]) for m, w in zip(group.members, walls)))
    )
    return runs


def run_groups(workloads, tools, n, work, rounds):
    return {
        g.name: run_group(g, n, tools, work, rounds)
        for g in GROUPS
        if wanted(g, workloads, tools)
    }
