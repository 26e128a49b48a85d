"""lvrutl over 10 M-row float columns beside NumPy's array arithmetic and pandas' DataFrame.eval.

    ./build.sh python
    build/python-venv/bin/python python/bench/bench_columns.py [rows] [threads]

Prints a Markdown table of nanoseconds per row (best of seven runs, taking turns) and each figure's ratio to
NumPy's. NumPy evaluates the formula one operation at a time, with a temporary array for each;
pandas' eval uses numexpr when it is installed and its own Python engine otherwise (the table
says which). pandas' eval has no max or conditional, so E1 and E4 have no pandas figure.
"""

import os
import sys
import time

import numpy as np

import lvrutl

FORMULAS = [
    ("E1", "max(a, 2) * 3", lambda a, b, c: np.maximum(a, 2) * 3, None),
    ("E2", "a + b * 2.5 - c / 4", lambda a, b, c: a + b * 2.5 - c / 4, "a + b * 2.5 - c / 4"),
    ("E3", "sqrt(a*a + b*b) + sin(c) * cos(a)",
     lambda a, b, c: np.sqrt(a * a + b * b) + np.sin(c) * np.cos(a),
     "sqrt(a*a + b*b) + sin(c) * cos(a)"),
    ("E4", "a > b ? a * 2 : b - 1", lambda a, b, c: np.where(a > b, a * 2, b - 1), None),
    ("E5", "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)",
     lambda a, b, c: ((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1),
     "((a + 1) * (b + 2) * (c + 3)) / (a + b + c + 1)"),
]


def best_ns_per_row(runs, rows, repeats=7):
    """The best time of each run, in ns per row. The runs take turns, so that each sees the
    shared machine's load as the others do."""
    best = [float("inf")] * len(runs)
    for _ in range(repeats):
        for i, run in enumerate(runs):
            start = time.perf_counter()
            run()
            best[i] = min(best[i], time.perf_counter() - start)
    return [seconds * 1e9 / rows for seconds in best]


def pandas_engine():
    try:
        import pandas
    except ImportError:
        return None, None
    try:
        import numexpr  # noqa: F401
        return pandas, "numexpr"
    except ImportError:
        return pandas, "python"


def main():
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000_000
    threads = int(sys.argv[2]) if len(sys.argv) > 2 else min(6, os.cpu_count() or 1)
    rng = np.random.default_rng(20)
    a, b, c = (rng.uniform(0.5, 100.0, rows) for _ in range(3))
    data = {"a": a, "b": b, "c": c}
    pandas, engine = pandas_engine()
    frame = pandas.DataFrame(data) if pandas is not None else None

    pandas_head = f"pandas eval ({engine})" if pandas is not None else "pandas eval (absent)"
    print(f"{rows:,} rows, ns per row, best of 7; ratio = time / NumPy's time\n")
    print(f"| | lvrutl, 1 thread | lvrutl, {threads} threads | NumPy arrays | {pandas_head} |")
    print("|---|---|---|---|---|")
    for name, text, numpy_form, pandas_form in FORMULAS:
        expression = lvrutl.parse(text)
        expected = numpy_form(a, b, c)
        # NumPy may take its own vectorised sin and cos, which differ in the last bits.
        assert np.allclose(lvrutl.evaluate(expression, data), expected), name
        runs = [lambda: lvrutl.evaluate(expression, data),
                lambda: lvrutl.evaluate(expression, data, threads=threads),
                lambda: numpy_form(a, b, c)]
        if frame is not None and pandas_form is not None:
            runs.append(lambda: frame.eval(pandas_form))
        figures = best_ns_per_row(runs, rows)
        arrays = figures[2]
        cells = [f"{figures[0]:.2f} ({figures[0] / arrays:.2f}x)",
                 f"{figures[1]:.2f} ({figures[1] / arrays:.2f}x)", f"{arrays:.2f}",
                 f"{figures[3]:.2f} ({figures[3] / arrays:.2f}x)" if len(figures) > 3 else "—"]
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
