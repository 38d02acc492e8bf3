// tembril reads its structures from PDB files (FLPDB 1 to 4): the listing of the
// names and strand letters, the written structure file (bases only), the base
// hydrogens completed from their templates, several files in several passes (also
// as given structures with backbone modelling) and the errors of missing files
// and oversized name lists.
#include <cmath>
#include <map>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

struct Xyz {
    double x, y, z;
};
struct FileAtom {
    std::string name;
    Xyz at;
};

// Ideal bases (the positions tembril's own builders give them), one instance per
// base so that no two residues of a file overlap. Heavy atoms and hydrogens.
const std::vector<FileAtom> kAdenine = {
    {" N1 ", {-0.384, 0.389, 3.380}}, {" C2 ", {-1.715, 0.021, 3.380}},
    {" N3 ", {-2.715, 0.898, 3.380}}, {" C4 ", {-2.271, 2.184, 3.380}},
    {" C5 ", {-0.970, 2.643, 3.380}}, {" C6 ", {0.098, 1.707, 3.380}},
    {" N7 ", {-0.942, 4.033, 3.380}}, {" C8 ", {-2.208, 4.371, 3.380}},
    {" N9 ", {-3.075, 3.297, 3.380}}, {" H2 ", {-1.927, -1.048, 3.380}},
    {" N6 ", {1.342, 2.179, 3.380}},  {" H61", {1.504, 3.176, 3.380}},
    {" H62", {2.124, 1.540, 3.380}},  {" H8 ", {-2.488, 5.414, 3.380}},
};
const std::vector<FileAtom> kCytosine = {
    {" N3 ", {-2.067, 1.038, 6.760}},  {" C2 ", {-3.176, 0.251, 6.760}},
    {" N1 ", {-4.426, 0.860, 6.760}},  {" C6 ", {-4.548, 2.214, 6.760}},
    {" C5 ", {-3.451, 3.018, 6.760}},  {" C4 ", {-2.177, 2.370, 6.760}},
    {" O2 ", {-3.089, -0.986, 6.760}}, {" H6 ", {-5.528, 2.668, 6.760}},
    {" H5 ", {-3.509, 4.107, 6.760}},  {" N4 ", {-1.062, 3.095, 6.760}},
    {" H41", {-0.161, 2.637, 6.760}},  {" H42", {-1.115, 4.104, 6.760}},
};
const std::vector<FileAtom> kUracil = {
    {" N3 ", {-2.282, -0.375, 10.140}}, {" C2 ", {-2.717, -1.664, 10.140}},
    {" N1 ", {-4.086, -1.906, 10.140}}, {" C6 ", {-4.981, -0.882, 10.140}},
    {" C5 ", {-4.566, 0.413, 10.140}},  {" C4 ", {-3.154, 0.638, 10.140}},
    {" O2 ", {-1.920, -2.613, 10.140}}, {" H6 ", {-6.041, -1.091, 10.140}},
    {" H5 ", {-5.253, 1.260, 10.140}},  {" O4 ", {-2.710, 1.796, 10.140}},
    {" H3 ", {-1.223, -0.163, 10.140}},
};
const std::vector<FileAtom> kAdenine2 = {
    {" N1 ", {0.540, 0.089, 10.140}},  {" C2 ", {1.400, -0.991, 10.140}},
    {" N3 ", {2.724, -0.869, 10.140}}, {" C4 ", {3.121, 0.432, 10.140}},
    {" C5 ", {2.338, 1.568, 10.140}},  {" C6 ", {0.924, 1.439, 10.140}},
    {" N7 ", {3.133, 2.709, 10.140}},  {" C8 ", {4.355, 2.238, 10.140}},
    {" N9 ", {4.426, 0.860, 10.140}},  {" H2 ", {0.943, -1.980, 10.140}},
    {" N6 ", {0.195, 2.551, 10.140}},  {" H61", {0.650, 3.453, 10.140}},
    {" H62", {-0.813, 2.494, 10.140}}, {" H8 ", {5.195, 2.917, 10.140}},
};
const std::vector<FileAtom> kGuanine = {
    {" N1 ", {0.489, -0.245, 6.760}},  {" C2 ", {0.550, -1.624, 6.760}},
    {" N3 ", {1.693, -2.304, 6.760}},  {" C4 ", {2.778, -1.485, 6.760}},
    {" C5 ", {2.814, -0.106, 6.760}},  {" C6 ", {1.593, 0.621, 6.760}},
    {" N7 ", {4.127, 0.350, 6.760}},   {" C8 ", {4.839, -0.749, 6.760}},
    {" N9 ", {4.086, -1.906, 6.760}},  {" H1 ", {-0.398, 0.216, 6.760}},
    {" N2 ", {-0.577, -2.349, 6.760}}, {" H21", {-0.529, -3.358, 6.760}},
    {" H22", {-1.475, -1.886, 6.760}}, {" O6 ", {1.417, 1.838, 6.760}},
    {" H8 ", {5.918, -0.694, 6.760}},
};
const std::vector<FileAtom> kThymine = {
    {" N3 ", {1.626, -1.645, 3.380}}, {" C2 ", {1.220, -2.943, 3.380}},
    {" N1 ", {2.185, -3.944, 3.380}}, {" C6 ", {3.511, -3.641, 3.380}},
    {" C5 ", {3.937, -2.350, 3.380}}, {" C4 ", {2.926, -1.338, 3.380}},
    {" H3 ", {0.941, -0.902, 3.380}}, {" O2 ", {0.017, -3.243, 3.380}},
    {" H6 ", {4.253, -4.440, 3.380}}, {" C7 ", {5.445, -2.036, 3.380}},
    {" H71", {6.002, -2.972, 3.380}}, {" H72", {5.687, -1.459, 2.487}},
    {" H73", {5.687, -1.459, 4.273}}, {" O4 ", {3.248, -0.140, 3.380}},
};

