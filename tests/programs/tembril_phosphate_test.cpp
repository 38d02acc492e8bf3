// The phosphate oxygens of tembril's models by the naming rule of PDB files:
// looking down O3'(i-1)-P, the clockwise order is O5', OP1, OP2, so that
// ((O5' - P) x (OP1 - P)) . (P - O3'(i-1)) < 0. Built models put " OA " where a
// file's OP1 stands (the reader takes OP1 as " OA "); a given structure keeps
// the oxygens of its file.
#include "crystal_files.h"
#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// The rule's triple product for residue r's phosphate, oxygen `o`.
double side(const std::vector<PdbAtom>& atoms, int r, const std::string& o) {
    const V p = pos(atom_of(atoms, r, " P  "));
    const V a = sub(pos(atom_of(atoms, r, " O5'")), p);
    const V b = sub(pos(atom_of(atoms, r, o)), p);
    const V c = sub(p, pos(atom_of(atoms, r - 1, " O3'")));
    return dot(cross(a, b), c);
}

// Every residue with a phosphate, checked; returns how many there were.
int expect_op1_rule(const std::vector<PdbAtom>& atoms) {
    int n = 0;
    for (const PdbAtom& a : atoms) {
        if (a.name != " P  ") continue;
        ++n;
        EXPECT_LT(side(atoms, a.resno, " OA "), -1.0) << "residue " << a.resno;
        EXPECT_GT(side(atoms, a.resno, " OB "), 1.0) << "residue " << a.resno;
    }
    return n;
}

TEST(TembrilPhosphates, BuiltOaStandsWhereOp1Stands) {
    // The searched d(GAT) duplex, two models: residues 2, 3, 5, 6 carry a phosphate.
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    RunResult r = run_job(dir, duplex_job("GAT", "ATC", 2));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* model : {"data001.pdb", "data002.pdb"}) {
        SCOPED_TRACE(model);
        const std::vector<PdbAtom> atoms = read_atoms(dir, model);
        EXPECT_EQ(expect_op1_rule(atoms), 4);
        // The phosphate group keeps its order: P, O5', C5', C4', O1', OA, OB.
        for (std::size_t i = 0; i + 6 < atoms.size(); ++i) {
            if (atoms[i].name != " P  ") continue;
            EXPECT_EQ(atoms[i + 5].name, " OA ");
            EXPECT_EQ(atoms[i + 6].name, " OB ");
        }
    }
}

TEST(TembrilPhosphates, AGivenStructureKeepsItsOwnOxygens) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    // 1bna as a given structure: " OA " and " OB " are the file's OP1 and OP2.
    const std::vector<std::string> lines = crystal::lines("1bna.pdb");
    ScratchDir dir;
    dir.write("1bna.pdb", crystal::text(lines));
    std::vector<std::string> in = {title("given"), control(2, 3, 0, 1, 0, 0, 0),
                                   A("1bna.pdb", 35) + I(1, 4)};
    in.push_back("XXX" + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4));
    in.push_back(I(10, 3) + I(10, 3) + F(0.1, 5, 2) + F(5.0, 5, 1) + F(0.1, 5, 2) + F(5.0, 5, 1) +
                 X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(0, 2));
    RunResult r = run_job(dir, in);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<PdbAtom> atoms = read_atoms(dir, "data001lig.pdb");
    EXPECT_EQ(expect_op1_rule(atoms), 22);
    for (const PdbAtom& a : atoms) {
        if (a.name != " OA " && a.name != " OB ") continue;
        const std::string& file =
            lines[crystal::find_atom(lines, a.resno, a.name == " OA " ? " OP1" : " OP2")];
        EXPECT_EQ(F(a.x, 8, 3) + F(a.y, 8, 3) + F(a.z, 8, 3), file.substr(30, 24));
    }
}

}  // namespace
