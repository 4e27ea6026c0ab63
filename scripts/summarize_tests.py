#!/usr/bin/env python3
"""Sums up a CTest run for scripts/test.sh.

    summarize_tests.py RESULTS.xml LOG

RESULTS.xml is the JUnit file of `ctest --output-junit`, LOG ctest's own
output. Prints each failed test with its whole output, then the counts (the
passed tests also by group: "unit" for the unit tests, otherwise the word
before the first dot of the name, as in "e2e"), then each skipped test once
with the reason its output gives. Exits 1 when a test failed or the
results cannot be read; then LOG is printed instead, since ctest stopped
before it ran the tests.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree
from collections import Counter

# A group of tests named by the directory under tests/ (e2e.*, hostile.*);
# the unit tests are named by their suites, which begin with a capital.
GROUP = re.compile(r"[a-z][a-z0-9_]*(?=\.)")


def group_of(name):
    match = GROUP.match(name)
    return match.group(0) if match else "unit"


def skip_reason(name, output):
    """Why the test was skipped, in its output's words, without its name."""
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    # GoogleTest: "FILE:LINE: Skipped", the message, then "[  SKIPPED ] ...".
    for at, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for following in lines[at + 1:]:
                if following.startswith("["):
                    break
                message.append(following)
            if message:
                return "; ".join(message)
    short = name.split(".", 1)[-1]
    telling = []
    for line in lines:
        if "skip" not in line.lower():
            continue
        line = re.sub(r"^skip(ped)?:?\s*", "", line.replace(name, "").replace(short, ""),
                      flags=re.IGNORECASE).strip()
        if line.startswith("(") and line.endswith(")"):
            line = line[1:-1]
        telling.append(line)
    if telling:
        return "; ".join(telling)
    return lines[-1] if lines else "(the test said nothing)"


def plural(count, word):
    return "%d %s%s" % (count, word, "" if count == 1 else "s")


def main():
    results, log = sys.argv[1], sys.argv[2]
    try:
        suite = ElementTree.parse(results).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"summarize_tests.py: cannot read {results}: {error}; ctest said:")
        with open(log, encoding="utf-8", errors="replace") as f:
            sys.stdout.write(f.read())
        return 1
    cases = list(suite.iter("testcase"))
    failed = [c for c in cases if c.get("status") == "fail" or c.find("failure") is not None]
    skipped = [c for c in cases if c not in failed and
               (c.find("skipped") is not None or c.get("status") in ("notrun", "disabled"))]
    passed = Counter(group_of(c.get("name")) for c in cases
                     if c not in failed and c not in skipped)
    for case in failed:
        print("-- failed test %s (%s s):" % (case.get("name"), case.get("time")))
        output = case.findtext("system-out") or ""
        sys.stdout.write(output if output.endswith("\n") or not output else output + "\n")
    groups = ", ".join("%d %s" % (count, group) for group, count in passed.most_common())
    print("%s in %s s: %d passed, %d skipped, %d failed" % (
        plural(len(cases), "test"), suite.get("time"), sum(passed.values()), len(skipped),
        len(failed)))
    print("passed by group: " + (groups or "none"))
    print("ctest's own output: " + log)
    for case in skipped:
        name = case.get("name")
        print(f"skipped {name}: {skip_reason(name, case.findtext('system-out'))}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
