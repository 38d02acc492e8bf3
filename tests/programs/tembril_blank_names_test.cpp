// A blank or zero-filled file name in "data.in" ends the run with the
// file-not-found error whose line names the folder the file was looked for in,
// on the channel of the file's kind.
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

TEST(TembrilBlankNames, FileErrorsNameTheWorkingFolder) {
    const std::string blank20(20, ' '), zeros20(20, '\0');
    const std::string blank35(35, ' '), zeros35(35, '\0');
    // The PDB name line (A35,I4; channel 3) and a molecule entry's ligand file
    // (A20,I4,I2 with mode 2; channel 7).
    auto pdb_job = [](const std::string& name) {
        return std::vector<std::string>{title("names"), control(2, 3, 0, 0, 0, 0, 0),
                                        name + I(1, 4)};
    };
    auto ligand_job = [](const std::string& name) {
        std::vector<std::string> l = {title("names"), control(2, 0, 1, 0, 2, 0, 0), "G", "C",
                                      counts(1, 1, 1)};
        append(l, pair_block({3.38, 36, 0, 0, 0, 0}));
        l.push_back(name + I(1, 4) + I(2, 2));
        return l;
    };
    const struct {
        const char* label;
        std::vector<std::string> data_in;
        int unit;
    } cases[] = {{"blank PDB name", pdb_job(blank35), 3},
                 {"zero-filled PDB name", pdb_job(zeros35), 3},
                 {"blank ligand file", ligand_job(blank20), 7},
                 {"zero-filled ligand file", ligand_job(zeros20), 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir dir;
        RunResult r = run_job(dir, c.data_in);
        EXPECT_EQ(r.status, 29);
        EXPECT_EQ(r.err, "severe (29): file not found, unit " + std::to_string(c.unit) + ", file " +
                             full(dir, "") + "\n");
    }
}

}  // namespace
