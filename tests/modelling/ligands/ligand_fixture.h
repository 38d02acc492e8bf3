// For the ligand tests: points with distances, bond angles and torsions
// measured by the geometry kernel, the chain atoms CA, CB, CC that the test
// ligands are bonded to, the storing of a structure atom at a point, and the
// ligand stage run on a "data.in" text in a scratch folder.
#pragma once

#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/data_in.h"
#include "modelling/stages.h"
#include "nucleotide/state.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace testfixture {

struct Point {
    float x, y, z;
};
inline float dist(Point a, Point b) {
    float d;
    geometry::DISTIJ(a.x, b.x, a.y, b.y, a.z, b.z, d);
    return d;
}
inline float angle(Point a, Point b, Point c) {
    float t;
    geometry::ANGLE(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, t);
    return t;
}
inline float torsion(Point a, Point b, Point c, Point d) {
    float t;
    geometry::CONFOR(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z, t);
    return t;
}

// The three chain atoms the ligands are bonded to.
inline constexpr Point kCA{-2.0f, 1.4f, 0.0f}, kCB{-1.5f, 0.0f, 0.0f}, kCC{0.0f, 0.0f, 0.0f};

// The next structure atom: its name and residue, at p.
inline void add_atom(nucleotide::ModellingState& s, const char* name, int res, Point p) {
    auto& a = s.atoms;
    const int n = ++a.NATOM;
    a.STRNAM(n) = name;
    a.ATMRES(n) = res;
    a.STRXYZ(n, 1) = p.x;
    a.STRXYZ(n, 2) = p.y;
    a.STRXYZ(n, 3) = p.z;
}

// Runs the ligand stage in `dir` on the "data.in" text; the listing's lines.
inline std::vector<std::string> ligand_stage_listing(nucleotide::ModellingState& s,
                                                     const testsupport::ScratchDir& dir,
                                                     const std::string& data) {
    testsupport::InDir in(dir);
    rt::StringSource src(data);
    {
        rt::OutputFile listing(nucleotide::LULST, "data.add", rt::OutputFile::Mode::Replace);
        modelling::JobFiles job(src, listing);
        modelling::ligand_stage(s, job);
    }
    return testsupport::lines_of(dir.read("data.add"));
}

}  // namespace testfixture
