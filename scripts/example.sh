#!/usr/bin/env bash
# Installs what the build needs, builds, and runs tembril on the bundled example
# jobs, each in a run folder made afresh under its example folder:
#  - examples/duplex: the B-DNA dodecamer, bases only;
#  - examples/backbone: a short duplex with searched backbones on its own small
#    library file "bdnlib";
#  - examples/dodecamer: the B-DNA dodecamer d(CGCGAATTCGCG)2 at fibre steps with
#    searched backbones on the B-family library, five models;
#  - examples/label: a nitroxide spin label fitted on two residues of the short
#    duplex of examples/backbone, with the label-distance statistics;
#  - examples/distance: the distance-model job end to end: a template duplex and
#    an arm model built by tembril, lusmara, velmoth, "run1.m" under Octave with
#    the layer of optimisation_scripts/octave, corvinet, pentrow and velmoth's
#    second pass on pentrow's segment files.
# The backbone libraries are made by the repository's library tool into
# examples/libraries/ (once; remove the folder to make them again).
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends g++ cmake make libgtest-dev googletest libbenchmark-dev \
    octave
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tembril lusmara velmoth corvinet pentrow \
    make_backbone_library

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

# A spin label on two residues of the short duplex: the label file gives the
# label's atoms in internal coordinates; every orientation that does not clash
# is kept, and the listing gives the label-to-label distance statistics.
rm -rf examples/label/run
mkdir -p examples/label/run
cp examples/label/data.in examples/label/nox.lab examples/backbone/bdnlib examples/label/run/
(
    cd examples/label/run
    ../../../build/modelling/tembril >/dev/null
    echo "tembril finished the labelled duplex; its models with the label orientations are"
    ls "$PWD"/data00?.pdb
    echo "and the label-distance statistics are at the end of each model's listing in"
    echo "$PWD/data.add:"
    grep -A2 'dN-N' data.add | head -3
)

# The distance-model job: two segments cut from a 24-base-pair template, placed by
# nine label-to-label distances.
bin="$PWD/build"
octave_layer="$PWD/optimisation_scripts/octave"
job=examples/distance/run
rm -rf "$job"
mkdir -p "$job/template" "$job/arm" "$job/pass1"
cp examples/distance/template.in "$job/template/data.in"
cp examples/distance/arm.in "$job/arm/data.in"
cp examples/distance/strand.in examples/distance/datap.in "$job/"
(
    cd "$job"
    # The template duplex and, for the second pass, a model of one arm (the
    # template's first 12 base pairs, residues numbered 1-12 and 13-24).
    (cd template && "$bin/modelling/tembril" >/dev/null)
    (cd arm && "$bin/modelling/tembril" >/dev/null)
    cat template/data.pdb ../labels.pdb >stand.pdb
    start=$(date +%s)
    "$bin/distance_model/lusmara"
    "$bin/optimisation_scripts/velmoth"
    octave-cli --no-gui --norc --quiet --path "$octave_layer" run1.m >octave.log 2>&1
    "$bin/result_tools/corvinet"
    end=$(date +%s)
    echo "the distance-model job took $((end - start)) s; in $PWD:"
    echo "  the solutions in matlab.res, their models frame_*.pdb and scores rms.out:"
    ls frame_*.pdb
    cat rms.out
    # The second pass: the first pass's segment files, scripts and models go
    # aside; pentrow rebuilds the segment files from the label points of
    # "matlab.res" and the arm models, arm 01 with the fixed segment's label points.
    mv points*-in.pdb objfun.m constraint.m run1.m frame_*.pdb rms.out mm.txt mm1.txt pass1/
    cat arm/data.pdb ../labels.pdb >arm01.pdb
    cp arm/data.pdb arm02.pdb
    "$bin/result_tools/pentrow"
    "$bin/optimisation_scripts/velmoth"
    echo "  the second pass: segment files points001-in.pdb, points002-in.pdb rebuilt by"
    echo "  pentrow and velmoth's scripts objfun.m, constraint.m, run1.m for them (the"
    echo "  first pass's files are in pass1/)"
)
