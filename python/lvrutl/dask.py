"""lvrutl on Dask: formulas over Dask DataFrames, Series and arrays, evaluated partition by
partition wherever Dask runs them (threads, processes, a cluster of machines).

    >>> from dask.distributed import Client
    >>> client = Client("tcp://scheduler:8786")
    >>> cueq = lvrutl.evaluate("cu + 0.6 * au", assays)     # assays: a Dask DataFrame
    >>> cueq.mean().compute()

The formula is parsed on the client, so that a text that is no expression fails at once; the
Expression travels to the workers by its text (it pickles) and each partition is evaluated there,
the GIL released. The result is lazy: a Dask Series on the frame's partitions (a Dask array on
the arrays' chunks) whose dtype follows from the formula's type and the columns' dtypes alone, as
Dask needs: float64 for real formulas, int64 and bool for int and bool formulas with
errors="raise" (float64 with errors="nan", which may hold NaN), object otherwise. An
EvaluationError raised on a worker reaches the caller of compute() with the library's reason.
threads is per partition and defaults to 1: Dask runs the partitions side by side.
"""

from collections.abc import Mapping

import dask
import dask.array as da
import dask.dataframe as dd
import numpy as np
import pandas as pd

import lvrutl

__all__ = ["evaluate", "evaluate_many"]


def _result_dtype(expression, dtypes, errors):
    kind = expression.type(dtypes)
    if kind == "real" or (kind in ("int", "bool") and errors == "nan"):
        return np.dtype(np.float64)
    if kind == "int":
        return np.dtype(np.int64)
    if kind == "bool":
        return np.dtype(bool)
    return np.dtype(object)


def _threads(threads):
    return 1 if threads is None else threads


def _frame(data):
    """A Dask DataFrame of data's Dask Series, with its scalars as columns; None when data holds
    Dask arrays instead."""
    if isinstance(data, dd.DataFrame):
        return data
    if not isinstance(data, Mapping):
        raise TypeError("data must be a Dask DataFrame or a mapping of names to Dask Series, "
                        "Dask arrays and scalars")
    if any(isinstance(value, da.Array) for value in data.values()):
        return None
    series = {name: value for name, value in data.items() if isinstance(value, dd.Series)}
    scalars = {name: value for name, value in data.items() if name not in series}
    for name, value in scalars.items():
        if dask.is_dask_collection(value) or isinstance(value, (np.ndarray, pd.Series, list)):
            raise TypeError(f"column {name!r} must be a Dask Series or a scalar beside the other "
                            "Dask Series")
    frame = dd.concat([value.rename(name) for name, value in series.items()], axis=1)
    return frame.assign(**scalars) if scalars else frame


def _evaluate_part(part, expression, errors, threads, dtype, number):
    """One partition's result, as the meta's dtype, and its Failures."""
    try:
        result, failures = lvrutl.evaluate(expression, part, errors=errors, threads=threads,
                                           return_failures=True)
    except lvrutl.EvaluationError as error:
        raise lvrutl.EvaluationError(f"partition {number}: {error}", error.record, error.label,
                                     error.count, error.reason) from None
    return result.astype(dtype, copy=False), failures


def _evaluate_partition(part, expression, errors, threads, dtype, partition_info=None):
    number = partition_info["number"] if partition_info else "?"
    return _evaluate_part(part, expression, errors, threads, dtype, number)[0]


def _evaluate_piece(part, expression, errors, threads, dtype, number):
    result, failures = _evaluate_part(part, expression, errors, threads, dtype, number)
    return result, (len(part), failures)


def _merge_failures(pieces):
    """The Failures of the whole frame from each partition's length and Failures."""
    count, first, offset = 0, None, 0
    for length, failures in pieces:
        if failures.count and first is None:
            first = lvrutl.Failures(0, offset + failures.first, failures.label, failures.reason)
        count += failures.count
        offset += length
    if first is None:
        return lvrutl.Failures()
    return lvrutl.Failures(count, first.first, first.label, first.reason)


def _evaluate_with_failures(expression, frame, errors, threads, dtype, meta):
    evaluate_piece = dask.delayed(_evaluate_piece, nout=2)
    pieces = [evaluate_piece(part, expression, errors, threads, dtype, number)
              for number, part in enumerate(frame.to_delayed())]
    series = dd.from_delayed([piece[0] for piece in pieces], meta=meta,
                             divisions=frame.divisions, verify_meta=False)
    return series, dask.delayed(_merge_failures)([piece[1] for piece in pieces])


