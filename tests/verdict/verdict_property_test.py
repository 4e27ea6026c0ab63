#!/usr/bin/env python3
"""The hold decision is exact: for every line of a corpus, in the context of
the lines before it, the shell at a terminal asks before the line (or a line
of the replay it starts) ends the run exactly when a fresh piped run of the
shell fed those lines, ending with this one, ends with status 1; and a line
withdrawn at that question leaves the tables, the command log and every file
exactly as they were (so a SAVE after it writes what a SAVE before it would).

The corpus is every end-to-end case's input, with its fixtures, and contexts
made by a seeded generator of good and broken statements: keywords in the
wrong case, a query without "<-", projections without "(" or unclosed,
values of the wrong type, in single quotes, glued to "," or ")", one too
few or one too many, lines replayed by OPEN, and SAVEs inside a replay that
change what a later OPEN reads.

    verdict_property_test.py DBMS VERDICT_PROBE
"""

import glob
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import run_case  # noqa: E402
import shell_session  # noqa: E402

TIMEOUT = 60
SEED = 17
GENERATED_CONTEXTS = 150
WORKERS = 4


def run_in_scratch(binary, stdin, fixtures):
    """Runs binary on stdin in a scratch directory holding fixtures."""
    with tempfile.TemporaryDirectory(prefix="dbms-verdict-") as work:
        shell_session.put_fixtures(work, fixtures)
        done = subprocess.run([binary], input=stdin, cwd=work, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=TIMEOUT)
        return done.returncode, done.stderr


def probe_verdicts(probe, lines, fixtures):
    """For each line the probe reached, whether the shell would hold it; and
    what a withdrawn line changed, if anything."""
    status, records = run_in_scratch(probe, b"".join(lines), fixtures)
    verdicts = []
    changed = []
    for record in records.decode().splitlines():
        if record.startswith("line "):
            verdicts.append(False)
        elif record == "ends" and verdicts:
            verdicts[-1] = True
        elif record.startswith("changed:"):
            changed.append(record)
        elif record != "same":
            raise AssertionError("probe said %r" % record)
    return status, verdicts, changed


def ends_with_status_one(binary, lines, fixtures):
    status, _ = run_in_scratch(binary, b"".join(lines), fixtures)
    return status == 1


def check_context(binary, probe, name, lines, fixtures, pool):
    """Failures of one context: lines kept with their ends of line."""
    status, verdicts, changed = probe_verdicts(probe, lines, fixtures)
    truths = list(pool.map(lambda i: ends_with_status_one(binary, lines[:i + 1], fixtures),
                           range(len(verdicts))))
    failures = []
    for i, (held, ends) in enumerate(zip(verdicts, truths)):
        if held != ends:
            failures.append("%s, line %d %r: %s, but a fresh run %s" % (
                name, i + 1, lines[i], "held" if held else "not held",
                "ends with status 1" if ends else "does not"))
    if verdicts and (status == 1) != truths[-1]:
        failures.append("%s: the probe ended with status %d" % (name, status))
    for record in changed:
        failures.append("%s, line %d %r: withdrawn, but it %s" % (
            name, len(verdicts), lines[len(verdicts) - 1], record))
    return failures


def case_contexts():
    for path in sorted(glob.glob(os.path.join(HERE, "..", "e2e", "cases", "*.case"))):
        fixtures = {}
        stdin = b""
        for section in run_case.parse_case(path):
            if section["kind"] == "input":
                stdin = section["text"]
            elif section["kind"] == "fixture":
                fixtures[section["args"][0]] = section["text"]
            elif section["kind"] == "fixture-dir":
                fixtures[section["args"][0]] = shell_session.DIR
        yield os.path.basename(path), stdin.splitlines(keepends=True), fixtures


GOOD = [
    "CREATE TABLE pets ( name VARCHAR(20) , age INTEGER ) PRIMARY KEY ( name ) ;",
    'INSERT INTO pets VALUES FROM ( "Max" , 3 ) ;',
    'INSERT INTO pets VALUES FROM ( "Bo" 5 ) ;',
    "SHOW pets ;",
    "SHOW Food ;",
    "both <- Food + Food ;",
    "names <- project ( name ) pets ;",
    "meals <- project ( Lunch Dinner ) ( Food * MoarFood ) ;",
    "UPDATE pets SET ( age = 4 ) WHERE name = Max ;",
    "DELETE FROM pets WHERE age = 5 ;",
    "INSERT INTO kept VALUES FROM RELATION Food ;",
    "CLOSE both ;",
    "SHOW pest ;",
    'INSERT INTO nothere VALUES FROM ( "a" ) ;',
]


