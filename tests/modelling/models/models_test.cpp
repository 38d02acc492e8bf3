// Model assembly: kept chains of a small built duplex turned into full models,
// measured on the written model files against the frame templates, with the
// torsion tables of the listing and the model file names.
#include "modelling/models/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modelling/data_in.h"
#include "modelling/input/assembly.h"
#include "modelling/input/pair_params.h"
#include "modelling/input/sequence.h"
#include "modelling/models/model_file_fixture.h"
#include "modelling/stages.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "support/record_fields.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::angle;
using testfixture::distance;
using testfixture::ModelAtom;
using testfixture::ModelFile;
using testfixture::torsion;
using testfixture::torsion_gap;
using testsupport::InDir;
using testsupport::lines_of;
using testsupport::ScratchDir;

using testsupport::fields::F;
using testsupport::fields::I;

// One conformer on the test grid: T5 step 30, T6 step 20, T7..T12 step 30, no
// offsets (N5 12, N6 18, N7..N12 12).
struct Conformer {
    int t5, t6, t7, t8, t9, t10, t11, t12;
    int pair_index() const { return (t5 / 30) * 18 + t6 / 20 + 1; }
    int angle_step() const { return t7 / 30 + 1; }
    int backbone_code() const {
        return 1 + (t8 / 30) * 20736 + (t9 / 30) * 1728 + (t10 / 30) * 144 + (t11 / 30) * 12 +
               t12 / 30;
    }
};
constexpr Conformer kSolution1{240, 140, 90, 30, 270, 300, 210, 270};
constexpr Conformer kSolution2{210, 140, 120, 60, 270, 300, 180, 240};

// A duplex of two strands built by the input stage ("GAC" with "GTC", rise 3.38,
// twist 36), a listing in a scratch folder, and two solutions per residue that the
// kept chains of model 1 and model 2 take.
struct Duplex {
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    ScratchDir dir;
    rt::StringSource data;
    rt::OutputFile listing;
    modelling::JobFiles job;
    std::size_t input_lines = 0;

    static std::string data_in(const std::string& s1, const std::string& s2) {
        std::string t =
            s1 + "\n" + s2 + "\n" + I(static_cast<int>(s1.size()), 4) + I(1, 4) + I(0, 4) + "\n";
        for (std::size_t j = 1; j <= s1.size(); ++j) {
            t += "pair" + I(static_cast<int>(j), 3) + "\n";
            // Rise 3.38 and twist 36 (P1, P2), axis mode 1; both bases unmoved.
            t += F(3.38, 7, 2) + F(36.0, 7, 2) + std::string(4 * 7, ' ') + I(1, 2) + I(0, 2) + "\n";
            t += "\n\n";
        }
        return t;
    }

    explicit Duplex(const std::string& s1 = "GAC", const std::string& s2 = "GTC")
        : data(data_in(s1, s2)), listing(4, dir.file("data.add")), job(data, listing) {
        s.atoms.NSTRND = 2;
        s.run.FLAXIS = 1;
        s.run.FLBB = 1;
        s.run.FLPAIR = 2;
        s.atoms.RESFST(1) = 1;
        modelling::read_sequence_block(s, job);
        modelling::read_pairing(s, job);
        modelling::read_pair_parameters(s, job);
        s.run.ISTRUC = 1;
        modelling::assemble_pairs(s, job);
        s.atoms.NATOM = s.atoms.NATOMSEQ;
        input_lines = listed().size();
        // Backbone settings of the test grid.
        const int steps[8] = {30, 20, 30, 30, 30, 30, 30, 30};
        for (int k = 1; k <= 8; ++k) s.bb.GRDSTP(k) = steps[k - 1];
        s.bb.N5 = 12;
        s.bb.N6 = 18;
        s.bb.N56 = 216;
        s.bb.N7 = 12;
        s.bb.NBLK = 12;
        s.bb.NOUT = 1;
        s.bb.FLCHEM = 0;
        s.run.NMODEL = 2;
        s.pp.NSTRUC = 1;
        for (int P = 1; P <= s.atoms.NRES; ++P) {
            s.seq.BBCHEM(P) = "D";
            s.seq.BASKND(P) = 2;
            set_solution(P, 1, kSolution1, 0.5f * P);
            set_solution(P, 2, kSolution2, 1.25f * P);
        }
        int first = 1;
        for (int strand = 1; strand <= 2; ++strand) {
            const int last = first + s.atoms.STRLEN(strand) - 1;
            float total1 = 0.0f, total2 = 0.0f;
            for (int P = first; P <= last; ++P) {
                s.trk.CHNSOL(strand, P, 1) = 1;
                s.trk.CHNSOL(strand, P, 2) = 2;
                total1 += s.sol.SOLSCR(P, 1);
                total2 += s.sol.SOLSCR(P, 2);
            }
            s.trk.CHNSCR(strand, 1) = total1;
            s.trk.CHNSCR(strand, 2) = total2;
            first = last + 1;
        }
    }

