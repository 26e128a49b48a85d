#!/usr/bin/env python3
"""lvrcalc's CSV reading and writing against Python's csv module, with chunks made small so that
chunk boundaries fall everywhere: inside quoted fields, between CR and LF, through fields longer
than a chunk.

    python3 csv_differential.py LVRCALC_CHUNKS

LVRCALC_CHUNKS is the test build of lvrcalc that reads LVRCALC_TEST_CHUNK_BYTES. Random tables
(random quoting, LF, CR LF and CR line ends, NUL bytes, embedded line ends, fields larger than a
chunk) are passed through with -j 1 and -j 8 and several chunk sizes: every output must read
back, with the csv module, as the records that the csv module reads from the input, and all of
them must be the same bytes; the --errors file of an expression that fails on every record
must name each record's row and line; standard input must give the same bytes as the file; a
stray quote must give the same message, line included, whatever the chunks.
"""

import csv
import io
import os
import random
import subprocess
import sys
import tempfile

CHUNK_BYTES = ["1", "2", "7", "64", "1000", ""]  # "" for the shipped size
JOBS = ["1", "8"]
TABLES = 25
LINE_ENDS = ["\n", "\r\n", "\r"]


def random_field(rng):
    kind = rng.random()
    if kind < 0.05:
        return ""
    if kind < 0.1:
        return "x" * rng.randint(100, 3000)  # longer than most chunks
    alphabet = "ab1.,\"\n\r\0 " if kind < 0.5 else "abc0123456789."
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 12)))


def write_field(field, rng):
    needs = any(c in field for c in ',"\n\r')
    if needs or rng.random() < 0.2:
        return '"' + field.replace('"', '""') + '"'
    return field


def random_table(rng):
    """The CSV text, its records as the generator made them, and each record's first line."""
    columns = rng.randint(2, 5)
    line_end = rng.choice(LINE_ENDS)
    records = [["c%d" % i for i in range(columns)]]
    for _ in range(rng.randint(1, 60)):
        records.append([random_field(rng) for _ in range(columns)])
    text, lines, line = "", [], 1
    for record in records:
        lines.append(line)
        written = ",".join(write_field(field, rng) for field in record)
        text += written + line_end
        # A record's line ends: its own, and the LFs inside its quoted fields.
        line += 1 + sum(field.count("\n") for field in record)
    if rng.random() < 0.3:
        text = text[: -len(line_end)]  # no line end after the last record
    return text, records, lines


def read_back(text):
    return [row for row in csv.reader(io.StringIO(text, newline="")) if row != []]


def run(program, args, chunk, jobs, stdin_path=None):
    env = dict(os.environ, LVRCALC_TEST_CHUNK_BYTES=chunk)
    with open(stdin_path or os.devnull, "rb") as stdin:
        done = subprocess.run([program] + args + ["-j", jobs], stdin=stdin, capture_output=True,
                              env=env)
    return done.returncode, done.stdout, done.stderr


def check_table(program, folder, number, rng):
    text, records, lines = random_table(rng)
    path = os.path.join(folder, "t%d.csv" % number)
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))
    expected = read_back(text)
    if expected != records:
        raise AssertionError("table %d: the generator and the csv module disagree" % number)
    errors = os.path.join(folder, "e%d.csv" % number)
    outputs, problems = set(), []
    for chunk in CHUNK_BYTES:
        for jobs in JOBS:
            status, out, err = run(program, ["--csv", path], chunk, jobs)
            where = "table %d, chunks of %s bytes, -j %s" % (number, chunk or "default", jobs)
            if status != 0:
                problems.append("%s: exit %d: %s" % (where, status, err.decode("latin-1")))
                continue
            outputs.add(out)
            if read_back(out.decode("latin-1")) != expected:
                problems.append("%s: the output does not read back as the input" % where)
            # Standard input is read as a pipe is, in the same chunks.
            if run(program, ["--csv", "-"], chunk, jobs, path)[1] != out:
                problems.append("%s: standard input gives other bytes than the file" % where)
            status, _, err = run(program, ["--csv", path, "--add", "z=1/0", "--errors", errors],
                                 chunk, jobs)
            with open(errors, newline="") as f:
                listed = [(int(row[0]), int(row[1])) for row in list(csv.reader(f))[1:]]
            if listed != [(row, lines[row]) for row in range(1, len(records))]:
                problems.append("%s: --errors names rows and lines %s" % (where, listed[:5]))
    if len(outputs) > 1:
        problems.append("table %d: the outputs differ between chunk sizes or -j" % number)
    return problems


def check_malformed(program, folder):
    """A stray quote late in a table: the same message, line included, at every chunk size."""
    problems = []
    bad = "\n".join(["1,2"] * 200) + "\nx,a\"b\n" + "\n".join(["3,4"] * 50) + "\n"
    path = os.path.join(folder, "bad.csv")
    with open(path, "w", newline="") as f:
        f.write("c0,c1\n" + bad)
    message = ("lvrcalc: %s: malformed CSV on line 202: a quote inside a field that does not "
               "start with one\n" % path)
    for chunk in CHUNK_BYTES:
        for jobs in JOBS:
            status, _, err = run(program, ["--csv", path], chunk, jobs)
            if status != 3 or err.decode() != message:
                problems.append("malformed, chunks of %s bytes, -j %s: exit %d, %s"
                                % (chunk or "default", jobs, status, err.decode()))
    return problems


def main():
    program = sys.argv[1]
    rng = random.Random(27)
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        for number in range(TABLES):
            problems += check_table(program, folder, number, rng)
        malformed = check_malformed(program, folder)
    failed = len({p.split(",")[0] for p in problems}) + (1 if malformed else 0)
    for problem in (problems + malformed)[:20]:
        print(problem)
    print("%d passed, %d failed" % (TABLES + 1 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