def broken(rng):
    """A statement the generator breaks in one of the ways users do."""
    return rng.choice([
        lambda: rng.choice(["show", "Show", "exit", "help", "insert", "save", "open"])
        + " pets ;",
        lambda: "names project ( name ) pets ;",
        lambda: "names<- Food ;",
        lambda: "names <- project name ) pets ;",
        lambda: "names <- project ( name pets ;",
        lambda: "SHOW project Lunch Food ;",
        lambda: "INSERT INTO pets VALUES FROM ( 'Max' , 3 ) ;",
        lambda: 'INSERT INTO pets VALUES FROM ( "Max" , "3" ) ;',
        lambda: "INSERT INTO pets VALUES FROM ( Max , 3 ) ;",
        lambda: 'INSERT INTO pets VALUES FROM ( "Max" , 3) ;',
        lambda: 'INSERT INTO pets VALUES FROM ( "Max", 3 ) ;',
        lambda: 'INSERT INTO pets VALUES FROM ( "Max" ) ;',
        lambda: 'INSERT INTO pets VALUES FROM ( "Max" , 3 , 4 ) ;',
        lambda: 'INSERT INTO pets VALUE FROM ( "Max" , 3 ) ;',
        lambda: "SHOW pets;",
        lambda: "bogus ;",
        lambda: ";",
    ])()


# Database files the generated contexts open: one with a mistake on its
# third line, one good, one that opens the first, and one that replaces the
# file it opens next with this run's statements before opening it.
GENERATED_FIXTURES = {
    "bad.txt": b'CREATE TABLE t ( a INTEGER ) ;\nINSERT INTO t VALUES FROM ( 1 ) ;\n'
               b'INSERT INTO t VALUES FROM ( "x" ) ;\nSHOW t ;\n',
    "good.txt": b"CREATE TABLE g ( a INTEGER ) ;\nINSERT INTO g VALUES FROM ( 2 ) ;\n",
    "outer.txt": b"SHOW Food ;\nOPEN bad ;\nSHOW Food ;\n",
    "resave.txt": b"SAVE mended ;\nOPEN mended ;\n",
    "mended.txt": b"bogus ;\n",
}
REPLAYS = ["OPEN bad ;", "OPEN good ;", "OPEN outer ;", "OPEN resave ;", "OPEN missing ;"]


# Where a decision made ahead of the line would be wrong: the file OPEN
# reads next is the one a SAVE inside the replay has just written. Alone,
# SAVE empties mended.txt, whose old "bogus ;" must not count; after a row
# logged while pets did not exist, the replayed row meets the table and
# ends the run.
FIXED_CONTEXTS = [
    ["OPEN resave ;"],
    ['INSERT INTO pets VALUES FROM ( "Max" , "3" ) ;', GOOD[0], "OPEN resave ;"],
    ['INSERT INTO pets VALUES FROM ( "Max" , "3" ) ;', GOOD[0], "OPEN good ;", "OPEN resave ;"],
]


def generated_contexts():
    for n, lines in enumerate(FIXED_CONTEXTS):
        yield ("fixed %d" % n, [(line + "\n").encode() for line in lines], GENERATED_FIXTURES)
    rng = random.Random(SEED)
    for n in range(GENERATED_CONTEXTS):
        lines = [GOOD[0]] if rng.random() < 0.7 else []
        for _ in range(rng.randint(1, 6)):
            roll = rng.random()
            if roll < 0.05:
                lines.append(GOOD[0])  # a table made after rows offered to it
            elif roll < 0.5:
                lines.append(rng.choice(GOOD))
            elif roll < 0.8:
                lines.append(broken(rng))
            else:
                lines.append(rng.choice(REPLAYS))
        yield ("generated %d" % n, [(line + "\n").encode() for line in lines],
               GENERATED_FIXTURES)


def main():
    binary, probe = (os.path.abspath(path) for path in sys.argv[1:3])
    failures = []
    contexts = 0
    with ThreadPoolExecutor(WORKERS) as pool:
        for name, lines, fixtures in [*case_contexts(), *generated_contexts()]:
            failures += check_context(binary, probe, name, lines, fixtures, pool)
            contexts += 1
    for failure in failures:
        print("FAIL " + failure)
    print("%d contexts checked, %d failures" % (contexts, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
