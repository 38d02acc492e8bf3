// The README's main job, the B-DNA dodecamer d(CGCGAATTCGCG)2 at fibre steps
// with searched backbones on the B-family library, its five models checked
// with gemmi against the CCP4 monomer library (Debian's refmac-dictionary),
// and the same checks on the crystal structure of that dodecamer as their
// calibration. The checks themselves are in ccp4_model_check.py; each line it
// prints is one check of one file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;
namespace fs = std::filesystem;

const char* kPython = "/usr/bin/python3";
const char* kMonomers = "/usr/share/refmac/monomers";
// The library command of scripts/example.sh for the main job.
const char* kLibraryArguments = "b20lib --step 20 --offsets B --family B";

std::string reference_file() {
    return std::string(NM_DATA_DIR) + "/1bna.pdb";
}

std::string checker() {
    return std::string(NM_SOURCE_DIR) + "/tests/programs/ccp4_model_check.py";
}

std::string source_text(const std::string& relative) {
    std::ifstream f(std::string(NM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Why the checks cannot run here, or empty.
std::string missing_tools() {
    const std::string cmd = std::string(kPython) + " -c 'import gemmi' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return std::string("gemmi cannot be imported by ") + kPython;
    if (!fs::exists(std::string(kMonomers) + "/d/DA.cif"))
        return std::string("no CCP4 monomer library in ") + kMonomers;
    if (!fs::exists(reference_file())) return "no reference structure " + reference_file();
    return "";
}

struct CheckLine {
    std::string file, check, verdict, detail;
};

// The check lines and the figure lines of the checker's output.
void parse(const std::string& out, std::vector<CheckLine>& checks,
           std::vector<std::string>& figures) {
    for (const std::string& line : lines_of(out)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream in(line);
        for (std::string item; std::getline(in, item, '\t');) f.push_back(item);
        if (f[0] == "figure") {
            figures.push_back(line.substr(7));
        } else if (f.size() == 4) {
            checks.push_back({f[0], f[1], f[2], f[3]});
        } else {
            ADD_FAILURE() << "unexpected checker line: " << line;
        }
    }
}

RunResult run_checker(const ScratchDir& dir, const std::vector<std::string>& models) {
    std::string cmd = std::string(kPython) + " '" + checker() + "' '" + kMonomers + "' '" +
                      reference_file() + "'";
    for (const std::string& m : models) cmd += " '" + m + "'";
    return testsupport::run_command(dir, cmd);
}

// The crystal structure passes every check (so the limits are ones a real
// structure meets), and the checker finds real faults: a model with a wrong
// phosphate oxygen name, a C4' mirrored through its neighbours' plane and an
// O3'-P link stretched by 0.1 A fails exactly those checks.
TEST(TembrilCcp4, CalibrationOnTheCrystalStructureAndFaultsFound) {
    const std::string why = missing_tools();
    if (!why.empty()) GTEST_SKIP() << why;
    ScratchDir dir;
    // The crystal structure with its faults put in, by the system's names.
    std::ifstream in(reference_file());
    std::string text, line;
    bool swapped = false, stretched = false, mirrored = false;
    while (std::getline(in, line)) {
        if (line.rfind("ATOM", 0) != 0) continue;
        std::string name = line.substr(12, 4);
        const int resno = std::stoi(line.substr(22, 4));
        const char chain = line[21];
        // Residue A3: OP1 and OP2 swapped (named OA / OB here); residue A5: P
        // moved 0.1 A along O3'(A4)-P; residue B20: C4' mirrored.
        const bool a3 = chain == 'A' && resno == 3;
        if (name == " OP1") {
            name = a3 ? " OB " : " OA ";
            swapped = swapped || a3;
        } else if (name == " OP2") {
            name = a3 ? " OA " : " OB ";
        } else if (name == " O4'") {
            name = " O1'";
        }
        line.replace(12, 4, name);
        text += line.substr(0, 54) + "\n";
    }
    ASSERT_TRUE(swapped);
    // Apply the geometric faults on the parsed lines.
    std::vector<std::string> lines = lines_of(text);
    auto find = [&](char chain, int resno, const std::string& name) -> std::string* {
        for (std::string& l : lines)
            if (l[21] == chain && std::stoi(l.substr(22, 4)) == resno && l.substr(12, 4) == name)
                return &l;
        return nullptr;
    };
    auto xyz = [](const std::string& l) {
        return std::vector<double>{std::stod(l.substr(30, 8)), std::stod(l.substr(38, 8)),
                                   std::stod(l.substr(46, 8))};
    };
    auto set_xyz = [](std::string& l, const std::vector<double>& p) {
        l.replace(30, 24, F(p[0], 8, 3) + F(p[1], 8, 3) + F(p[2], 8, 3));
    };
    {
        std::string* o3 = find('A', 4, " O3'");
        std::string* p = find('A', 5, " P  ");
        ASSERT_TRUE(o3 && p);
        std::vector<double> a = xyz(*o3), b = xyz(*p), d(3);
        double n = 0;
        for (int k = 0; k < 3; ++k) n += (b[k] - a[k]) * (b[k] - a[k]);
        n = std::sqrt(n);
        for (int k = 0; k < 3; ++k) d[k] = b[k] + 0.1 * (b[k] - a[k]) / n;
        set_xyz(*p, d);
        stretched = true;
    }
    {
        // C4' reflected through the plane of C5', O4' (O1') and C3'.
        std::string* c4 = find('B', 20, " C4'");
        std::string* c5 = find('B', 20, " C5'");
        std::string* o4 = find('B', 20, " O1'");
        std::string* c3 = find('B', 20, " C3'");
        ASSERT_TRUE(c4 && c5 && o4 && c3);
        std::vector<double> p = xyz(*c4), a = xyz(*c5), b = xyz(*o4), c = xyz(*c3);
        double u[3], v[3], nrm[3];
        for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k];
        nrm[0] = u[1] * v[2] - u[2] * v[1];
        nrm[1] = u[2] * v[0] - u[0] * v[2];
        nrm[2] = u[0] * v[1] - u[1] * v[0];
        double nn = 0, dd = 0;
        for (int k = 0; k < 3; ++k) nn += nrm[k] * nrm[k];
        for (int k = 0; k < 3; ++k) dd += (p[k] - a[k]) * nrm[k];
        for (int k = 0; k < 3; ++k) p[k] -= 2.0 * dd / nn * nrm[k];
        set_xyz(*c4, p);
        mirrored = true;
    }
    ASSERT_TRUE(stretched && mirrored);
    std::string faulty;
    for (const std::string& l : lines) faulty += l + "\n";
    dir.write("faulty.pdb", faulty);

    RunResult r = run_checker(dir, {"faulty.pdb"});
    std::vector<CheckLine> checks;
    std::vector<std::string> figures;
    parse(r.out, checks, figures);
    ASSERT_EQ(r.status, 1) << r.err << r.out;
    std::map<std::string, std::string> verdict;
    for (const CheckLine& c : checks) {
        verdict[c.file + " " + c.check] = c.verdict;
        if (c.file == "1bna.pdb") {
            EXPECT_EQ(c.verdict, "ok") << c.check << ": " << c.detail;
        }
    }
    for (const char* check :
         {"read", "chirality", "link", "naming", "contacts", "torsions", "bonds"})
        EXPECT_EQ(verdict.count(std::string("1bna.pdb ") + check), 1u) << check;
    EXPECT_EQ(verdict["faulty.pdb read"], "ok");
    EXPECT_EQ(verdict["faulty.pdb naming"], "FAIL");
    EXPECT_EQ(verdict["faulty.pdb chirality"], "FAIL");
    EXPECT_EQ(verdict["faulty.pdb link"], "FAIL");
    EXPECT_EQ(verdict["faulty.pdb torsions"], "ok");
    for (const std::string& f : figures) std::printf("%s\n", f.c_str());
}

// The main job exactly as the README runs it: "data.in" of examples/dodecamer
// and the B-family library made by the tool with the arguments of
// scripts/example.sh. Every check of every model must hold.
TEST(TembrilCcp4, MainJobModelsPassTheDictionaryChecks) {
    const std::string why = missing_tools();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_NE(source_text("scripts/example.sh").find(kLibraryArguments), std::string::npos)
        << "the test's library is no longer the example's";
    ScratchDir dir;
    dir.write("data.in", source_text("examples/dodecamer/data.in"));
    RunResult lib = testsupport::run_command(
        dir, "'" + testsupport::program_path("make_backbone_library") + "' " + kLibraryArguments);
    ASSERT_EQ(lib.status, 0) << lib.err;
    RunResult r = testsupport::run_in(dir, "tembril");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> models;
    for (int m = 1; m <= 5; ++m) {
        const std::string name = "data00" + std::to_string(m) + ".pdb";
        ASSERT_TRUE(dir.exists(name)) << name << " not written";
        models.push_back(name);
    }
    EXPECT_FALSE(dir.exists("data006.pdb"));
    RunResult c = run_checker(dir, models);
    std::vector<CheckLine> checks;
    std::vector<std::string> figures;
    parse(c.out, checks, figures);
    ASSERT_FALSE(checks.empty()) << c.err;
    for (const CheckLine& k : checks)
        EXPECT_EQ(k.verdict, "ok") << k.file << " " << k.check << ": " << k.detail;
    EXPECT_EQ(c.status, 0) << c.err;
    for (const std::string& f : figures) std::printf("%s\n", f.c_str());
}

}  // namespace
