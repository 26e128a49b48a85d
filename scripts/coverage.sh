#!/usr/bin/env bash
# Line and branch coverage of the library by its test suite, per subsystem folder, and per file
# for the expression language. Builds the coverage preset (clang source-based coverage), runs
# the library's suite once, and summarises the profile with llvm-cov.
#   scripts/coverage.sh            build/coverage, configured from the preset
#   BUILD_DIR=dir scripts/coverage.sh   the same in another build directory
# Needs clang, llvm-profdata and llvm-cov of the same LLVM release (Debian: clang, llvm).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build/coverage}
profiles="$build/profiles"

cmake --preset coverage -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target LVRUTLCommonTests

rm -rf "$profiles"
mkdir -p "$profiles"
# One process for the whole suite: one profile to merge. Failing tests still count as run.
LLVM_PROFILE_FILE="$profiles/suite-%p.profraw" "$build/tests/LVRUTLCommonTests" \
    --gtest_brief=1 >"$profiles/suite.log" 2>&1 || echo "coverage.sh: some tests failed (see $profiles/suite.log)"
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/suite.profdata"

report=$(llvm-cov report "$build/libLVRUTLCommon.so" -object "$build/tests/LVRUTLCommonTests" \
    -instr-profile="$profiles/suite.profdata" "$PWD/LVRUTLCommon" 2>/dev/null)

# Rows of llvm-cov's report: file (relative to LVRUTLCommon/), then regions, functions, lines and
# branches, three columns each (count, missed, cover). A folder is the file's first directory;
# internal/ headers count with their folder.
summarise() {
    awk -v only="$1" '
        function pct(missed, total) {
            return total == 0 ? "-" : sprintf("%.1f%%", 100 * (total - missed) / total)
        }
        function row(name, l, ml, b, mb) {
            printf "%-44s %7s of %5d  %7s of %5d\n", name, pct(ml, l), l, pct(mb, b), b
        }
        $1 ~ /\.(cpp|h)$/ {
            path = $1; sub(".*/LVRUTLCommon/", "", path)
            folder = path; sub("/.*", "", folder)
            if (only == "") {
                lines[folder] += $8; missedLines[folder] += $9
                branches[folder] += $11; missedBranches[folder] += $12
            } else if (folder == only) {
                row(path, $8, $9, $11, $12)
            }
        }
        END { for (f in lines) row(f, lines[f], missedLines[f], branches[f], missedBranches[f]) }
    ' | sort
}

printf "%-44s %16s  %16s\n" "folder" "lines" "branches"
echo "$report" | summarise ""
echo "$report" | awk '$1 == "TOTAL" {
    printf "%-44s %6.1f%% of %5d  %6.1f%% of %5d\n", "all", 100 * ($8 - $9) / $8, $8, 100 * ($11 - $12) / $11, $11
}'
echo
printf "%-44s %16s  %16s\n" "expression, per file" "lines" "branches"
echo "$report" | summarise expression