    void set_solution(int P, int j, const Conformer& c, float score) {
        s.sol.SOLSUG(P, j) = c.pair_index();
        s.sol.SOLV2(P, j) = c.angle_step();
        s.sol.SOLLIB(P, j) = c.backbone_code();
        s.sol.SOLSCR(P, j) = score;
        s.sol.SOLCNT(P) = 2;
    }

    std::vector<std::string> listed() {
        listing.flush();
        std::vector<std::string> l = lines_of(dir.read("data.add"));
        if (!l.empty() && l.back().empty()) l.pop_back();
        return l;
    }
    // The listing lines the model stage wrote.
    std::vector<std::string> model_lines() {
        std::vector<std::string> l = listed();
        return std::vector<std::string>(l.begin() + static_cast<long>(input_lines), l.end());
    }
    void run_stage() {
        InDir in(dir);
        modelling::model_stage(s, job);
    }
    // Base atom names of residue P in structure order.
    std::vector<std::string> base_names(int P) const {
        std::vector<std::string> n;
        for (int i = s.atoms.RESFST(P); i <= s.atoms.RESLST(P); ++i)
            n.push_back(s.atoms.STRNAM(i).str());
        return n;
    }
};

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sugar-side atoms of a model residue (after its base atoms), by chemistry.
const std::vector<std::string> kPhosphate = {" P  ", " O5'", " C5'", " C4'", " O1'",
                                             " OA ", " OB ", "1H5'", "2H5'", " H4'"};
const std::vector<std::string> kFivePrime = {" O1'", " C4'", " C5'", " O5'",
                                             " H4'", "1H5'", "2H5'", " H5T"};
const std::vector<std::string> kDnaSugar = {" C1'", " C2'", " C3'", " O3'",
                                            " H1'", "1H2'", "2H2'", " H3'"};
const std::vector<std::string> kRnaSugar = {" C1'", " C2'", " C3'", " O3'", " H1'",
                                            "1H2'", " O2'", " H3'", "2HO'"};
const std::vector<std::string> kMeoSugar = {" C1'", " C2'", " C3'", " O3'", " H1'", "1H2'",
                                            " O2'", " H3'", " C1M", " H1M", " H2M", " H3M"};

// The atom names of residue P of a strand FIRST..LAST with sugar atoms `sugar`.
std::vector<std::string> expected_names(const Duplex& d, int P, int FIRST, int LAST,
                                        const std::vector<std::string>& sugar) {
    std::vector<std::string> n = d.base_names(P);
    if (P > FIRST) n = concat(n, kPhosphate);
    n = concat(n, sugar);
    if (P == FIRST) n = concat(n, kFivePrime);
    if (P == LAST) n.push_back(" H3T");
    return n;
}

// A bond of the templates: atom a of residue ra to atom b of residue rb.
struct Bond {
    int ra;
    const char* a;
    int rb;
    const char* b;
    double length;
};
struct Angle {
    int ra;
    const char* a;
    int rb;
    const char* b;
    int rc;
    const char* c;
    double degrees;
};

