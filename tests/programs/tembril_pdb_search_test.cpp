// Searched backbones on structures read from PDB files: a job of two files runs
// both passes, every per-pass output carrying the pass number in the series
// scheme (sugar and backbone solution files, connection file, models), and a
// job of one file keeps the unnumbered names.
#include <filesystem>
#include <set>

#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// A three-digit number text, as in the numbered file names.
std::string number3(int n) {
    std::string s = std::to_string(n);
    return std::string(3 - s.size(), '0') + s;
}

// The bases of the fitted d(GAT) duplex as tembril builds them (FLBB 0), with a
// TER after the first strand's three residues so that the file has two chains.
std::string duplex_file() {
    ScratchDir dir;
    std::vector<std::string> in = {title("bases"), control(2, 0, 1, 0, 2, 0, 0), "GAT", "ATC",
                                   counts(3, 1, 0)};
    for (int j = 0; j < 3; ++j) append(in, pair_block(kStep6, kBase6, kBase6));
    RunResult r = run_job(dir, in);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out;
    for (const std::string& l : lines_of(dir.read("data.pdb"))) {
        if (!out.empty() && l.size() > 26 && l.substr(22, 4) == I(4, 4) &&
            out.back().substr(22, 4) == I(3, 4))
            out.push_back("TER");
        out.push_back(l);
    }
    out.push_back("TER");
    return crlf(out);
}

std::vector<std::string> search_job(const std::vector<std::string>& names) {
    // FLPDB 2: the file's base atoms as they are, hydrogens included.
    std::vector<std::string> l = {title("search"), control(2, 2, 0, 1, 0, 0, 0),
                                  A(names.at(0), 35) + I(static_cast<int>(names.size()), 4)};
    for (std::size_t i = 1; i < names.size(); ++i) l.push_back(names[i]);
    l.push_back(backbone_line1(2));
    l.push_back(backbone_line2());
    return l;
}

std::set<std::string> files_of(const ScratchDir& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        out.insert(e.path().filename().string());
    return out;
}

TEST(TembrilPdbSearch, TwoFilesGiveTwoPassesOfNumberedFiles) {
    const std::string duplex = duplex_file();
    const std::string library = testfixture::measured_library(bdna_library());

    ScratchDir one;
    one.write("a.pdb", duplex);
    one.write("tstlib", library);
    RunResult r = run_job(one, search_job({"a.pdb"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> single = files_of(one);
    // Today's names: residues 1..6, one connection file, two models.
    std::vector<std::string> outputs = {"srtcnnct.dat", "data001.pdb", "data002.pdb"};
    for (int b = 1; b <= 6; ++b) {
        outputs.push_back("solsg" + number3(b) + ".dat");
        outputs.push_back("solbb" + number3(b) + ".dat");
    }
    for (const std::string& f : outputs) EXPECT_TRUE(single.count(f)) << f;

    ScratchDir two;
    two.write("a.pdb", duplex);
    two.write("b.pdb", duplex);
    two.write("tstlib", library);
    r = run_job(two, search_job({"a.pdb", "b.pdb"}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<std::string> both = files_of(two);
    // Every output of the one-file job, once per pass with the pass number after
    // its stem, with the same contents.
    for (const std::string& f : single) {
        if (f == "a.pdb" || f == "tstlib" || f == "data.in" || f == "data.add") continue;
        const std::size_t digits = f.find_first_of("0123456789.");
        for (int pass : {1, 2}) {
            const std::string numbered = f.substr(0, digits) + number3(pass) + f.substr(digits);
            SCOPED_TRACE(numbered);
            ASSERT_TRUE(both.count(numbered));
            EXPECT_EQ(two.read(numbered), one.read(f));
        }
    }
    // Nothing else: no unnumbered file of either pass.
    EXPECT_EQ(both.size(), 2 * (single.size() - 4) + 5);
}

}  // namespace
