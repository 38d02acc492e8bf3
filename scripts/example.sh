#!/usr/bin/env bash
# Installs what the build needs, builds, and runs tembril on the bundled example
# job in examples/duplex/run/ (made afresh each time).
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
cd examples/duplex/run
../../../build/modelling/tembril
echo "tembril finished; its files are in examples/duplex/run:"
ls
