// tembril end to end on a PDB input file in the given-structure mode (FLBB 1,
// FLGIVN 1) with a spin label: the model that a backbone run wrote is read
// back as it stands (FLPDB 2), written again with the label's accepted
// orientations behind it, and the fit listed orientation by orientation.
#include <algorithm>
#include <map>

#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// The label on residue 2, 3 x 3 x 3 orientations from 0, 0, 0, every one
// listed (LPRINT 1), the table flag 1 (one label: the table head alone).
const LigandLine kLine = {"nox.dat", 2, 1, 0.10, {3, 3, 3}, {0, 0, 0}, 1, 1};

std::vector<std::string> given_job() {
    // Control line: two strands, FLPDB 2 (atoms as read), FLBB 1; the PDB
    // name line A35,I4 with one file; R20, then R21 with NLIGND 1 and FLGIVN 1.
    return {title("given structure with a label"),
            control(2, 2, 0, 1, 0, 0, 0),
            A("model.pdb", 35) + I(1, 4),
            backbone_line1(1),
            I(30, 3) + I(30, 3) + F(0.3, 5, 2) + F(20.0, 5, 1) + F(0.3, 5, 2) + F(20.0, 5, 1) +
                X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(1, 2) + I(0, 2),
            kLine.text()};
}

using Key = std::pair<int, std::string>;  // residue number, atom name

TEST(TembrilGivenLabel, ModelReadBackAsGivenStructureCarriesTheLabel) {
    // The input: the first model of the fitted duplex GAT / ATC.
    ScratchDir built;
    built.write("tstlib", testfixture::measured_library(bdna_library()));
    RunResult b = run_job(built, duplex_job("GAT", "ATC", 1));
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_TRUE(built.exists("data001.pdb"));
    const std::string input = built.read("data001.pdb");
    const std::vector<PdbAtom> in = read_atoms(built, "data001.pdb");
    ASSERT_FALSE(in.empty());

    ScratchDir dir;
    dir.write("model.pdb", input);
    dir.write("nox.dat", ligand_file("NOX ", {" C3'", " C2'", " C1'"}, kLabel, 5));
    RunResult r = run_job(dir, given_job());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The given-structure model of the first input file, and nothing of a search.
    ASSERT_TRUE(dir.exists("data001lig.pdb"));
    EXPECT_FALSE(dir.exists("data001.pdb"));
    EXPECT_FALSE(dir.exists("srtcnnct.dat"));
    EXPECT_FALSE(dir.exists("solsg001.dat"));
    const std::vector<PdbAtom> out = read_atoms(dir, "data001lig.pdb");

    // Every atom of the file, as read (FLPDB 2: no hydrogens added), then the
    // label's orientations as residues of "NOX ".
    std::map<Key, PdbAtom> read_in, model;
    for (const PdbAtom& a : in) read_in[{a.resno, a.name}] = a;
    std::vector<PdbAtom> label;
    for (const PdbAtom& a : out) {
        if (a.residue == "NOX ") {
            label.push_back(a);
        } else {
            ASSERT_TRUE(label.empty()) << "model atom after the label: " << a.name;
            model[{a.resno, a.name}] = a;
        }
    }
    ASSERT_EQ(model.size(), read_in.size());
    for (const auto& [key, a] : read_in) {
        ASSERT_TRUE(model.count(key)) << key.first << key.second;
        const PdbAtom& m = model.at(key);
        EXPECT_EQ(m.x, a.x);
        EXPECT_EQ(m.y, a.y);
        EXPECT_EQ(m.z, a.z);
    }

    // Each orientation: five atoms in the file's order, residue numbers from
    // the line's entry number 1 on; its three torsions, measured on the
    // written file about C3', C2', C1' of residue 2, name its grid orientation.
    const V c3 = pos(model.at({2, " C3'"})), c2 = pos(model.at({2, " C2'"})),
            c1 = pos(model.at({2, " C1'"}));
    ASSERT_EQ(label.size() % 5, 0u);
    std::vector<int> accepted;
    for (size_t k = 0; k < label.size(); k += 5) {
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(label[k + j].name, kLabel[j].name);
            EXPECT_EQ(label[k + j].resno, static_cast<int>(k / 5) + 1);
        }
        const V a1 = pos(label[k]), n1 = pos(label[k + 1]), o1 = pos(label[k + 2]);
        EXPECT_NEAR(len(sub(a1, c3)), 1.50, 0.002);
        EXPECT_NEAR(len(sub(o1, n1)), 1.30, 0.002);
        const double t[3] = {torsion(a1, c3, c2, c1), torsion(n1, a1, c3, c2),
                             torsion(o1, n1, a1, c3)};
        int n = 0;
        for (int k1 = 0; k1 < 3; ++k1)
            for (int k2 = 0; k2 < 3; ++k2)
                for (int k3 = 0; k3 < 3; ++k3) {
                    const double g[3] = {grid(k1, 3, 0), grid(k2, 3, 0), grid(k3, 3, 0)};
                    bool match = true;
                    for (int q = 0; q < 3; ++q) match &= std::abs(turn(t[q], g[q])) < 0.2;
                    if (match) n = (k1 * 3 + k2) * 3 + k3 + 1;
                }
        ASSERT_GT(n, 0) << "orientation of residue " << k / 5 + 1;
        accepted.push_back(n);
    }
    ASSERT_FALSE(accepted.empty());
    EXPECT_TRUE(std::is_sorted(accepted.begin(), accepted.end()));

    // The listing from the backbone input on: its two lines, the blank record
    // of the given-structure mode, the phase start (a blank line and the PDB
    // file name A35), the echo, the 27 fit lines (2I5,3F7.1 and the text: the
    // accepted ones " conformer fit", the others " clash") and the table head.
    const std::vector<std::string> l = lines_of(dir.read("data.add"));
    std::vector<std::string> expected = {
        "Backbone Input:",  backbone_line1(1), given_job()[4], " ", "",
        A("model.pdb", 35), kLine.text()};
    int n = 0;
    for (int k1 = 0; k1 < 3; ++k1)
        for (int k2 = 0; k2 < 3; ++k2)
            for (int k3 = 0; k3 < 3; ++k3) {
                ++n;
                const double g[3] = {grid(k1, 3, 0), grid(k2, 3, 0), grid(k3, 3, 0)};
                const bool ok = std::find(accepted.begin(), accepted.end(), n) != accepted.end();
                expected.push_back(fit_line(1, n, g, ok ? " conformer fit" : " clash"));
            }
    append(expected, {"", "nitroxide - nitroxide distances(A)",
                      "  nox (base) -   nox (base)" + X(5) + "N-N    O-O  mNO-mNO"});
    const auto head = std::find(l.begin(), l.end(), "Backbone Input:");
    ASSERT_NE(head, l.end());
    EXPECT_EQ(std::vector<std::string>(head, l.end()), expected);
}

}  // namespace