void expect_bonds(const ModelFile& m, const std::vector<Bond>& bonds) {
    for (const Bond& b : bonds)
        EXPECT_NEAR(distance(m.at(b.ra, b.a), m.at(b.rb, b.b)), b.length, 0.004)
            << b.a << " " << b.ra << " - " << b.b << " " << b.rb;
}

void expect_angles(const ModelFile& m, const std::vector<Angle>& angles) {
    for (const Angle& g : angles)
        EXPECT_NEAR(angle(m.at(g.ra, g.a), m.at(g.rb, g.b), m.at(g.rc, g.c)), g.degrees, 0.3)
            << g.a << "-" << g.b << "-" << g.c << " at residue " << g.rb;
}

// Torsion-table rows: I3, 8F6.1, 3X, F7.2, I5 and for the last residue
// I3, 2F6.1, 36X, 3X, F7.2, I5.
std::string torsion_row(int P, const Conformer& c, double score, int sol) {
    std::string r = I(P, 3);
    for (int t : {c.t5, c.t6, c.t7, c.t8, c.t9, c.t10, c.t11, c.t12}) r += F(t, 6, 1);
    return r + "   " + F(score, 7, 2) + I(sol, 5);
}
std::string last_row(int P, double t5, double t6, double score, int sol) {
    return I(P, 3) + F(t5, 6, 1) + F(t6, 6, 1) + std::string(36, ' ') + "   " + F(score, 7, 2) +
           I(sol, 5);
}
const std::string kHeading = "    (chi) (v1)  (v2)  (eps)  zeta alpha beta (gam)";
std::string strand_line(int s, int k, double score) {
    return "Strand " + I(s, 2) + "    Solution " + I(k, 3) + "    Score " + F(score, 8, 2);
}

