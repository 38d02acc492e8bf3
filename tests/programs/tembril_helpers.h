// Helpers of the tembril end-to-end tests: records of "data.in" composed field by
// field, the listing lines expected from the record layouts, and reading the
// written PDB files back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/records.h"
#include "support/record_fields.h"
#include "support/test_support.h"

namespace tembriltest {

using testsupport::crlf;
using testsupport::lines_of;
using testsupport::RunResult;
using testsupport::ScratchDir;

using testsupport::fields::A;
using testsupport::fields::F;
using testsupport::fields::I;
using testsupport::fields::X;

// A title line: the text in columns 1-75, column 76 "*" when another follows.
inline std::string title(const std::string& text, bool more = false) {
    return A(text, 75) + (more ? "*" : " ");
}

// Control line 7I2.
inline std::string control(int nstrnd, int flpdb, int flaxis, int flbb, int flpair, int flprec,
                           int flwin) {
    return I(nstrnd, 2) + I(flpdb, 2) + I(flaxis, 2) + I(flbb, 2) + I(flpair, 2) + I(flprec, 2) +
           I(flwin, 2);
}

// Count line 3I4.
inline std::string counts(int nbp, int nstruc, int nlig) {
    return I(nbp, 4) + I(nstruc, 4) + I(nlig, 4);
}

// Six values in 6F7.2.
inline std::string six(const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += F(x, 7, 2);
    return s;
}

// Step line 6F7.2,2I2.
inline std::string step_line(const std::vector<double>& p, int paxmod, int paxchg) {
    return six(p) + I(paxmod, 2) + I(paxchg, 2);
}

// The parameter block of one pair of a single structure: label, step, two base lines.
inline std::vector<std::string> pair_block(const std::vector<double>& step,
                                           const std::vector<double>& base1 = {0, 0, 0, 0, 0, 0},
                                           const std::vector<double>& base2 = {0, 0, 0, 0, 0, 0},
                                           int paxmod = 0, int paxchg = 0) {
    return {"pair", step_line(step, paxmod, paxchg), six(base1), six(base2)};
}

// The four listing lines of a pair: I4 / 6F7.2,2I2 / 6F7.2 / 6F7.2.
inline std::vector<std::string> pair_listing(int j, const std::vector<double>& step, int paxmod,
                                             int paxchg, const std::vector<double>& base1,
                                             const std::vector<double>& base2) {
    return {I(j, 4), step_line(step, paxmod, paxchg), six(base1), six(base2)};
}

inline void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Runs tembril on a "data.in" of these lines.
inline RunResult run_job(const ScratchDir& dir, const std::vector<std::string>& data_in) {
    dir.write("data.in", crlf(data_in));
    return testsupport::run_in(dir, "tembril");
}

// Full path of a file of the scratch folder, as the error lines give it.
inline std::string full(const ScratchDir& dir, const std::string& name) {
    return (std::filesystem::canonical(dir.path()) / name).string();
}

// One ATOM record of a written PDB file.
struct PdbAtom {
    int serial = 0;
    std::string name;     // columns 13-16
    std::string residue;  // columns 18-21
    char chain = ' ';
    int resno = 0;
    double x = 0, y = 0, z = 0;
};

inline std::vector<PdbAtom> read_atoms(const ScratchDir& dir, const std::string& name) {
    std::vector<PdbAtom> atoms;
    for (const std::string& l : lines_of(dir.read(name))) {
        if (l.rfind("ATOM", 0) != 0) continue;
        PdbAtom a;
        a.serial = std::stoi(l.substr(7, 4));
        a.name = l.substr(12, 4);
        a.residue = l.substr(17, 4);
        a.chain = l[21];
        a.resno = std::stoi(l.substr(22, 4));
        a.x = std::stod(l.substr(30, 8));
        a.y = std::stod(l.substr(38, 8));
        a.z = std::stod(l.substr(46, 8));
        atoms.push_back(a);
    }
    return atoms;
}

inline double dist(const PdbAtom& a, const PdbAtom& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The atom of a residue with this name (columns 13-16); fails the test when absent.
inline const PdbAtom& atom_of(const std::vector<PdbAtom>& atoms, int resno,
                              const std::string& name) {
    for (const PdbAtom& a : atoms)
        if (a.resno == resno && a.name == name) return a;
    ADD_FAILURE() << "no atom " << name << " in residue " << resno;
    static PdbAtom none;
    return none;
}

}  // namespace tembriltest
