// Helpers of the tembril end-to-end runs with searched backbones and ligands:
// the backbone library and pair parameters on which one grid conformer closes
// every step of a short duplex, ligand lines and ligand files composed field by
// field, and the geometry measured on written model files.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "modelling/backbone_library_fixture.h"
#include "tembril_helpers.h"

namespace tembriltest {

// Steps of 120 through the rounded B-DNA torsions (eps 42, zeta 265, alpha
// 313, beta 214, gam 279 modulo 120), so that entry 78 (digits 0, 2, 2, 1, 2)
// is the B-DNA one; (v2) on a 30-degree grid.
inline testfixture::LibraryGrids bdna_library() {
    testfixture::LibraryGrids grids;
    grids.v2_step = 30;
    const int offsets[5] = {42, 25, 73, 94, 39};
    for (int k = 0; k < 5; ++k) {
        grids.steps[k] = 120;
        grids.offsets[k] = offsets[k];
    }
    return grids;
}

// Pair parameters (step, then both bases) of a uniform duplex on which the
// conformer closes every step.
inline const std::vector<double> kStep6 = {3.83, 30.81, -1.38, 0.70, 6.19, 10.33};
inline const std::vector<double> kBase6 = {9.57, -6.31, 0.44, -0.46, -0.32, -0.65};

// A duplex job with searched backbones on the fitted pairs. R20 (A3,5I4):
// library "tst", NOUT, MINSG 1, MINBB 4, NKEEP 2, MINTRL 2; R21: grids 30 and
// 30, tolerances 0.30 / 20.0 for sugar and backbone, flags 0, NLIGND in
// columns 36-37. The ligand lines of the one model follow.
inline std::string backbone_line1(int nout) {
    return A("tst", 3) + I(nout, 4) + I(1, 4) + I(4, 4) + I(2, 4) + I(2, 4);
}
inline std::string backbone_line2(int nlignd = 0) {
    return I(30, 3) + I(30, 3) + F(0.3, 5, 2) + F(20.0, 5, 1) + F(0.3, 5, 2) + F(20.0, 5, 1) +
           X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(nlignd, 2) + I(0, 2) + I(0, 2);
}
inline std::vector<std::string> duplex_job(const std::string& s1, const std::string& s2, int nout,
                                           const std::vector<std::string>& ligand_lines = {}) {
    std::vector<std::string> l = {title("models"), control(2, 0, 1, 1, 2, 0, 0), s1, s2,
                                  counts(static_cast<int>(s1.size()), 1, 0)};
    for (size_t j = 0; j < s1.size(); ++j) append(l, pair_block(kStep6, kBase6, kBase6));
    l.push_back(backbone_line1(nout));
    l.push_back(backbone_line2(static_cast<int>(ligand_lines.size())));
    append(l, ligand_lines);
    return l;
}

// A ligand line (A20,I4,I2,F5.2,3I3,3F7.1,2I2); `with_table` false gives the
// echo of a line before the model's last one, which ends after the print flag.
struct LigandLine {
    std::string file;
    int residue, mode;
    double scale;
    int steps[3];
    double angles[3];
    int print, table;
    std::string text(bool with_table = true) const {
        std::string s = A(file, 20) + I(residue, 4) + I(mode, 2) + F(scale, 5, 2);
        for (int k = 0; k < 3; ++k) s += I(steps[k], 3);
        for (int k = 0; k < 3; ++k) s += F(angles[k], 7, 1);
        s += I(print, 2);
        if (with_table) s += I(table, 2);
        return s;
    }
};

// Ligand file header I6,1X,A4,I2,6X,3A4 (atoms, name, attachment records, the
// three frame atoms of the target residue, the first the bonded one) and atom
// lines 6X,A4,3I6,3F8.2,5X,A4,2I6 (partners in the file's numbering: 1 to 3
// the frame atoms from the third to the first, 3 + k ligand atom k).
inline std::string ligand_header(int nat, const std::string& name, const std::string& h1,
                                 const std::string& h2, const std::string& h3) {
    return I(nat, 6) + X(1) + A(name, 4) + I(0, 2) + X(6) + A(h1, 4) + A(h2, 4) + A(h3, 4);
}
struct AtomRow {
    const char* name;
    int b, a, t;
    double bl, ba, tor;
};
inline std::string ligand_atom_line(const AtomRow& r) {
    return X(6) + A(r.name, 4) + I(r.b, 6) + I(r.a, 6) + I(r.t, 6) + F(r.bl, 8, 2) + F(r.ba, 8, 2) +
           F(r.tor, 8, 2) + X(5) + A("", 4) + I(0, 6) + I(0, 6);
}

inline std::string ligand_file(const std::string& name, const std::vector<std::string>& frame,
                               const AtomRow* rows, int n) {
    std::vector<std::string> l = {ligand_header(n, name, frame[0], frame[1], frame[2])};
    for (int k = 0; k < n; ++k) l.push_back(ligand_atom_line(rows[k]));
    return crlf(l);
}

// The label on C3' (frame C3', C2', C1'): C1 on C3', N1 on C1, O1 on N1 with
// the three fitted torsions, the ring atoms C3 and C4 on N1.
inline const AtomRow kLabel[5] = {{" C1 ", 3, 2, 1, 1.5, 109.5, 0.0},
                                  {" N1 ", 4, 3, 2, 1.5, 109.5, 0.0},
                                  {" O1 ", 5, 4, 3, 1.3, 109.5, 0.0},
                                  {" C3 ", 5, 4, 6, 1.5, 109.5, 120.0},
                                  {" C4 ", 5, 4, 6, 1.5, 109.5, -120.0}};

struct V {
    double x, y, z;
};
inline V pos(const PdbAtom& a) {
    return {a.x, a.y, a.z};
}
inline V sub(V a, V b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double len(V a) {
    return std::sqrt(dot(a, a));
}
inline constexpr double kDeg = 180.0 / 3.14159265358979323846;
inline double angle(V a, V b, V c) {
    return std::acos(dot(sub(a, b), sub(c, b)) / (len(sub(a, b)) * len(sub(c, b)))) * kDeg;
}
inline double torsion(V a, V b, V c, V d) {
    const V n1 = cross(sub(b, a), sub(c, b)), n2 = cross(sub(c, b), sub(d, c));
    return std::atan2(dot(cross(n1, n2), sub(c, b)) / len(sub(c, b)), dot(n1, n2)) * kDeg;
}
// Difference of two angles on the circle.
inline double turn(double a, double b) {
    return std::remainder(a - b, 360.0);
}

// A listing line of the layout 2I5,3F7.1 and a text.
inline std::string fit_line(int c, int n, const double t[3], const std::string& text) {
    return I(c, 5) + I(n, 5) + F(t[0], 7, 1) + F(t[1], 7, 1) + F(t[2], 7, 1) + text;
}

// The grid torsion of step K: K x 360 / count + start, above 180.01 less 360.
inline double grid(int k, int count, double start) {
    double t = k * (360.0 / count) + start;
    return t > 180.01 ? t - 360.0 : t;
}

}  // namespace tembriltest
