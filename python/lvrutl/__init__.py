"""The LVRUTLCommon expression language over NumPy columns, pandas frames and Dask collections.

    >>> import lvrutl
    >>> lvrutl.evaluate("a + b * 2", {"a": [1, 2], "b": [3, 4]})
    array([ 7., 10.])

A formula is parsed once (``parse``) and evaluated for every record of its columns
(``evaluate``, or ``evaluate_many`` for several formulas over the same columns). Columns are 1-D
NumPy arrays (lists are converted), scalars, or the columns of a pandas ``DataFrame``; pandas is
used when it is installed, never required. Contiguous float64 columns are read in place by the
library's compiled evaluation; other numeric dtypes are converted once; object and text columns
(``str``, ``bytes``, numbers, missing values) go through the tree walker, with the same answers
as the C++ API. A Dask DataFrame, or a mapping of Dask Series or arrays, gives a lazy Dask result
(see ``lvrutl.dask``); Dask is imported only then.

Missing values (None, pandas' NA, NaN in an object column) are missing, never 0: a column that
holds numbers and missing values is read as reals with NaN for the missing ones, and so is a
column that the formula reads only as an operand of arithmetic or of a numeric function (where
text that is no number is missing too), so that a float result is NaN where it was computed from
a missing value and a comparison with one does not hold.
"""

import os
import sys
from collections.abc import Mapping
from dataclasses import dataclass
from typing import Any, Optional

import numpy as np

from . import _lvrutl
from ._lvrutl import Type

__version__ = _lvrutl.__version__

__all__ = ["EvaluationError", "Expression", "ExpressionError", "Failures", "Type", "__version__",
           "evaluate", "evaluate_many", "parse"]

_PYTHON_TYPES = {bool: Type.BOOL, int: Type.INT, float: Type.REAL, str: Type.STRING,
                 bytes: Type.STRING, type(None): Type.NULL}
_DTYPE_KINDS = {"b": Type.BOOL, "i": Type.INT, "u": Type.INT, "f": Type.REAL, "U": Type.STRING,
                "S": Type.STRING}


class ExpressionError(SyntaxError):
    """A text that is not an expression, or text that the expression language cannot read.

    ``msg`` is the library's message, ``text`` the text, ``offset`` the 1-based column where
    reading stopped (as for every SyntaxError, so that tracebacks point at it) and ``position``
    the same place as a 0-based index into ``text``.
    """

    def __init__(self, message, text, position):
        super().__init__(message, ("<expression>", 1, position + 1, text))
        self.position = position

    def __reduce__(self):
        return type(self), (self.msg, self.text, self.position)


class EvaluationError(ValueError):
    """Records whose evaluation failed, with ``errors="raise"``.

    ``record`` is the 0-based position of the first failing record (within its partition on
    Dask), ``label`` its index label when the data is a DataFrame (else the position), ``count``
    how many records failed and ``reason`` what the library reported for the first one
    ("division by zero").
    """

    def __init__(self, message, record, label, count, reason):
        super().__init__(message)
        self.record = record
        self.label = label
        self.count = count
        self.reason = reason

    def __reduce__(self):
        return type(self), (str(self), self.record, self.label, self.count, self.reason)


@dataclass(frozen=True)
class Failures:
    """The records whose evaluation failed, returned with ``return_failures=True``: ``count``,
    the position of the first (``first``, None when none failed), its index label for a frame
    (``label``, else the position) and what the library reported for it (``reason``)."""

    count: int = 0
    first: Optional[int] = None
    label: Any = None
    reason: Optional[str] = None


