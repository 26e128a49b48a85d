"""The module as a package: pickling, several formulas at once, out=, the defaults, the type
enum, the version, the stubs, and what an installed module holds."""

import ast
import os
import pathlib
import pickle
import shutil
import subprocess
import sys

import numpy as np
import pytest

import lvrutl

PACKAGE = pathlib.Path(lvrutl.__file__).parent


@pytest.mark.parametrize("value", [
    lvrutl.parse("cu + 0.6 * au"),
    lvrutl.parse("a ^ 3", allow_xor=True),
    lvrutl.Failures(2, 5, "row-5", "division by zero"),
])
def test_values_pickle(value):
    loaded = pickle.loads(pickle.dumps(value))
    assert loaded == value and repr(loaded) == repr(value)


def test_a_loaded_expression_evaluates_and_keeps_its_options():
    loaded = pickle.loads(pickle.dumps(lvrutl.parse("a ^ 3", allow_xor=True)))
    assert loaded.allow_xor and loaded.names == ("a",)
    assert loaded.evaluate({"a": [5]}).tolist() == [6]


def caught(call):
    with pytest.raises(Exception) as info:
        call()
    return info.value


@pytest.mark.parametrize("error", [
    caught(lambda: lvrutl.parse("max(a, 2")),
    caught(lambda: lvrutl.evaluate("1 / a", {"a": [1.0, 0.0]})),
])
def test_errors_pickle(error):
    loaded = pickle.loads(pickle.dumps(error))
    assert type(loaded) is type(error) and str(loaded) == str(error)
    assert loaded.__reduce__() == error.__reduce__()


def test_expression_evaluate_is_evaluate():
    expression = lvrutl.parse("a * 2")
    assert expression.evaluate({"a": [1.5]}).tolist() == [3.0]
    result, failures = expression.evaluate({"a": [1.5]}, return_failures=True)
    assert failures == lvrutl.Failures()


def test_evaluate_many_gives_a_frame_on_the_index():
    pd = pytest.importorskip("pandas")
    frame = pd.DataFrame({"cu": [0.5, 1.0], "au": [1.0, None], "id": ["a", "b"]}, index=[7, 9])
    result = lvrutl.evaluate_many({"cueq": "cu + 0.6 * au", "tag": 'id . "-x"', "n": "strlen(id)"},
                                  frame)
    assert list(result.columns) == ["cueq", "tag", "n"] and result.index.tolist() == [7, 9]
    assert result["cueq"].tolist()[0] == 1.1 and np.isnan(result["cueq"].tolist()[1])
    assert result["tag"].tolist() == ["a-x", "b-x"] and result["n"].dtype == np.int64


def test_evaluate_many_over_a_mapping_and_its_failures():
    data = {"a": [1.0, 0.0, 2.0], "k": 2}
    results, failures = lvrutl.evaluate_many({"q": "k / a", "s": "a * k"}, data, errors="nan",
                                             return_failures=True)
    assert list(results) == ["q", "s"] and results["s"].tolist() == [2.0, 0.0, 4.0]
    assert failures == {"q": lvrutl.Failures(1, 1, 1, "division by zero"), "s": lvrutl.Failures()}
    with pytest.raises(lvrutl.EvaluationError, match="^q: record 1 failed: division by zero"):
        lvrutl.evaluate_many({"q": "k / a"}, data)


def test_out_receives_the_numbers():
    a = np.array([1.0, 4.0, 0.0])
    out = np.full(3, -1.0)
    assert lvrutl.evaluate("sqrt(a)", {"a": a}, out=out) is out
    assert out.tolist() == [1.0, 2.0, 0.0]
    lvrutl.evaluate("a > 1", {"a": a}, out=out)  # bools as reals
    assert out.tolist() == [0.0, 1.0, 0.0]
    result, failures = lvrutl.evaluate("1 / a", {"a": a}, out=out, errors="nan",
                                       return_failures=True)
    assert np.isnan(out[2]) and failures.first == 2


@pytest.mark.parametrize("out, error, match", [
    (np.zeros(2), ValueError, "2 elements, the data 3 records"),
    (np.zeros(3, dtype=np.float32), ValueError, "float64"),
    (np.zeros(6)[::2], ValueError, "contiguous"),
    ([0.0, 0.0, 0.0], TypeError, "NumPy array"),
])
def test_out_is_checked(out, error, match):
    with pytest.raises(error, match=match):
        lvrutl.evaluate("a", {"a": [1.0, 2.0, 3.0]}, out=out)


def test_out_takes_numbers_only():
    with pytest.raises(TypeError, match="not of type STRING"):
        lvrutl.evaluate('s . "x"', {"s": ["a"]}, out=np.zeros(1))


def test_threads_default_to_the_processors_this_process_may_use():
    assert lvrutl._check_options("raise", None) == len(os.sched_getaffinity(0))


def test_the_type_codes_are_the_extensions_enum():
    assert [t.name for t in lvrutl.Type.__members__.values()] == \
        ["UNSET", "NULL", "BOOL", "INT", "REAL", "STRING"]
    assert lvrutl.parse("x + 1").type({"x": lvrutl.Type.INT}) == "real"
    assert lvrutl.parse("x").type({"x": lvrutl.Type.STRING}) == "string"


def test_the_version_is_the_installed_distributions():
    metadata = pytest.importorskip("importlib.metadata")
    try:
        installed = metadata.version("lvrutl")
    except metadata.PackageNotFoundError:
        pytest.skip("lvrutl is not installed as a distribution (a build tree)")
    assert lvrutl.__version__ == installed


def stub_names(path):
    tree = ast.parse(path.read_text())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
        elif isinstance(node, ast.ImportFrom):
            names.update(alias.asname for alias in node.names if alias.asname)
    return names


def test_the_stubs_declare_the_public_api():
    assert (PACKAGE / "py.typed").exists()
    assert set(lvrutl.__all__) <= stub_names(PACKAGE / "__init__.pyi")
    assert {"evaluate", "evaluate_many"} <= stub_names(PACKAGE / "dask.pyi")


def test_the_extension_finds_the_library_beside_it():
    extension = pathlib.Path(lvrutl._lvrutl.__file__)
    assert list(PACKAGE.glob("libLVRUTLCommon.so.*")), "the library is not beside the extension"
    if shutil.which("readelf") is None:
        pytest.skip("readelf is not installed")
    dynamic = subprocess.run(["readelf", "-d", str(extension)], check=True, capture_output=True,
                             text=True).stdout
    paths = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
             if "RUNPATH" in line or "RPATH" in line]
    assert paths == ["$ORIGIN"]


def test_dask_is_imported_only_for_dask_objects():
    program = ("import sys, lvrutl; lvrutl.evaluate('a + 1', {'a': [1.0]}); "
               "lvrutl.evaluate_many({'b': 'a'}, {'a': [1.0]}); print('dask' in sys.modules)")
    shown = subprocess.run([sys.executable, "-c", program], check=True, capture_output=True,
                           text=True).stdout
    assert shown.strip() == "False"
