#!/usr/bin/env python3
"""A mutation run: plants each fault of a list, one at a time, in a scratch
copy of the tree, builds it and runs the tests, and counts the faults the
tests kill (some test fails). Nothing is planted in the tree itself.

    scripts/mutate.py FAULTS [--scratch DIR] [--jobs N] [--first I] [--last J]

FAULTS is a Python file that defines FAULTS, a list of (path, original,
planted): path relative to the tree, original a text that occurs exactly
once in that file, planted what takes its place. The scratch copy is the
committed tree (git archive HEAD), built once in Release with the tests;
each fault is then planted, built (a fault that does not build is counted
apart), tested with ctest until the first failure, and taken out again.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def prepare(scratch, jobs):
    source = os.path.join(scratch, "src")
    build = os.path.join(scratch, "build")
    if not os.path.isdir(source):
        os.makedirs(source)
        tree = subprocess.run(["git", "-C", ROOT, "archive", "HEAD"], check=True,
                              capture_output=True).stdout
        subprocess.run(["tar", "-x", "-C", source], input=tree, check=True)
        subprocess.run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                        "-DDBMS_BUILD_TESTS=ON"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", build, "-j", str(jobs)], check=True, capture_output=True)
    return source, build


def first_failure(output):
    for line in output.splitlines():
        if "***" in line:
            return line.split(":", 1)[-1].split("...")[0].strip()
    return ""


def try_fault(source, build, jobs, fault):
    """Returns (outcome, the test that killed it)."""
    path, original, planted = fault
    full = os.path.join(source, path)
    with open(full) as f:
        text = f.read()
    if text.count(original) != 1:
        return "not found", ""
    with open(full, "w") as f:
        f.write(text.replace(original, planted))
    try:
        built = subprocess.run(["cmake", "--build", build, "-j", str(jobs)], capture_output=True)
        if built.returncode != 0:
            return "no build", ""
        tested = subprocess.run(["ctest", "--test-dir", build, "-j", str(jobs),
                                 "--stop-on-failure", "--timeout", "150"],
                                capture_output=True, text=True)
        if tested.returncode == 0:
            return "SURVIVED", ""
        return "killed", first_failure(tested.stdout)
    finally:
        with open(full, "w") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("faults")
    parser.add_argument("--scratch", default=os.path.join(tempfile.gettempdir(), "dbms-mutate"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--first", type=int, default=0)
    parser.add_argument("--last", type=int)
    args = parser.parse_args()
    scope = {}
    with open(args.faults) as f:
        exec(f.read(), scope)
    faults = scope["FAULTS"][args.first:args.last]
    source, build = prepare(args.scratch, args.jobs)
    outcomes = []
    for number, fault in enumerate(faults, start=args.first):
        began = time.monotonic()
        outcome, killer = try_fault(source, build, args.jobs, fault)
        outcomes.append(outcome)
        print(f"{number:3d} {outcome:9s} {time.monotonic() - began:5.1f} s {fault[0]}: "
              f"{fault[2].strip()[:60]!r} {killer}", flush=True)
    subprocess.run(["cmake", "--build", build, "-j", str(args.jobs)], capture_output=True)
    killed = outcomes.count("killed")
    counted = killed + outcomes.count("SURVIVED")
    print(f"killed {killed} of {counted} ({100 * killed / max(counted, 1):.0f}%); "
          f"{outcomes.count('no build')} did not build, {outcomes.count('not found')} not found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
