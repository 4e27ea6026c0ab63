#!/usr/bin/env python3
"""scripts/summarize_tests.py on small JUnit files of ctest's form.

    summarize_tests_test.py
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "summarize_tests.py")

PASSED = """<testcase name="{0}" classname="{0}" time="0.1" status="run">
<system-out>[       OK ] {0} (0 ms)</system-out></testcase>"""

FAILED = """<testcase name="e2e.show_tables" classname="e2e.show_tables" time="0.5"
status="fail"><failure message="Failed"/><system-out>--- expected
+++ got
-Food
+Fodo
</system-out></testcase>"""

# The two ways a test says why it skipped: GoogleTest's, and a runner's own
# line that names the test.
SKIPPED = """<testcase name="MappedFile.AsNobody" classname="MappedFile.AsNobody" time="0"
status="notrun"><skipped message="Skipped"/><system-out>[ RUN      ] MappedFile.AsNobody
tests/unit/MappedFileTest.cpp:12: Skipped
no unprivileged user here
[  SKIPPED ] MappedFile.AsNobody (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] MappedFile.AsNobody
</system-out></testcase>
<testcase name="hostile.out_of_memory" classname="hostile.out_of_memory" time="0"
status="notrun"><skipped message="Skipped"/><system-out>
skip out_of_memory (a memory limit does not fit the sanitizers)
</system-out></testcase>"""


def junit(*cases):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)" tests="%d" '
            'time="7">\n%s\n</testsuite>\n' % (len(cases), "\n".join(cases)))


class SummarizeTest(unittest.TestCase):
    def summarize(self, results):
        with tempfile.TemporaryDirectory() as work:
            xml = os.path.join(work, "results.xml")
            log = os.path.join(work, "ctest.log")
            with open(log, "w") as f:
                f.write("ctest's own words\n")
            if results is not None:
                with open(xml, "w") as f:
                    f.write(results)
            run = subprocess.run([sys.executable, SCRIPT, xml, log], capture_output=True,
                                 text=True)
            return run.returncode, run.stdout.replace(work, "WORK")

    def test_failures_in_full_then_counts_then_each_skip_once(self):
        status, out = self.summarize(junit(PASSED.format("RelationTest.Rows"), FAILED,
                                           PASSED.format("e2e.create_tables"), SKIPPED,
                                           PASSED.format("Arrivals/PendingSignal.Never/0")))
        self.assertEqual(status, 1)
        self.assertEqual(out, "\n".join([
            "-- failed test e2e.show_tables (0.5 s):",
            "--- expected", "+++ got", "-Food", "+Fodo",
            "6 tests in 7 s: 3 passed, 2 skipped, 1 failed",
            "passed by group: 2 unit, 1 e2e",
            "ctest's own output: WORK/ctest.log",
            "skipped MappedFile.AsNobody: no unprivileged user here",
            "skipped hostile.out_of_memory: a memory limit does not fit the sanitizers",
            ""]))

    def test_a_run_without_failures_succeeds(self):
        status, out = self.summarize(junit(PASSED.format("layers.includes")))
        self.assertEqual(status, 0)
        self.assertEqual(out.splitlines()[:2], ["1 test in 7 s: 1 passed, 0 skipped, 0 failed",
                                                "passed by group: 1 layers"])

    def test_results_that_cannot_be_read_show_ctests_words(self):
        for results in (None, "<testsuite"):
            status, out = self.summarize(results)
            self.assertEqual(status, 1)
            self.assertTrue(out.endswith("ctest said:\nctest's own words\n"), out)


if __name__ == "__main__":
    unittest.main()
