#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what a user gets.

    check_install.py CMAKE BUILD_DIR

The prefix must hold bin/dbms, a program that starts and ends with EXIT;
share/man/man1/dbms.1.gz, which groff renders as a manual page without a
single warning and which sends the reader to the installed documents; and
under share/doc/dbms/ the README, every document of docs/ and every example
database of examples/.
"""

import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def expected_documents():
    names = ["README.md"]
    names += ["docs/" + os.path.basename(p)
              for p in glob.glob(os.path.join(SOURCE, "docs", "*.md"))]
    names += ["examples/" + os.path.basename(p)
              for p in glob.glob(os.path.join(SOURCE, "examples", "*.txt"))]
    return names


def check_page(compressed, work):
    failures = []
    page = os.path.join(work, "dbms.1")
    with gzip.open(compressed, "rb") as f, open(page, "wb") as out:
        out.write(f.read())
    groff = shutil.which("groff")
    if groff is None:
        return ["groff is missing; scripts/install-deps.sh installs it"]
    render = subprocess.run([groff, "-man", "-Tutf8", "-ww", page], capture_output=True,
                            text=True)
    if render.returncode != 0 or render.stderr:
        failures.append("groff warns about the page:\n" + render.stderr)
    text = subprocess.run([groff, "-man", "-Tascii", "-P-cbou", page], capture_output=True,
                          text=True).stdout
    for heading in ("NAME", "SYNOPSIS", "STATEMENTS", "DATABASE FILES", "EXIT STATUS",
                    "EXAMPLES", "FILES", "SEE ALSO"):
        if "\n" + heading + "\n" not in text:
            failures.append(f"the rendered page has no section {heading}")
    if "/usr/share/doc/dbms/examples" not in text or "source tree" in text:
        failures.append("the page does not send the reader to /usr/share/doc/dbms")
    return failures


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory(prefix="dbms-install-") as prefix:
        done = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("cmake --install failed:\n" + done.stdout + done.stderr)
        program = os.path.join(prefix, "bin", "dbms")
        page = os.path.join(prefix, "share", "man", "man1", "dbms.1.gz")
        if not os.access(program, os.X_OK):
            failures.append("bin/dbms is not installed as a program")
        else:
            run = subprocess.run([program], input=b"EXIT ;\n", capture_output=True,
                                 cwd=prefix, timeout=60)
            if run.returncode != 0 or not run.stdout.endswith(b"Command: EXIT\n"):
                failures.append(f"the installed dbms does not end on EXIT: status "
                                f"{run.returncode}")
        if not os.path.isfile(page):
            failures.append("share/man/man1/dbms.1.gz is not installed")
        else:
            failures += check_page(page, prefix)
        for name in expected_documents():
            if not os.path.isfile(os.path.join(prefix, "share", "doc", "dbms", name)):
                failures.append(f"share/doc/dbms/{name} is not installed")
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("ok: bin/dbms, the manual page, the documents and the examples installed; "
          "the page renders cleanly")


if __name__ == "__main__":
    main()
