"""Evaluation over columns: the compiled path against the tree walker, dtypes, strings and nulls,
frames, failures and threads."""

import subprocess
import sys
import threading

import numpy as np
import pytest

import lvrutl

# Values that stress the arithmetic: zeros of both signs, negatives, NaN, infinities, the huge
# and the tiny.
SPECIAL = np.array([0.0, -0.0, 1.0, -2.5, 3.0, np.nan, np.inf, -np.inf, 1e308, 5e-324, 7.0,
                    -1e-300, 0.5, 100.0, -7.25, 2.0])


def columns(n=len(SPECIAL)):
    rng = np.random.default_rng(20)
    return {
        "a": np.resize(SPECIAL, n),
        "b": rng.normal(size=n) * 10,
        "c": np.resize(SPECIAL[::-1], n),
        "i": np.arange(n, dtype=np.int64) - n // 2,
        "t": np.arange(n) % 3 == 0,
    }


FORMULAS = [
    "a + b * 2.5 - c / 4",
    "(a + b) * (a - c) / (b + 1)",
    "sqrt(abs(a)) + sin(b) * cos(c)",
    "iif(a > b, a, b) + max(a, b, c)",
    "a / c",
    "a % c",
    "sqrt(a)",
    "log(b)",
    "exp(a)",
    "i * 3 + a",
    "i % 4",
    "i & 6",
    "t + 1",
    "a < b && t",
    "iif(t, a / c, 1)",
    "floor(b) + nint(a)",
    "atan2(a, b) + pow(b, 2)",
    "a + 1",
]


def walk(formula, data, **options):
    """evaluate, every record through the tree walker."""
    return lvrutl._evaluate(formula, data, walker=True, **options)


def bits(array):
    return np.ascontiguousarray(array, dtype=np.float64).view(np.int64)


@pytest.mark.parametrize("formula", FORMULAS)
@pytest.mark.parametrize("n", [len(SPECIAL), 5000])
def test_the_compiled_path_answers_what_the_walker_answers(formula, n):
    data = columns(n)
    compiled, fast = lvrutl.evaluate(formula, data, errors="nan", return_failures=True)
    walked, slow = walk(formula, data, errors="nan", return_failures=True)
    assert compiled.dtype == walked.dtype
    assert np.array_equal(bits(compiled), bits(walked))
    assert fast == slow


def test_real_arithmetic_is_numpys_to_the_bit():
    data = columns(1000)
    a, b, c = data["a"], data["b"], data["c"]
    with np.errstate(all="ignore"):
        expected = a + b * 2.5 - c / 4
    assert np.array_equal(bits(lvrutl.evaluate("a + b * 2.5 - c / 4", data)), bits(expected))


@pytest.mark.parametrize("formula, data, expected, dtype", [
    ("a + b * 2", {"a": [1, 2], "b": [3, 4]}, [7.0, 10.0], np.float64),
    ("a & 6", {"a": np.array([3, 12], dtype=np.int32)}, [2, 4], np.int64),
    ("a < 2", {"a": np.array([1, 5], dtype=np.uint8)}, [True, False], np.bool_),
    ("a * 2", {"a": np.array([1.5, 2.25], dtype=np.float32)}, [3.0, 4.5], np.float64),
    ("a + 1", {"a": np.array([True, False])}, [2.0, 1.0], np.float64),
    ("a", {"a": np.array([2 ** 40, 1])}, [2.0 ** 40, 1.0], np.float64),  # ints beyond 32 bits
    ("a", {"a": np.array([7, -7])}, [7, -7], np.int64),
    ("a * k", {"a": [1.0, 2.0], "k": 3}, [3.0, 6.0], np.float64),
    ("a * k", {"a": [1.0, 2.0], "k": np.float32(0.5)}, [0.5, 1.0], np.float64),
    ("pi() * 2", {}, [2 * np.pi], np.float64),
    ("a", {"a": np.array([1.0, 2.0, 3.0, 4.0])[::2]}, [1.0, 3.0], np.float64),  # strided
])
def test_dtypes(formula, data, expected, dtype):
    result = lvrutl.evaluate(formula, data)
    assert result.dtype == dtype
    assert result.tolist() == expected