bool is_hydrogen(const std::string& name) {
    return name.find('H') != std::string::npos;
}

// An input atom record: "ATOM  ", serial I5, 1X, name, 1X, residue A3, 1X, chain,
// residue number I4, 4X, 3F8.3.
std::string input_record(int serial, const std::string& name, const std::string& res3, char chain,
                         int resno, const Xyz& p) {
    return "ATOM  " + I(serial, 5) + " " + name + " " + res3 + " " + std::string(1, chain) +
           I(resno, 4) + X(4) + F(p.x, 8, 3) + F(p.y, 8, 3) + F(p.z, 8, 3);
}

// One residue of an input file: its sugar-phosphate atoms, then its base.
struct InputResidue {
    std::string res3;
    const std::vector<FileAtom>* base;
    char letter;          // the sequence letter the residue gives
    std::string residue;  // the residue name its base atoms keep
};

struct InputFile {
    std::vector<std::vector<InputResidue>> strands;
    bool rna = false;                           // an O2' in every sugar, names written with "*"
    bool hydrogens = false;                     // the bases carry their hydrogens
    std::map<std::string, std::string> rename;  // base atom names as the file writes them

    std::vector<std::string> sugar() const {
        std::vector<std::string> s = {" P  ", " OP1", " OP2", " O5'", " C5'", " C4'",
                                      " O4'", " C3'", " O3'", " C2'", " C1'"};
        if (rna) s.push_back(" O2'");
        if (rna) {
            for (std::string& n : s)
                if (n[3] == '\'') n[3] = '*';
        }
        return s;
    }
    // The base atoms of a residue in file order, with the names the file uses.
    std::vector<FileAtom> base_atoms(const InputResidue& r) const {
        std::vector<FileAtom> out;
        for (const FileAtom& a : *r.base) {
            if (!hydrogens && is_hydrogen(a.name)) continue;
            out.push_back(a);
        }
        return out;
    }
    std::string text() const {
        std::vector<std::string> l = {"HEADER    NUCLEIC ACID", "REMARK   1 HAND MADE"};
        int serial = 0, resno = 0;
        char chain = 'A';
        for (const auto& strand : strands) {
            for (const InputResidue& r : strand) {
                ++resno;
                int k = 0;
                for (const std::string& n : sugar())
                    l.push_back(input_record(++serial, n, r.res3, chain, resno,
                                             {20.0 + k++, 5.0 * resno, 1.0}));
                for (const FileAtom& a : base_atoms(r)) {
                    const auto re = rename.find(a.name);
                    l.push_back(input_record(++serial, re == rename.end() ? a.name : re->second,
                                             r.res3, chain, resno, a.at));
                }
            }
            l.push_back("TER   " + I(++serial, 5) + "      " + strand.back().res3 + " " +
                        std::string(1, chain) + I(resno, 4));
            ++chain;
        }
        l.push_back("END");
        return crlf(l);
    }
};

