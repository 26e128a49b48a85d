"""lvrutl on a Dask LocalCluster of 1, 2 and 4 worker processes beside Dask's own arithmetic on
the same frame, and beside lvrutl and NumPy in this process.

    ./build.sh python
    build/python-venv/bin/python python/bench/bench_dask.py [rows] [partitions]

The frame (three float64 columns, uniform in [0.5, 100), 20 M rows by default) is made by the
workers and kept there (persist); each run evaluates a formula into a new persisted column and
waits for it, so that the figures are the evaluation with Dask's scheduling, not the transfer of
the result to this process; every run reads a fresh copy of the frame, so that none finds the
result of the one before under the same keys. Each worker has one thread, and lvrutl one thread per partition.
In this process: lvrutl.evaluate on the frame's columns computed here, as contiguous arrays
(1 thread and 4), and NumPy's array arithmetic on them. Prints a Markdown table of ns per row, the best of five runs.
"""

import sys
import time
from types import SimpleNamespace

import dask.array as da
import dask.dataframe as dd
import numpy as np
from dask.distributed import Client, LocalCluster, wait

import lvrutl

FORMULAS = [
    ("E2", "a + b * 2.5 - c / 4", lambda f: f.a + f.b * 2.5 - f.c / 4),
    ("E5", "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)",
     lambda f: ((f.a + 1) * (f.b + 2) * (f.c + 3)) / (f.a + f.b + f.c + 1)),
]
WORKERS = (1, 2, 4)
REPEATS = 5


def best_ns_per_row_here(run, rows):
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best * 1e9 / rows


def best_ns_per_row(client, frame, evaluate, rows):
    """The best time of persisting evaluate(a frame) on the cluster. Each run reads a copy of
    frame made (untimed) under new keys, so that no run finds a result of the one before."""
    best = float("inf")
    for run in range(REPEATS):
        copy = client.persist(frame + 0.0 * run)
        wait(copy)
        start = time.perf_counter()
        result = client.persist(evaluate(copy))
        wait(result)
        best = min(best, time.perf_counter() - start)
        del result, copy
    return best * 1e9 / rows


def make_frame(rows, partitions):
    random = da.random.RandomState(20)
    chunks = -(-rows // partitions)
    columns = [random.uniform(0.5, 100.0, rows, chunks=chunks) for _ in range(3)]
    return dd.from_dask_array(da.stack(columns, axis=1), columns=["a", "b", "c"])


def on_cluster(workers, rows, partitions):
    """{formula name: (lvrutl ns per row, Dask ns per row)} on a cluster of workers processes,
    and the frame computed in this process (once, for the in-process figures)."""
    figures = {}
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None, memory_limit=0) as cluster, Client(cluster) as client:
        frame = client.persist(make_frame(rows, partitions))
        wait(frame)
        for name, text, dask_form in FORMULAS:
            expression = lvrutl.parse(text)
            figures[name] = (best_ns_per_row(client, frame, lambda f: lvrutl.evaluate(expression, f),
                                             rows),
                             best_ns_per_row(client, frame, dask_form, rows))
        local = frame.compute() if workers == WORKERS[0] else None
    return figures, local


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 20_000_000
    partitions = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    clusters = {}
    local = None
    for workers in WORKERS:
        clusters[workers], computed = on_cluster(workers, rows, partitions)
        local = computed if computed is not None else local

    # The frame's columns are views of its 2-D blocks; as contiguous arrays lvrutl reads them
    # in place.
    a, b, c = (np.ascontiguousarray(local[name].to_numpy()) for name in "abc")
    print(f"{rows:,} rows in {partitions} partitions, ns per row, best of {REPEATS}\n")
    heads = ["lvrutl 1 thread", "lvrutl 4 threads", "NumPy"]
    heads += [f"lvrutl, Dask {w} worker{'s' if w > 1 else ''}" for w in WORKERS]
    heads += [f"Dask arithmetic, {w} worker{'s' if w > 1 else ''}" for w in WORKERS]
    print("| | " + " | ".join(heads) + " |")
    print("|---" * (len(heads) + 1) + "|")
    for name, text, dask_form in FORMULAS:
        expression = lvrutl.parse(text)
        arrays = {"a": a, "b": b, "c": c}
        numpy_arrays = SimpleNamespace(**arrays)
        here = [best_ns_per_row_here(lambda: lvrutl.evaluate(expression, arrays, threads=1), rows),
                best_ns_per_row_here(lambda: lvrutl.evaluate(expression, arrays, threads=4), rows),
                best_ns_per_row_here(lambda: dask_form(numpy_arrays), rows)]
        cells = here + [clusters[w][name][0] for w in WORKERS] + \
            [clusters[w][name][1] for w in WORKERS]
        print(f"| {name} | " + " | ".join(f"{cell:.2f}" for cell in cells) + " |")


if __name__ == "__main__":
    main()
