#!/usr/bin/env python3
"""Speed of lvrcalc over a generated drill-hole table of at least a million rows, beside mlr
(Debian's miller) and Python's csv module when they are installed, all in the same run.

    python3 bench/lvrcalc_bench.py [LVRCALC] [--rows N] [--repeat R]

LVRCALC defaults to build/release/tools/lvrcalc/lvrcalc (./build.sh bench builds it). The table
is the shipped examples/assays.csv repeated with renamed holes, written once under
build/bench-lvrcalc/. Each command's output goes to /dev/null; the best of R wall times counts.
Jobs: pass-through (read and write every field), the README's interval job and build.sh run's
grade-class job, lvrcalc with -j 1 and with one thread per processor; and the aggregates: a
group-by (count and mean of cu_pct per hole) beside DuckDB (npm's @duckdb/node-api, installed
into build/bench-lvrcalc/duckdb when npm is there; SQL GROUP BY with 1 and 8 threads), pandas
(groupby) and mlr (stats1), and 2 m downhole composites beside DuckDB and pandas. Prints a
Markdown table.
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

# The aggregate jobs. lvrcalc writes its groups in order of first appearance; the peers are
# not asked to, which only spares them work.
GROUP_BY = ["--group-by", "hole_id", "--agg", "n=count(cu_pct)", "--agg", "cu=mean(cu_pct)"]
COMPOSITE = ["--composite", "2", "--agg", "cu=mean(cu_pct)", "--agg", "n=count(cu_pct)"]
MLR_GROUP_BY = ["stats1", "-a", "count,mean", "-f", "cu_pct", "-g", "hole_id"]
PANDAS_GROUP_BY = """
import sys, pandas as pd
t = pd.read_csv(sys.argv[1])
t.groupby("hole_id", sort=False)["cu_pct"].agg(["count", "mean"]).to_csv("/dev/null")
"""
# Each sample is repeated once per composite it touches, its overlap computed, and the parts
# grouped by hole and composite; the dropping rule is lvrcalc's (covered at least half).
PANDAS_COMPOSITE = """
import sys, numpy as np, pandas as pd
L = 2.0
t = pd.read_csv(sys.argv[1], usecols=["hole_id", "from", "to", "cu_pct"])
t["start"] = t.groupby("hole_id", sort=False)["from"].transform("min")
first = np.floor((t["from"] - t["start"]) / L).astype(int)
last = np.ceil((t["to"] - t["start"]) / L).astype(int)
p = t.loc[t.index.repeat((last - first).clip(lower=1))].copy()
p["i"] = first.loc[p.index] + p.groupby(level=0).cumcount()
lo = p["start"] + p["i"] * L
p["o"] = np.minimum(p["to"], lo + L) - np.maximum(p["from"], lo)
p = p[p["o"] > 0]
p["w"] = p["o"].where(p["cu_pct"].notna(), 0.0)
p["m"] = (p["cu_pct"] * p["o"]).fillna(0.0)
g = p.groupby(["hole_id", "i"], sort=False).agg(covered=("o", "sum"), m=("m", "sum"),
                                                w=("w", "sum"), n=("cu_pct", "count"))