const InputFile kDna = {{{{" DA", &kAdenine, 'A', "ADE "}, {" DC", &kCytosine, 'C', "CYT "}},
                         {{" DG", &kGuanine, 'G', "GUA "}, {" DT", &kThymine, 'T', "THY "}}},
                        false,
                        false,
                        {}};
const InputFile kRna = {{{{"  A", &kAdenine2, 'A', "ADE "}, {"  U", &kUracil, 'U', "URA "}},
                         {{"  G", &kGuanine, 'G', "GUA "}, {"  C", &kCytosine, 'C', "CYT "}}},
                        true,
                        false,
                        {}};

// The strand letter lines of the first pass.
std::vector<std::string> letter_lines(const InputFile& f) {
    std::vector<std::string> out;
    for (const auto& strand : f.strands) {
        std::string l;
        for (const InputResidue& r : strand) l += r.letter;
        out.push_back(l);
    }
    return out;
}

std::vector<std::string> data_in(int flpdb, const std::vector<std::string>& names, int npdb,
                                 int flbb = 0) {
    std::vector<std::string> l = {title("pdb input"), control(2, flpdb, 0, flbb, 0, 0, 0),
                                  A(names.at(0), 35) + I(npdb, 4)};
    for (std::size_t i = 1; i < names.size(); ++i) l.push_back(names[i]);
    return l;
}

std::vector<std::string> listing_head(int flpdb) {
    return {A(title("pdb input"), 80), control(2, flpdb, 0, 0, 0, 0, 0)};
}

// A written ATOM record: "ATOM   ", I4, 1X, A4, 1X, A4, chain A1, I4, 4X, 3F8.3.
std::string written_record(int serial, const std::string& name, const std::string& residue,
                           int resno, const Xyz& p) {
    return "ATOM   " + I(serial, 4) + " " + name + " " + residue + "A" + I(resno, 4) + X(4) +
           F(p.x, 8, 3) + F(p.y, 8, 3) + F(p.z, 8, 3);
}

