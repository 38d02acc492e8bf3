// The PDB files tembril writes, read by an outside reader of the field (gemmi,
// run with the system's own python3).
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

// Runs the program on the example duplex in a scratch folder and compares its PDB file as two
// readers see it: the fixed-column one of the helpers and a Python script that prints one
// tab-separated line per atom. The two lists are matched by position, so atom order counts as well
// as content. The script's residue names are then held against the known sequence.
const char* kPython = "/usr/bin/python3";

bool gemmi_available() {
    std::string cmd = std::string(kPython) + " -c 'import gemmi' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Fixed-column names keep their padding, so " C3'" becomes "C3'" before it is compared. A blank
// string gives an empty one.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

TEST(TembrilGemmi, ExampleDuplexReadsBackAsWritten) {
    if (!gemmi_available()) GTEST_SKIP() << "gemmi cannot be imported by " << kPython;
    ScratchDir dir;
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/examples/duplex/data.in", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    dir.write("data.in", ss.str());
    RunResult r = testsupport::run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<PdbAtom> written = read_atoms(dir, "data.pdb");
    ASSERT_FALSE(written.empty());

    const std::string script = std::string(NM_SOURCE_DIR) + "/tests/programs/tembril_gemmi_read.py";
    RunResult g =
        testsupport::run_command(dir, std::string(kPython) + " '" + script + "' data.pdb");
    ASSERT_EQ(g.status, 0) << g.err;
    std::vector<std::string> read = lines_of(g.out);
    // An empty last entry, left by a closing line end, would upset the count of atoms.
    if (!read.empty() && read.back().empty()) read.pop_back();
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        std::vector<std::string> field;
        std::stringstream line(read[i]);
        for (std::string item; std::getline(line, item, '\t');) field.push_back(item);
        ASSERT_EQ(field.size(), 7u) << read[i];
        const PdbAtom& w = written[i];
        EXPECT_EQ(field[0], std::string(1, w.chain));
        EXPECT_EQ(field[1], trim(w.residue));
        EXPECT_EQ(std::stoi(field[2]), w.resno);
        EXPECT_EQ(field[3], trim(w.name));
        // Half a unit of the third decimal, the last one a PDB coordinate holds, so a difference
        // of 0.001 fails.
        EXPECT_NEAR(std::stod(field[4]), w.x, 0.0005);
        EXPECT_NEAR(std::stod(field[5]), w.y, 0.0005);
        EXPECT_NEAR(std::stod(field[6]), w.z, 0.0005);
    }
    // The residue names gemmi sees: strand 1 then strand 2 of d(CGCGAATTCGCG).
    const std::string seq = "CGCGAATTCGCGCGCGAATTCGCG";
    const std::map<char, std::string> names = {
        {'C', "CYT"}, {'G', "GUA"}, {'A', "ADE"}, {'T', "THY"}};
    int last = 0;
    for (const std::string& l : read) {
        std::stringstream line(l);
        std::string chain, res, num;
        std::getline(line, chain, '\t');
        std::getline(line, res, '\t');
        std::getline(line, num, '\t');
        const int n = std::stoi(num);
        // Each run of atoms with one number is checked at its first atom. Numbers run on across
        // the strands: residue 13 is seq[12], the first C of strand 2.
        if (n != last) {
            EXPECT_EQ(res, names.at(seq[n - 1])) << "residue " << n;
            last = n;
        }
    }
    EXPECT_EQ(last, 24);
}

}  // namespace