@pytest.mark.parametrize("formula, data, expected", [
    ('s . "!"', {"s": ["ab", "é"]}, ["ab!", "é!"]),
    ("strlen(s)", {"s": ["ab", "é"]}, [2, 2]),  # bytes of UTF-8
    ("substr(s, 0, 1)", {"s": np.array(["xyz", "q"])}, ["x", "q"]),
    ("s", {"s": ["x", None]}, ["x", None]),
    ('s . "-"', {"s": ["x", None]}, ["x-", "-"]),  # null reads as the empty text
    ("iif(n > 1, \"big\", \"small\")", {"n": [1, 2]}, ["small", "big"]),
    ("v", {"v": np.array([1, "a", None, 2.5, True], dtype=object)}, [1, "a", None, 2.5, True]),
    ("string(a)", {"a": [0.1, 2.0]}, ["0.1", "2"]),
    ("k . s", {"k": "id-", "s": ["1", "2"]}, ["id-1", "id-2"]),
])
def test_strings_and_nulls(formula, data, expected):
    result = lvrutl.evaluate(formula, data)
    assert result.tolist() == expected
    walked = walk(formula, data)
    assert walked.tolist() == expected


def test_strings_keep_bytes_that_are_not_utf8():
    result = lvrutl.evaluate("substr(s, 0, 1)", {"s": ["é"]})  # the first of two bytes
    assert result[0].encode("utf-8", "surrogateescape") == "é".encode()[:1]


def test_computed_names_read_any_column():
    data = {"grade[2]": [5.0, 6.0], "k": [2, 2], "which": ["x", "y"], "x": [1.0, 1.0],
            "y": [2.0, 2.0]}
    assert lvrutl.evaluate("grade[k] * 2", data).tolist() == [10.0, 12.0]
    assert lvrutl.evaluate("*which + 1", data).tolist() == [2.0, 3.0]
    with pytest.raises(lvrutl.EvaluationError, match="no column grade\\[3\\]"):
        lvrutl.evaluate("grade[k + 1]", data)


def test_frames_give_series_on_their_index():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"a": [1.0, 2.0, 3.0], "n": [1, 2, 3], "s": ["x", "y", None]},
                         index=["p", "q", "r"])
    real = lvrutl.evaluate("a * n", frame)
    assert isinstance(real, pd.Series)
    assert real.index.tolist() == ["p", "q", "r"] and real.tolist() == [1.0, 4.0, 9.0]
    assert lvrutl.evaluate("n * 2 & 7", frame).dtype == np.int64
    assert lvrutl.evaluate("s", frame).tolist() == ["x", "y", None]
    shuffled = frame.iloc[[2, 0, 1]]
    assert lvrutl.evaluate("a + n", shuffled).to_dict() == {"r": 6.0, "p": 2.0, "q": 4.0}
    assert lvrutl.evaluate("a", {"a": frame["a"]}).tolist() == [1.0, 2.0, 3.0]  # a Series
    assert lvrutl.evaluate("pi() > 3", frame).tolist() == [True] * 3  # no column read


def test_frame_failures_name_the_row_label():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"a": [4.0, -1.0]}, index=[10, 20])
    with pytest.raises(lvrutl.EvaluationError) as caught:
        lvrutl.evaluate("sqrt(a)", frame)
    assert (caught.value.record, caught.value.label) == (1, 20)
    assert "row 20 (record 1)" in str(caught.value)


@pytest.mark.parametrize("formula, data, first, count, reason", [
    ("sqrt(a)", {"a": [1.0, -1.0, -4.0]}, 1, 2, "math domain error (SQRT)"),
    ("1 / a", {"a": [1.0, 2.0, 0.0]}, 2, 1, "division by zero"),
    ("a % 0", {"a": [1.0]}, 0, 1, "division by zero"),
    ("iif(a > 0, 1 / a, 0)", {"a": [1.0, 0.0]}, None, 0, None),  # the branch not taken
    ("log(a)", {"a": [0.0]}, 0, 1, "LOG"),
])
def test_failures(formula, data, first, count, reason):
    result, failures = lvrutl.evaluate(formula, data, errors="nan", return_failures=True)
    assert (failures.first, failures.count) == (first, count)
    assert np.isnan(result).sum() == count
    if count == 0:
        assert failures.reason is None
        return
    assert reason in failures.reason
    with pytest.raises(lvrutl.EvaluationError) as caught:
        lvrutl.evaluate(formula, data)
    assert (caught.value.record, caught.value.count) == (first, count)
    assert f"record {first} failed" in str(caught.value) and reason in str(caught.value)


