#!/usr/bin/env python3
"""A database file survives the shell being killed while it saves.

Round after round, the shell replays a large database file and SAVEs the log
over db.txt; SIGKILL ends it at a random moment: at a random time after the
start, or a random time after its temporary file has appeared, when the new
version is being written and flushed. Afterwards db.txt must hold exactly the
old version or exactly the new one, and the only other file a kill may leave
is a temporary one of the shell's own (never under the target's name).

    kill_during_save_test.py BINARY [ROUNDS]
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import time

LINES = 400
LINE_BYTES = 64 * 1024  # 25 MiB a version: writing and flushing it takes a while
TEMP_PREFIX = ".dbms-save-"


def version(letter):
    # Lines without the final ";": replaying them only prints a message, and
    # each one is logged, so SAVE writes them all back.
    return b"".join((letter * (LINE_BYTES - 8) + b"%07d\n" % i) for i in range(LINES))


def save(binary, work, source, killed=False):
    """Starts a session that replays source.txt and saves the log as db.txt.
    A session to be killed has no leak check at its exit: a kill during the
    check makes the sanitizers' tracer complain on standard error."""
    env = dict(os.environ)
    if killed:
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    shell = subprocess.Popen([binary], cwd=work, stdin=subprocess.PIPE, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    shell.stdin.write(b"OPEN " + source + b" ;\nSAVE db ;\n")
    shell.stdin.close()
    return shell


def temporaries(work):
    return [n for n in os.listdir(work) if n.startswith(TEMP_PREFIX)]


def main():
    binary = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    rng = random.Random(20261222)
    versions = {b"a": version(b"a"), b"b": version(b"b")}
    failures = []
    with tempfile.TemporaryDirectory(prefix="dbms-crash-") as work:
        for name, text in versions.items():
            with open(os.path.join(work, name.decode() + ".txt"), "wb") as f:
                f.write(text)
        # A full save, untouched, gives the first old version and the time a
        # save takes.
        began = time.monotonic()
        shell = save(binary, work, b"a")
        shell.wait()
        full = time.monotonic() - began
        with open(os.path.join(work, "db.txt"), "rb") as f:
            current = f.read()
        if shell.returncode != 0 or current != versions[b"a"]:
            sys.exit(f"an uninterrupted save failed (status {shell.returncode}, "
                     f"{len(current)} bytes)")
        outcomes = {"old": 0, "new": 0}
        for round_ in range(rounds):
            source = b"b" if current == versions[b"a"] else b"a"
            began = time.monotonic()
            shell = save(binary, work, source, killed=True)
            if round_ % 2 == 0:
                time.sleep(rng.uniform(0, full))
            else:
                # Wait for the temporary file, then a little more.
                while not temporaries(work) and shell.poll() is None:
                    time.sleep(0.001)
                time.sleep(rng.uniform(0, full / 3))
            shell.send_signal(signal.SIGKILL)
            shell.wait()
            err = shell.stderr.read()
            shell.stderr.close()
            if err:
                failures.append(f"round {round_}: standard error: {err[:500]!r}")
            with open(os.path.join(work, "db.txt"), "rb") as f:
                found = f.read()
            if found == current:
                outcomes["old"] += 1
            elif found == versions[source]:
                outcomes["new"] += 1
                current = found
            else:
                failures.append(f"round {round_}: db.txt is neither version "
                                f"({len(found)} bytes, killed after "
                                f"{time.monotonic() - began:.3f} s)")
                current = found
            for name in os.listdir(work):
                if name not in ("a.txt", "b.txt", "db.txt") and not name.startswith(TEMP_PREFIX):
                    failures.append(f"round {round_}: unexpected file {name}")
            for name in temporaries(work):
                os.remove(os.path.join(work, name))
        print(f"{rounds} rounds: db.txt kept the old version {outcomes['old']} times, "
              f"held the new one {outcomes['new']} times")
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