// Model 1 of the DNA duplex: atoms, names, numbering, chains and the geometry of
// every template bond of the sugars and the phosphate between them.
TEST(ModelAssembly, DnaDuplexAtomsNamesAndGeometry) {
    Duplex d;
    d.s.bb.NOUT = 1;
    d.run_stage();
    ModelFile m(d.dir.read("data001.pdb"));
    const char* names[] = {"DG5 ", "DA  ", "DC3 ", "DG5 ", "DT  ", "DC3 "};
    for (int P = 1; P <= 6; ++P) {
        const int FIRST = P <= 3 ? 1 : 4, LAST = FIRST + 2;
        EXPECT_EQ(m.names(P), expected_names(d, P, FIRST, LAST, kDnaSugar)) << P;
        for (const ModelAtom& a : m.atoms) {
            if (a.resno != P) continue;
            EXPECT_EQ(a.res, names[P - 1]) << P << a.name;
            EXPECT_EQ(a.chain, P <= 3 ? 'A' : 'B');
        }
    }
    // Serial numbers run from 1; a TER closes each strand after its " H3T".
    int serial = 0;
    std::vector<std::size_t> ters;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        if (m.lines[i] == "TER") {
            ters.push_back(i);
            EXPECT_EQ(m.lines[i - 1].substr(12, 4), " H3T");
            continue;
        }
        EXPECT_EQ(m.lines[i].substr(6, 5), I(++serial, 5));
    }
    EXPECT_EQ(ters.size(), 2u);
    EXPECT_EQ(ters.back(), m.lines.size() - 1);

    for (int P : {2, 5}) {  // interior residues, joined to both neighbours
        const int q = P - 1;
        const char* n = P == 2 ? " N9 " : " N1 ";  // A purine, T pyrimidine
        expect_bonds(m, {{P, n, P, " C1'", 1.49},
                         {P, " C1'", P, " C2'", 1.525},
                         {P, " C2'", P, " C3'", 1.525},
                         {P, " C3'", P, " O3'", 1.42},
                         {q, " O3'", P, " P  ", 1.60},
                         {P, " P  ", P, " O5'", 1.60},
                         {P, " O5'", P, " C5'", 1.44},
                         {P, " C5'", P, " C4'", 1.515},
                         {P, " C4'", P, " O1'", 1.42},
                         {P, " P  ", P, " OA ", 1.48},
                         {P, " P  ", P, " OB ", 1.48},
                         {P, " C1'", P, " H1'", 1.09},
                         {P, " C2'", P, "1H2'", 1.09},
                         {P, " C2'", P, "2H2'", 1.09},
                         {P, " C3'", P, " H3'", 1.09},
                         {P, " C5'", P, "1H5'", 1.09},
                         {P, " C5'", P, "2H5'", 1.09},
                         {P, " C4'", P, " H4'", 1.09}});
        expect_angles(m, {{P, n, P, " C1'", P, " C2'", 113.7},
                          {P, " C1'", P, " C2'", P, " C3'", 102.4},
                          {P, " C2'", P, " C3'", P, " O3'", 109.2},
                          {q, " C3'", q, " O3'", P, " P  ", 119.0},
                          {q, " O3'", P, " P  ", P, " O5'", 101.5},
                          {P, " P  ", P, " O5'", P, " C5'", 119.0},
                          {P, " O5'", P, " C5'", P, " C4'", 110.0},
                          {P, " C5'", P, " C4'", P, " O1'", 108.8}});
    }
    // The C1' angle of a searched residue: purine 127.5, pyrimidine 119.41.
    expect_angles(
        m, {{2, " C8 ", 2, " N9 ", 2, " C1'", 127.5}, {5, " C6 ", 5, " N1 ", 5, " C1'", 119.41}});
    // 5' end: ring oxygen, C4', C5', O5' and H5T of the first residue of each strand.
    for (int P : {1, 4}) {
        expect_bonds(m, {{P, " C1'", P, " O1'", 1.42},
                         {P, " C3'", P, " C4'", 1.525},
                         {P, " C4'", P, " C5'", 1.515},
                         {P, " C5'", P, " O5'", 1.44},
                         {P, " C4'", P, " H4'", 1.09},
                         {P, " C5'", P, "1H5'", 1.09},
                         {P, " O5'", P, " H5T", 0.96}});
        expect_angles(m, {{P, " C2'", P, " C1'", P, " O1'", 108.2},
                          {P, " C2'", P, " C3'", P, " C4'", 102.4},
                          {P, " O1'", P, " C4'", P, " C5'", 110.0},
                          {P, " O5'", P, " C5'", P, " C4'", 110.0},
                          {P, " C5'", P, " O5'", P, " H5T", 109.4}});
    }
    // 3' end: O3' and its hydrogen, on the C4' placed with the residue before.
    for (int P : {3, 6}) {
        expect_bonds(m, {{P, " C3'", P, " O3'", 1.42},
                         {P, " O3'", P, " H3T", 0.96},
                         {P, " C1'", P, " H1'", 1.09},
                         {P, " C3'", P, " H3'", 1.09}});
        expect_angles(m, {{P, " C3'", P, " O3'", P, " H3T", 109.4}});
        // O3' sits at Q + 120 from C4' about C2'-C3' (Q = C4'-C3'-C2'-C1').
        const double Q =
            torsion(m.at(P, " C4'"), m.at(P, " C3'"), m.at(P, " C2'"), m.at(P, " C1'"));
        const double o3 =
            torsion(m.at(P, " O3'"), m.at(P, " C3'"), m.at(P, " C2'"), m.at(P, " C1'"));
        EXPECT_LT(torsion_gap(o3, Q + 120.0), 0.5) << P;
    }
    // The chain's torsions measured back: chi, (v1) and (eps) of residue 2.
    const double chi = torsion(m.at(2, " C2'"), m.at(2, " C1'"), m.at(2, " N9 "), m.at(2, " C8 "));
    const double v1 = torsion(m.at(2, " C3'"), m.at(2, " C2'"), m.at(2, " C1'"), m.at(2, " N9 "));
    const double eps = torsion(m.at(3, " P  "), m.at(2, " O3'"), m.at(2, " C3'"), m.at(2, " C2'"));
    EXPECT_LT(torsion_gap(chi, kSolution1.t5), 0.5);
    EXPECT_LT(torsion_gap(v1, kSolution1.t6), 0.5);
    EXPECT_LT(torsion_gap(eps, kSolution1.t8), 0.5);
}

