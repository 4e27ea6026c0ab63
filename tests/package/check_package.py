#!/usr/bin/env python3
"""Checks the Debian package that scripts/package.sh builds.

    check_package.py SOURCE_DIR DEB

The package must hold exactly the program, the compressed manual page, the
README, every document of docs/, every example database of examples/, the
copyright file and the changelog; its control file must carry a description
and the shared-library dependencies that dpkg-shlibdeps works out; the
program in it must start and end on EXIT; and lintian must report no error.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile

DOC = "./usr/share/doc/dbms/"


def expected_files(source):
    files = {"./usr/bin/dbms", "./usr/share/man/man1/dbms.1.gz",
             DOC + "README.md", DOC + "copyright", DOC + "changelog.gz"}
    files |= {DOC + "docs/" + os.path.basename(p)
              for p in glob.glob(os.path.join(source, "docs", "*.md"))}
    files |= {DOC + "examples/" + os.path.basename(p)
              for p in glob.glob(os.path.join(source, "examples", "*.txt"))}
    return files


def contents(deb):
    """The regular files of the package, by path, with their modes."""
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True,
                             check=True).stdout
    files = {}
    for line in listing.splitlines():
        mode, path = line.split()[0], line.split()[-1]
        if mode.startswith("-"):
            files[path] = mode
    return files


def check_contents(source, deb):
    failures = []
    files = contents(deb)
    expected = expected_files(source)
    for path in sorted(expected - set(files)):
        failures.append(f"missing from the package: {path}")
    for path in sorted(set(files) - expected):
        failures.append(f"not expected in the package: {path}")
    if files.get("./usr/bin/dbms", "")[:4] != "-rwx":
        failures.append("usr/bin/dbms is not executable")
    return failures


def check_control(deb):
    failures = []
    fields = {}
    for name in ("Description", "Depends", "Section", "Maintainer"):
        fields[name] = subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True,
                                      text=True).stdout.strip()
        if not fields[name]:
            failures.append(f"the control file has no {name}")
    depends = [d.split()[0] for d in fields["Depends"].split(",") if d.strip()]
    for library in ("libc6", "libstdc++6"):
        if library not in depends:
            failures.append(f"Depends does not name {library}: {fields['Depends']!r}")
    if len(fields["Description"].splitlines()) < 2:
        failures.append("the description has no long text after its synopsis")
    return failures


def check_program(deb):
    with tempfile.TemporaryDirectory(prefix="dbms-deb-") as root:
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        run = subprocess.run([os.path.join(root, "usr", "bin", "dbms")], input=b"EXIT ;\n",
                             capture_output=True, cwd=root, timeout=60)
        if run.returncode != 0 or not run.stdout.endswith(b"Command: EXIT\n"):
            return [f"the packaged dbms does not end on EXIT: status {run.returncode}"]
    return []


def check_lintian(deb):
    lintian = shutil.which("lintian")
    if lintian is None:
        return ["lintian is missing; scripts/install-deps.sh installs it"]
    run = subprocess.run([lintian, "--fail-on", "error", deb], capture_output=True, text=True)
    report = "".join(line + "\n" for line in (run.stdout + run.stderr).splitlines()
                     if "running with root privileges" not in line)
    if report:
        print("lintian:\n" + report, end="")
    if run.returncode != 0:
        return [f"lintian reports an error (status {run.returncode})"]
    return []


def main():
    source, deb = sys.argv[1], sys.argv[2]
    failures = (check_contents(source, deb) + check_control(deb) + check_program(deb)
                + check_lintian(deb))
    if failures:
        print(f"FAIL {deb}")
        print("\n".join(failures))
        sys.exit(1)
    print(f"ok: {os.path.basename(deb)} holds what it should; lintian reports no error")


if __name__ == "__main__":
    main()
