#!/usr/bin/env bash
# Build entry point.
#   ./build.sh test   install missing build packages, configure, build, run the whole suite
#   ./build.sh run    install missing build packages, build lvrcalc, run it on the sample data
#   ./build.sh bench  also install the benchmark packages, build the release preset with the
#                     benchmarks, run them and print the table (arguments go to the program)
#   ./build.sh python also install the Python packages, install the module lvrutl with pip into
#                     the virtual environment build/python-venv and run its tests there with
#                     pytest (PYTHON: the interpreter, default /usr/bin/python3)
# Environment: PRESET (default: default) picks the CMake preset; LVRUTL_WERROR=ON makes
# warnings errors.
set -euo pipefail
cd "$(dirname "$0")"

# What the build and the suite need; .ci/run installs its own tools (clang, valgrind, ...).
readonly PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev locales
                   libeigen3-dev libgsl-dev  # geometry's linear algebra; the spline tests' reference
                   nlohmann-json3-dev
                   libcli11-dev libedit-dev zlib1g-dev  # lvrcalc; zlib for its .gz files
                   help2man  # lvrcalc's man page, made from its --help
                   libasmjit-dev)  # compiled programs as machine code (LVRUTL_NATIVE_CODE)
# Only the benchmarks need these: Google Benchmark and the peer libraries they compare with.
readonly BENCH_PACKAGES=(libbenchmark-dev libmuparser-dev libmuparserx-dev libssl-dev
                        miller)  # lvrcalc_bench.py's peer
# Only the Python module needs these: Debian's builds for /usr/bin/python3, its build backend
# (setuptools driving CMake) and pip in a virtual environment. pandas and Dask are tested and
# benchmarked; the module requires neither.
readonly PYTHON_PACKAGES=(python3-dev python3-pybind11 pybind11-dev python3-numpy python3-pytest
                          python3-pandas python3-venv python3-pip python3-setuptools python3-wheel
                          python3-build python3-dask python3-distributed)
readonly TEST_LOCALE=de_DE.UTF-8   # decimal comma: proves that number text ignores the locale

# The packages among the arguments that are not installed.
missing_packages() {
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" \
            || echo "$pkg"
    done
}

install_packages() {
    local missing
    missing=$(missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "build.sh: missing packages; install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        exit 1
    fi
    echo "build.sh: installing $missing"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
}

# The locale tests skip when the comma locale is absent; as root we can generate it.
ensure_test_locale() {
    locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
    [ "$(id -u)" -eq 0 ] || { echo "build.sh: $TEST_LOCALE not generated; its tests will skip"; return 0; }
    localedef -i de_DE -f UTF-8 "$TEST_LOCALE" || echo "build.sh: could not generate $TEST_LOCALE"
}

# Configures the preset and builds what the remaining arguments name (--target ...), or all.
configure_and_build() {
    local preset=$1
    shift
    cmake --preset "$preset" -DLVRUTL_WERROR="${LVRUTL_WERROR:-OFF}"
    cmake --build --preset "$preset" --parallel "$(nproc)" "$@"
}

cmd_test() {
    local preset=${PRESET:-default}
    install_packages "${PACKAGES[@]}"
    ensure_test_locale
    configure_and_build "$preset"
    ctest --preset "$preset" --parallel "$(nproc)"
}

# The main job: lvrcalc computes a few columns for every interval of the sample assay table
# and keeps the rock below the overburden. Only the library and lvrcalc are built, not the suite.
cmd_run() {
    local preset=${PRESET:-default}
    install_packages "${PACKAGES[@]}"
    configure_and_build "$preset" --target lvrcalc
    local output="build/$preset/assays-computed.csv"
    "build/$preset/tools/lvrcalc/lvrcalc" --csv examples/assays.csv \
        --add 'length=to - from' \
        --add 'cueq=format(cu_pct + 0.6 * coalesce(au_gpt, 0), 3)' \
        --add 'class=iif(isnull(cueq), "no assay", iif(cueq >= 0.5, "ore", "waste"))' \
        --add 'label=hole_id . " " . format(from, 1) . "-" . format(to, 1) . " m"' \
        --where 'lithology ne "overburden"' \
        --summary -o "$output"
    echo
    head -n 11 "$output"
    echo "..."
    echo "build.sh: the whole table is in $output"
}

# Evaluation speed of the expression language beside muparser, muparserx and compiled C++:
# always the release build, whatever PRESET says.
cmd_bench() {
    install_packages "${PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    cmake --preset release -DLVRUTL_WERROR="${LVRUTL_WERROR:-OFF}" -DLVRUTL_BUILD_BENCHMARKS=ON
    cmake --build --preset release --parallel "$(nproc)" --target LVRUTLBenchmarks
    build/release/bench/LVRUTLBenchmarks "$@"
}

# The Python module, for the interpreter Debian's packages belong to (a pyenv python3 earlier on
# the path has no NumPy of theirs), installed as a user installs it: pip builds it from this
# folder (setup.py runs CMake, in build/python-wheel) into a virtual environment that sees
# Debian's NumPy, pandas and Dask. The tests run from a scratch folder, so that they import the
# installed module and nothing of the source tree.
cmd_python() {
    local python=${PYTHON:-/usr/bin/python3}
    local venv=$PWD/build/python-venv
    install_packages "${PACKAGES[@]}" "${PYTHON_PACKAGES[@]}"
    [ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
    CMAKE_ARGS="-DLVRUTL_WERROR=${LVRUTL_WERROR:-OFF}" \
        "$venv/bin/python" -m pip install --no-build-isolation --no-deps --force-reinstall .
    local scratch status=0
    scratch=$(mktemp -d)
    (cd "$scratch" && "$venv/bin/python" -m pytest -q -p no:cacheprovider "$OLDPWD/python/tests") \
        || status=$?
    rm -rf "$scratch"
    [ "$status" -eq 0 ] || return "$status"
    echo "build.sh: lvrutl is installed in $venv; use it with"
    echo "  $venv/bin/python"
}

case "${1:-}" in
    test) cmd_test ;;
    run) cmd_run ;;
    bench) shift; cmd_bench "$@" ;;
    python) cmd_python ;;
    *) echo "usage: $0 test|run|bench|python" >&2; exit 2 ;;
esac