// Geometry measured on the written file.
Xyz minus(const Xyz& a, const Xyz& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double dot(const Xyz& a, const Xyz& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Xyz cross(const Xyz& a, const Xyz& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const Xyz& a) {
    return std::sqrt(dot(a, a));
}
double angle_deg(const Xyz& a, const Xyz& b, const Xyz& c) {
    const Xyz u = minus(a, b), v = minus(c, b);
    return std::acos(dot(u, v) / (length(u) * length(v))) * 180.0 / 3.14159265358979;
}
// Torsion a-b-c-d, IUPAC sign, -180..180.
double torsion_deg(const Xyz& a, const Xyz& b, const Xyz& c, const Xyz& d) {
    const Xyz b1 = minus(b, a), b2 = minus(c, b), b3 = minus(d, c);
    const Xyz n1 = cross(b1, b2), n2 = cross(b2, b3);
    const Xyz m = cross(n1, b2);
    const double x = dot(n1, n2) * length(b2), y = dot(m, n2);
    return std::atan2(-y, x) * 180.0 / 3.14159265358979;
}
double torsion_gap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// A completion row by atom names: hydrogen, bond, angle, torsion, bonded to,
// angle with, torsion with.
struct HydrogenRow {
    const char* name;
    double bond, angle, torsion;
    const char *a1, *a2, *a3;
};
const std::map<std::string, std::vector<HydrogenRow>> kCompletion = {
    {"ADE ",
     {{" H2 ", 1.09, 120, 180, " C2 ", " N3 ", " C4 "},
      {" H61", 1.01, 120, 0, " N6 ", " C6 ", " C5 "},
      {" H62", 1.01, 120, 180, " N6 ", " C6 ", " C5 "},
      {" H8 ", 1.08, 120, 180, " C8 ", " N7 ", " C5 "}}},
    {"GUA ",
     {{" H1 ", 1.00, 120, 180, " N1 ", " C2 ", " N3 "},
      {" H21", 1.01, 120, 0, " N2 ", " C2 ", " N3 "},
      {" H22", 1.01, 120, 180, " N2 ", " C2 ", " N3 "},
      {" H8 ", 1.08, 120, 180, " C8 ", " N7 ", " C5 "}}},
    {"THY ",
     {{" H3 ", 1.01, 120, 180, " N3 ", " C2 ", " N1 "},
      {" H71", 1.09, 109, 0, " C7 ", " C5 ", " C6 "},
      {" H72", 1.09, 109, 120, " C7 ", " C5 ", " C6 "},
      {" H73", 1.09, 109, -120, " C7 ", " C5 ", " C6 "},
      {" H6 ", 1.09, 120, 180, " C6 ", " N1 ", " C2 "}}},
    {"CYT ",
     {{" H5 ", 1.09, 120, 180, " C5 ", " C4 ", " N3 "},
      {" H6 ", 1.08, 120, 180, " C6 ", " N1 ", " C2 "},
      {" H41", 1.01, 120, 180, " N4 ", " C4 ", " C5 "},
      {" H42", 1.01, 120, 0, " N4 ", " C4 ", " C5 "}}},
    {"URA ",
     {{" H5 ", 1.08, 120, 180, " C5 ", " C4 ", " N3 "},
      {" H6 ", 1.09, 120, 180, " C6 ", " N1 ", " C2 "},
      {" H3 ", 1.08, 120, 180, " N3 ", " C2 ", " N1 "}}},
};

// The listing of a single-file job: title, control line, strand letters, names.
std::vector<std::string> expected_listing(const InputFile& f, int flpdb,
                                          const std::vector<std::string>& names) {
    std::vector<std::string> l = listing_head(flpdb);
    append(l, letter_lines(f));
    for (const std::string& n : names) l.push_back(A(n, 35));
    return l;
}

TEST(TembrilPdbInput, FilesKeptAsTheyAreOrWithoutTheirBaseHydrogens) {
    // FLPDB 2 keeps a file with hydrogens (older names renamed), 3 a file of heavy
    // atoms, 4 drops the hydrogens of a file that has them.
    const std::map<std::string, std::string> older = {
        {" H61", "1H6 "}, {" H62", "2H6 "}, {" H21", "1H2 "}, {" H22", "2H2 "}, {" H41", "1H4 "},
        {" H42", "2H4 "}, {" C7 ", " C5M"}, {" H71", "1H5M"}, {" H72", "2H5M"}, {" H73", "3H5M"}};
    for (int flpdb : {2, 3, 4}) {
        SCOPED_TRACE(flpdb);
        InputFile f = kDna;
        f.hydrogens = flpdb != 3;
        f.rename = older;
        ScratchDir dir;
        dir.write("duplex.pdb", f.text());
        RunResult r = run_job(dir, data_in(flpdb, {"duplex.pdb"}, 1));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.read("data.add"), crlf(expected_listing(f, flpdb, {"duplex.pdb"})));
        std::vector<std::string> want;
        int serial = 0, resno = 0;
        for (const auto& strand : f.strands) {
            for (const InputResidue& res : strand) {
                ++resno;
                for (const FileAtom& a : *res.base) {
                    if (flpdb != 2 && is_hydrogen(a.name)) continue;
                    want.push_back(written_record(++serial, a.name, res.residue, resno, a.at));
                }
            }
        }
        EXPECT_EQ(dir.read("data.pdb"), crlf(want));
    }
}

// The written base atoms of a heavy-atom file read with FLPDB 1: each base's heavy
// atoms as read, then its hydrogens in template order at the template's bond
// length, bond angle and torsion.
void expect_completed(const ScratchDir& dir, const InputFile& f) {
    const std::vector<PdbAtom> atoms = read_atoms(dir, "data.pdb");
    std::size_t i = 0;
    int resno = 0;
    for (const auto& strand : f.strands) {
        for (const InputResidue& res : strand) {
            ++resno;
            SCOPED_TRACE(res.residue);
            std::map<std::string, Xyz> at;
            for (const FileAtom& a : f.base_atoms(res)) {
                ASSERT_LT(i, atoms.size());
                const PdbAtom& w = atoms[i++];
                EXPECT_EQ(w.serial, static_cast<int>(i));
                EXPECT_EQ(w.name, a.name);
                EXPECT_EQ(w.residue, res.residue);
                EXPECT_EQ(w.resno, resno);
                EXPECT_EQ(w.chain, 'A');
                EXPECT_NEAR(w.x, a.at.x, 1e-9);
                EXPECT_NEAR(w.y, a.at.y, 1e-9);
                EXPECT_NEAR(w.z, a.at.z, 1e-9);
                at[a.name] = a.at;
            }
            for (const HydrogenRow& h : kCompletion.at(res.residue)) {
                ASSERT_LT(i, atoms.size());
                const PdbAtom& w = atoms[i++];
                EXPECT_EQ(w.name, h.name);
                EXPECT_EQ(w.residue, res.residue);
                EXPECT_EQ(w.resno, resno);
                const Xyz p{w.x, w.y, w.z};
                EXPECT_NEAR(length(minus(p, at.at(h.a1))), h.bond, 0.002) << h.name;
                EXPECT_NEAR(angle_deg(p, at.at(h.a1), at.at(h.a2)), h.angle, 0.3) << h.name;
                EXPECT_LT(
                    torsion_gap(torsion_deg(p, at.at(h.a1), at.at(h.a2), at.at(h.a3)), h.torsion),
                    0.5)
                    << h.name;
            }
        }
    }
    EXPECT_EQ(i, atoms.size());
}

TEST(TembrilPdbInput, HeavyAtomDnaGainsItsBaseHydrogens) {
    ScratchDir dir;
    dir.write("dna.pdb", kDna.text());
    RunResult r = run_job(dir, data_in(1, {"dna.pdb"}, 0));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.read("data.add"), crlf(expected_listing(kDna, 1, {"dna.pdb"})));
    expect_completed(dir, kDna);
    // 10 + 8 + 11 + 9 heavy atoms and 4 + 4 + 4 + 5 hydrogens.
    EXPECT_EQ(read_atoms(dir, "data.pdb").size(), 55u);
}

