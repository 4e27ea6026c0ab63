"""What a benchmark run records, as plain dataclasses.

The runner keeps them in WORK/results.json, so that --reuse can redo the
paired runs and the report without the long table runs.
"""

import dataclasses
from dataclasses import dataclass, field
from typing import Dict, List, Optional


@dataclass
class Timing:
    """The timed runs of one tool on one script (seconds, wall unless cpu)."""

    median: float
    min: float
    max: float
    stddev: float
    runs: int
    cpu: float


@dataclass
class Run:
    """One tool on one workload and size: its check, peak memory and times."""

    workload: str
    n: int
    tool: str
    check: str  # "ok", "n/a", or why the tool was not timed
    check_seconds: Optional[float]
    work_rows: int
    input_bytes: int
    peak_kb: Optional[int] = None
    timing: Optional[Timing] = None

    @property
    def median(self):
        return self.timing.median if self.timing else None

    def bytes_per_row(self):
        """Peak memory less the size of the input, over the rows loaded."""
        if self.peak_kb is None or not self.work_rows:
            return None
        return (self.peak_kb * 1024 - self.input_bytes) / self.work_rows


@dataclass
class GroupRuns:
    """Interleaved runs of a few (workload, tool) members at one size: round
    after round, each member once, so a busy spell falls on all of them."""

    name: str
    n: int
    members: List[str]  # "workload/tool"
    walls: List[List[float]]  # walls[member][round]
    cpus: List[List[float]]

    def wall(self, member):
        return self.walls[self.members.index(member)]

    def cpu(self, member):
        return self.cpus[self.members.index(member)]


@dataclass
class Extras:
    """Figures outside the table: write(2) calls and output sizes of dbms at
    the largest size, and the interleaved groups."""

    writes: Dict[str, Optional[int]] = field(default_factory=dict)
    output_bytes: Dict[str, int] = field(default_factory=dict)
    groups: Dict[str, GroupRuns] = field(default_factory=dict)


@dataclass
class TargetRow:
    """One target with its measured figure, as the report lists it."""

    name: str
    figure: Optional[float]
    cpu: Optional[float]
    limit: str
    met: Optional[bool]  # None: not measured in this run
    missed_by: Optional[float]  # how far past the limit, as a fraction of it
    detail: str


def to_json(runs, extras):
    return {"runs": [dataclasses.asdict(r) for r in runs], "extras": dataclasses.asdict(extras)}


def from_json(data):
    runs = []
    for r in data["runs"]:
        timing = r.pop("timing")
        runs.append(Run(**r, timing=Timing(**timing) if timing else None))
    e = data["extras"]
    groups = {k: GroupRuns(**g) for k, g in e.get("groups", {}).items()}
    extras = Extras(writes=e["writes"], output_bytes=e["output_bytes"], groups=groups)
    return runs, extras
