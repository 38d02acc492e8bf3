// A strand of one residue with a searched backbone is modelled as a whole
// nucleoside whose sugar ring closes: every bond of its ring and of its 5' end
// is measured on the written models.
#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

TEST(TembrilOneResidueStrands, TheSugarRingCloses) {
    // One base pair: both strands are one residue, three models.
    ScratchDir dir;
    dir.write("tstlib", testfixture::measured_library(bdna_library()));
    RunResult r = run_job(dir, duplex_job("G", "C", 3));
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        const char *a, *b;
        double length;
    } bonds[] = {{" C1'", " C2'", 1.525}, {" C2'", " C3'", 1.525}, {" C3'", " C4'", 1.525},
                 {" C4'", " O1'", 1.42},  {" O1'", " C1'", 1.42},  {" C3'", " O3'", 1.42},
                 {" C4'", " C5'", 1.515}, {" C5'", " O5'", 1.44},  {" O5'", " H5T", 0.96},
                 {" O3'", " H3T", 0.96}};
    int models = 0;
    for (const char* model : {"data001.pdb", "data002.pdb", "data003.pdb"}) {
        if (!dir.exists(model)) continue;
        ++models;
        SCOPED_TRACE(model);
        const std::vector<PdbAtom> atoms = read_atoms(dir, model);
        for (int residue : {1, 2}) {
            for (const auto& b : bonds) {
                // The ring closes within the sugar search's bond tolerance (0.30).
                EXPECT_NEAR(dist(atom_of(atoms, residue, b.a), atom_of(atoms, residue, b.b)),
                            b.length, 0.3)
                    << residue << b.a << "-" << b.b;
            }
        }
    }
    EXPECT_GE(models, 1);
}

}  // namespace