g = g[g["covered"] >= 0.5 * L]
g["cu"] = g["m"] / g["w"].replace(0.0, np.nan)
g[["covered", "cu", "n"]].to_csv("/dev/null")
"""
DUCKDB_PROGRAM = """
const { DuckDBInstance } = require(process.argv[2]);
(async () => {
  const instance = await DuckDBInstance.create(":memory:", { threads: process.argv[3] });
  const connection = await instance.connect();
  await connection.run(process.argv[4]);
})().catch((e) => { console.error(String(e)); process.exit(1); });
"""
DUCKDB_GROUP_BY = (
    "COPY (SELECT hole_id, count(cu_pct) AS n, avg(cu_pct) AS cu FROM read_csv('%s') "
    "GROUP BY hole_id) TO '/dev/null' (FORMAT csv)")
DUCKDB_COMPOSITE = """
COPY (
  WITH s AS (SELECT hole_id, "from" AS f, "to" AS t, cu_pct FROM read_csv('%s')),
  h AS (SELECT hole_id, min(f) AS start, max(t) AS stop FROM s GROUP BY hole_id),
  c AS (SELECT hole_id, start + 2 * i AS lo, start + 2 * (i + 1) AS hi
        FROM (SELECT hole_id, start, unnest(range(0, CAST(ceil((stop - start) / 2) AS BIGINT)))
              AS i FROM h)),
  p AS (SELECT c.hole_id, lo, hi, least(t, hi) - greatest(f, lo) AS o, cu_pct
        FROM c JOIN s ON s.hole_id = c.hole_id AND s.f < c.hi AND s.t > c.lo)
  SELECT hole_id, lo, hi, sum(o) AS covered,
         sum(cu_pct * o) / sum(CASE WHEN cu_pct IS NULL THEN NULL ELSE o END) AS cu,
         count(cu_pct) AS n
  FROM p GROUP BY hole_id, lo, hi HAVING sum(o) >= 1) TO '/dev/null' (FORMAT csv)
"""


def duckdb_client(folder):
    """node and the path of DuckDB's Node client, installed into folder; None without npm."""
    npm, node = shutil.which("npm"), shutil.which("node")
    if not npm or not node:
        return None, None
    module = os.path.join(folder, "node_modules", "@duckdb", "node-api")
    if not os.path.isdir(module):
        os.makedirs(folder, exist_ok=True)
        done = subprocess.run([npm, "install", "--no-audit", "--no-fund", "--silent",
                               "@duckdb/node-api"], cwd=folder, capture_output=True)
        if done.returncode != 0:
            return None, None
    return node, module


def pandas_python():
    """An interpreter that imports pandas: this one or the system's; None when neither does."""
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", "import pandas"], capture_output=True).returncode == 0:
            return python
    return None


def aggregate_runs(lvrcalc, table, cores, folder, notes):
    """The group-by and composite jobs of lvrcalc and its peers, each reading the table."""
    runs = []
    for job, steps in (("group-by", GROUP_BY), ("composites", COMPOSITE)):
        for jobs in sorted({1, cores}):
            runs.append((job, "lvrcalc -j %d" % jobs,
                         [lvrcalc, "--csv", table] + steps + ["-j", str(jobs)]))
    node, duckdb = duckdb_client(os.path.join(folder, "duckdb"))
    if node:
        program = os.path.join(folder, "duckdb", "run.js")
        with open(program, "w") as f:
            f.write(DUCKDB_PROGRAM)
        for job, sql in (("group-by", DUCKDB_GROUP_BY), ("composites", DUCKDB_COMPOSITE)):
            for threads in sorted({1, cores}):
                runs.append((job, "DuckDB, %d thread%s" % (threads, "s" if threads > 1 else ""),
                             [node, program, duckdb, str(threads), sql % table]))
    else:
        notes.append("npm is not on this machine, so DuckDB's Node client could not be "
                     "installed; its rows are left out.")
    mlr = shutil.which("mlr")
    if mlr:
        runs.append(("group-by", "mlr", [mlr, "--icsv", "--ocsv"] + MLR_GROUP_BY + [table]))
    python = pandas_python()
    if python:
        runs += [("group-by", "pandas", [python, "-c", PANDAS_GROUP_BY, table]),
                 ("composites", "pandas", [python, "-c", PANDAS_COMPOSITE, table])]
    else:
        notes.append("pandas is not installed (Debian: python3-pandas); its rows are left out.")
    return runs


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
    notes = []
    runs += aggregate_runs(args.lvrcalc, table, cores, folder, notes)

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
        notes.append("mlr is not installed (Debian: miller); its rows are left out.")
    for note in notes:
        print("\n" + note)


if __name__ == "__main__":
    main()
