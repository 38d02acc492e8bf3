// tembril end to end with spin labels on the bundled backbone job (d(GAT) duplex,
// searched backbones, library "bdnlib"): a hand-written rigid nitroxide label
// fitted on two residues per model, its positions measured on the model files.
// "data.in" holds one ligand block per model asked for (NOUT), whatever the
// search finds; a model's file is created only once the files it reads are
// found; a molecule file that nobody asked for may be absent.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tembril_e2e_helpers.h"

namespace {

using namespace tembriltest;

// The bundled job's library, read from the source tree.
std::string bundled_library() {
    std::ifstream in(std::filesystem::path(NM_SOURCE_DIR) / "examples" / "backbone" / "bdnlib",
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rigid label, bonded to C3' (frame C3', C2', C1'): linker C1, then a
// five-membered ring C2 C3 N1 C4 C5 (angles 108, flat), the nitroxide O1 on N1
// and two methyls on each ring carbon beside N1. The fit turns the torsions of
// C1, C2 and C3; every other coordinate is the file's own. Eleven atom lines,
// so that no line follows the second fitted torsion.
const AtomRow kRigidLabel[11] = {
    {" C1 ", 3, 2, 1, 1.50, 109.5, 0.0},    {" C2 ", 4, 3, 2, 1.50, 109.5, 0.0},
    {" C3 ", 5, 4, 3, 1.50, 126.0, 0.0},    {" N1 ", 6, 5, 4, 1.47, 108.0, 180.0},
    {" C4 ", 7, 6, 5, 1.47, 108.0, 0.0},    {" C5 ", 8, 7, 6, 1.50, 108.0, 0.0},
    {" O1 ", 7, 6, 5, 1.27, 126.0, 180.0},  {" C6 ", 6, 7, 8, 1.53, 110.0, 120.0},
    {" C7 ", 6, 7, 8, 1.53, 110.0, -120.0}, {" C8 ", 8, 7, 6, 1.53, 110.0, 120.0},
    {" C9 ", 8, 7, 6, 1.53, 110.0, -120.0}};

// Two labels per block, as residues "NXA " and "NXB " (two files of the one label),
// 3 x 3 x 3 orientations each at a contact scale of 0.20 (a linker on C3' stands
// close to the atoms already bonded there).
struct Block {
    int a, b;  // target residues
    std::vector<std::string> lines() const {
        const LigandLine la = {"nxa.dat", a, 1, 0.20, {3, 3, 3}, {0, 0, 0}, 0, 0};
        const LigandLine lb = {"nxb.dat", b, 1, 0.20, {3, 3, 3}, {60, 0, 0}, 0, 0};
        return {la.text(), lb.text()};
    }
};

// The bundled job's records with NOUT, a count line of NSTRUC structures (a
// series gives every parameter a constant ramp) and of the molecule entries
// given (each an entry and its placement line, repeated for every structure),
// NLIGND 2, and the blocks, the same number for every structure.
std::vector<std::string> label_job(int nout, int nstruc, const std::vector<Block>& blocks,
                                   const std::vector<std::string>& molecules = {}) {
    std::vector<std::string> l = {title("labels on the backbone example"),
                                  control(2, 0, 1, 1, 2, 0, 0), "GAT", "ATC",
                                  counts(3, nstruc, static_cast<int>(molecules.size() / 2))};
    for (int j = 1; j <= 3; ++j) {
        if (nstruc == 1) {
            append(l, pair_block(kStep6, kBase6, kBase6));
            continue;
        }
        // Flags 18I1, then per parameter the ramp values (11F7.2) and ends (10I7).
        l.push_back(std::string(18, '1'));
        std::vector<double> p = kStep6;
        p.insert(p.end(), kBase6.begin(), kBase6.end());
        p.insert(p.end(), kBase6.begin(), kBase6.end());
        for (double v : p) {
            l.push_back(F(v, 7, 2) + F(v, 7, 2));
            l.push_back(X(7) + I(nstruc, 7));
        }
    }
    const size_t per = blocks.size() / static_cast<size_t>(nstruc);
    for (int st = 1; st <= nstruc; ++st) {
        append(l, molecules);
        if (st == 1) {
            l.push_back(A("bdn", 3) + I(nout, 4) + I(1, 4) + I(4, 4) + I(2, 4) + I(2, 4));
            l.push_back(I(30, 3) + I(30, 3) + F(0.3, 5, 2) + F(20.0, 5, 1) + F(0.3, 5, 2) +
                        F(20.0, 5, 1) + X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(2, 2) +
                        I(0, 2) + I(0, 2));
        }
        for (size_t k = 0; k < per; ++k) append(l, blocks[(st - 1) * per + k].lines());
    }
    return l;
}

// One zinc atom placed on pair 1's frame (mode 1), 40 A up its axis: its ligand
// file and its entry with the placement line (6F7.2).
const AtomRow kZinc[1] = {{" ZN ", 3, 2, 1, 1.0, 90.0, 0.0}};
const std::vector<std::string> kZincEntry = {
    A("zn.dat", 20) + I(1, 4) + I(1, 2),
    F(40.0, 7, 2) + F(0.0, 7, 2) + F(0.0, 7, 2) + F(0.0, 7, 2) + F(0.0, 7, 2) + F(0.0, 7, 2)};

void write_inputs(const ScratchDir& dir) {
    dir.write("bdnlib", bundled_library());
    dir.write("nxa.dat", ligand_file("NXA ", {" C3'", " C2'", " C1'"}, kRigidLabel, 11));
    dir.write("nxb.dat", ligand_file("NXB ", {" C3'", " C2'", " C1'"}, kRigidLabel, 11));
}

// The labels of one model file: per residue name the accepted orientations
// (residues of their own) with their atoms.
using Orientations = std::vector<std::map<std::string, V>>;
std::map<std::string, Orientations> labels_of(const std::vector<PdbAtom>& atoms) {
    std::map<std::string, std::map<int, std::map<std::string, V>>> by;
    for (const PdbAtom& a : atoms)
        if (a.residue == "NXA " || a.residue == "NXB ") by[a.residue][a.resno][a.name] = pos(a);
    std::map<std::string, Orientations> out;
    for (auto& [name, res] : by)
        for (auto& [no, at] : res) out[name].push_back(at);
    return out;
}

// Checks that every orientation of a label stands on its target residue as the
// file describes it, and returns the mean N1-N1 distance over all pairs of the
// two labels' orientations.
double check_model(const std::vector<PdbAtom>& atoms, const Block& block, const std::string& file) {
    std::map<std::string, Orientations> lab = labels_of(atoms);
    EXPECT_FALSE(lab["NXA "].empty()) << file;
    EXPECT_FALSE(lab["NXB "].empty()) << file;
    for (const auto& [name, target] :
         std::vector<std::pair<std::string, int>>{{"NXA ", block.a}, {"NXB ", block.b}}) {
        std::map<std::string, V> res;
        for (const PdbAtom& a : atoms)
            if (a.resno == target && a.residue != "NXA " && a.residue != "NXB ")
                res[a.name] = pos(a);
        EXPECT_TRUE(res.count(" C3'") && res.count(" C2'")) << file << " residue " << target;
        for (const auto& o : lab[name]) {
            EXPECT_EQ(o.size(), 11u) << file;
            const V c1 = o.at(" C1 "), c2 = o.at(" C2 "), c3 = o.at(" C3 "), n1 = o.at(" N1 "),
                    c4 = o.at(" C4 "), c5 = o.at(" C5 "), o1 = o.at(" O1 ");
            // Bonded to the C3' of its own target residue, at the linker's length
            // and angle.
            EXPECT_NEAR(len(sub(c1, res[" C3'"])), 1.50, 0.002) << file << " " << name;
            EXPECT_NEAR(angle(c1, res[" C3'"], res[" C2'"]), 109.5, 0.1) << file;
            // The rigid ring as written: bonds, the nitroxide, the closure to C2,
            // flat (the torsion C2-C3-N1-C4 is 0).
            EXPECT_NEAR(len(sub(n1, c3)), 1.47, 0.002);
            EXPECT_NEAR(len(sub(c4, n1)), 1.47, 0.002);
            EXPECT_NEAR(len(sub(o1, n1)), 1.27, 0.002);
            EXPECT_NEAR(angle(c3, n1, c4), 108.0, 0.1);
            EXPECT_NEAR(turn(torsion(c2, c3, n1, c4), 0.0), 0.0, 0.2);
            EXPECT_NEAR(len(sub(c5, c2)), 1.50, 0.05);
            EXPECT_NEAR(len(sub(o.at(" C6 "), c3)), 1.53, 0.002);
        }
    }
    double sum = 0;
    int n = 0;
    for (const auto& i : lab["NXA "])
        for (const auto& j : lab["NXB "]) {
            sum += len(sub(i.at(" N1 "), j.at(" N1 ")));
            ++n;
        }
    return n > 0 ? sum / n : 0.0;
}

// The "average distance" lines of the listing (one per model with both labels).
std::vector<std::string> average_lines(const std::vector<std::string>& listing) {
    std::vector<std::string> out;
    const std::string head = X(8) + "average distance   =";
    for (const std::string& l : listing)
        if (l.rfind(head, 0) == 0) out.push_back(l);
    return out;
}

// The bundled job has two distinct complete chains per strand: it builds two
// models whatever number it is asked for above that.
constexpr int kBuilt = 2;

// A series of two structures asks for six models each; the search finds two.
// Each structure still carries six blocks: the four of the models not built are
// passed over, so that the second structure's models take the second
// structure's blocks and their labels stand on the residues those name.
TEST(TembrilLigandBlocks, SeriesWithFewerModelsThanAskedForKeepsItsBlocksInPlace) {
    ScratchDir dir;
    write_inputs(dir);
    const Block first{2, 5}, second{1, 6};
    std::vector<Block> blocks;
    for (int k = 0; k < 6; ++k) blocks.push_back(first);
    for (int k = 0; k < 6; ++k) blocks.push_back(second);
    RunResult r = run_job(dir, label_job(6, 2, blocks));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> listing = lines_of(dir.read("data.add"));
    const std::vector<std::string> averages = average_lines(listing);
    ASSERT_EQ(averages.size(), static_cast<size_t>(2 * kBuilt));
    for (int st = 1; st <= 2; ++st) {
        for (int k = 1; k <= 6; ++k) {
            const std::string name =
                "data00" + std::to_string(st) + "00" + std::to_string(k) + ".pdb";
            if (k > kBuilt) {
                EXPECT_FALSE(dir.exists(name)) << name;
                continue;
            }
            ASSERT_TRUE(dir.exists(name)) << name;
            const double nn = check_model(read_atoms(dir, name), st == 1 ? first : second, name);
            // The listed N-N average (the first F7.1 after the text) is the one
            // measured on the model file.
            const std::string& avg = averages[static_cast<size_t>((st - 1) * kBuilt + k - 1)];
            EXPECT_NEAR(std::stod(avg.substr(28, 7)), nn, 0.051) << name << ": " << avg;
        }
    }
    // Every block's lines are echoed only for the models built, none for the
    // passed-over blocks.
    int echoed_first = 0, echoed_second = 0;
    for (const std::string& l : listing) {
        if (l == first.lines()[0].substr(0, 63)) ++echoed_first;
        if (l == second.lines()[0].substr(0, 63)) ++echoed_second;
    }
    EXPECT_EQ(echoed_first, kBuilt);
    EXPECT_EQ(echoed_second, kBuilt);
}

// A single structure whose "data.in" ends after the blocks of the models built
// (two of the six asked for) runs to its normal end.
TEST(TembrilLigandBlocks, BlocksOfTheModelsBuiltAloneRunToTheEnd) {
    ScratchDir dir;
    write_inputs(dir);
    const Block block{2, 4};
    RunResult r = run_job(dir, label_job(6, 1, std::vector<Block>(kBuilt, block)));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (int k = 1; k <= kBuilt; ++k) {
        const std::string name = "data00" + std::to_string(k) + ".pdb";
        ASSERT_TRUE(dir.exists(name));
        check_model(read_atoms(dir, name), block, name);
    }
    EXPECT_FALSE(dir.exists("data00" + std::to_string(kBuilt + 1) + ".pdb"));
    EXPECT_EQ(average_lines(lines_of(dir.read("data.add"))).size(), static_cast<size_t>(kBuilt));
}

// A ligand file that does not exist ends the run with the file error naming it,
// before the model's file is created.
TEST(TembrilLigandBlocks, MissingLigandFileLeavesNoModelFile) {
    ScratchDir dir;
    dir.write("bdnlib", bundled_library());
    RunResult r = run_job(dir, label_job(1, 1, {Block{2, 5}}));
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.err, "severe (29): file not found, unit 7, file " + full(dir, "nxa.dat") + "\n");
    EXPECT_FALSE(dir.exists("data001.pdb"));
}

// A molecule placed from "data.in" raises FLMOL without asking for "mol.in": the
// ligand stage runs without one, its labels tested against the placed molecule.
TEST(TembrilLigandBlocks, MoleculeEntriesWithoutMoleculeFile) {
    ScratchDir dir;
    write_inputs(dir);
    dir.write("zn.dat", ligand_file("ZN  ", {"", "", ""}, kZinc, 1));
    RunResult r = run_job(dir, label_job(1, 1, {Block{2, 5}}, kZincEntry));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<PdbAtom> atoms = read_atoms(dir, "data001.pdb");
    int zinc = 0;
    for (const PdbAtom& a : atoms) zinc += a.name == " ZN ";
    EXPECT_EQ(zinc, 1);
    check_model(atoms, Block{2, 5}, "data001.pdb");
}

// In a series FLMOL stays raised for the later structures, whose backbone
// set-up then needs no "mol.in" either.
TEST(TembrilLigandBlocks, SeriesWithMoleculeEntriesWithoutMoleculeFile) {
    ScratchDir dir;
    write_inputs(dir);
    dir.write("zn.dat", ligand_file("ZN  ", {"", "", ""}, kZinc, 1));
    RunResult r = run_job(dir, label_job(1, 2, {Block{2, 5}, Block{1, 6}}, kZincEntry));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    check_model(read_atoms(dir, "data001001.pdb"), Block{2, 5}, "data001001.pdb");
    check_model(read_atoms(dir, "data002001.pdb"), Block{1, 6}, "data002001.pdb");
}

}  // namespace
