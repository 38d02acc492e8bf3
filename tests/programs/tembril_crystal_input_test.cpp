// tembril on real crystal files: each pass reads its own file's chains, waters
// are passed over, and a base atom missing, extra, given at alternate locations
// or a phosphate atom the layout does not know never shifts the later residues.
#include <map>

#include "crystal_files.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

// "data.in" of a PDB job: title, control line (NSTRND 2), the name line and the
// name list; with backbone modelling the backbone input of a given structure
// (R20 A3,5I4 and R21 2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2 with FLGIVN 1).
std::vector<std::string> pdb_job(int flpdb, const std::vector<std::string>& names, bool given) {
    std::vector<std::string> l = {title("crystal input"),
                                  control(2, flpdb, 0, given ? 1 : 0, 0, 0, 0),
                                  A(names.at(0), 35) + I(static_cast<int>(names.size()), 4)};
    for (std::size_t i = 1; i < names.size(); ++i) l.push_back(names[i]);
    if (given) {
        l.push_back("XXX" + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4));
        l.push_back(I(10, 3) + I(10, 3) + F(0.1, 5, 2) + F(5.0, 5, 1) + F(0.1, 5, 2) +
                    F(5.0, 5, 1) + X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) +
                    I(1, 2) + I(0, 2));
    }
    return l;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// 1bna with a TER after residue 6 and none after its last chain: three chains,
// the last of two or more residues open, so the file sets the strand count to 3.
std::vector<std::string> three_open_chains() {
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    if (l.empty()) return l;
    const std::size_t after6 = crystal::last_of_residue(l, 6);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (l[i].rfind("TER", 0) == 0 && i > after6 + 1) continue;  // the last chain's TER
        out.push_back(l[i]);
        if (i == after6) out.push_back("TER");
    }
    return out;
}

TEST(TembrilCrystalInput, EveryPassReadsItsOwnFilesChains) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    // The later file's model is the model a job of that file alone writes, after
    // a file whose waters or whose open last chain made three strands.
    const std::string bna = crystal::text(crystal::lines("1bna.pdb"));
    for (int flpdb : {1, 3}) {
        SCOPED_TRACE(flpdb);
        ScratchDir alone;
        alone.write("1bna.pdb", bna);
        RunResult r = run_job(alone, pdb_job(flpdb, {"1bna.pdb"}, true));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string want = alone.read("data001lig.pdb");
        EXPECT_EQ(count_of(want, "TER"), 2);

        const struct {
            const char* label;
            std::string first;
        } before[] = {{"1rna with its waters", crystal::text(crystal::lines("1rna.pdb"))},
                      {"three chains, the last open", crystal::text(three_open_chains())}};
        for (const auto& b : before) {
            SCOPED_TRACE(b.label);
            ScratchDir dir;
            dir.write("first.pdb", b.first);
            dir.write("1bna.pdb", bna);
            r = run_job(dir, pdb_job(flpdb, {"first.pdb", "1bna.pdb"}, true));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(dir.read("data002lig.pdb"), want);
        }
    }
}

TEST(TembrilCrystalInput, WatersArePassedOver) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    // 1rna: two chains of 14, then 91 waters after the last TER. The letters of
    // two strands are listed, and the structures hold nucleotides only.
    const std::vector<std::string> lines = crystal::lines("1rna.pdb");
    int waters = 0;
    for (const std::string& l : lines)
        waters += l.rfind("HETATM", 0) == 0 && l.substr(17, 3) == "HOH";
    ASSERT_EQ(waters, 91);
    const std::string rna = crystal::text(lines);
    ScratchDir dir;
    dir.write("1rna.pdb", rna);
    RunResult r = run_job(dir, pdb_job(3, {"1rna.pdb"}, false));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("data.add"),
              crlf({A(title("crystal input"), 80), control(2, 3, 0, 0, 0, 0, 0), "UUAUAUAUAUAUAA",
                    "UUAUAUAUAUAUAA", A("1rna.pdb", 35)}));
    const std::vector<PdbAtom> bases = read_atoms(dir, "data.pdb");
    // 14 U, A residues: uracil 8 and adenine 10 heavy atoms, 7 of each per strand.
    EXPECT_EQ(bases.size(), 2u * (7 * 8 + 7 * 10));
    for (const PdbAtom& a : bases) EXPECT_NE(a.residue, "NSB ") << a.serial;

    ScratchDir given;
    given.write("1rna.pdb", rna);
    r = run_job(given, pdb_job(3, {"1rna.pdb"}, true));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string model = given.read("data001lig.pdb");
    EXPECT_EQ(count_of(model, "TER"), 2);
    const std::vector<PdbAtom> atoms = read_atoms(given, "data001lig.pdb");
    // Every ATOM record of the file (582), each once, and none of the waters.
    EXPECT_EQ(atoms.size(), 582u);
    for (const PdbAtom& a : atoms) {
        EXPECT_NE(a.residue.substr(0, 2), "RX") << a.serial;
        EXPECT_LE(a.resno, 28) << a.serial;
        EXPECT_NE(a.chain, 'C') << a.serial;
    }
}

