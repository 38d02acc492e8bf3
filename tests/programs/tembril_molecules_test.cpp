// Molecule placement: ligand files set down in the frame of a base pair or on
// named atoms of a residue, written with the structure.
#include <cmath>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

constexpr double kPi = 3.14159265358979;
constexpr double kTurn = 0.1511455;

struct Xyz {
    double x, y, z;
};

// Ligand file header I6,1X,A4,I2,6X,3A4.
std::string header(int nat, const std::string& mname, const std::string& h1 = "    ",
                   const std::string& h2 = "    ", const std::string& h3 = "    ") {
    return I(nat, 6) + X(1) + A(mname, 4) + I(0, 2) + X(6) + A(h1, 4) + A(h2, 4) + A(h3, 4);
}

// Ligand atom line 6X,A4,3I6,3F8.2,5X,A4,2I6.
std::string atom_line(const std::string& name, int b, int a, int t, double bl, double ba,
                      double tor, const std::string& res = "    ", int resno = 0, int slot = 0) {
    return X(6) + A(name, 4) + I(b, 6) + I(a, 6) + I(t, 6) + F(bl, 8, 2) + F(ba, 8, 2) +
           F(tor, 8, 2) + X(5) + A(res, 4) + I(resno, 6) + I(slot, 6);
}

// Three atoms sitting on the three points of the molecule frame (bond length 0 to
// file atoms 1, 2 and 3), with the given slots.
std::string frame_point_ligand(const std::string& mname, std::vector<int> slots,
                               const std::string& h1 = "    ", const std::string& h2 = "    ",
                               const std::string& h3 = "    ") {
    return crlf({header(3, mname, h1, h2, h3),
                 atom_line(" X1 ", 1, 2, 3, 0.0, 90.0, 0.0, "ION ", 7, slots[0]),
                 atom_line(" X2 ", 2, 1, 3, 0.0, 90.0, 0.0, "ION ", 8, slots[1]),
                 atom_line(" X3 ", 3, 2, 1, 0.0, 90.0, 0.0, "ION ", 9, slots[2])});
}

// Two G-C pairs on a common axis (rise 3.38, twist 36) and the given entries.
std::vector<std::string> job(const std::vector<std::vector<std::string>>& entries) {
    std::vector<std::string> l = {title("molecules"), control(2, 0, 1, 0, 2, 0, 0), "GG", "CC",
                                  counts(2, 1, static_cast<int>(entries.size()))};
    for (int j = 1; j <= 2; ++j) append(l, pair_block({3.38, 36, 0, 0, 0, 0}));
    for (const auto& e : entries) append(l, e);
    return l;
}

std::vector<std::string> entry(const std::string& file, int iref, int mtype,
                               const std::vector<double>& place = {}) {
    std::vector<std::string> l = {A(file, 20) + I(iref, 4) + I(mtype, 2)};
    if (mtype < 2) l.push_back(six(place));
    return l;
}

// The step frame of pair 2: the reference points (0,0,0), (-1,0,0), (-1,1,0)
// turned by the accumulated twist 72 and raised by the accumulated rise 6.76.
std::vector<Xyz> pair2_frame() {
    const double t = 72 * kPi / 180, c = std::cos(t), s = std::sin(t);
    const Xyz p1{0, 0, 6.76}, p2{-c, -s, 6.76};
    return {p1, p2, {p2.x - s, p2.y + c, 6.76}};
}

void expect_at(const PdbAtom& a, Xyz e, double turn = 0.0) {
    const double x = e.x * std::cos(turn) - e.y * std::sin(turn);
    const double y = e.x * std::sin(turn) + e.y * std::cos(turn);
    EXPECT_NEAR(a.x, x, 0.003) << a.name;
    EXPECT_NEAR(a.y, y, 0.003) << a.name;
    EXPECT_NEAR(a.z, e.z, 0.003) << a.name;
}

std::vector<PdbAtom> ligand_atoms(const std::vector<PdbAtom>& all) {
    std::vector<PdbAtom> out;
    for (const PdbAtom& a : all)
        if (a.name[1] == 'X') out.push_back(a);
    return out;
}

// The listing lines of the entries: the entry and its placement line as read,
// then twice the saved values of the reference pair (rise, twist, P3..P6).
std::vector<std::string> listing_tail(const std::vector<std::vector<std::string>>& entries,
                                      const std::vector<double>& saved) {
    std::vector<std::string> l;
    for (const auto& e : entries) {
        append(l, e);
        if (e.size() == 2) {
            l.push_back(six(saved));
            l.push_back(six(saved));
        }
    }
    return l;
}