// NOUT 3 with chains for two models: listing and files of models 1 and 2, none
// for model 3; model 2 is built from the same bases and named like model 1.
TEST(ModelAssembly, ListingFilesAndSkippedModels) {
    Duplex d;
    d.s.bb.NOUT = 3;
    d.run_stage();
    std::vector<std::string> want;
    for (int model = 1; model <= 2; ++model) {
        const Conformer& c = model == 1 ? kSolution1 : kSolution2;
        const double per = model == 1 ? 0.5 : 1.25;
        want.push_back("Structure " + I(model, 3));
        for (int strand = 1; strand <= 2; ++strand) {
            const int FIRST = strand == 1 ? 1 : 4;
            want.push_back(strand_line(strand, model, d.s.trk.CHNSCR(strand, model)));
            want.push_back(kHeading);
            for (int P = FIRST; P < FIRST + 2; ++P)
                want.push_back(torsion_row(P, c, per * P, model));
            want.push_back(last_row(FIRST + 2, c.t5, c.t6, per * (FIRST + 2), model));
        }
    }
    EXPECT_EQ(d.model_lines(), want);
    EXPECT_TRUE(d.dir.exists("data001.pdb"));
    EXPECT_TRUE(d.dir.exists("data002.pdb"));
    EXPECT_FALSE(d.dir.exists("data003.pdb"));
    EXPECT_EQ(d.s.trk.MODCNT(1), 2);
    ModelFile m1(d.dir.read("data001.pdb")), m2(d.dir.read("data002.pdb"));
    ASSERT_EQ(m1.atoms.size(), m2.atoms.size());
    for (std::size_t i = 0; i < m1.atoms.size(); ++i) {
        EXPECT_EQ(m1.atoms[i].name, m2.atoms[i].name);
        EXPECT_EQ(m1.atoms[i].res, m2.atoms[i].res);
        EXPECT_EQ(m1.atoms[i].resno, m2.atoms[i].resno);
    }
    // Base atoms stay where the structure put them.
    const ModelAtom& n1 = m1.at(2, " N9 ");
    const ModelAtom& n2 = m2.at(2, " N9 ");
    EXPECT_EQ(n1.x, n2.x);
    EXPECT_EQ(n1.z, n2.z);
    // The structure's own atoms are restored after the last model.
    EXPECT_TRUE(d.s.atoms.STRRES(1) == "GUA ");
    EXPECT_EQ(d.s.atoms.ATMRES(d.s.atoms.RESFST(5)), 5);
}

// Atoms placed from a molecule entry follow every model in its file; they never
// disturb the structure that the next model is built from.
TEST(ModelAssembly, MoleculeAtomsFollowEveryModel) {
    Duplex d;
    d.s.bb.NOUT = 2;
    d.s.pp.NLIG = 1;
    d.s.mol.NLIGAT = 2;
    for (int i = 1; i <= 2; ++i) {
        d.s.mol.MOLNAM(i) = i == 1 ? " MG " : " O  ";
        d.s.mol.MOLRES(i) = "ION ";
        d.s.mol.MOLRNO(i) = 7;
        d.s.mol.MOLLIG(i) = 1;
        d.s.mol.MOLXYZ(i, 1) = 20.0f + i;
    }
    d.run_stage();
    ModelFile m1(d.dir.read("data001.pdb")), m2(d.dir.read("data002.pdb"));
    ASSERT_EQ(m1.atoms.size(), m2.atoms.size());
    for (const ModelFile* m : {&m1, &m2}) {
        const std::size_t n = m->atoms.size();
        ASSERT_GE(n, 2u);
        EXPECT_EQ(m->atoms[n - 2].name, " MG ");
        EXPECT_EQ(m->atoms[n - 1].name, " O  ");
        EXPECT_EQ(m->atoms[n - 1].resno, 7);
        EXPECT_EQ(m->atoms[n - 1].x, 22.0);
        // The molecule takes the letter after the strands' TER and one of its own.
        EXPECT_EQ(m->atoms[n - 1].chain, 'D');
    }
    for (std::size_t i = 0; i < m1.atoms.size(); ++i) {
        EXPECT_EQ(m1.atoms[i].name, m2.atoms[i].name);
        EXPECT_EQ(m1.atoms[i].res, m2.atoms[i].res);
        EXPECT_EQ(m1.atoms[i].resno, m2.atoms[i].resno);
    }
    EXPECT_EQ(m1.at(1, " N9 ").x, m2.at(1, " N9 ").x);
}