def _evaluate_blocks(*blocks, names, scalars, expression, errors, threads, result_dtype):
    data = dict(zip(names, blocks), **scalars)
    return np.asarray(lvrutl.evaluate(expression, data, errors=errors, threads=threads),
                      dtype=result_dtype)


def _evaluate_arrays(expression, data, errors, threads):
    arrays = {name: value for name, value in data.items() if isinstance(value, da.Array)}
    scalars = {name: value for name, value in data.items() if name not in arrays}
    for name, value in list(arrays.items()) + list(scalars.items()):
        if dask.is_dask_collection(value) and not isinstance(value, da.Array):
            raise TypeError(f"column {name!r}: Dask arrays and Dask Series do not mix")
        if isinstance(value, da.Array) and value.ndim != 1:
            raise ValueError(f"column {name!r} must be one-dimensional, not of {value.ndim} "
                             "dimensions")
    dtype = _result_dtype(expression, {name: a.dtype for name, a in arrays.items()}, errors)
    return da.map_blocks(_evaluate_blocks, *arrays.values(), names=list(arrays),
                         scalars=scalars, expression=expression, errors=errors, threads=threads,
                         result_dtype=dtype, dtype=dtype, meta=np.empty((0,), dtype=dtype))


def evaluate(expression, data, *, errors="raise", threads=None, return_failures=False):
    """Evaluates expression (text or an Expression) for every row of a Dask DataFrame, or of a
    mapping of names to Dask Series (of one frame's partitions) and scalars: a lazy Dask Series
    on the frame's index. A mapping of Dask arrays (of the same length) and scalars gives a lazy
    Dask array. return_failures=True (frames and Series only) returns (series, a Delayed
    Failures); computing both together, ``dask.compute(series, failures)``, evaluates each
    partition once. Otherwise as ``lvrutl.evaluate``.
    """
    threads = _threads(threads)
    lvrutl._check_options(errors, threads)
    expression = lvrutl._expression(expression)
    frame = _frame(data)
    if frame is None:
        if return_failures:
            raise TypeError("return_failures takes a Dask DataFrame or Dask Series")
        return _evaluate_arrays(expression, data, errors, threads)
    missing = [name for name in expression.names if name not in frame.columns]
    if missing:
        raise NameError(f"the data has no column {missing[0]!r}")
    dtype = _result_dtype(expression, frame.dtypes, errors)
    meta = pd.Series([], dtype=dtype)
    if return_failures:
        return _evaluate_with_failures(expression, frame, errors, threads, dtype, meta)
    return frame.map_partitions(_evaluate_partition, expression, errors, threads, dtype,
                                meta=meta)


def _evaluate_many_partition(part, expressions, errors, threads, dtypes):
    results = lvrutl.evaluate_many(expressions, part, errors=errors, threads=threads)
    return results.astype(dtypes, copy=False)


def evaluate_many(formulas, data, *, errors="raise", threads=None, return_failures=False):
    """Several formulas over a Dask DataFrame (or Series and scalars): a lazy Dask DataFrame, one
    column per formula, each partition's columns read once. Otherwise as
    ``lvrutl.evaluate_many``; return_failures is not offered on Dask (evaluate the formulas one by
    one for that)."""
    if return_failures:
        raise TypeError("return_failures is not offered by evaluate_many on Dask; use "
                        "lvrutl.dask.evaluate per formula")
    threads = _threads(threads)
    lvrutl._check_options(errors, threads)
    frame = _frame(data)
    if frame is None:
        raise TypeError("evaluate_many on Dask takes a Dask DataFrame or Dask Series")
    expressions = {name: lvrutl._expression(formula) for name, formula in formulas.items()}
    dtypes = {name: _result_dtype(e, frame.dtypes, errors) for name, e in expressions.items()}
    meta = pd.DataFrame({name: pd.Series([], dtype=dtype) for name, dtype in dtypes.items()})
    return frame.map_partitions(_evaluate_many_partition, expressions, errors, threads, dtypes,
                                meta=meta)
