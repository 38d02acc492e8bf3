#!/usr/bin/env bash
# Installs what the build needs, builds, and runs tembril on the bundled example
# jobs, each in a run folder made afresh under its example folder:
#  - examples/duplex: the B-DNA dodecamer, bases only;
#  - examples/backbone: a short duplex with searched backbones on its own small
#    library file "bdnlib";
#  - examples/dodecamer: the B-DNA dodecamer d(CGCGAATTCGCG)2 at fibre steps with
#    searched backbones on the B-family library, five models.
# The backbone libraries are made by the repository's library tool into
# examples/libraries/ (once; remove the folder to make them again).
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends g++ cmake make libgtest-dev googletest libbenchmark-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tembril make_backbone_library

# The bundled libraries, 20-degree grids with the B family's centre on grid
# points: f20lib the full grid, b20lib the B family, a20lib the A family.
tool="$PWD/build/tools/make_backbone_library"
mkdir -p examples/libraries
(
    cd examples/libraries
    [ -e f20lib ] || "$tool" f20lib --step 20 --offsets B
    [ -e b20lib ] || "$tool" b20lib --step 20 --offsets B --family B
    [ -e a20lib ] || "$tool" a20lib --step 20 --offsets B --family A
)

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
rm -rf examples/dodecamer/run
mkdir -p examples/dodecamer/run
cp examples/dodecamer/data.in examples/dodecamer/run/
cp examples/libraries/b20lib examples/dodecamer/run/
(
    cd examples/dodecamer/run
    start=$(date +%s)
    ../../../build/modelling/tembril
    end=$(date +%s)
    echo "tembril finished the dodecamer in $((end - start)) s; its five models are"
    ls "$PWD"/data00?.pdb
)