def test_failing_int_and_object_results():
    ints = lvrutl.evaluate("integer(sqrt(a))", {"a": [4.0, -1.0]}, errors="nan")
    assert ints.dtype == np.float64 and ints[0] == 2.0 and np.isnan(ints[1])
    texts = lvrutl.evaluate("string(sqrt(a))", {"a": [4.0, -1.0]}, errors="nan")
    assert texts.tolist() == ["2", None]


@pytest.mark.parametrize("call, error, match", [
    (lambda: lvrutl.evaluate("a + z", {"a": [1.0]}), NameError, "'z'"),
    (lambda: lvrutl.evaluate("a + b", {"a": [1.0], "b": [1.0, 2.0]}), ValueError,
     "^column 'b' has 2 records, column 'a' 1$"),
    (lambda: lvrutl.evaluate("a", {"a": np.zeros((2, 2))}), ValueError, "one-dimensional"),
    (lambda: lvrutl.evaluate("a", {"a": np.array(["2020-01-01"], dtype="datetime64[D]")}),
     TypeError, "dtype"),
    (lambda: lvrutl.evaluate("a", {"a": [object()]}), TypeError, "object"),
    (lambda: lvrutl.evaluate("a", {"a": [1.0]}, errors="ignore"), ValueError, "errors"),
    (lambda: lvrutl.evaluate("a", {"a": [1.0]}, threads=0), ValueError, "threads"),
    (lambda: lvrutl.evaluate("a", {"a": [1.0]}, threads=True), ValueError, "threads"),
    (lambda: lvrutl.evaluate("a +", {"a": [1.0]}), lvrutl.ExpressionError, "too early"),
    (lambda: lvrutl.evaluate("a", [1.0]), TypeError, "mapping"),
])
def test_bad_calls(call, error, match):
    with pytest.raises(error, match=match):
        call()


@pytest.mark.parametrize("formula", ["a + b * 2.5 - c / 4", "sqrt(a) + i", "string(a) . \"x\"",
                                     "iif(t, 1 / c, a)"])
def test_threads_split_the_records(formula):
    data = columns(100_003)
    single, one = lvrutl.evaluate(formula, data, errors="nan", threads=1, return_failures=True)
    split, many = lvrutl.evaluate(formula, data, errors="nan", threads=7, return_failures=True)
    if single.dtype == object:
        assert single.tolist() == split.tolist()
    else:
        assert np.array_equal(bits(single), bits(split))
    assert one == many


def test_an_expression_serves_several_python_threads():
    expression = lvrutl.parse("a * k + 1")
    results = [None] * 8

    def work(i):
        results[i] = lvrutl.evaluate(expression, {"a": np.full(50_000, float(i)), "k": i},
                                     threads=2)

    workers = [threading.Thread(target=work, args=(i,)) for i in range(8)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    for i, result in enumerate(results):
        assert np.all(result == i * i + 1)


def test_the_gil_is_released_while_records_are_evaluated():
    data = {"a": np.arange(2_000_000, dtype=np.float64)}
    done = threading.Event()

    def work():
        walk("sqrt(a) + sin(a) + cos(a)", data, threads=1)
        done.set()

    worker = threading.Thread(target=work)
    worker.start()
    spins = 0
    while not done.is_set():
        spins += 1
    worker.join()
    assert spins > 1000


# Run in a fresh interpreter so that the peak resident size belongs to this evaluation alone.
NO_COPY = """
import resource, numpy as np, lvrutl
a = np.random.default_rng(1).random(10_000_000)
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
result = lvrutl.evaluate("a * 2 + 1", {"a": a}, threads=2)
grown = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before
assert result[123] == a[123] * 2 + 1
print(grown // 1024)
"""


def test_a_ten_million_row_float_column_is_read_in_place():
    grown_mib = int(subprocess.run([sys.executable, "-c", NO_COPY], check=True,
                                   capture_output=True, text=True).stdout)
    # The 76 MiB result, and no second 76 MiB for a copy of the column.
    assert grown_mib < 76 + 40
