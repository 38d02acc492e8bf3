// The chemistry flag of the backbone input: DNA (0), RNA (1) or per residue (2);
// any other value is refused as input before anything is searched or written.
#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

TEST(TembrilChemistryFlag, OutsideZeroToTwoIsAnInputError) {
    for (int flchem : {-1, 3, 9}) {
        SCOPED_TRACE(flchem);
        std::vector<std::string> in = duplex_job("GAT", "ATC", 1);
        // R21 (2I3,4F5.x,1X,7I2): its last I2 field, columns 40-41, is FLCHEM.
        std::string& line2 = in[in.size() - 1];
        ASSERT_EQ(line2.size(), 41u);
        line2.replace(39, 2, I(flchem, 2));
        ScratchDir dir;
        dir.write("tstlib", testfixture::measured_library(bdna_library()));
        RunResult r = run_job(dir, in);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, "severe (64): input conversion error, unit 1, file " +
                             full(dir, "data.in") + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(dir.exists("solsg001.dat"));
        EXPECT_FALSE(dir.exists("data001.pdb"));
    }
}

}  // namespace
