#!/usr/bin/env python3
"""Runs the sessions written in the documentation against the dbms binary.

    check_sessions.py [--all-examples] [--terminal] BINARY EXAMPLES_DIR DOCUMENT...
    check_sessions.py --transcript BINARY EXAMPLES_DIR < input

A session is a fenced block whose info string begins with "dbms":

    ```dbms
    Enter DBMS Commands: SHOW MoarFood ;

    Passing the following arguments to dbEngine:
    ...
    Enter DBMS Commands:
    ```

It reads as a terminal shows it: every line typed by the user follows the
prompt "Enter DBMS Commands: " on the prompt's line, everything else is what
the shell printed. The typed lines are fed to the binary on standard input,
and the binary's output, with each typed line put back after its prompt, must
equal the block byte for byte. A prompt on the block's last line with nothing
after it is the end of input. A block that begins with the prompt leaves out
the start-up output before the first prompt; any other block shows it.

Words after "dbms" in the info string:

    status=N     the exit status (0 otherwise)
    uses=NAME    the session starts with the file NAME in its directory, as
                 the file block NAME of an earlier session shows it (a
                 later run that opens what an earlier one saved)

A block fenced as ```file NAME holds the exact text that the session before
it leaves in the file NAME. A block fenced as ```dbms-input holds the lines
to type for the session after it, for copying, and must be exactly its typed
lines.

Each session runs in a fresh temporary directory that holds a copy of every
*.txt file of EXAMPLES_DIR, so 'OPEN library ;' finds examples/library.txt.
Afterwards the directory must hold those copies and the files of the
session's file blocks, nothing else (tests/shell_session.py).

In a man page (a document ending in ".1") a session is the text between .EX
and .EE after a line '.\\" dbms-session'; roff escapes are undone and the
ends of lines are compared without trailing blanks, which roff drops. The
text between .EX and .EE after a line '.\\" dbms-file NAME' is the file NAME
that the session before it leaves.

--all-examples (before BINARY) also requires every example file to be opened
by a typed 'OPEN name ;' in some session, so that none goes unchecked.

--transcript prints the transcript of the input read from standard input,
for writing a new session.

--terminal (before BINARY) types each session's lines at a pseudo-terminal
instead (tests/terminal/pty_test.py), answering every question with y,
and takes out of what the terminal shows the hint rows, the questions, and
what the terminal alone writes (its line ends, the line editor's drawing,
the blanks that start a fresh row): what is left must be the session as
documented, so that at a terminal a session shows its piped output plus
only hint rows.
"""

import difflib
import glob
import os
import re
import signal
import sys
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))
import shell_session  # noqa: E402

PROMPT = "Enter DBMS Commands: "
FENCE = re.compile(r"^(`{3,})(.*)$")


class Session:
    def __init__(self, where, text, status=0):
        self.where = where
        self.text = text
        self.status = status
        self.files = {}
        self.uses = {}  # files there beforehand: name -> text
        self.loose = False
        self.copy_of_input = None


