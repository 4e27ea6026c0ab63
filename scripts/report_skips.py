#!/usr/bin/env python3
"""Says why each skipped test of a CTest run was skipped.

    report_skips.py RESULTS.xml

RESULTS.xml is the JUnit file of `ctest --output-junit`. For each test that
did not run, prints "skipped NAME: " and the lines of its output that give
the reason (those that speak of a skip, or else its last line). Exits 1 when
the file cannot be read.
"""

import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in (output or "").splitlines() if line.strip()]
    telling = [line for line in lines if "skip" in line.lower()]
    if telling:
        return "; ".join(telling)
    return lines[-1] if lines else "(the test said nothing)"


def main():
    try:
        suite = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"report_skips.py: cannot read {sys.argv[1]}: {error}")
        return 1
    for case in suite.iter("testcase"):
        if case.find("skipped") is not None:
            print(f"skipped {case.get('name')}: {reason(case.findtext('system-out'))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