// No chain for any model: nothing listed, no file.
TEST(ModelAssembly, NoKeptChainNoModel) {
    Duplex d;
    d.s.bb.NOUT = 2;
    d.s.run.NMODEL = 0;
    d.run_stage();
    EXPECT_TRUE(d.model_lines().empty());
    EXPECT_FALSE(d.dir.exists("data001.pdb"));
}

// Standard residues: B-DNA and A-DNA torsions listed with the chain's score and
// solution number.
TEST(ModelAssembly, StandardResiduesListTheStandardSets) {
    Duplex d;
    d.s.seq.BASKND(1) = 1;
    d.s.seq.BASKND(2) = 4;
    d.run_stage();
    std::vector<std::string> l = d.model_lines();
    ASSERT_GE(l.size(), 6u);
    const double b[8] = {322.5, 144.5, 84.4, 41.6, 264.9, 313.2, 214.0, 279.1};
    const double a[8] = {266.5, 94.0, 158.0, 65.2, 310.9, 276.1, 207.9, 288.7};
    std::string r1 = I(1, 3), r2 = I(2, 3);
    for (int t = 0; t < 8; ++t) {
        r1 += F(b[t], 6, 1);
        r2 += F(a[t], 6, 1);
    }
    EXPECT_EQ(l[3], r1 + "   " + F(0.5, 7, 2) + I(1, 5));
    EXPECT_EQ(l[4], r2 + "   " + F(1.0, 7, 2) + I(1, 5));
    // The C1' angles of the standard kinds: purine B 128.3, A 128.8.
    ModelFile m(d.dir.read("data001.pdb"));
    expect_angles(
        m, {{1, " C8 ", 1, " N9 ", 1, " C1'", 128.3}, {2, " C8 ", 2, " N9 ", 2, " C1'", 128.8}});
}

// RNA and 2'-O-methyl: the chemistry's sugar atoms, with the first residue
// keeping its "2HO'" or methyl group before its 5'-terminal atoms.
TEST(ModelAssembly, RnaAndMethylChemistry) {
    struct Case {
        int flchem;
        const char* letters;  // BBCHEM of residues 1..6
        std::vector<const char*> res;
    };
    const Case cases[] = {
        {1, "DDDDDD", {"RG5 ", "RA  ", "RC3 ", "RG5 ", "RT  ", "RC3 "}},
        {2, "MMMDMD", {"MG5 ", "MA  ", "MC3 ", "DG5 ", "MT  ", "DC3 "}},
    };
    for (const Case& c : cases) {
        Duplex d;
        d.s.bb.FLCHEM = c.flchem;
        for (int P = 1; P <= 6; ++P) d.s.seq.BBCHEM(P) = std::string(1, c.letters[P - 1]);
        d.run_stage();
        ModelFile m(d.dir.read("data001.pdb"));
        for (int P = 1; P <= 6; ++P) {
            const int FIRST = P <= 3 ? 1 : 4, LAST = FIRST + 2;
            const char chem = c.flchem == 1 ? 'R' : c.letters[P - 1];
            const auto& sugar = chem == 'R' ? kRnaSugar : chem == 'M' ? kMeoSugar : kDnaSugar;
            EXPECT_EQ(m.names(P), expected_names(d, P, FIRST, LAST, sugar))
                << "FLCHEM " << c.flchem << " residue " << P;
            EXPECT_EQ(m.at(P, " C1'").res, c.res[P - 1]);
            if (chem == 'D') continue;
            expect_bonds(m, {{P, " C2'", P, " O2'", 1.42}});
            expect_angles(m, {{P, " C1'", P, " C2'", P, " O2'", 113.0}});
            if (chem == 'R') {
                // Interior "2HO'" at 0.96, the 3'-end one at 0.96 with angle 108.3.
                expect_bonds(m, {{P, " O2'", P, "2HO'", 0.96}});
                expect_angles(m, {{P, " C2'", P, " O2'", P, "2HO'", P == LAST ? 108.3 : 109.4}});
            } else {
                expect_bonds(m, {{P, " O2'", P, " C1M", 1.42}, {P, " C1M", P, " H1M", 1.09}});
                expect_angles(m, {{P, " C2'", P, " O2'", P, " C1M", 109.4}});
            }
        }
        // The 5'-terminal atoms are placed as after a DNA template.
        expect_bonds(m, {{1, " C1'", 1, " O1'", 1.42}, {1, " O5'", 1, " H5T", 0.96}});
    }
}

