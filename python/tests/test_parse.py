"""Parsing: the canonical dump, the names, the type mode and syntax errors."""

import numpy as np
import pytest

import lvrutl


@pytest.mark.parametrize("text, dump, names", [
    ("1 + 2 * 3", "add(1,mul(2,3))", ()),
    ("2 ** 3 ** 2", "pow(2,pow(3,2))", ()),
    ("a ? b : c ? d : e", "ifexpr(a,b,ifexpr(c,d,e))", ("a", "b", "c", "d", "e")),
    ("max(b, a) + a", "add(max(b,a),a)", ("b", "a")),
    ("grade[i, j + 1] * 2", "mul(grade[i,add(j,1)],2)", ("i", "j")),
    ("[total weight] / 2", 'div(var("total weight"),2)', ("total weight",)),
])
def test_dump_and_names(text, dump, names):
    expression = lvrutl.parse(text)
    assert expression.dump() == dump
    assert expression.names == names
    assert expression.text == text


@pytest.mark.parametrize("text, types, expected", [
    ("1 + 2", {}, "real"),
    ("1 < 2", {}, "bool"),
    ("3 & 5", {}, "int"),
    ('"a" . "b"', {}, "string"),
    ("x", {}, "unset"),
    ("x", {"x": "int"}, "int"),
    ("x", {"x": np.dtype("float32")}, "real"),
    ("x", {"x": str}, "string"),
    ("x", {"x": bool}, "bool"),
    ("iif(c, a, b)", {"c": bool, "a": int, "b": int}, "int"),
])
def test_type(text, types, expected):
    assert lvrutl.parse(text).type(types) == expected


def test_type_of_a_frame_dtypes():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"a": [1.5], "n": [2], "s": ["x"]})
    assert lvrutl.parse("n").type(frame.dtypes) == "int"
    assert lvrutl.parse("a").type(frame.dtypes) == "real"
    assert lvrutl.parse("s").type(frame.dtypes) == "unset"  # object columns may hold anything


@pytest.mark.parametrize("text, message, position", [
    ("a +", "the expression ends too early", 3),
    ("1 + (2 * ", "the expression ends too early", 9),
    ("sin()", "wrong number of arguments to sin", 5),
    ("max(a, 2", "missing )", 8),
    ("((1 + 2)", "missing )", 8),
    ("2 ^ 3", "^ is bitwise exclusive or; a power is written ** (allow_xor=True accepts ^)", 2),
    ("1 + foo(1)", "unknown function foo", 4),
    ("a b", "unexpected text after the expression", 2),
    ("a == b == c", "unexpected text after the expression", 7),
    ('"abc', "malformed string literal", 0),
    ("", "the expression is empty", 0),
    ("é + ", "the expression ends too early", 4),  # characters, not UTF-8 bytes
])
def test_syntax_errors(text, message, position):
    with pytest.raises(lvrutl.ExpressionError) as caught:
        lvrutl.parse(text)
    error = caught.value
    assert isinstance(error, SyntaxError)
    assert (error.msg, error.text, error.position, error.offset) == (message, text, position,
                                                                    position + 1)


def test_a_nul_character_is_refused():
    with pytest.raises(lvrutl.ExpressionError, match="NUL"):
        lvrutl.parse("a\0 + 1")
