#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what a user gets.

    check_install.py CMAKE BUILD_DIR

The prefix must hold bin/dbms, a program that starts and ends with EXIT, and
share/man/man1/dbms.1, which groff renders as a manual page without a single
warning.
"""

import os
import shutil
import subprocess
import sys
import tempfile


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="dbms-install-") as prefix:
        done = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("cmake --install failed:\n" + done.stdout + done.stderr)
        program = os.path.join(prefix, "bin", "dbms")
        page = os.path.join(prefix, "share", "man", "man1", "dbms.1")
        if not os.access(program, os.X_OK):
            failures.append("bin/dbms is not installed as a program")
        else:
            run = subprocess.run([program], input=b"EXIT ;\n", capture_output=True,
                                 cwd=prefix, timeout=60)
            if run.returncode != 0 or not run.stdout.endswith(b"Command: EXIT\n"):
                failures.append(f"the installed dbms does not end on EXIT: status "
                                f"{run.returncode}")
        if not os.path.isfile(page):
            failures.append("share/man/man1/dbms.1 is not installed")
        else:
            groff = shutil.which("groff")
            if groff is None:
                failures.append("groff is missing; scripts/install-deps.sh installs it")
            else:
                render = subprocess.run([groff, "-man", "-Tutf8", "-ww", page],
                                        capture_output=True, text=True)
                if render.returncode != 0 or render.stderr:
                    failures.append("groff warns about the page:\n" + render.stderr)
                text = subprocess.run([groff, "-man", "-Tascii", "-P-cbou", page],
                                      capture_output=True, text=True).stdout
                for heading in ("NAME", "SYNOPSIS", "STATEMENTS", "DATABASE FILES",
                                "EXIT STATUS", "EXAMPLES"):
                    if "\n" + heading + "\n" not in text:
                        failures.append(f"the rendered page has no section {heading}")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok: bin/dbms and share/man/man1/dbms.1 installed; the page renders cleanly")


if __name__ == "__main__":
    main()
