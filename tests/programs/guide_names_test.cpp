// The guide's renaming to current PDB names (docs/current-names.awk), run with
// awk on models tembril wrote: a model with searched backbones (examples/backbone)
// and a given-structure model of 1BNA with its built sugar hydrogens. No system
// name is left, the residue names are the current ones, and the two hydrogens
// on C2' and on C5' are named by the handedness current files give them.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "crystal_files.h"
#include "support/test_support.h"

namespace {

using testsupport::lines_of;
using testsupport::run_command;
using testsupport::run_in;
using testsupport::ScratchDir;

using P = std::array<double, 3>;

std::string source_file(const std::string& relative) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    return text.str();
}

// ((a - c) x (b - c)) . (h - c)
double volume(const P& c, const P& a, const P& b, const P& h) {
    const P u{a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const P v{b[0] - c[0], b[1] - c[1], b[2] - c[2]};
    const P w{h[0] - c[0], h[1] - c[1], h[2] - c[2]};
    return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
           (u[0] * v[1] - u[1] * v[0]) * w[2];
}

// Renames `model` in the folder and checks the renamed file.
void check_renamed(const ScratchDir& dir, const std::string& model) {
    const std::string script = std::string(NM_SOURCE_DIR) + "/docs/current-names.awk";
    const auto r = run_command(dir, "awk -f '" + script + "' " + model);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& text = r.out;
    dir.write("renamed.pdb", text);
    const auto before = lines_of(dir.read(model));
    const auto after = lines_of(text);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NE(text.find("\r\n"), std::string::npos);

    const std::set<std::string> old_names = {" O1'", " OA ", " OB ", "1H2'", "2H2'",
                                             "1H5'", "2H5'", " H5T", " H3T", "2HO'"};
    const std::set<std::string> residues = {" DA ", " DC ", " DG ", " DT "};
    std::map<std::string, std::map<std::string, P>> atoms;  // chain + number -> name -> xyz
    for (std::size_t i = 0; i < after.size(); ++i) {
        const std::string& l = after[i];
        if (l.rfind("ATOM", 0) != 0) {
            EXPECT_EQ(l, before[i]);
            continue;
        }
        ASSERT_GE(l.size(), 54u) << l;
        // Everything but the atom and residue names is kept.
        EXPECT_EQ(l.substr(0, 12), before[i].substr(0, 12));
        EXPECT_EQ(l.substr(21), before[i].substr(21));
        const std::string name = l.substr(12, 4);
        EXPECT_EQ(old_names.count(name), 0u) << l;
        EXPECT_EQ(residues.count(l.substr(17, 4)), 1u) << l;
        atoms[l.substr(21, 5)][name] = {std::stod(l.substr(30, 8)), std::stod(l.substr(38, 8)),
                                        std::stod(l.substr(46, 8))};
    }
    ASSERT_FALSE(atoms.empty());
    for (const auto& [key, a] : atoms) {
        SCOPED_TRACE(key);
        for (const char* n : {" H2'", "H2''", " H5'", "H5''"}) ASSERT_EQ(a.count(n), 1u) << n;
        // The handedness of the CCP4 monomer library's ideal coordinates: H2' on the
        // negative side of C1'-C2'-C3', H5' on the positive side of O5'-C5'-C4'.
        EXPECT_LT(volume(a.at(" C2'"), a.at(" C1'"), a.at(" C3'"), a.at(" H2'")), -1.0);
        EXPECT_GT(volume(a.at(" C2'"), a.at(" C1'"), a.at(" C3'"), a.at("H2''")), 1.0);
        EXPECT_GT(volume(a.at(" C5'"), a.at(" O5'"), a.at(" C4'"), a.at(" H5'")), 1.0);
        EXPECT_LT(volume(a.at(" C5'"), a.at(" O5'"), a.at(" C4'"), a.at("H5''")), -1.0);
        EXPECT_EQ(a.count(" O4'"), 1u);
    }
}

TEST(GuideNames, SearchedModelTakesCurrentNames) {
    ScratchDir dir;
    dir.write("data.in", source_file("examples/backbone/data.in"));
    dir.write("bdnlib", source_file("examples/backbone/bdnlib"));
    const auto r = run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(dir.exists("data001.pdb"));
    check_renamed(dir, "data001.pdb");
    const std::string renamed = dir.read("renamed.pdb");
    EXPECT_NE(renamed.find("HO5'  DG A   1"), std::string::npos);
    EXPECT_NE(renamed.find("HO3'  DC B   6"), std::string::npos);
}

TEST(GuideNames, GivenStructureModelTakesCurrentNames) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    ScratchDir dir;
    dir.write("1bna.pdb", crystal::text(crystal::lines("1bna.pdb")));
    dir.write("data.in", testsupport::crlf({"1BNA given", " 2 1 1 1 0 0 0",
                                            "1bna.pdb                              1",
                                            "bdn   1   1   1   1   1",
                                            " 30 30 0.30 20.0 0.30 20.0  0 0 0 1 0 1 0"}));
    const auto r = run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(dir.exists("data001lig.pdb"));
    check_renamed(dir, "data001lig.pdb");
}

}  // namespace