TEST(TembrilPdbInput, RnaWithStarNamesGainsItsBaseHydrogens) {
    // Sugar atoms written " O4*", " O2*" ...; the uracil takes H5 at 1.08 and H6 at
    // 1.09, the sugar atoms stay out of the structure file.
    ScratchDir dir;
    dir.write("rna.pdb", kRna.text());
    ASSERT_NE(kRna.text().find(" O4* "), std::string::npos);
    RunResult r = run_job(dir, data_in(1, {"rna.pdb"}, 1));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("data.add"), crlf(expected_listing(kRna, 1, {"rna.pdb"})));
    expect_completed(dir, kRna);
}

TEST(TembrilPdbInput, SeveralFilesGiveOnePassEach) {
    // Three files: the first pass lists the letters and the three names; the second
    // reads its own file, lists its name and the list again, and then meets the
    // structure file of the first pass.
    ScratchDir dir;
    dir.write("one.pdb", kDna.text());
    dir.write("two.pdb", kRna.text());
    dir.write("three.pdb", kDna.text());
    RunResult r = run_job(dir, data_in(3, {"one.pdb", "two.pdb", "three.pdb"}, 3));
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.err, "severe (10): cannot overwrite existing file, unit 2, file " +
                         full(dir, "data.pdb") + "\n");
    std::vector<std::string> l = expected_listing(kDna, 3, {"one.pdb", "two.pdb", "three.pdb"});
    append(l, {A("two.pdb", 35), A("two.pdb", 35), A("three.pdb", 35)});
    EXPECT_EQ(dir.read("data.add"), crlf(l));
    // The structure file is the first file's.
    EXPECT_EQ(read_atoms(dir, "data.pdb").size(), 38u);
}