// A strand of one residue is a whole nucleoside: its own ring oxygen, C4', C5'
// and O5', and " H3T" as its last atom.
TEST(ModelAssembly, StrandOfOneResidue) {
    Duplex d("G", "C");
    d.run_stage();
    ModelFile m(d.dir.read("data001.pdb"));
    for (int P = 1; P <= 2; ++P) {
        std::vector<std::string> want = d.base_names(P);
        want = concat(want, {" C1'", " C2'", " C3'", " O3'", " H1'", "1H2'", "2H2'", " H3'"});
        want = concat(want, kFivePrime);
        want.push_back(" H3T");
        EXPECT_EQ(m.names(P), want) << P;
        expect_bonds(m, {{P, " C1'", P, " O1'", 1.42},
                         {P, " C3'", P, " C4'", 1.525},
                         {P, " C3'", P, " O3'", 1.42},
                         {P, " O3'", P, " H3T", 0.96}});
        const double Q =
            torsion(m.at(P, " C4'"), m.at(P, " C3'"), m.at(P, " C2'"), m.at(P, " C1'"));
        const double o3 =
            torsion(m.at(P, " O3'"), m.at(P, " C3'"), m.at(P, " C2'"), m.at(P, " C1'"));
        EXPECT_LT(torsion_gap(o3, Q + 120.0), 0.5);
        EXPECT_EQ(m.at(P, " C1'").res, P == 1 ? "DG3 " : "DC3 ");
    }
    std::vector<std::string> l = d.model_lines();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[3], last_row(1, kSolution1.t5, kSolution1.t6, 0.5, 1));
}

TEST(ModelFiles, NamesOfSingleStructuresSeriesAndPdbRuns) {
    struct Case {
        int nstruc, istruc, ipdb, npdb, ichain;
        std::string name;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 1, "data001.pdb"},    {1, 1, 0, 0, 12, "data012.pdb"},
        {2, 2, 0, 0, 1, "data002001.pdb"}, {3, 3, 0, 0, 2, "data003002.pdb"},
        {1, 1, 1, 1, 2, "data002.pdb"},    {1, 1, 2, 3, 1, "data002001.pdb"},
    };
    auto st = std::make_unique<ModellingState>();
    for (const Case& c : cases) {
        st->pp.NSTRUC = c.nstruc;
        st->run.ISTRUC = c.istruc;
        st->run.IPDB = c.ipdb;
        st->run.NPDB = c.npdb;
        EXPECT_EQ(modelling::model_file_name(*st, c.ichain), c.name);
    }
    st->run.ISTRUC = 1000;
    st->pp.NSTRUC = 1000;
    try {
        modelling::model_file_name(*st, 1);
        ADD_FAILURE() << "structure 1000 has no file name";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

// An existing model file ends the run with the file error and stays untouched.
TEST(ModelFiles, ExistingModelFileIsAnError) {
    Duplex d;
    d.dir.write("data001.pdb", "old\n");
    try {
        d.run_stage();
        ADD_FAILURE() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kOverwriteExisting);
    }
    EXPECT_EQ(d.dir.read("data001.pdb"), "old\n");
}

}  // namespace