// Mode 1 with zero placement values puts the molecule frame on the pair's step
// frame and turns nothing; the atoms follow the bases in file order with the
// molecule's residue name and the entry number.
TEST(TembrilMolecules, ModeOneZeroPlacementIsThePairStepFrame) {
    ScratchDir dir;
    dir.write("lig.dat", frame_point_ligand("LIG ", {0, 0, 0}));
    const std::vector<std::vector<std::string>> entries = {
        entry("lig.dat", 2, 1, {0, 0, 0, 0, 0, 0})};
    RunResult r = run_job(dir, job(entries));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> listing = lines_of(dir.read("data.add"));
    const std::vector<std::string> tail = listing_tail(entries, {6.76, 72, 0, 0, 0, 0});
    ASSERT_GE(listing.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(listing.end() - tail.size(), listing.end()), tail);
    std::vector<PdbAtom> all = read_atoms(dir, "data.pdb");
    std::vector<PdbAtom> lig = ligand_atoms(all);
    ASSERT_EQ(lig.size(), 3u);
    const std::vector<Xyz> f = pair2_frame();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lig[k].name, " X" + std::to_string(k + 1) + " ");
        EXPECT_EQ(lig[k].residue, "LIG ");
        EXPECT_EQ(lig[k].resno, 1);
        expect_at(lig[k], f[k]);
    }
    // Appended after the 2 G (15 atoms) and 2 C (12 atoms) residues.
    EXPECT_EQ(lig[0].serial, 55);
    EXPECT_EQ(all.size(), 57u);
}

// Slots 3, 1, 2 store line 2 first, line 3 second and line 1 third; with "MUL "
// every atom keeps the residue name and number of its own line. Mode 0 turns the
// atoms by the in-plane turn of the pair's first base (G, a purine: +8.66 degrees).
TEST(TembrilMolecules, SlotsMultipleResiduesAndTheModeZeroTurn) {
    ScratchDir dir;
    dir.write("lig.dat", frame_point_ligand("MUL ", {3, 1, 2}));
    RunResult r = run_job(dir, job({entry("lig.dat", 2, 0, {0, 0, 0, 0, 0, 0})}));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<PdbAtom> lig = ligand_atoms(read_atoms(dir, "data.pdb"));
    ASSERT_EQ(lig.size(), 3u);
    const std::vector<Xyz> f = pair2_frame();
    const std::vector<int> line_of = {2, 3, 1};
    for (int k = 0; k < 3; ++k) {
        const int line = line_of[k];
        EXPECT_EQ(lig[k].name, " X" + std::to_string(line) + " ");
        EXPECT_EQ(lig[k].residue, "ION ");
        EXPECT_EQ(lig[k].resno, 6 + line);
        expect_at(lig[k], f[line - 1], kTurn);
    }
}

// Mode 2 sets the frame on three named atoms of a residue; a second entry's block
// follows the first one. The named atoms C4, C5, C6 of residue 1 are structure
// atoms 4 to 6, the scratch points of the first entry's placement: the frame takes
// their real positions.
TEST(TembrilMolecules, ModeTwoOnNamedAtomsAfterAnotherEntry) {
    ScratchDir dir;
    dir.write("lig.dat", frame_point_ligand("LIG ", {0, 0, 0}));
    dir.write("res.dat", frame_point_ligand("RES ", {0, 0, 0}, " C6 ", " C5 ", " C4 "));
    const std::vector<std::vector<std::string>> entries = {
        entry("lig.dat", 2, 1, {1, 20, 0.5, 0, 0, 0}), entry("res.dat", 1, 2)};
    RunResult r = run_job(dir, job(entries));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<PdbAtom> all = read_atoms(dir, "data.pdb");
    std::vector<PdbAtom> lig = ligand_atoms(all);
    ASSERT_EQ(lig.size(), 6u);
    const char* named[3] = {" C4 ", " C5 ", " C6 "};
    for (int k = 0; k < 3; ++k) {
        const PdbAtom& a = lig[3 + k];
        EXPECT_EQ(a.residue, "RES ");
        EXPECT_EQ(a.resno, 2);
        const PdbAtom& base = atom_of(all, 1, named[k]);
        EXPECT_EQ(base.serial, 4 + k);
        expect_at(a, {base.x, base.y, base.z});
    }
    // Residue 1 itself is where the builder put it: G in row 1, turned by +8.66
    // degrees and raised by 3.38 after a twist of 36.
    const PdbAtom& n1 = atom_of(all, 1, " N1 ");
    const double t = kTurn + 36 * kPi / 180;
    expect_at(n1, {-0.547 * std::sin(t), 0.547 * std::cos(t), 3.38});
    // The listing: the mode 2 entry has no placement line and no saved values.
    std::vector<std::string> listing = lines_of(dir.read("data.add"));
    const std::vector<std::string> tail = listing_tail(entries, {6.76, 72, 0, 0, 0, 0});
    EXPECT_EQ(std::vector<std::string>(listing.end() - tail.size(), listing.end()), tail);
}

// Named atoms fix the molecule frame only when they are three: a file whose
// header names one atom twice is refused with the input conversion error naming
// it, and nothing is written.
TEST(TembrilMolecules, ModeTwoWithAFrameAtomNamedTwiceIsRefused) {
    ScratchDir dir;
    dir.write("res.dat", frame_point_ligand("RES ", {0, 0, 0}, " C6 ", " C5 ", " C6 "));
    RunResult r = run_job(dir, job({entry("res.dat", 1, 2)}));
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.err,
              "severe (64): input conversion error, unit 7, file " + full(dir, "res.dat") + "\n");
    EXPECT_FALSE(dir.exists("data.pdb"));
}

}  // namespace
