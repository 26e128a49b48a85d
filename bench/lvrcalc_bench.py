#!/usr/bin/env python3
"""Speed of lvrcalc over a generated drill-hole table of at least two million rows, beside DuckDB
(its Node client), mlr (Debian's miller), Python's csv module and pandas when they are there, all
in the same run.

    python3 bench/lvrcalc_bench.py [LVRCALC] [--rows N] [--repeat R] [--memory-rows N,N]

LVRCALC defaults to build/release/tools/lvrcalc/lvrcalc (./build.sh bench builds it). The table
is the shipped examples/assays.csv repeated with renamed holes, written once under
build/bench-lvrcalc/. DuckDB's Node client (npm's @duckdb/node-api) is installed there into a
scratch folder when npm is on the machine. Each command reads the table by its name and writes to
/dev/null; the best of R wall times counts, process start included. Jobs: pass-through (read and
write every field), the README's interval job (two computed columns and a filter) and build.sh
run's grade-class job; lvrcalc with 1, 2, 4, 8 and all processors, and once reading the table
from a pipe. The aggregates: a group-by (count and mean of cu_pct per hole) beside DuckDB (SQL
GROUP BY), pandas (groupby) and mlr (stats1), and 2 m downhole composites beside DuckDB and
pandas, lvrcalc with 1 and 8 threads. Then the peak memory of lvrcalc on the interval job over
tables of --memory-rows rows. Prints Markdown tables.
"""

import argparse
import csv
import os
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDER = os.path.join(ROOT, "build", "bench-lvrcalc")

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
with open(sys.argv[1], newline="") as f, open("/dev/null", "w", newline="") as out:
    w = csv.writer(out, lineterminator="\\n")
    for row in csv.reader(f):
        w.writerow(row)
"""
PYTHON_INTERVALS = """
import csv, sys
with open(sys.argv[1], newline="") as f, open("/dev/null", "w", newline="") as out:
    r = csv.reader(f)
    w = csv.writer(out, lineterminator="\\n")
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
PANDAS_PASS = """
import sys, pandas as pd
pd.read_csv(sys.argv[1], keep_default_na=False, dtype=str).to_csv("/dev/null", index=False)
"""
PANDAS_INTERVALS = """
import sys, pandas as pd
t = pd.read_csv(sys.argv[1])
t["length"] = t["to"] - t["from"]
t["metres_cu"] = t["length"] * t["cu_pct"]
t[t["lithology"] != "overburden"].to_csv("/dev/null", index=False)
"""

DUCKDB_PROGRAM = """
const { DuckDBInstance } = require(process.argv[2]);
(async () => {
  const instance = await DuckDBInstance.create(":memory:", { threads: process.argv[3] });
  const connection = await instance.connect();
  await connection.run(process.argv[4]);
})().catch((e) => { console.error(String(e)); process.exit(1); });
"""
DUCKDB_PASS = "COPY (SELECT * FROM read_csv('%s')) TO '/dev/null' (FORMAT csv)"
DUCKDB_INTERVALS = (
    "COPY (SELECT *, \"to\" - \"from\" AS length, (\"to\" - \"from\") * cu_pct AS metres_cu "
    "FROM read_csv('%s') WHERE lithology <> 'overburden') TO '/dev/null' (FORMAT csv)")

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
# grouped by hole and composite; the dropping rule is lvrcalc's (covered at least half). On the
# shipped table it gives lvrcalc's composites, value for value.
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
DUCKDB_GROUP_BY = (
    "COPY (SELECT hole_id, count(cu_pct) AS n, avg(cu_pct) AS cu FROM read_csv('%s') "
    "GROUP BY hole_id) TO '/dev/null' (FORMAT csv)")
# The composites of every hole by a range join of the samples on the composites they overlap.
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


