#!/usr/bin/env python3
"""Speed of lvrcalc over a generated drill-hole table of at least a million rows, beside mlr
(Debian's miller) and Python's csv module when they are installed, all in the same run.

    python3 bench/lvrcalc_bench.py [LVRCALC] [--rows N] [--repeat R]

LVRCALC defaults to build/release/tools/lvrcalc/lvrcalc (./build.sh bench builds it). The table
is the shipped examples/assays.csv repeated with renamed holes, written once under
build/bench-lvrcalc/. Each command's output goes to /dev/null; the best of R wall times counts.
Jobs: pass-through (read and write every field), the README's interval job and build.sh run's
grade-class job, lvrcalc with -j 1 and with one thread per processor. Prints a Markdown table.
"""

import argparse
import csv
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

INTERVALS = [
    "--add", "length=to - from",
    "--add", "metres_cu=length * cu_pct",
    "--where", 'lithology ne "overburden"',
]
CLASSES = [
    "--add", "length=to - from",
    "--add", 'cueq=format(cu_pct + 0.6 * coalesce(au_gpt, 0), 3)',
    "--add", 'class=iif(isnull(cueq), "no assay", iif(cueq >= 0.5, "ore", "waste"))',
    "--add", 'label=hole_id . " " . format(from, 1) . "-" . format(to, 1) . " m"',
    "--where", 'lithology ne "overburden"',
]
MLR_INTERVALS = ("$length = $to - $from; $metres_cu = $length * $cu_pct; "
                 'filter $lithology != "overburden"')
MLR_CLASSES = (
    "$length = $to - $from; "
    '$cueq = is_empty($cu_pct) ? "" : fmtnum($cu_pct + 0.6 * $au_gpt, "%.3f"); '
    '$class = is_empty($cueq) ? "no assay" : ($cueq >= 0.5 ? "ore" : "waste"); '
    '$label = $hole_id . " " . fmtnum($from, "%.1f") . "-" . fmtnum($to, "%.1f") . " m"; '
    'filter $lithology != "overburden"')

PYTHON_PASS = """
import csv, sys
w = csv.writer(sys.stdout, lineterminator="\\n")
for row in csv.reader(sys.stdin):
    w.writerow(row)
"""
PYTHON_INTERVALS = """
import csv, sys
r = csv.reader(sys.stdin)
w = csv.writer(sys.stdout, lineterminator="\\n")
header = next(r)
w.writerow(header + ["length", "metres_cu"])
f, t, cu, lith = (header.index(n) for n in ("from", "to", "cu_pct", "lithology"))
for row in r:
    if row[lith] == "overburden":
        continue
    length = float(row[t]) - float(row[f])
    metres = length * float(row[cu]) if row[cu] else ""
    w.writerow(row + [length, metres])
"""


def make_table(path, rows):
    with open(os.path.join(ROOT, "examples", "assays.csv"), newline="") as sample:
        records = list(csv.reader(sample))
    header, body = records[0], records[1:]
    copies = -(-rows // len(body))
    with open(path, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(header)
        for copy in range(copies):
            for record in body:
                writer.writerow(["%s-%03d" % (record[0], copy)] + record[1:])
    return copies * len(body)


def best_time(command, stdin_path, repeat):
    best = None
    for _ in range(repeat):
        with open(stdin_path, "rb") as stdin, open(os.devnull, "wb") as devnull:
            start = time.perf_counter()
            done = subprocess.run(command, stdin=stdin, stdout=devnull, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
        if done.returncode != 0:
            return None, done.stderr.decode(errors="replace").strip()[:200]
        best = elapsed if best is None else min(best, elapsed)
    return best, ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lvrcalc", nargs="?",
                        default=os.path.join(ROOT, "build/release/tools/lvrcalc/lvrcalc"))
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    folder = os.path.join(ROOT, "build", "bench-lvrcalc")
    os.makedirs(folder, exist_ok=True)
    table = os.path.join(folder, "assays-%d.csv" % args.rows)
    if not os.path.exists(table):
        make_table(table, args.rows)
    with open(table, "rb") as f:
        rows = sum(1 for _ in f) - 1
    size = os.path.getsize(table)
    cores = min(8, os.cpu_count() or 1)  # the goal is set for 8 cores

    lvr = [args.lvrcalc, "--csv", "-"]
    runs = [
        ("pass-through", "lvrcalc -j 1", lvr + ["-j", "1"]),
        ("pass-through", "lvrcalc -j %d" % cores, lvr + ["-j", str(cores)]),
        ("intervals", "lvrcalc -j 1", lvr + INTERVALS + ["-j", "1"]),
        ("intervals", "lvrcalc -j %d" % cores, lvr + INTERVALS + ["-j", str(cores)]),
        ("classes", "lvrcalc -j 1", lvr + CLASSES + ["-j", "1"]),
        ("classes", "lvrcalc -j %d" % cores, lvr + CLASSES + ["-j", str(cores)]),
    ]
    mlr = shutil.which("mlr")
    if mlr:
        runs += [
            ("pass-through", "mlr", [mlr, "--csv", "cat"]),
            ("intervals", "mlr", [mlr, "--csv", "put", MLR_INTERVALS]),
            ("classes", "mlr", [mlr, "--csv", "put", MLR_CLASSES]),
        ]
    runs += [
        ("pass-through", "python csv", [sys.executable, "-c", PYTHON_PASS]),
        ("intervals", "python csv", [sys.executable, "-c", PYTHON_INTERVALS]),
    ]

    print("%d rows, %.1f MB, %d of %d processors, best of %d"
          % (rows, size / 1e6, cores, os.cpu_count() or 1, args.repeat))
    print()
    print("| job | tool | seconds | MB/s | lvrcalc -j %d is faster by |" % cores)
    print("|---|---|---:|---:|---:|")
    results = {}
    for job, tool, command in runs:
        seconds, problem = best_time(command, table, args.repeat)
        results[(job, tool)] = seconds
        if seconds is None:
            print("| %s | %s | failed: %s | | |" % (job, tool, problem))
            continue
        fastest = results.get((job, "lvrcalc -j %d" % cores))
        ratio = "%.1f×" % (seconds / fastest) if fastest and not tool.startswith("lvrcalc") else ""
        print("| %s | %s | %.3f | %.0f | %s |" % (job, tool, seconds, size / 1e6 / seconds, ratio))
    if not mlr:
        print("\nmlr is not installed (Debian: miller); its rows are left out.")


if __name__ == "__main__":
    main()