// One-line changes of 1bna.pdb. Residue 1 is DC A 1, residue 2 DG A 2.
std::vector<std::string> with_op3() {
    // A 5'-phosphate oxygen before the first residue's O5'.
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    const std::size_t at = crystal::find_atom(l, 1, " O5'");
    std::string op3 = l[at];
    op3.replace(12, 4, " OP3");
    op3.replace(30, 8, "  18.100");
    l.insert(l.begin() + static_cast<long>(at), op3);
    return l;
}
std::vector<std::string> with_phosphate_hydrogen() {
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    const std::size_t at = crystal::find_atom(l, 2, " OP2");
    std::string h = l[at];
    h.replace(12, 4, "HOP2");
    h.replace(30, 8, "  21.500");
    l.insert(l.begin() + static_cast<long>(at) + 1, h);
    return l;
}
std::vector<std::string> with_second_location() {
    // Residue 2's C8 also at location B, right after the first.
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    const std::size_t at = crystal::find_atom(l, 2, " C8 ");
    l[at][16] = 'A';
    std::string b = l[at];
    b[16] = 'B';
    b.replace(30, 8, "  30.000");
    l.insert(l.begin() + static_cast<long>(at) + 1, b);
    return l;
}
std::vector<std::string> with_second_location_only() {
    // A location B record after a first record without a location mark.
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    const std::size_t at = crystal::find_atom(l, 3, " N4 ");
    std::string b = l[at];
    b[16] = 'B';
    b.replace(30, 8, "  30.000");
    l.insert(l.begin() + static_cast<long>(at) + 1, b);
    return l;
}
std::vector<std::string> without_c8() {
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    l.erase(l.begin() + static_cast<long>(crystal::find_atom(l, 2, " C8 ")));
    return l;
}
std::vector<std::string> with_extra_base_atom() {
    // An atom of no base's layout in residue 2.
    std::vector<std::string> l = crystal::lines("1bna.pdb");
    const std::size_t at = crystal::find_atom(l, 2, " C8 ");
    std::string x = l[at];
    x.replace(12, 4, " C9 ");
    l.insert(l.begin() + static_cast<long>(at) + 1, x);
    return l;
}

TEST(TembrilCrystalInput, APhosphateAtomOrASecondLocationShiftsNothing) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    // The structure file is the unchanged file's, with and without completed
    // base hydrogens.
    const struct {
        const char* label;
        std::vector<std::string> (*make)();
    } cases[] = {{"OP3", with_op3},
                 {"HOP2", with_phosphate_hydrogen},
                 {"C8 at locations A and B", with_second_location},
                 {"N4 and N4 at location B", with_second_location_only}};
    const std::string bna = crystal::text(crystal::lines("1bna.pdb"));
    for (int flpdb : {1, 3}) {
        SCOPED_TRACE(flpdb);
        ScratchDir plain;
        plain.write("in.pdb", bna);
        RunResult r = run_job(plain, pdb_job(flpdb, {"in.pdb"}, false));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string want = plain.read("data.pdb");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            ScratchDir dir;
            dir.write("in.pdb", crystal::text(c.make()));
            r = run_job(dir, pdb_job(flpdb, {"in.pdb"}, false));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(dir.read("data.add"), plain.read("data.add"));
            EXPECT_EQ(dir.read("data.pdb"), want);
        }
    }
}

TEST(TembrilCrystalInput, ABaseAtomMissingOrExtraIsAnInputError) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    // Error 64 on the PDB file before the pass writes anything.
    const struct {
        const char* label;
        std::vector<std::string> (*make)();
    } cases[] = {{"no C8", without_c8}, {"an extra C9", with_extra_base_atom}};
    for (int flpdb : {1, 2, 3, 4}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " FLPDB " + std::to_string(flpdb));
            ScratchDir dir;
            dir.write("in.pdb", crystal::text(c.make()));
            RunResult r = run_job(dir, pdb_job(flpdb, {"in.pdb"}, false));
            EXPECT_EQ(r.status, 64);
            EXPECT_EQ(r.err, "severe (64): input conversion error, unit 3, file " +
                                 full(dir, "in.pdb") + "\n");
            // Nothing is written that would block the run of the mended job.
            EXPECT_FALSE(dir.exists("data.add"));
            EXPECT_FALSE(dir.exists("data.pdb"));
        }
    }
    // 1bna read as it is with FLPDB 2 (the builders' atoms, hydrogens included)
    // lacks every base hydrogen: the same error.
    ScratchDir dir;
    dir.write("in.pdb", crystal::text(crystal::lines("1bna.pdb")));
    RunResult r = run_job(dir, pdb_job(2, {"in.pdb"}, false));
    EXPECT_EQ(r.status, 64) << r.err;
}

}  // namespace