class Expression:
    """A parsed formula; immutable, usable from several threads at once, and picklable (by its
    text and options: it is parsed again when loaded).

    ``Expression(text)`` parses as ``parse(text)`` does and raises ExpressionError when text is
    no expression. ``^`` is the bitwise exclusive or, which users as a rule mistake for a power
    (written ``**``); it is refused unless ``allow_xor=True``.
    """

    __slots__ = ("_formula", "_allow_xor")

    def __init__(self, text, allow_xor=False):
        self._formula = _parse_formula(text, bool(allow_xor))
        self._allow_xor = bool(allow_xor)

    @property
    def text(self):
        """The text the expression was parsed from."""
        return self._formula.text.decode("utf-8", "surrogateescape")

    @property
    def allow_xor(self):
        """Whether ``^`` (bitwise exclusive or) was accepted."""
        return self._allow_xor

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

        ``types`` maps variable names to a type name, a ``Type``, a Python type (float, int,
        bool, str, None's type) or a NumPy or pandas dtype; a DataFrame's ``dtypes`` will do.
        Variables not given are of unknown type."""
        given = {} if types is None else types
        codes = {name: _type_of(value) for name, value in given.items()}
        return self._formula.type_of(codes).name.lower()

    def evaluate(self, data=None, **options):
        """``lvrutl.evaluate(self, data, **options)``."""
        return evaluate(self, data, **options)

    def __reduce__(self):
        return Expression, (self.text, self._allow_xor)

    def __dask_tokenize__(self):
        # Equal expressions give equal Dask keys, so that Dask may share their results.
        return "lvrutl.Expression", self.text, self._allow_xor

    def __eq__(self, other):
        if not isinstance(other, Expression):
            return NotImplemented
        return (self.text, self._allow_xor) == (other.text, other._allow_xor)

    def __hash__(self):
        return hash((self.text, self._allow_xor))

    def __repr__(self):
        options = ", allow_xor=True" if self._allow_xor else ""
        return f"lvrutl.parse({self.text!r}{options})"


def _type_of(given):
    if isinstance(given, Type):
        return given
    if isinstance(given, str) and given.upper() in Type.__members__:
        return Type.__members__[given.upper()]
    if isinstance(given, type) and given in _PYTHON_TYPES:
        return _PYTHON_TYPES[given]
    if _is_pandas_extension(given):
        # Nullable numbers are read as reals, NA as NaN; other extension types may hold anything.
        return Type.REAL if given.kind in "iufb" else Type.UNSET
    try:
        kind = np.dtype(given).kind
    except TypeError:
        raise TypeError(f"{given!r} is no type name, Python type or dtype") from None
    return _DTYPE_KINDS.get(kind, Type.UNSET)


def _unreadable_text(error):
    return ExpressionError(f"the text holds {error.object[error.start]!r}, a lone surrogate that "
                           "is no character of UTF-8 text", error.object, error.start)


def _parse_formula(text, allow_xor):
    if not isinstance(text, str):
        raise TypeError(f"an expression is a str, not {type(text).__name__}")
    try:
        encoded = text.encode("utf-8", "surrogateescape")
    except UnicodeEncodeError as error:
        raise _unreadable_text(error) from None
    formula, position, message = _lvrutl.parse(encoded, allow_xor)
    if formula is None:
        # The library counts bytes of UTF-8; Python counts characters.
        characters = len(encoded[:position].decode("utf-8", "surrogateescape"))
        raise ExpressionError(message, text, characters)
    return formula


def parse(text, *, allow_xor=False):
    """Parses text into an Expression; raises ExpressionError when it is no expression."""
    return Expression(text, allow_xor)


def _expression(expression):
    return expression if isinstance(expression, Expression) else parse(expression)


def _pandas():
    return sys.modules.get("pandas")


def _is_frame(data):
    pandas = _pandas()
    return pandas is not None and isinstance(data, pandas.DataFrame)


def _is_pandas_extension(dtype):
    pandas = _pandas()
    return pandas is not None and isinstance(dtype, pandas.api.extensions.ExtensionDtype)


def _is_dask(data):
    # Without Dask imported, nothing can be a Dask collection: Dask is never imported here.
    if "dask" not in sys.modules:
        return False
    from dask import is_dask_collection
    if is_dask_collection(data):
        return True
    return isinstance(data, Mapping) and any(map(is_dask_collection, data.values()))


def _pandas_column(series):
    if not _is_pandas_extension(series.dtype):
        return series.to_numpy()
    if series.dtype.kind in "iufb":
        return series.to_numpy(dtype=np.float64, na_value=np.nan)
    return series.to_numpy(dtype=object)


def _column(value):
    if isinstance(value, np.ndarray):
        return value
    if isinstance(value, np.generic):
        return value.item()
    if value is None or isinstance(value, (bool, int, float, str, bytes)):
        return value
    pandas = _pandas()
    if pandas is not None and isinstance(value, (pandas.Series, pandas.Index)):
        return _pandas_column(value)
    return np.asarray(value)


def _check_options(errors, threads):
    if errors not in ("raise", "nan"):
        raise ValueError(f'errors must be "raise" or "nan", not {errors!r}')
    if threads is None:
        return _processor_count()
    if not isinstance(threads, int) or isinstance(threads, bool) or threads < 1:
        raise ValueError(f"threads must be a positive int or None, not {threads!r}")
    return threads


def _processor_count():
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def _columns(expressions, data):
    """The library's columns of data for the expressions: the columns they name, or every one
    when one of them reads names it computes."""
    frame = _is_frame(data)
    if not frame and not isinstance(data, Mapping):
        raise TypeError("data must be a mapping of names to columns or a pandas DataFrame")
    for expression in expressions:
        missing = [name for name in expression.names if name not in data]
        if missing:
            raise NameError(f"the data has no column {missing[0]!r}")
    if any(expression._formula.reads_computed_names for expression in expressions):
        names = [name for name in (data.columns if frame else data.keys()) if isinstance(name, str)]
    else:
        names = list(dict.fromkeys(name for e in expressions for name in e.names))
    selected = {name: _pandas_column(data[name]) if frame else _column(data[name])
                for name in names}
    na = getattr(_pandas(), "NA", None)
    try:
        return _lvrutl.Columns(selected, len(data.index) if frame else -1, na)
    except UnicodeEncodeError as error:
        raise _unreadable_text(error) from None


def _run(expression, columns, data, *, errors, threads, out, walker, name=None):
    """Evaluates over columns; returns the result on data's index and the Failures."""
    try:
        result, count, first, reason = _lvrutl.evaluate(expression._formula, columns, threads,
                                                        walker, out)
    except UnicodeEncodeError as error:
        raise _unreadable_text(error) from None
    frame = _is_frame(data)
    label = data.index[first] if frame and count else first
    if count and errors == "raise":
        where = f"row {label!r} (record {first})" if frame else f"record {first}"
        more = f"; {count} records failed in all" if count > 1 else ""
        prefix = f"{name}: " if name is not None else ""
        raise EvaluationError(f"{prefix}{where} failed: {reason}{more}", first, label, count,
                              reason)
    if frame:
        result = _pandas().Series(result, index=data.index, copy=False)
    return result, Failures(count, first, label, reason)


def _evaluate(expression, data=None, *, errors="raise", threads=None, out=None,
              return_failures=False, walker=False):
    """evaluate, with walker=True sending every record through the tree walker instead of the
    compiled program: for the tests, which hold the two against each other."""
    threads = _check_options(errors, threads)
    expression = _expression(expression)
    data = {} if data is None else data
    columns = _columns([expression], data)
    result, failures = _run(expression, columns, data, errors=errors, threads=threads, out=out,
                            walker=walker)
    return (result, failures) if return_failures else result


def evaluate(expression, data=None, *, errors="raise", threads=None, out=None,
             return_failures=False):
    """Evaluates expression (text or an Expression) for every record of data.

    data maps variable names to 1-D arrays (or lists, pandas Series) of one common length, or to
    scalars that every record reads; or it is a pandas DataFrame. The result is a NumPy array (a
    Series on the frame's index for a frame, one value per row): float64 for real formulas,
    int64 for int, bool for bool, object (None, bool, int, float, str) for text and for formulas
    whose type depends on the values. With only scalars there is one record. out, a writeable
    contiguous float64 array of one element per record, receives the values of a formula of
    numbers and is returned (as the Series' values for a frame).

    errors="raise" raises EvaluationError naming the first failing record and the reason;
    errors="nan" gives NaN (None in object results) for failing records, and int and bool results
    with failures come back as float64. return_failures=True returns (result, Failures). threads
    splits the records over that many threads (the GIL is released while they run); the default
    is the number of processors this process may run on.

    A Dask DataFrame, or a mapping of Dask Series or arrays (and scalars), gives the lazy Dask
    result of ``lvrutl.dask.evaluate``.
    """
    if _is_dask(data):
        from . import dask as on_dask
        return on_dask.evaluate(expression, data, errors=errors, threads=threads,
                                return_failures=return_failures)
    return _evaluate(expression, data, errors=errors, threads=threads, out=out,
                     return_failures=return_failures)


def evaluate_many(formulas, data=None, *, errors="raise", threads=None, return_failures=False):
    """Evaluates several formulas over the same data, whose columns are read and converted once.

    formulas maps result names to texts or Expressions. The result is a DataFrame on data's index
    when data is a DataFrame (or a Dask DataFrame: see ``lvrutl.dask.evaluate_many``), otherwise
    a dict of arrays, in the order of formulas. Each result is what ``evaluate`` gives; an
    EvaluationError names the formula. return_failures=True returns (result, a dict of Failures
    by name).
    """
    if _is_dask(data):
        from . import dask as on_dask
        return on_dask.evaluate_many(formulas, data, errors=errors, threads=threads,
                                     return_failures=return_failures)
    threads = _check_options(errors, threads)
    expressions = {name: _expression(formula) for name, formula in formulas.items()}
    data = {} if data is None else data
    columns = _columns(list(expressions.values()), data)
    results, failures = {}, {}
    for name, expression in expressions.items():
        results[name], failures[name] = _run(expression, columns, data, errors=errors,
                                             threads=threads, out=None, walker=False, name=name)
    if _is_frame(data):
        results = _pandas().DataFrame(results, index=data.index)
    return (results, failures) if return_failures else results
