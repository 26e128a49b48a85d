"""The LVRUTLCommon expression language over NumPy columns and pandas frames.

    >>> import lvrutl
    >>> lvrutl.evaluate("a + b * 2", {"a": [1, 2], "b": [3, 4]})
    array([ 7., 10.])

A formula is parsed once (``parse``) and evaluated for every record of its columns
(``evaluate``). Columns are 1-D NumPy arrays (lists are converted), scalars, or the columns of a
pandas ``DataFrame``; pandas is used when it is installed, never required. Contiguous float64
columns are read in place by the library's compiled evaluation; other numeric dtypes are
converted once; object and text columns (``str``, ``bytes``, ``None``, numbers) go through the
tree walker, with the same answers as the C++ API.
"""

import sys
from collections.abc import Mapping

import numpy as np

from . import _lvrutl

__all__ = ["Expression", "ExpressionError", "EvaluationError", "Failures", "evaluate", "parse"]

# The language's type codes, in order.
_TYPE_NAMES = ("unset", "null", "bool", "int", "real", "string")
_PYTHON_TYPES = {bool: 2, int: 3, float: 4, str: 5, bytes: 5, type(None): 1}
_DTYPE_KINDS = {"b": 2, "i": 3, "u": 3, "f": 4, "U": 5, "S": 5, "O": 0}


class ExpressionError(SyntaxError):
    """A text that is not an expression.

    ``msg`` is the library's message, ``text`` the expression, ``offset`` the 1-based column
    where parsing stopped (as for every SyntaxError, so that tracebacks point at it) and
    ``position`` the same place as a 0-based index into ``text``.
    """

    def __init__(self, message, text, position):
        super().__init__(message, ("<expression>", 1, position + 1, text))
        self.position = position


class EvaluationError(ValueError):
    """Records whose evaluation failed, with ``errors="raise"``.

    ``record`` is the 0-based position of the first failing record, ``label`` its index label
    when the data is a DataFrame (else the position), ``count`` how many records failed and
    ``reason`` what the library reported for the first one.
    """

    def __init__(self, message, record, label, count, reason):
        super().__init__(message)
        self.record = record
        self.label = label
        self.count = count
        self.reason = reason


class Failures:
    """Filled in by ``evaluate(..., failures=f)``: ``count`` of the records that failed,
    ``first`` the position of the first (None when none failed) and ``reason`` its reason."""

    __slots__ = ("count", "first", "reason")

    def __init__(self):
        self.count = 0
        self.first = None
        self.reason = None

    def __repr__(self):
        return f"Failures(count={self.count}, first={self.first}, reason={self.reason!r})"


class Expression:
    """A parsed formula; immutable and usable from several threads at once."""

    __slots__ = ("_formula",)

    def __init__(self, formula):
        self._formula = formula

    @property
    def text(self):
        """The text the expression was parsed from."""
        return self._formula.text

    @property
    def names(self):
        """The variables the expression reads by name, in the order they first appear.
        Variables named at evaluation time (``grade[i]``, ``*n``) are not among them."""
        return tuple(self._formula.names)

    def dump(self):
        """The canonical text of the tree, as the C++ ExprDump writes it."""
        return self._formula.dump()

    def type(self, types=None):
        """The type of the value, worked out without evaluating ("unset", "null", "bool",
        "int", "real" or "string"; "unset" when it depends on the values).

        ``types`` maps variable names to a type name, a Python type (float, int, bool, str,
        None's type) or a NumPy dtype; a DataFrame's ``dtypes`` will do. Variables not given
        are of unknown type."""
        codes = {name: _type_code(given) for name, given in ({} if types is None else types).items()}
        return _TYPE_NAMES[self._formula.type_of(codes)]

    def __repr__(self):
        return f"lvrutl.parse({self.text!r})"


def _type_code(given):
    if isinstance(given, str) and given in _TYPE_NAMES:
        return _TYPE_NAMES.index(given)
    if isinstance(given, type) and given in _PYTHON_TYPES:
        return _PYTHON_TYPES[given]
    try:
        kind = np.dtype(given).kind
    except TypeError:
        raise TypeError(f"{given!r} is no type name, Python type or dtype") from None
    return _DTYPE_KINDS.get(kind, 0)


def parse(text):
    """Parses text into an Expression; raises ExpressionError when it is no expression."""
    formula, position, message = _lvrutl.parse(text)
    if formula is None:
        # The library counts bytes of UTF-8; Python counts characters.
        characters = len(text.encode("utf-8", "surrogateescape")[:position].decode("utf-8", "ignore"))
        raise ExpressionError(message, text, characters)
    return Expression(formula)


def _is_frame(data):
    pandas = sys.modules.get("pandas")
    return pandas is not None and isinstance(data, pandas.DataFrame)


def _column(value):
    if isinstance(value, np.ndarray):
        return value
    if isinstance(value, np.generic):
        return value.item()
    if value is None or isinstance(value, (bool, int, float, str, bytes)):
        return value
    to_numpy = getattr(value, "to_numpy", None)  # a pandas Series or Index
    if to_numpy is not None:
        return to_numpy()
    return np.asarray(value)


def _columns(expression, data, frame):
    formula = expression._formula
    names = list(data.columns if frame else data.keys()) if formula.reads_computed_names \
        else formula.names
    missing = [name for name in formula.names if name not in data]
    if missing:
        raise NameError(f"the data has no column {missing[0]!r}")
    if frame:
        return {str(name): data[name].to_numpy() for name in names}
    return {name: _column(data[name]) for name in names if isinstance(name, str)}


def evaluate(expression, data=None, *, errors="raise", threads=1, walker=False, failures=None):
    """Evaluates expression (text or an Expression) for every record of data.

    data maps variable names to 1-D arrays (or lists) of one common length, or to scalars that
    every record reads; or it is a pandas DataFrame. The result is a NumPy array (a Series on the
    frame's index for a frame, one value per row): float64 for real formulas, int64 for int, bool for bool, object
    (None, bool, int, float, str) for text and for formulas whose type depends on the values. With
    only scalars there is one record.

    errors="raise" raises EvaluationError naming the first failing record and the reason;
    errors="nan" gives NaN (None in object results) for failing records, and int and bool results
    with failures come back as float64. failures, a Failures object, receives the count, the
    first failing record and its reason either way. threads splits the records over that many
    threads (the GIL is released while they run). walker=True evaluates every record through the
    tree walker, never the compiled program, for checking and comparing.
    """
    if errors not in ("raise", "nan"):
        raise ValueError(f'errors must be "raise" or "nan", not {errors!r}')
    if not isinstance(threads, int) or threads < 1:
        raise ValueError(f"threads must be a positive int, not {threads!r}")
    if not isinstance(expression, Expression):
        expression = parse(expression)
    data = {} if data is None else data
    frame = _is_frame(data)
    if not frame and not isinstance(data, Mapping):
        raise TypeError("data must be a mapping of names to columns or a pandas DataFrame")
    columns = _columns(expression, data, frame)
    records = len(data.index) if frame else -1
    result, count, first, reason = _lvrutl.evaluate(expression._formula, columns, records, threads,
                                                    walker)
    if failures is not None:
        failures.count, failures.first, failures.reason = count, first, reason
    if count and errors == "raise":
        label = data.index[first] if frame else first
        where = f"row {label!r} (record {first})" if frame else f"record {first}"
        more = f"; {count} records failed in all" if count > 1 else ""
        raise EvaluationError(f"{where} failed: {reason}{more}", first, label, count, reason)
    if frame:
        return sys.modules["pandas"].Series(result, index=data.index)
    return result
