"""lvrutl on Dask: a frame of a few million rows over several partitions, evaluated on a local
cluster of two worker processes, gives exactly the in-process result, values and failures; and
errors="raise" brings the library's reason back from the worker."""

import numpy as np
import pytest

import lvrutl

dask = pytest.importorskip("dask")
da = pytest.importorskip("dask.array")
dd = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")
pd = pytest.importorskip("pandas")

ROWS = 3_000_000
PARTS = 6
# d is 0 in about one row of a thousand, where the division fails.
FORMULA = "iif(cu > 1, cu + 0.6 * au, au / d)"


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster:
        with distributed.Client(cluster) as connected:
            yield connected


@pytest.fixture(scope="module")
def frame(client):
    """Made by the workers themselves, so that no test function needs to travel."""
    random = da.random.RandomState(20)
    chunks = ROWS // PARTS
    columns = [random.uniform(0, 2, ROWS, chunks=chunks), random.uniform(0, 5, ROWS, chunks=chunks),
               da.floor(random.uniform(0, 1000, ROWS, chunks=chunks))]
    made = dd.from_dask_array(da.stack(columns, axis=1), columns=["cu", "au", "d"])
    return client.persist(made)


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.int64)


def test_the_cluster_gives_the_in_process_result(frame):
    local = frame.compute()
    expected, expected_failures = lvrutl.evaluate(FORMULA, local, errors="nan",
                                                  return_failures=True)
    series, failures = lvrutl.evaluate(FORMULA, frame, errors="nan", return_failures=True)
    assert isinstance(series, dd.Series) and series.npartitions == PARTS
    result, result_failures = dask.compute(series, failures)
    assert result.index.equals(local.index)
    assert np.array_equal(bits(result), bits(expected))
    assert result_failures == expected_failures and 1000 < result_failures.count < 6000
    assert result_failures.reason == "division by zero"


def test_errors_raise_brings_the_reason_from_the_worker(frame):
    lazy = lvrutl.evaluate(FORMULA, frame)  # nothing is evaluated yet
    with pytest.raises(lvrutl.EvaluationError, match=r"partition \d+: row .* failed: division by zero"):
        lazy.compute()


def test_series_scalars_and_meta(frame):
    data = {"cu": frame["cu"], "d": frame["d"], "k": 2}
    counted = lvrutl.evaluate("integer(d) & k", data)
    assert counted.dtype == np.int64  # known before anything runs
    local = frame.compute()
    expected = lvrutl.evaluate("integer(d) & k", {"d": local["d"], "k": 2})
    assert np.array_equal(counted.compute().to_numpy(), expected)
    assert lvrutl.evaluate("integer(d) & k", data, errors="nan").dtype == np.float64


def test_evaluate_many_on_a_frame(frame):
    lazy = lvrutl.evaluate_many({"cueq": "cu + 0.6 * au", "rich": "cu > 1.5"}, frame)
    assert list(lazy.dtypes) == [np.float64, np.bool_]
    head = lazy.head(1000)
    expected = lvrutl.evaluate_many({"cueq": "cu + 0.6 * au", "rich": "cu > 1.5"},
                                    frame.head(1000))
    pd.testing.assert_frame_equal(head, expected)


def test_arrays(client):
    a = da.arange(10, chunks=3, dtype=np.float64)
    result = lvrutl.evaluate("a * k + 1", {"a": a, "k": 2.0})
    assert isinstance(result, da.Array)
    assert result.compute().tolist() == [i * 2.0 + 1 for i in range(10)]


@pytest.mark.parametrize("formula, errors, dtype", [
    ("a + 1", "raise", np.float64),
    ("a > 1", "raise", np.bool_),
    ("a > 1", "nan", np.float64),
    ("integer(a) & 3", "raise", np.int64),
    ('string(a) . "x"', "raise", object),
    ("s", "raise", object),
])
def test_the_result_dtype_follows_from_the_dtypes(client, formula, errors, dtype):
    local = pd.DataFrame({"a": [0.5, 2.0], "s": ["x", None]})
    lazy = lvrutl.evaluate(formula, dd.from_pandas(local, npartitions=2), errors=errors)
    assert lazy.dtype == dtype
    computed = lazy.compute()
    assert computed.dtype == dtype
