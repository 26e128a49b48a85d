"""What columns users bring: missing values (None, pandas' NA, NaN, text that is no number),
pandas' nullable dtypes, NumPy scalars in object columns, integers too large for the language and
text it cannot read."""

import numpy as np
import pytest

import lvrutl

NAN = float("nan")


def same(result, expected):
    """Equal, NaN where NaN is expected."""
    result = result.tolist() if hasattr(result, "tolist") else list(result)
    assert len(result) == len(expected)
    for got, want in zip(result, expected):
        if isinstance(want, float) and want != want:
            assert isinstance(got, float) and got != got, (result, expected)
        else:
            assert got == want and type(got) is type(want), (result, expected)


def both_paths(formula, data):
    """The result of the compiled path, after checking that the walker gives the same."""
    result = lvrutl.evaluate(formula, data)
    walked = lvrutl._evaluate(formula, data, walker=True)
    assert result.dtype == walked.dtype
    same(walked, result.tolist())
    return result


@pytest.mark.parametrize("formula, column, expected", [
    # Read only as reals: number text is its number, the rest is missing.
    ("s + 1", ["2.5", None, "n/a", "<0.01", "", " 3 "], [3.5, NAN, NAN, NAN, NAN, 4.0]),
    ("s * 2", [1, None, 2.5, NAN], [2.0, NAN, 5.0, NAN]),
    ("sqrt(s) + -s", ["4", "-"], [-2.0, NAN]),
    # Numbers with gaps are reals with NaN, whatever reads them.
    ("s", [1.0, None, 3.0], [1.0, NAN, 3.0]),
    ("s > 1", [2.0, None, 0.5], [True, False, False]),  # a comparison with NaN does not hold
    ("max(s, 0)", [None, 2], [NAN, 2.0]),
    # Text with gaps stays text: a missing value is null, the empty text where text is read.
    ('s . "-"', ["x", None, NAN], ["x-", "-", "-"]),
    ("s", ["x", None, NAN], ["x", None, None]),
    ("strlen(s) + 1", ["abc", None], [4.0, 1.0]),  # strlen reads text, not a real
])
def test_missing_values(formula, column, expected):
    same(both_paths(formula, {"s": np.array(column, dtype=object)}), expected)


def test_pandas_missing_values_and_nullable_dtypes():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({
        "i": pd.array([1, None, 3], dtype="Int64"),
        "f": pd.array([0.5, 2.0, None], dtype="Float64"),
        "b": pd.array([True, None, False], dtype="boolean"),
        "s": pd.array(["x", None, "z"], dtype="string"),
        "o": pd.Series([1.5, pd.NA, "2"], dtype=object),
    })
    same(both_paths("i * 2 + f", frame), [2.5, NAN, NAN])
    same(both_paths("b + 0", frame), [1.0, NAN, 0.0])
    same(both_paths('s . "!"', frame), ["x!", "!", "z!"])
    same(both_paths("o + 1", frame), [2.5, NAN, 3.0])
    same(lvrutl.evaluate("i", {"i": frame["i"]}), [1.0, NAN, 3.0])  # a Series alone
    assert lvrutl.parse("i * 2").type(frame.dtypes) == "real"
    assert lvrutl.parse("s").type(frame.dtypes) == "unset"


@pytest.mark.parametrize("values, expected", [
    ([np.int64(3), np.int32(-2)], [3, -2]),
    ([np.float32(1.5), np.float64(0.25)], [1.5, 0.25]),
    ([np.bool_(True), np.bool_(False)], [True, False]),
    ([np.int64(3), np.float32(1.5), np.bool_(True), None, "x"], [3, 1.5, True, None, "x"]),
])
def test_numpy_scalars_in_object_columns(values, expected):
    same(both_paths("v", {"v": np.array(values, dtype=object)}), expected)


@pytest.mark.parametrize("column", [
    [2 ** 53 + 1],
    [-(2 ** 70)],
    np.array([2 ** 62]),
    np.array([2 ** 63], dtype=np.uint64),
    np.array([np.int64(2 ** 60)], dtype=object),
])
def test_integers_too_large_for_the_language(column):
    with pytest.raises(OverflowError, match="too large for the expression language"):
        lvrutl.evaluate("a + 1", {"a": column})


def test_integers_that_a_real_holds_exactly():
    assert lvrutl.evaluate("a", {"a": [2 ** 53, -(2 ** 40)]}).tolist() == [2.0 ** 53, -(2.0 ** 40)]
    assert lvrutl.evaluate("a * 2", {"a": 2 ** 31}).tolist() == [2.0 ** 32]


@pytest.mark.parametrize("call, text, position", [
    (lambda: lvrutl.parse("a + '\ud800'"), "a + '\ud800'", 5),
    (lambda: lvrutl.evaluate('s . "x"', {"s": ["ok", "b\udbffc"]}), "b\udbffc", 1),
])
def test_text_the_language_cannot_read(call, text, position):
    with pytest.raises(lvrutl.ExpressionError, match="surrogate") as caught:
        call()
    assert (caught.value.text, caught.value.position) == (text, position)


def test_bytes_that_are_not_utf8_round_trip():
    # Surrogate escapes stand for bytes, which the language reads as they are.
    text = b"\xff\xfe".decode("utf-8", "surrogateescape")
    assert lvrutl.evaluate('s . "!"', {"s": [text]})[0] == text + "!"
    assert lvrutl.evaluate(f'"{text}" . s', {"s": ["a"]})[0] == text + "a"
