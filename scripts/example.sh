#!/usr/bin/env bash
# Installs what the build needs, builds, and runs tembril on the bundled example
# jobs: the bases-only duplex in examples/duplex/run/, then the duplex with
# searched backbones (its library file "bdnlib" beside it) in
# examples/backbone/run/ (each run folder made afresh each time).
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends g++ cmake make libgtest-dev googletest libbenchmark-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tembril
rm -rf examples/duplex/run
mkdir -p examples/duplex/run
cp examples/duplex/data.in examples/duplex/run/
(
    cd examples/duplex/run
    ../../../build/modelling/tembril
    echo "tembril finished; its files are in examples/duplex/run:"
    ls
)
rm -rf examples/backbone/run
mkdir -p examples/backbone/run
cp examples/backbone/data.in examples/backbone/bdnlib examples/backbone/run/
(
    cd examples/backbone/run
    ../../../build/modelling/tembril
    echo "tembril finished; its files are in examples/backbone/run:"
    ls
)