def make_table(path, rows):
    with open(os.path.join(ROOT, "examples", "assays.csv"), newline="") as sample:
        records = list(csv.reader(sample))
    header, body = records[0], records[1:]
    copies = -(-rows // len(body))
    with open(path, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(header)
        for copy in range(copies):
            writer.writerows(["%s-%04d" % (record[0], copy)] + record[1:] for record in body)


def table(rows):
    os.makedirs(FOLDER, exist_ok=True)
    path = os.path.join(FOLDER, "assays-%d.csv" % rows)
    if not os.path.exists(path):
        make_table(path + ".part", rows)
        os.replace(path + ".part", path)
    return path


def duckdb_client():
    """The path of DuckDB's Node client, installed into a scratch folder; None without npm."""
    npm, node = shutil.which("npm"), shutil.which("node")
    if not npm or not node:
        return None, None
    folder = os.path.join(FOLDER, "duckdb")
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


def run_once(command, stdin_path):
    """Wall seconds and peak resident kilobytes of one run, or None and the error's start."""
    with open(stdin_path or os.devnull, "rb") as stdin, open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        process = subprocess.Popen(command, stdin=stdin, stdout=devnull, stderr=subprocess.PIPE)
        errors = process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        return None, errors.decode(errors="replace").strip()[:200]
    return (elapsed, usage.ru_maxrss), ""


def best_time(command, stdin_path, repeat):
    best = None
    for _ in range(repeat):
        measured, problem = run_once(command, stdin_path)
        if measured is None:
            return None, problem
        best = measured[0] if best is None else min(best, measured[0])
    return best, ""


def speed_runs(lvrcalc, path, cores):
    jobs_lvr = sorted({1, 2, 4, 8, cores})
    runs = []
    for job, steps in (("pass-through", []), ("intervals", INTERVALS)):
        for jobs in jobs_lvr:
            runs.append((job, "lvrcalc -j %d" % jobs,
                         [lvrcalc, "--csv", path] + steps + ["-j", str(jobs)], None))
        runs.append((job, "lvrcalc -j 8, from a pipe",
                     [lvrcalc, "--csv", "-"] + steps + ["-j", "8"], path))
    for jobs in (1, 8):
        runs.append(("classes", "lvrcalc -j %d" % jobs,
                     [lvrcalc, "--csv", path] + CLASSES + ["-j", str(jobs)], None))
    return runs


def peer_runs(path, notes):
    runs = []
    node, duckdb = duckdb_client()
    if node:
        program = os.path.join(FOLDER, "duckdb", "run.js")
        with open(program, "w") as f:
            f.write(DUCKDB_PROGRAM)
        for job, sql in (("pass-through", DUCKDB_PASS), ("intervals", DUCKDB_INTERVALS)):
            for threads in (1, 8):
                runs.append((job, "DuckDB, %d thread%s" % (threads, "s" if threads > 1 else ""),
                             [node, program, duckdb, str(threads), sql % path], None))
    else:
        notes.append("npm is not on this machine, so DuckDB's Node client could not be "
                     "installed; its rows are left out.")
    mlr = shutil.which("mlr")
    if mlr:
        runs += [
            ("pass-through", "mlr", [mlr, "--csv", "cat", path], None),
            ("intervals", "mlr", [mlr, "--csv", "put", MLR_INTERVALS, path], None),
            ("classes", "mlr", [mlr, "--csv", "put", MLR_CLASSES, path], None),
        ]
    else:
        notes.append("mlr is not installed (Debian: miller); its rows are left out.")
    runs += [
        ("pass-through", "python csv", [sys.executable, "-c", PYTHON_PASS, path], None),
        ("intervals", "python csv", [sys.executable, "-c", PYTHON_INTERVALS, path], None),
    ]
    python = pandas_python()
    if python:
        runs += [
            ("pass-through", "pandas", [python, "-c", PANDAS_PASS, path], None),
            ("intervals", "pandas", [python, "-c", PANDAS_INTERVALS, path], None),
        ]
    else:
        notes.append("pandas is not installed (Debian: python3-pandas); its rows are left out.")
    return runs


def aggregate_runs(lvrcalc, path, peers):
    """The group-by and composite jobs of lvrcalc and, with peers, of its peers that are there
    (peer_runs tells of those that are not)."""
    runs = []
    for job, steps in (("group-by", GROUP_BY), ("composites", COMPOSITE)):
        for jobs in (1, 8):
            runs.append((job, "lvrcalc -j %d" % jobs,
                         [lvrcalc, "--csv", path] + steps + ["-j", str(jobs)], None))
    if not peers:
        return runs
    node, duckdb = duckdb_client()
    if node:
        program = os.path.join(FOLDER, "duckdb", "run.js")
        with open(program, "w") as f:
            f.write(DUCKDB_PROGRAM)
        for job, sql in (("group-by", DUCKDB_GROUP_BY), ("composites", DUCKDB_COMPOSITE)):
            for threads in (1, 8):
                runs.append((job, "DuckDB, %d thread%s" % (threads, "s" if threads > 1 else ""),
                             [node, program, duckdb, str(threads), sql % path], None))
    mlr = shutil.which("mlr")
    if mlr:
        runs.append(("group-by", "mlr", [mlr, "--icsv", "--ocsv"] + MLR_GROUP_BY + [path], None))
    python = pandas_python()
    if python:
        runs += [("group-by", "pandas", [python, "-c", PANDAS_GROUP_BY, path], None),
                 ("composites", "pandas", [python, "-c", PANDAS_COMPOSITE, path], None)]
    return runs


def print_speed(runs, repeat):
    print("| job | tool | seconds | MB/s | rows/s (M) |")
    print("|---|---|---:|---:|---:|")
    results = {}
    for job, tool, command, stdin_path in runs:
        seconds, problem = best_time(command, stdin_path, repeat)
        results[(job, tool)] = seconds
        if seconds is None:
            print("| %s | %s | failed: %s | | |" % (job, tool, problem))
            continue
        print("| %s | %s | %.3f | %.0f | %.1f |"
              % (job, tool, seconds, SIZE / 1e6 / seconds, ROWS / 1e6 / seconds))
        sys.stdout.flush()
    return results


def print_goals(results):
    def ratio(job, slow, fast):
        a, b = results.get((job, slow)), results.get((job, fast))
        return "%.2f" % (a / b) if a and b else "n/a"

    print()
    print("- intervals: DuckDB 1 thread / lvrcalc -j 1 = %s (goal > 1)"
          % ratio("intervals", "DuckDB, 1 thread", "lvrcalc -j 1"))
    print("- intervals: DuckDB 8 threads / lvrcalc -j 8 = %s (goal >= 1.5)"
          % ratio("intervals", "DuckDB, 8 threads", "lvrcalc -j 8"))
    print("- pass-through: lvrcalc -j 1 / lvrcalc -j 8 = %s (goal >= 2)"
          % ratio("pass-through", "lvrcalc -j 1", "lvrcalc -j 8"))
    print("- group-by: DuckDB 1 thread / lvrcalc -j 1 = %s (goal > 1)"
          % ratio("group-by", "DuckDB, 1 thread", "lvrcalc -j 1"))
    print("- group-by: DuckDB 8 threads / lvrcalc -j 8 = %s (goal >= 1.5)"
          % ratio("group-by", "DuckDB, 8 threads", "lvrcalc -j 8"))


def print_memory(lvrcalc, rows_list, cores):
    print()
    print("| rows | MB | lvrcalc -j 1 peak RSS (MB) | lvrcalc -j 8 | lvrcalc -j %d |" % cores)
    print("|---:|---:|---:|---:|---:|")
    for rows in rows_list:
        path = table(rows)
        peaks = []
        for jobs in (1, 8, cores):
            measured, problem = run_once([lvrcalc, "--csv", path] + INTERVALS +
                                         ["-j", str(jobs)], None)
            peaks.append("%.1f" % (measured[1] / 1024) if measured else "failed: " + problem)
        print("| %d | %.0f | %s |" % (rows, os.path.getsize(path) / 1e6, " | ".join(peaks)))


def main():
    global ROWS, SIZE
    parser = argparse.ArgumentParser()
    parser.add_argument("lvrcalc", nargs="?",
                        default=os.path.join(ROOT, "build/release/tools/lvrcalc/lvrcalc"))
    parser.add_argument("--rows", type=int, default=2_000_000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--memory-rows", default="1000000,10000000",
                        help="table sizes for the peak memory; empty for none")
    parser.add_argument("--no-peers", action="store_true", help="time lvrcalc alone")
    args = parser.parse_args()

    path = table(args.rows)
    with open(path, "rb") as f:
        ROWS = sum(1 for _ in f) - 1
    SIZE = os.path.getsize(path)
    cores = os.cpu_count() or 1
    notes = []
    runs = speed_runs(os.path.abspath(args.lvrcalc), path, cores)
    if not args.no_peers:
        runs += peer_runs(path, notes)
    runs += aggregate_runs(os.path.abspath(args.lvrcalc), path, not args.no_peers)
    jobs = ("pass-through", "intervals", "classes", "group-by", "composites")
    runs.sort(key=lambda run: jobs.index(run[0]))

    print("%d rows, %.1f MB, %d processors, best of %d" % (ROWS, SIZE / 1e6, cores, args.repeat))
    print()
    results = print_speed(runs, args.repeat)
    print_goals(results)
    for note in notes:
        print("\n" + note)
    if args.memory_rows:
        print_memory(os.path.abspath(args.lvrcalc),
                     [int(rows) for rows in args.memory_rows.split(",")], cores)


if __name__ == "__main__":
    main()