TEST(TembrilPdbInput, ACountOfZeroOrOneIsOnePass) {
    for (int npdb : {0, 1}) {
        ScratchDir dir;
        dir.write("one.pdb", kDna.text());
        // A line after the name line is never read.
        std::vector<std::string> in = data_in(3, {"one.pdb", "never read"}, npdb);
        RunResult r = run_job(dir, in);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.read("data.add"), crlf(expected_listing(kDna, 3, {"one.pdb"})));
    }
}

TEST(TembrilPdbInput, ANegativeCountGeneratesTheLaterNames) {
    // -3: the named file, then data002.pdb and data003.pdb, with no list lines.
    ScratchDir dir;
    dir.write("first.pdb", kDna.text());
    dir.write("data002.pdb", kRna.text());
    RunResult r = run_job(dir, data_in(3, {"first.pdb"}, -3));
    EXPECT_EQ(r.status, 10) << r.err;
    std::vector<std::string> l =
        expected_listing(kDna, 3, {"first.pdb", "data002.pdb", "data003.pdb"});
    append(l, {A("data002.pdb", 35), A("data002.pdb", 35), A("data003.pdb", 35)});
    EXPECT_EQ(dir.read("data.add"), crlf(l));

    // Without data002.pdb the second pass stops at the missing file.
    ScratchDir dir2;
    dir2.write("first.pdb", kDna.text());
    r = run_job(dir2, data_in(3, {"first.pdb"}, -2));
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.err,
              "severe (29): file not found, unit 3, file " + full(dir2, "data002.pdb") + "\n");
    EXPECT_EQ(dir2.read("data.add"), crlf(expected_listing(kDna, 3, {"first.pdb", "data002.pdb"})));
}

TEST(TembrilPdbInput, AMissingFileIsAFileErrorOnChannelThree) {
    ScratchDir dir;
    RunResult r = run_job(dir, data_in(1, {"absent.pdb"}, 1));
    EXPECT_EQ(r.status, 29);
    EXPECT_EQ(r.err, "severe (29): file not found, unit 3, file " + full(dir, "absent.pdb") + "\n");
    // Nothing is written before the first input is found: no listing blocks the rerun.
    EXPECT_FALSE(dir.exists("data.add"));
    EXPECT_FALSE(dir.exists("data.pdb"));
}