def markdown_sessions(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    sessions = []
    written = {}  # the file blocks so far: name -> text
    pending_input = None
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        fence, info = m.group(1), m.group(2).split()
        start = i + 1
        i = start
        while i < len(lines) and lines[i] != fence:
            i += 1
        if i == len(lines):
            sys.exit(f"{path}:{start}: unclosed fenced block")
        body = "".join(line + "\n" for line in lines[start:i])
        where = f"{path}:{start}"
        i += 1
        if info and info[0] == "dbms":
            session = Session(where, body)
            for word in info[1:]:
                key, _, value = word.partition("=")
                if key == "status":
                    session.status = int(value)
                elif key == "uses" and value in written:
                    session.uses[value] = written[value]
                else:
                    sys.exit(f"{where}: unknown word {word!r} after dbms, or no earlier "
                             "file block of that name")
            sessions.append(session)
            sessions[-1].copy_of_input, pending_input = pending_input, None
        elif info and info[0] == "dbms-input":
            pending_input = body
        elif info and info[0] == "file":
            if not sessions or len(info) != 2:
                sys.exit(f"{where}: a file block follows its session and names one file")
            sessions[-1].files[info[1]] = body
            written[info[1]] = body
    return sessions


def unroff(line):
    if line.startswith("\\&"):
        line = line[2:]
    return line.replace("\\-", "-").replace("\\e", "\\")


def man_sessions(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    sessions = []
    for n, line in enumerate(lines):
        words = line.split()
        if words[:2] not in ([".\\\"", "dbms-session"], [".\\\"", "dbms-file"]):
            continue
        start = lines.index(".EX", n) + 1
        end = lines.index(".EE", start)
        body = "".join(unroff(text) + "\n" for text in lines[start:end])
        if words[1] == "dbms-file":
            if not sessions or len(words) != 3:
                sys.exit(f"{path}:{n + 1}: a file block follows its session and names one file")
            sessions[-1].files[words[2]] = body
            continue
        session = Session(f"{path}:{start + 1}", body)
        session.loose = True
        sessions.append(session)
    return sessions


def typed_lines(text):
    """The input of a session and whether it ends at the end of input."""
    typed = []
    pos = text.find(PROMPT)
    while pos >= 0:
        after = pos + len(PROMPT)
        eol = text.find("\n", after)
        if eol < 0 or (eol == len(text) - 1 and text.find(PROMPT, after) < 0
                       and text[after:eol] == ""):
            break  # the last prompt, waiting at the end of input
        typed.append(text[after:eol])
        pos = text.find(PROMPT, eol)
    return typed


def transcript(output, typed):
    """The output with each typed line put back after the prompt it answers."""
    parts = output.split(PROMPT)
    result = parts[0]
    for n, part in enumerate(parts[1:]):
        result += PROMPT
        if n < len(typed):
            result += typed[n] + "\n"
        result += part
    return result


def examples_of(examples):
    """The example database files, as fixtures for a session's directory."""
    fixtures = {}
    for path in glob.glob(os.path.join(examples, "*.txt")):
        with open(path, "rb") as f:
            fixtures[os.path.basename(path)] = f.read()
    return fixtures


def run(binary, fixtures, typed, workdir):
    shell_session.put_fixtures(workdir, fixtures)
    stdin = "".join(line + "\n" for line in typed).encode()
    return shell_session.run(binary, stdin, workdir, 120)


# What the terminal shows that a piped run does not write.
# A hint row is never empty.
HINT_ROW = re.compile(rb"\x1b\[2m[^\x1b\r\n]+\x1b\[0m\r\n")
PASTE_MODE = re.compile(rb"\x1b\[\?2004[hl]")
# The editor starting a new line: bracketed paste asked for again, the
# margins turned off, the prompt drawn.
PROMPT_DRAWN = rb"(?:\x1b\[\?7l)?\r?" + re.escape(PROMPT.encode())
NEW_LINE = re.compile(rb"\x1b\[\?2004h" + PROMPT_DRAWN)
# A question: the terminal takes keys again (bracketed paste asked for) with
# no prompt, and the notice stands on a fresh row of its own.
QUESTION_ROW = re.compile(rb"\x1b\[\?2004h(?!" + PROMPT_DRAWN + rb")(?: {80}\r)?[^\r\n]*\r*\n")
# Written by the sh that runs the shell at the terminal (pty_test.Shell).
SH_FILES = ("before.txt", "after.txt", "status.txt")


def as_piped(shown, columns):
    """What the terminal showed for a line's statement, as a piped run writes it."""
    shown = QUESTION_ROW.sub(b"", shown).replace(b" " * columns + b"\r", b"")
    shown = HINT_ROW.sub(b"", shown)
    return PASTE_MODE.sub(b"", shown).replace(b"\r\n", b"\n")


def statement_output(shell, pty_test):
    """What the terminal shows from the typed line's start to the next prompt,
    each question answered with y, and whether a prompt came (the run did
    not end)."""
    import time
    deadline = time.monotonic() + 120
    answered = 0
    while time.monotonic() < deadline:
        prompt = NEW_LINE.search(shell.output, shell.seen)
        if prompt:
            shown, shell.seen = shell.output[shell.seen:prompt.start()], prompt.end()
            return shown, True
        asked = len(QUESTION_ROW.findall(shell.output, shell.seen))
        for _ in range(asked - answered):
            shell.send(b"y")
        answered = asked
        try:
            shell.read_some(0.5)
        except EOFError:
            return shell.output[shell.seen:], False
    return None, False


def run_at_terminal(binary, fixtures, typed, workdir, ends_at_input_end):
    """Types the lines at a pseudo-terminal; returns the output as a piped run
    would have written it and the exit status, as subprocess.run does, or
    None when the run does not end."""
    import pty_test
    shell_session.put_fixtures(workdir, fixtures)
    shell = pty_test.Shell(binary, workdir)
    output = as_piped(shell.output[:NEW_LINE.search(shell.output).start()], 80)
    running = True
    for line in typed:
        output += PROMPT.encode()
        shell.send(line.encode() + b"\r")
        shell.expect(pty_test.LINE_TAKEN)
        shown, running = statement_output(shell, pty_test)
        if shown is None:
            os.killpg(shell.pid, signal.SIGKILL)
            return None
        output += as_piped(shown, 80)
        if not running:
            break
    if running and ends_at_input_end:
        output += PROMPT.encode()
        status, _ = shell.end_session(pty_test.CTRL_D)
    else:
        status, _ = shell.finish()
    for name in SH_FILES:
        os.remove(os.path.join(workdir, name))
    return types.SimpleNamespace(stdout=output, returncode=status, stderr=b"")


def ends_at_input_end(text):
    return ("\n" + text).endswith("\n" + PROMPT + "\n")


def check(binary, examples, session, at_terminal=False):
    typed = typed_lines(session.text)
    failures = []
    if session.copy_of_input is not None and session.copy_of_input.splitlines() != typed:
        failures.append("the lines given to copy are not the lines typed in the session")
    fixtures = examples_of(examples)
    fixtures.update({name: text.encode() for name, text in session.uses.items()})
    with tempfile.TemporaryDirectory(prefix="dbms-docs-") as work:
        done = (run_at_terminal(binary, fixtures, typed, work, ends_at_input_end(session.text))
                if at_terminal else run(binary, fixtures, typed, work))
        if done is None:
            return failures + ["no end after 120 s"]
        actual = transcript(done.stdout.decode("utf-8", "backslashreplace"), typed)
        if session.text.startswith(PROMPT):
            first = actual.find(PROMPT)
            actual = actual[first:] if first >= 0 else actual
        expected = session.text
        if session.loose:
            actual = "\n".join(line.rstrip() for line in actual.split("\n"))
            expected = "\n".join(line.rstrip() for line in expected.split("\n"))
        if not actual.endswith("\n"):
            actual += "\n"  # the block's closing fence starts a line of its own
        elif not session.loose and ends_at_input_end(expected):
            # The block ends waiting at a prompt, so the output must end there.
            failures.append("the output goes on with an end of line after the last prompt")
        if actual != expected:
            diff = difflib.unified_diff(expected.splitlines(True), actual.splitlines(True),
                                        "documented", "actual")
            failures.append("output differs:\n" + "".join(diff))
        failures += shell_session.check_end(done, session.status)
        files = {name: text.encode() for name, text in session.files.items()}
        failures += shell_session.check_files(work, fixtures, files)
    return failures


def main():
    if sys.argv[1] == "--transcript":
        binary, examples = os.path.abspath(sys.argv[2]), sys.argv[3]
        typed = sys.stdin.read().splitlines()
        with tempfile.TemporaryDirectory(prefix="dbms-docs-") as work:
            done = run(binary, examples_of(examples), typed, work)
            sys.stdout.write(transcript(done.stdout.decode("utf-8", "backslashreplace"), typed))
            sys.stdout.write(f"\n[status {done.returncode}; files: {sorted(os.listdir(work))}]\n")
        return
    args = sys.argv[1:]
    all_examples = args[0] == "--all-examples"
    if all_examples:
        args = args[1:]
    at_terminal = args[0] == "--terminal"
    if at_terminal:
        args = args[1:]
    binary, examples, documents = os.path.abspath(args[0]), args[1], args[2:]
    bad = 0
    opened = set()
    for document in documents:
        sessions = man_sessions(document) if document.endswith(".1") else \
            markdown_sessions(document)
        if not sessions:
            print(f"FAIL {document}: no session found")
            bad += 1
        for session in sessions:
            for line in typed_lines(session.text):
                words = line.split()
                if len(words) == 3 and words[0] == "OPEN" and words[2] == ";":
                    opened.add(words[1] + ".txt")
            failures = check(binary, examples, session, at_terminal)
            if failures:
                bad += 1
                print(f"FAIL {session.where}")
                print("\n".join(failures))
    if all_examples:
        for path in sorted(glob.glob(os.path.join(examples, "*.txt"))):
            if os.path.basename(path) not in opened:
                bad += 1
                print(f"FAIL {path}: no session opens it")
    if bad:
        sys.exit(1)
    print(f"ok: every session of {', '.join(documents)}")


if __name__ == "__main__":
    main()
