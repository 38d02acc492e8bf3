#!/usr/bin/env bash
# Builds everything (with the benchmarks) and runs all tests. Tests that need
# what is not at hand (the crystal files, gemmi, Octave) skip; the reasons are
# listed after the run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$dir" -j"$(nproc)"
status=0
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" || status=$?
# Each skipped test prints its reason on the line after "Skipped"; ctest keeps
# the output of every test in its log.
log="$dir/Testing/Temporary/LastTest.log"
if [ -f "$log" ] && grep -q ': Skipped$' "$log"; then
    echo "Why tests skipped (count, reason):"
    grep -A1 ': Skipped$' "$log" | grep -v -e ': Skipped$' -e '^--$' | sort | uniq -c
fi
exit "$status"