TEST(TembrilPdbInput, NameListsBeyondTheCapacity) {
    const std::string bounds = "severe (161): Program Exception - array bounds exceeded\n";
    {
        // 1001 files: the bounds error comes before the missing 1000th list line.
        ScratchDir dir;
        std::vector<std::string> names = {"one.pdb"};
        for (int i = 2; i <= 1000; ++i) names.push_back("f" + std::to_string(i) + ".pdb");
        RunResult r = run_job(dir, data_in(3, names, 1001));
        EXPECT_EQ(r.status, 161);
        EXPECT_EQ(r.err, bounds);
    }
    {
        // 1000 listed and -999 generated names (the most an I4 field holds) fit;
        // the run stops at the first missing file.
        ScratchDir dir;
        std::vector<std::string> names = {"one.pdb"};
        for (int i = 2; i <= 1000; ++i) names.push_back("f" + std::to_string(i) + ".pdb");
        RunResult r = run_job(dir, data_in(3, names, 1000));
        EXPECT_EQ(r.status, 29);
        ScratchDir dir2;
        r = run_job(dir2, data_in(3, {"one.pdb"}, -999));
        EXPECT_EQ(r.status, 29);
    }
}

TEST(TembrilPdbInput, LongStrandLettersWrapAfterSeventyFiveAndUnknownResiduesKeepTheirAtoms) {
    // 76 residues of an unknown name with one base atom each, closed by TER, and a
    // one-residue second strand.
    std::vector<std::string> l;
    for (int r = 1; r <= 77; ++r) {
        l.push_back(input_record(r, " C1'", "XYZ", 'A', r, {0, 0, double(r)}));
        l.push_back(input_record(r, " CB ", "XYZ", 'A', r, {1, 0, double(r)}));
        if (r == 76 || r == 77) l.push_back("TER");
    }
    ScratchDir dir;
    dir.write("long.pdb", crlf(l));
    RunResult r = run_job(dir, data_in(3, {"long.pdb"}, 1));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> want = listing_head(3);
    append(want, {std::string(75, '-'), "-", "-", A("long.pdb", 35)});
    EXPECT_EQ(dir.read("data.add"), crlf(want));
    std::vector<std::string> atoms;
    for (int k = 1; k <= 77; ++k)
        atoms.push_back(written_record(k, " CB ", "NSB ", k, {1, 0, double(k)}));
    EXPECT_EQ(dir.read("data.pdb"), crlf(atoms));
}

TEST(TembrilPdbInput, GivenStructuresOfTwoFilesAreWrittenPassByPass) {
    // With backbone modelling in the given-structure mode every pass writes its
    // own model file: the first file's DNA, then the second file's RNA, each with
    // its sugar and backbone atoms, seven sugar hydrogens per residue (FLPDB 1)
    // and its bases with their completed hydrogens.
    ScratchDir dir;
    dir.write("dna.pdb", kDna.text());
    dir.write("rna.pdb", kRna.text());
    std::vector<std::string> in = data_in(1, {"dna.pdb", "rna.pdb"}, 2, 1);
    // Backbone input: A3,5I4 and 2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2 with FLGIVN 1.
    in.push_back("XXX" + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4) + I(1, 4));
    in.push_back(I(10, 3) + I(10, 3) + F(0.1, 5, 2) + F(5.0, 5, 1) + F(0.1, 5, 2) + F(5.0, 5, 1) +
                 X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(0, 2));
    RunResult r = run_job(dir, in);
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        const char* file;
        const InputFile* input;
        int sugar_atoms;  // per residue, as read
    } passes[] = {{"data001lig.pdb", &kDna, 11}, {"data002lig.pdb", &kRna, 12}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.file);
        ASSERT_TRUE(dir.exists(p.file));
        const std::vector<PdbAtom> atoms = read_atoms(dir, p.file);
        std::size_t bases = 0;
        for (const auto& strand : p.input->strands) {
            for (const InputResidue& res : strand) {
                bases += p.input->base_atoms(res).size() + kCompletion.at(res.residue).size();
            }
        }
        EXPECT_EQ(atoms.size(), 4u * (p.sugar_atoms + 7) + bases);
        // The bases of the pass's own file: an RNA uracil only in the second.
        int h5 = 0;
        for (const PdbAtom& a : atoms) h5 += a.name == " H5 " ? 1 : 0;
        EXPECT_EQ(h5, p.input == &kRna ? 2 : 1);
    }
    EXPECT_FALSE(dir.exists("data003lig.pdb"));
}

}  // namespace
