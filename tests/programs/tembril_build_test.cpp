// tembril builds duplexes from the description: the listing of the input it read,
// the written PDB files, and the geometry measured on them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

constexpr double kPi = 3.14159265358979;
constexpr double kTurn = 0.1511455;  // the in-plane turn of a base, radians (8.66 degrees)

// A duplex job of two strands with the generated pairing table and the same
// parameter block for every pair.
struct Duplex {
    std::string strand1, strand2;
    int flaxis = 1, flwin = 0;
    std::vector<double> step = {0, 0, 0, 0, 0, 0};
    int paxmod = 0;
    int nbp = -1;  // default: the length of strand 1

    int pairs() const { return nbp < 0 ? static_cast<int>(strand1.size()) : nbp; }
    std::vector<std::string> data_in(const std::string& head = "duplex") const {
        std::vector<std::string> l = {title(head), control(2, 0, flaxis, 0, 2, 0, flwin), strand1,
                                      strand2, counts(pairs(), 1, 0)};
        for (int j = 1; j <= pairs(); ++j)
            append(l, pair_block(step, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, paxmod, 0));
        return l;
    }
    // The listing: title, control line, both sequence lines in 76 columns, the
    // structure head and the four lines of every pair with the axis mode in force.
    std::vector<std::string> listing(const std::string& head = "duplex") const {
        std::vector<std::string> l = {A(title(head), 80),
                                      control(2, 0, flaxis, 0, 2, 0, flwin),
                                      A(strand1, 76),
                                      A(strand2, 76),
                                      "",
                                      "Data for Structure:   1"};
        const int mode = flaxis < 2 ? flaxis : paxmod;
        for (int j = 1; j <= pairs(); ++j)
            append(l, pair_listing(j, step, mode, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
        return l;
    }
};

struct Built {
    RunResult run;
    std::vector<std::string> listing;
    std::vector<PdbAtom> atoms;
};

Built build(const ScratchDir& dir, const std::vector<std::string>& data_in,
            const std::string& pdb = "data.pdb") {
    Built b;
    b.run = run_job(dir, data_in);
    EXPECT_EQ(b.run.status, 0) << b.run.err;
    EXPECT_EQ(b.run.err, "");
    if (dir.exists("data.add")) b.listing = lines_of(dir.read("data.add"));
    if (dir.exists(pdb)) b.atoms = read_atoms(dir, pdb);
    return b;
}

std::vector<PdbAtom> residue(const std::vector<PdbAtom>& atoms, int r) {
    std::vector<PdbAtom> out;
    for (const PdbAtom& a : atoms)
        if (a.resno == r) out.push_back(a);
    return out;
}

// The example job of the README: listing, record layout of the PDB file, and the
// glycosidic nitrogen distance of every Watson-Crick pair.
TEST(TembrilExample, ListingAtomsAndPairGeometry) {
    ScratchDir dir;
    const std::string example = std::string(NM_SOURCE_DIR) + "/examples/duplex/data.in";
    std::vector<std::string> data_in;
    {
        std::ifstream f(example, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        data_in = lines_of(ss.str());
    }
    Built b = build(dir, data_in);
    Duplex d{"CGCGAATTCGCG", "CGCGAATTCGCG"};
    d.step = {3.38, 36, 0, 0, 0, 0};
    std::vector<std::string> expected = d.listing(data_in[0].substr(0, 75));
    EXPECT_EQ(dir.read("data.add"), crlf(expected));

    // Bases only: per residue the atoms of its letter (C 12, G 15, A 14, T 14),
    // numbered in order, one chain "A", no TER record.
    const std::map<char, std::pair<std::string, int>> kind = {
        {'C', {"CYT ", 12}}, {'G', {"GUA ", 15}}, {'A', {"ADE ", 14}}, {'T', {"THY ", 14}}};
    const std::string seq = d.strand1 + d.strand2;
    size_t total = 0;
    for (int r = 1; r <= 24; ++r) {
        const auto& k = kind.at(seq[r - 1]);
        std::vector<PdbAtom> res = residue(b.atoms, r);
        ASSERT_EQ(res.size(), static_cast<size_t>(k.second)) << "residue " << r;
        for (const PdbAtom& a : res) {
            EXPECT_EQ(a.residue, k.first);
            EXPECT_EQ(a.chain, 'A');
        }
        total += res.size();
    }
    ASSERT_EQ(b.atoms.size(), total);
    for (size_t i = 0; i < b.atoms.size(); ++i) EXPECT_EQ(b.atoms[i].serial, int(i + 1));
    const std::vector<std::string> pdb = lines_of(dir.read("data.pdb"));
    for (const std::string& l : pdb)
        if (!l.empty()) {
            EXPECT_EQ(l.size(), 54u) << l;
        }

    // N9 of the purine to N1 of the pyrimidine: the base templates put purine N9 at
    // (0.130, 4.507) and pyrimidine N1 at (-1.218, -4.341) in the pair frame; both
    // bases of a pair turn alike, so the distance is that of the templates.
    const double template_distance = std::hypot(0.130 + 1.218, 4.507 + 4.341);
    for (int j = 1; j <= 12; ++j) {
        const int r1 = j, r2 = 25 - j;
        const bool purine_first = seq[r1 - 1] == 'G' || seq[r1 - 1] == 'A';
        const PdbAtom& n9 = atom_of(b.atoms, purine_first ? r1 : r2, " N9 ");
        const PdbAtom& n1 = atom_of(b.atoms, purine_first ? r2 : r1, " N1 ");
        EXPECT_NEAR(dist(n9, n1), template_distance, 0.005) << "pair " << j;
    }
}

// Axis mode 1, rise 3.38 and twist 36 for every pair: equivalent atoms of
// successive pairs are 3.38 apart along z and turned by 36 degrees about z.
TEST(TembrilGeometry, CommonAxisTwistAndRise) {
    ScratchDir dir;
    Duplex d{"GGGG", "CCCC"};
    d.step = {3.38, 36, 0, 0, 0, 0};
    Built b = build(dir, d.data_in());
    EXPECT_EQ(b.listing, d.listing());
    const double c = std::cos(36 * kPi / 180), s = std::sin(36 * kPi / 180);
    for (int j = 1; j < 4; ++j)
        for (int strand = 0; strand < 2; ++strand) {
            const int r = strand == 0 ? j : 9 - j;         // residue of pair j
            const int next = strand == 0 ? j + 1 : 8 - j;  // residue of pair j + 1
            std::vector<PdbAtom> a = residue(b.atoms, r), n = residue(b.atoms, next);
            ASSERT_EQ(a.size(), n.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].name, n[i].name);
                EXPECT_NEAR(n[i].x, a[i].x * c - a[i].y * s, 0.003);
                EXPECT_NEAR(n[i].y, a[i].x * s + a[i].y * c, 0.003);
                EXPECT_NEAR(n[i].z - a[i].z, 3.38, 0.002);
            }
        }
    // Pair 1 is already turned by 36 degrees and raised by 3.38.
    EXPECT_NEAR(atom_of(b.atoms, 1, " N1 ").z, 3.38, 0.001);
}

// Every parameter 0: every base in the standard pair frame, in z = 0, turned in
// its plane by 8.66 degrees only (x' = x cos - y sin), both in axis mode 1 and in
// the step-frame mode 0, where structure atoms 1..7 serve as scratch points and
// must come back unchanged.
TEST(TembrilGeometry, ZeroParametersKeepTheStandardPairFrame) {
    struct Expect {
        int resno;
        const char* name;
        double x, y;
        double turn;
    };
    // Guanine in row 1 (a purine: +turn) and cytosine in row 2 (a pyrimidine: +turn).
    const std::vector<Expect> at = {
        {1, " N1 ", 0, 0.547, kTurn},       {1, " C2 ", -1.205, 1.220, kTurn},
        {1, " N3 ", -1.300, 2.547, kTurn},  {1, " N9 ", 0.130, 4.507, kTurn},
        {1, " O6 ", 2.278, 0.442, kTurn},   {2, " N3 ", 0, -2.313, kTurn},
        {2, " N1 ", -1.218, -4.341, kTurn}, {2, " O2 ", -2.267, -2.318, kTurn},
        {2, " N4 ", 2.290, -2.337, kTurn}};
    for (int flaxis : {1, 0}) {
        ScratchDir dir;
        Duplex d{"G", "C"};
        d.flaxis = flaxis;
        Built b = build(dir, d.data_in());
        EXPECT_EQ(b.listing, d.listing());
        for (const PdbAtom& a : b.atoms) EXPECT_NEAR(a.z, 0.0, 0.0005) << a.name;
        for (const Expect& e : at) {
            const PdbAtom& a = atom_of(b.atoms, e.resno, e.name);
            EXPECT_NEAR(a.x, e.x * std::cos(e.turn) - e.y * std::sin(e.turn), 0.002) << e.name;
            EXPECT_NEAR(a.y, e.x * std::sin(e.turn) + e.y * std::cos(e.turn), 0.002) << e.name;
        }
    }
    // A pyrimidine in row 1 and a purine in row 2 turn the other way.
    ScratchDir dir;
    Duplex d{"C", "G"};
    Built b = build(dir, d.data_in());
    const PdbAtom& n3 = atom_of(b.atoms, 1, " N3 ");
    EXPECT_NEAR(n3.x, -2.313 * std::sin(-kTurn), 0.002);
    EXPECT_NEAR(n3.y, 2.313 * std::cos(-kTurn), 0.002);
    const PdbAtom& n1 = atom_of(b.atoms, 2, " N1 ");
    EXPECT_NEAR(n1.x, 0.547 * std::sin(-kTurn), 0.002);
    EXPECT_NEAR(n1.y, -0.547 * std::cos(-kTurn), 0.002);
}

// FLAXIS 2 with every pair in axis mode 1 places every pair about the standard
// frame: the coordinates of FLAXIS 1 to rounding.
TEST(TembrilGeometry, AxisTableModeOneEqualsCommonAxis) {
    Duplex d{"GATC", "GATC"};
    d.step = {3.3, 34.3, 0.4, -0.2, 3.0, -5.0};
    ScratchDir one, two;
    Built b1 = build(one, d.data_in());
    d.flaxis = 2;
    d.paxmod = 1;
    Built b2 = build(two, d.data_in());
    EXPECT_EQ(b2.listing, d.listing());
    ASSERT_EQ(b1.atoms.size(), b2.atoms.size());
    ASSERT_FALSE(b1.atoms.empty());
    for (size_t i = 0; i < b1.atoms.size(); ++i) {
        EXPECT_NEAR(b1.atoms[i].x, b2.atoms[i].x, 0.003);
        EXPECT_NEAR(b1.atoms[i].y, b2.atoms[i].y, 0.003);
        EXPECT_NEAR(b1.atoms[i].z, b2.atoms[i].z, 0.003);
    }
}

// FLAXIS 0 with equal step values: every pair stands to the one before as pair 2
// stands to pair 1, so every distance between an atom of pair J and one of pair
// J + 1 (or J + 2) is the same for every J.
TEST(TembrilGeometry, StepFramesRepeatTheSameTransform) {
    ScratchDir dir;
    Duplex d{"GGGGG", "CCCCC"};
    d.flaxis = 0;
    d.step = {3.3, 34.0, 0.5, -0.3, 4.0, -6.0};
    Built b = build(dir, d.data_in());
    EXPECT_EQ(b.listing, d.listing());
    auto pair_atoms = [&](int j) {
        std::vector<PdbAtom> p = residue(b.atoms, j), q = residue(b.atoms, 11 - j);
        p.insert(p.end(), q.begin(), q.end());
        return p;
    };
    for (int gap : {1, 2}) {
        std::vector<PdbAtom> a0 = pair_atoms(1), b0 = pair_atoms(1 + gap);
        for (int j = 2; j + gap <= 5; ++j) {
            std::vector<PdbAtom> a = pair_atoms(j), n = pair_atoms(j + gap);
            ASSERT_EQ(a.size(), a0.size());
            for (size_t i = 0; i < a.size(); i += 3)
                for (size_t k = 0; k < n.size(); k += 4)
                    EXPECT_NEAR(dist(a[i], n[k]), dist(a0[i], b0[k]), 0.004)
                        << "pair " << j << " gap " << gap;
        }
    }
    // The helix is not degenerate: pair 2 is raised off pair 1.
    EXPECT_GT(dist(atom_of(b.atoms, 1, " N1 "), atom_of(b.atoms, 2, " N1 ")), 3.0);
}

// Every base letter in rows 1 and 2: its atom count and residue name, all atoms in
// the plane z = 0 but methyl hydrogens (thymine H72/H73 at +/-0.893) and the
// tetrahedral C4 substituents of "ZOH "; row 2 is row 1 turned 180 degrees about x
// (y and z negated) before the in-plane turn of its row.
TEST(TembrilGeometry, EveryBaseLetterInBothRows) {
    struct Letter {
        char c;
        const char* residue;
        int atoms;
        bool purine;
    };
    const std::vector<Letter> letters = {
        {'A', "ADE ", 14, true},  {'G', "GUA ", 15, true},  {'I', "INO ", 13, true},
        {'p', "2AP ", 14, true},  {'g', "7DG ", 16, true},  {'a', "7DA ", 15, true},
        {'T', "THY ", 14, false}, {'C', "CYT ", 12, false}, {'B', "5BC ", 12, false},
        {'U', "URA ", 11, false}, {'H', "3HC ", 13, false}, {'M', "5MC ", 15, false},
        {'Z', "ZEB ", 10, false}, {'O', "ZOH ", 13, false}, {'o', "ZOH ", 13, false},
        {'S', "ZBS ", 11, false}};
    for (const Letter& l : letters) {
        ScratchDir dir;
        Duplex d{std::string(1, l.c), std::string(1, l.c)};
        Built b = build(dir, d.data_in());
        std::vector<PdbAtom> r1 = residue(b.atoms, 1), r2 = residue(b.atoms, 2);
        ASSERT_EQ(r1.size(), static_cast<size_t>(l.atoms)) << l.c;
        ASSERT_EQ(r2.size(), r1.size()) << l.c;
        const double t1 = l.purine ? kTurn : -kTurn;  // row 1
        const double t2 = -t1;                        // row 2
        for (size_t i = 0; i < r1.size(); ++i) {
            EXPECT_EQ(r1[i].residue, l.residue);
            EXPECT_EQ(r2[i].name, r1[i].name);
            const bool off_plane = r1[i].name == " H72" || r1[i].name == " H73" ||
                                   r1[i].name == " O4 " || r1[i].name == " HO4" ||
                                   r1[i].name == " H4 " || r1[i].name.substr(1, 2) == "HM";
            if (!off_plane) {
                EXPECT_NEAR(r1[i].z, 0.0, 0.0005) << l.c << r1[i].name;
            }
            // Undo each row's turn; row 2 is then row 1 with y and z negated.
            const double x1 = r1[i].x * std::cos(t1) + r1[i].y * std::sin(t1);
            const double y1 = -r1[i].x * std::sin(t1) + r1[i].y * std::cos(t1);
            const double x2 = r2[i].x * std::cos(t2) + r2[i].y * std::sin(t2);
            const double y2 = -r2[i].x * std::sin(t2) + r2[i].y * std::cos(t2);
            EXPECT_NEAR(x2, x1, 0.003) << l.c << r1[i].name;
            EXPECT_NEAR(y2, -y1, 0.003) << l.c << r1[i].name;
            EXPECT_NEAR(r2[i].z, -r1[i].z, 0.002) << l.c << r1[i].name;
        }
        if (l.c == 'T') {
            EXPECT_NEAR(atom_of(b.atoms, 1, " H72").z, 0.893, 0.001);
            EXPECT_NEAR(atom_of(b.atoms, 1, " H73").z, -0.893, 0.001);
            EXPECT_NEAR(atom_of(b.atoms, 2, " H72").z, -0.893, 0.001);
        }
        if (l.c == 'g' || l.c == 'a') {
            EXPECT_EQ(r1[6].name, " C7 ");
        }
    }
}

// Sequence block rules: a strand continued after "*" (the rest of that line is
// ignored but echoed), and strands laid out one after the other.
TEST(TembrilSequence, ContinuedStrandAndEcho) {
    ScratchDir dir;
    std::vector<std::string> l = {
        title("continued"), control(2, 0, 1, 0, 2, 0, 0), "GG*junk", "C", "GCC", counts(3, 1, 0)};
    for (int j = 1; j <= 3; ++j) append(l, pair_block({3.4, 36, 0, 0, 0, 0}));
    Built b = build(dir, l);
    ASSERT_GE(b.listing.size(), 6u);
    EXPECT_EQ(b.listing[2], A("GG*junk", 76));
    EXPECT_EQ(b.listing[3], A("C", 76));
    EXPECT_EQ(b.listing[4], A("GCC", 76));
    // Residues 1-3 G G C (strand 1), 4-6 G C C (strand 2).
    const std::vector<std::string> names = {"GUA ", "GUA ", "CYT ", "GUA ", "CYT ", "CYT "};
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(atom_of(b.atoms, r, " C2 ").residue, names[r - 1]);
}

// A series of three structures: the ramps evaluated per structure in the listing
// and one file per structure.
TEST(TembrilSeries, RampsAndNumberedFiles) {
    ScratchDir dir;
    std::vector<std::string> l = {title("series"), control(2, 0, 1, 0, 2, 0, 0), "GA", "TC",
                                  counts(2, 3, 0)};
    // Per pair: flags of P1 and P2; ramps V1 -> V2 over structures 1..3 (E1 = 3).
    const std::string flags = "11" + std::string(16, '0');
    for (int j = 1; j <= 2; ++j) {
        l.push_back(flags);
        l.push_back(F(3.0, 7, 2) + F(3.6, 7, 2));
        l.push_back(X(7) + I(3, 7));
        l.push_back(F(30.0, 7, 2) + F(36.0, 7, 2));
        l.push_back(X(7) + I(3, 7));
    }
    Built b = build(dir, l, "data001.pdb");
    std::vector<std::string> expected = {A(title("series"), 80), control(2, 0, 1, 0, 2, 0, 0),
                                         A("GA", 76), A("TC", 76)};
    for (int st = 1; st <= 3; ++st) {
        expected.push_back("");
        expected.push_back("Data for Structure:" + I(st, 4));
        // Structure st of a ramp from V1 over three structures: V1 + st (V2 - V1) / 3.
        const double rise = 3.0 + st * 0.2, twist = 30.0 + st * 2.0;
        for (int j = 1; j <= 2; ++j)
            append(expected, pair_listing(j, {rise, twist, 0, 0, 0, 0}, 1, 0, {0, 0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(dir.read("data.add"), crlf(expected));
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"data.add", "data.in", "data001.pdb",
                                                     "data002.pdb", "data003.pdb"}));
    // Structure 3: pair 2 stands 3.6 above pair 1 along the common axis.
    std::vector<PdbAtom> s3 = read_atoms(dir, "data003.pdb");
    EXPECT_NEAR(atom_of(s3, 2, " N1 ").z - atom_of(s3, 1, " N1 ").z, 3.6, 0.002);
}

// A series in axis mode 2: the axis-change table of each pair with its summary,
// and an axis opened by the table of pair 3 for structure 2 (an axis change after
// pair 2, listed with the origin of the new axis and the tip of its z axis).
TEST(TembrilSeries, AxisChangeTableSummaryAndNewAxis) {
    ScratchDir dir;
    std::vector<std::string> l = {title("axes"), control(2, 0, 2, 0, 2, 0, 0), "GGG", "CCC",
                                  counts(3, 2, 0)};
    const std::string flags = "11" + std::string(16, '0');
    auto ramps = [&] {
        l.push_back(F(3.4, 7, 2) + F(3.4, 7, 2));
        l.push_back(X(7) + I(2, 7));
        l.push_back(F(36.0, 7, 2) + F(36.0, 7, 2));
        l.push_back(X(7) + I(2, 7));
    };
    // Pair 1: structure 1 local (l), structure 2 global (g).
    l.push_back(flags);
    l.push_back(I(1, 4) + "l" + I(2, 4) + "g");
    ramps();
    // Pair 2: both global.
    l.push_back(flags);
    l.push_back(I(1, 4) + "g");
    ramps();
    // Pair 3: both global; from structure 2 on a new axis (1.5, 0, 0, 0) after pair 2.
    l.push_back(flags);
    l.push_back(I(1, 4) + "g" + I(-2, 4) + "g");
    l.push_back(six({1.5, 0, 0, 0}).substr(0, 28));
    ramps();
    Built b = build(dir, l, "data002.pdb");
    std::vector<std::string> expected = {A(title("axes"), 80),   control(2, 0, 2, 0, 2, 0, 0),
                                         A("GGG", 76),           A("CCC", 76),
                                         "axis change summary:", I(1, 3) + X(2) + "01",
                                         I(2, 3) + X(2) + "11",  I(3, 3) + X(2) + "11"};
    const std::vector<double> zero = {0, 0, 0, 0, 0, 0}, step = {3.4, 36, 0, 0, 0, 0};
    for (int st = 1; st <= 2; ++st) {
        expected.push_back("");
        expected.push_back("Data for Structure:" + I(st, 4));
        append(expected, pair_listing(1, step, st == 1 ? 0 : 1, 0, zero, zero));
        append(expected, pair_listing(2, step, 1, st == 2 ? 1 : 0, zero, zero));
        if (st == 2) {
            // Pair 2 of structure 2 sits at twist 72 and rise 6.8 about the axis of
            // pair 1; the new axis adds the shift 1.5 along the twisted x direction.
            const double t = 72 * kPi / 180;
            const double ox = 1.5 * std::cos(t), oy = 1.5 * std::sin(t), oz = 6.8;
            expected.push_back(" axis change" + X(32) + "new axis" + X(1) + F(ox, 7, 1) +
                               F(oy, 7, 1) + F(oz, 7, 1));
            expected.push_back(six({0, 0, 1.5, 0, 0, 0}) + X(4) + "vector" + X(1) + F(ox, 7, 1) +
                               F(oy, 7, 1) + F(oz + 1.0, 7, 1));
        }
        append(expected, pair_listing(3, step, 1, 0, zero, zero));
    }
    EXPECT_EQ(dir.read("data.add"), crlf(expected));
    // After the axis change pair 3 continues from the new axis: its N1 is 3.4
    // above the new origin along z and shifted with it.
    std::vector<PdbAtom> s2 = read_atoms(dir, "data002.pdb");
    EXPECT_NEAR(atom_of(s2, 3, " N1 ").z, 6.8 + 3.4, 0.002);
}

// The sliding window over two 12-base strands with 10 pairs: windows 1, 2, 3 from
// start 1, their letters in the listing; start 5 gives one window reaching past
// the first strand.
TEST(TembrilWindow, WindowsAndTheirLetters) {
    const std::string s1 = "GATCCGATTAGC", s2 = "GCTAATCGGATC";
    const std::string all = s1 + s2;  // positions 1..24
    struct Case {
        int start;
        std::vector<int> windows;
    };
    auto numbered = [](int w) {
        std::string n = std::to_string(w);
        return "data" + std::string(3 - n.size(), '0') + n + ".pdb";
    };
    for (const Case& c : {Case{1, {1, 2, 3}}, Case{2, {2, 3}}, Case{5, {5}}}) {
        ScratchDir dir;
        Duplex d{s1, s2};
        d.nbp = 10;
        d.flwin = c.start;
        d.step = {3.38, 36, 0, 0, 0, 0};
        Built b = build(dir, d.data_in());
        std::vector<std::string> expected = {
            A(title("duplex"), 80),   control(2, 0, 1, 0, 2, 0, c.start), A(s1, 76), A(s2, 76), "",
            "Data for Structure:   1"};
        std::vector<std::string> files = {"data.add", "data.in"};
        for (int w : c.windows) {
            // Strand 1 of window w: positions w..w+9; strand 2: 24-10-w+2 .. 24-w+1.
            expected.push_back(all.substr(w - 1, 10));
            expected.push_back(all.substr(24 - 10 - w + 1, 10));
            for (int j = 1; j <= 10; ++j)
                append(expected,
                       pair_listing(j, d.step, 1, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
            files.push_back(numbered(w));
        }
        EXPECT_EQ(dir.read("data.add"), crlf(expected)) << "start " << c.start;
        std::sort(files.begin(), files.end());
        EXPECT_EQ(dir.files(), files);
        // The last window's file holds its letters: residue 1 is all[w - 1].
        const int w = c.windows.back();
        std::vector<PdbAtom> atoms = read_atoms(dir, numbered(w));
        const char first = all[w - 1];
        const std::map<char, std::string> names = {
            {'G', "GUA "}, {'A', "ADE "}, {'T', "THY "}, {'C', "CYT "}};
        EXPECT_EQ(atom_of(atoms, 1, " C2 ").residue, names.at(first));
        EXPECT_EQ(atom_of(atoms, 20, " C2 ").residue, names.at(all[24 - w]));
    }
}

// Error stops: one line on the error output, the message number as the status,
// and files already written left as they are.
struct ErrorCase {
    const char* what;
    std::vector<std::string> data_in;
    std::vector<std::pair<std::string, std::string>> files;  // present before the run
    int status;
    std::string message;  // text after "severe (N): "; "@name" is replaced by its full path
};

class TembrilErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TembrilErrors, OneLineAndTheMessageNumber) {
    const ErrorCase& c = GetParam();
    ScratchDir dir;
    for (const auto& f : c.files) dir.write(f.first, f.second);
    RunResult r = run_job(dir, c.data_in);
    std::string message = c.message;
    size_t at = message.find('@');
    if (at != std::string::npos)
        message = message.substr(0, at) + full(dir, message.substr(at + 1));
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err, "severe (" + std::to_string(c.status) + "): " + message + "\n") << c.what;
    for (const auto& f : c.files) EXPECT_EQ(dir.read(f.first), f.second) << c.what;
}

std::vector<std::string> one_pair_with_step(const std::string& step) {
    return {title("error"),
            control(2, 0, 1, 0, 2, 0, 0),
            "G",
            "C",
            counts(1, 1, 0),
            "pair",
            step,
            six({0, 0, 0, 0, 0, 0}),
            six({0, 0, 0, 0, 0, 0})};
}

std::vector<std::string> read_pairing_table(int nbp) {
    std::vector<std::string> l = {title("pairs"), control(2, 0, 1, 0, 0, 0, 0), "G", "C",
                                  counts(nbp, 1, 0)};
    const int groups = (nbp + 24) / 25;
    for (int g = 0; g < 2 * groups; ++g) l.push_back(std::string(75, ' '));
    return l;
}

std::vector<std::string> series_without_final_end() {
    return {title("ramp"),
            control(2, 0, 1, 0, 2, 0, 0),
            "G",
            "C",
            counts(1, 3, 0),
            "1" + std::string(17, '0'),
            F(3.0, 7, 2) + F(3.6, 7, 2),
            X(7) + I(2, 7)};
}

std::vector<std::string> with_ligand(const std::string& file) {
    std::vector<std::string> l = one_pair_with_step(step_line({3.4, 36, 0, 0, 0, 0}, 1, 0));
    l[4] = counts(1, 1, 1);
    l.push_back(A(file, 20) + I(1, 4) + I(1, 2));
    l.push_back(six({0, 0, 0, 0, 0, 0}));
    return l;
}

// A series in window mode names its files by the structure: the second window
// of structure 1 meets the file of the first.
std::vector<std::string> series_with_window() {
    return {title("clash"),       control(2, 0, 1, 0, 2, 0, 1), "GGG", "CCC", counts(2, 2, 0),
            std::string(18, '0'), std::string(18, '0')};
}

// A mode 2 entry whose header names an atom that residue 1 lacks.
std::vector<std::string> mode_two_on_missing_atom() {
    std::vector<std::string> l = one_pair_with_step(step_line({3.4, 36, 0, 0, 0, 0}, 1, 0));
    l[4] = counts(1, 1, 1);
    l.push_back(A("res.dat", 20) + I(1, 4) + I(2, 2));
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, TembrilErrors,
    ::testing::Values(
        ErrorCase{"letter in a step value",
                  one_pair_with_step("   3.4x  36.00   0.00   0.00   0.00   0.00 1 0"),
                  {},
                  64,
                  "input conversion error, unit 1, file @data.in"},
        ErrorCase{"parameter block cut short",
                  {title("short"), control(2, 0, 1, 0, 2, 0, 0), "G", "C", counts(1, 1, 0), "pair"},
                  {},
                  24,
                  "end-of-file during read, unit 1, file @data.in"},
        ErrorCase{"read pairing table of 40 groups",
                  read_pairing_table(976),
                  {},
                  161,
                  "Program Exception - array bounds exceeded"},
        ErrorCase{"generated pairing table past 999 pairs",
                  {title("pairs"), control(2, 0, 1, 0, 2, 0, 0), "G", "C", counts(1000, 1, 0)},
                  {},
                  161,
                  "Program Exception - array bounds exceeded"},
        ErrorCase{"existing structure file",
                  one_pair_with_step(step_line({3.4, 36, 0, 0, 0, 0}, 1, 0)),
                  {{"data.pdb", "an earlier structure\n"}},
                  10,
                  "cannot overwrite existing file, unit 2, file @data.pdb"},
        ErrorCase{"missing ligand file",
                  with_ligand("nolig.dat"),
                  {},
                  29,
                  "file not found, unit 7, file @nolig.dat"},
        ErrorCase{"series in window mode",
                  series_with_window(),
                  {},
                  10,
                  "cannot overwrite existing file, unit 2, file @data001.pdb"},
        ErrorCase{"mode 2 on an atom the residue lacks",
                  mode_two_on_missing_atom(),
                  {{"res.dat", crlf({I(1, 6) + X(1) + "RES " + I(0, 2) + X(6) + " P   C1' O5'",
                                     X(6) + " X1 " + I(3, 6) + I(2, 6) + I(1, 6) + F(1.5, 8, 2) +
                                         F(109.5, 8, 2) + F(180.0, 8, 2)})}},
                  161,
                  "Program Exception - array bounds exceeded"},
        // A molecule file must give every atom line a slot of its own within
        // its atom count, and at least one atom line.
        ErrorCase{"molecule file with two atoms in one slot",
                  mode_two_on_missing_atom(),
                  {{"res.dat",
                    crlf({I(2, 6) + X(1) + "RES " + I(0, 2) + X(6) + " P   C1' O5'",
                          X(6) + " X1 " + I(3, 6) + I(2, 6) + I(1, 6) + F(1.5, 8, 2) +
                              F(109.5, 8, 2) + F(180.0, 8, 2) + X(5) + A("", 4) + I(0, 6) + I(2, 6),
                          X(6) + " X2 " + I(4, 6) + I(3, 6) + I(2, 6) + F(1.5, 8, 2) +
                              F(109.5, 8, 2) + F(180.0, 8, 2) + X(5) + A("", 4) + I(0, 6) +
                              I(2, 6)})}},
                  64,
                  "input conversion error, unit 7, file @res.dat"},
        ErrorCase{
            "molecule file of -9999 atoms",
            mode_two_on_missing_atom(),
            {{"res.dat", crlf({I(-9999, 6) + X(1) + "RES " + I(0, 2) + X(6) + " P   C1' O5'"})}},
            64,
            "input conversion error, unit 7, file @res.dat"},
        ErrorCase{"ramp without an end at the last structure",
                  series_without_final_end(),
                  {},
                  64,
                  "input conversion error, unit 1, file @data.in"}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return "case" + std::to_string(i.index); });

}  // namespace

namespace {

using namespace tembriltest;

// An axis change requested on the step line of a single structure (FLAXIS 0):
// based on the pair itself (unit 0) the new axis is the pair's own step frame;
// based on unit 1, whose saved step values stay 0 with step frames, it is the
// reference frame itself.
TEST(TembrilAxisChange, SingleStructureAxisChangeLines) {
    for (int unit : {0, 1}) {
        ScratchDir dir;
        const std::vector<double> step = {3.4, 36, 0, 0, 0, 0}, zero = {0, 0, 0, 0, 0, 0};
        std::vector<std::string> l = {title("axis"), control(2, 0, 0, 0, 2, 0, 0), "GGG", "CCC",
                                      counts(3, 1, 0)};
        append(l, pair_block(step));
        append(l, pair_block(step, zero, zero, 0, 1));
        l.push_back("axis change values");
        l.push_back(six(zero) + I(unit, 4));
        append(l, pair_block(step));
        RunResult r = run_job(dir, l);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {
            A(title("axis"), 80),     control(2, 0, 0, 0, 2, 0, 0), A("GGG", 76), A("CCC", 76), "",
            "Data for Structure:   1"};
        append(expected, pair_listing(1, step, 0, 0, zero, zero));
        append(expected, pair_listing(2, step, 0, 1, zero, zero));
        // Pair 2's step frame lies two steps up the z axis; unit 1's is the origin.
        const double oz = unit == 0 ? 6.8 : 0.0;
        const std::string origin = F(0, 7, 1) + F(0, 7, 1) + F(oz, 7, 1);
        if (unit == 0)
            expected.push_back(" axis change" + X(32) + "new axis" + X(1) + origin);
        else
            expected.push_back(" axis change based on unit" + I(unit, 4) + X(15) + "new axis" +
                               X(1) + origin);
        expected.push_back(six(zero) + X(4) + "vector" + X(1) + F(0, 7, 1) + F(0, 7, 1) +
                           F(oz + 1, 7, 1));
        append(expected, pair_listing(3, step, 0, 0, zero, zero));
        EXPECT_EQ(dir.read("data.add"), crlf(expected)) << "unit " << unit;
        // Pair 3 continues one step above the new axis.
        std::vector<PdbAtom> atoms = read_atoms(dir, "data.pdb");
        EXPECT_NEAR(atom_of(atoms, 3, " N1 ").z, oz + 3.4, 0.002) << "unit " << unit;
    }
}

}  // namespace

namespace {

using namespace tembriltest;

// A triplex pair read from a four-row pairing table: the third base (G on the G of
// row 1, type 0, built-in values) stands with its anchor N1 7.5 from the pair
// centre in the base plane, with no in-pair shift or turn of its own.
TEST(TembrilTriplex, ThirdBaseAnchoredOnItsPartner) {
    ScratchDir dir;
    std::vector<std::string> l = {title("triplex"),
                                  control(3, 0, 1, 0, 1, 0, 0),
                                  "G",
                                  "C",
                                  "G",
                                  counts(1, 1, 0),
                                  I(1, 3),
                                  I(2, 3),
                                  I(3, 3),
                                  I(0, 3)};
    append(l, pair_block({0, 0, 0, 0, 0, 0}));
    l.push_back(X(3) + I(1, 2) + I(0, 2) + I(0, 2) + F(0, 5, 2) + F(0, 7, 2) + F(0, 7, 2));
    RunResult r = run_job(dir, l);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<PdbAtom> atoms = read_atoms(dir, "data.pdb");
    ASSERT_EQ(atoms.size(), 15u + 12u + 15u);
    const PdbAtom& n1 = atom_of(atoms, 3, " N1 ");
    EXPECT_NEAR(std::hypot(n1.x, n1.y, n1.z), 7.5, 0.002);
    EXPECT_NEAR(n1.z, 0.0, 0.001);
    EXPECT_EQ(n1.residue, "GUA ");
    // The listing holds the three sequence lines and the pair's four lines only.
    std::vector<std::string> expected = {A(title("triplex"), 80),
                                         control(3, 0, 1, 0, 1, 0, 0),
                                         A("G", 76),
                                         A("C", 76),
                                         A("G", 76),
                                         "",
                                         "Data for Structure:   1"};
    append(expected,
           pair_listing(1, {0, 0, 0, 0, 0, 0}, 1, 0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dir.read("data.add"), crlf(expected));
}

}  // namespace

namespace {

using namespace tembriltest;

// The other forms of the parameter blocks: F12.7 lines (FLPREC 1), a series whose
// pairs have no flagged parameter (the flag line alone), and NSTRUC 0 (blocks read
// in series form, nothing built, a normal stop).
TEST(TembrilParameterForms, PrecisionLinesAndEmptySeries) {
    {
        ScratchDir dir;
        auto f12 = [](const std::vector<double>& v) {
            std::string s;
            for (double x : v) s += F(x, 12, 7);
            return s;
        };
        const std::vector<double> step = {3.3812345, 35.9876543, 0.1234567, -0.25, 1.5, -2.004};
        const std::vector<double> b1 = {1, 2, 3, 0.4, 0.5, 0.6},
                                  b2 = {-1, -2, -3, -0.4, -0.5, -0.6};
        std::vector<std::string> l = {
            title("precise"), control(2, 0, 1, 0, 2, 1, 0),  "G",     "C",    counts(1, 1, 0),
            "pair",           f12(step) + I(1, 2) + I(0, 2), f12(b1), f12(b2)};
        RunResult r = run_job(dir, l);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {
            A(title("precise"), 80),  control(2, 0, 1, 0, 2, 1, 0), A("G", 76), A("C", 76), "",
            "Data for Structure:   1"};
        append(expected, pair_listing(1, step, 1, 0, b1, b2));
        EXPECT_EQ(dir.read("data.add"), crlf(expected));
        EXPECT_TRUE(dir.exists("data.pdb"));
    }
    for (int nstruc : {2, 0}) {
        ScratchDir dir;
        std::vector<std::string> l = {
            title("series"),      control(2, 0, 1, 0, 2, 0, 0), "GG", "CC", counts(2, nstruc, 0),
            std::string(18, '0'), std::string(18, '0')};
        RunResult r = run_job(dir, l);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> expected = {A(title("series"), 80), control(2, 0, 1, 0, 2, 0, 0),
                                             A("GG", 76), A("CC", 76)};
        std::vector<std::string> files = {"data.add", "data.in"};
        const std::vector<double> zero = {0, 0, 0, 0, 0, 0};
        for (int st = 1; st <= nstruc; ++st) {
            expected.push_back("");
            expected.push_back("Data for Structure:" + I(st, 4));
            for (int j = 1; j <= 2; ++j) append(expected, pair_listing(j, zero, 1, 0, zero, zero));
            files.push_back("data00" + std::to_string(st) + ".pdb");
        }
        EXPECT_EQ(dir.read("data.add"), crlf(expected)) << nstruc;
        EXPECT_EQ(dir.files(), files) << nstruc;
    }
}

}  // namespace

namespace {

using namespace tembriltest;

// Axis modes read per pair (FLAXIS 2) with rise 3.4 and twist 36 only: each pair
// lands at a whole number of steps up the common axis, which the chaining of step
// frames and axis frames decides. Pair j at level L has the coordinates of pair L
// of a common-axis run.
TEST(TembrilGeometry, MixedAxisModesChainThePairs) {
    struct Case {
        std::string modes;
        std::vector<int> level;
    };
    const std::vector<Case> cases = {
        {"00111", {1, 2, 3, 4, 5}},  // mode 1 pairs after mode 0 pairs accumulate from them
        {"0111", {1, 2, 3, 4}},
        {"10", {1, 1}},  // after a mode 1 pair the step frame is the reference frame
        {"101", {1, 1, 2}},
        {"00000", {1, 2, 3, 4, 5}}};
    const std::vector<double> step = {3.4, 36, 0, 0, 0, 0}, zero = {0, 0, 0, 0, 0, 0};
    auto job = [&](int flaxis, const std::string& modes) {
        const int n = static_cast<int>(modes.size());
        std::vector<std::string> l = {title("modes"), control(2, 0, flaxis, 0, 2, 0, 0),
                                      std::string(n, 'G'), std::string(n, 'C'), counts(n, 1, 0)};
        for (char m : modes) append(l, pair_block(step, zero, zero, m - '0', 0));
        return l;
    };
    ScratchDir ref_dir;
    ASSERT_EQ(run_job(ref_dir, job(1, "11111")).status, 0);
    const std::vector<PdbAtom> ref = read_atoms(ref_dir, "data.pdb");
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult r = run_job(dir, job(2, c.modes));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<PdbAtom> atoms = read_atoms(dir, "data.pdb");
        const int n = static_cast<int>(c.modes.size());
        for (int j = 1; j <= n; ++j) {
            const int level = c.level[j - 1];
            // Strand 1 residue j and strand 2 residue 2n + 1 - j; in the reference
            // run of five pairs the same pair is residues level and 11 - level.
            for (const char* name : {" N1 ", " O6 ", " N9 "}) {
                const PdbAtom& a = atom_of(atoms, j, name);
                const PdbAtom& e = atom_of(ref, level, name);
                EXPECT_NEAR(dist(a, e), 0.0, 0.003) << c.modes << " pair " << j << name;
            }
            for (const char* name : {" N3 ", " N4 ", " O2 "}) {
                const PdbAtom& a = atom_of(atoms, 2 * n + 1 - j, name);
                const PdbAtom& e = atom_of(ref, 11 - level, name);
                EXPECT_NEAR(dist(a, e), 0.0, 0.003) << c.modes << " pair " << j << name;
            }
        }
    }
}

}  // namespace
