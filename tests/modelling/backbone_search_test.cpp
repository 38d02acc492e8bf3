// The backbone search on a built strand: a chain of residues whose bases are
// placed so that one conformer on the grids closes the backbone from every
// residue onto the next, with a backbone library measured on the frame template.
#include "modelling/backbone_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modelling/backbone_library_fixture.h"
#include "modelling/repeats.h"
#include "modelling/run.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::InDir;
using testsupport::lines_of;
using testsupport::ScratchDir;
using Lines = std::vector<std::string>;

struct Job {
    Job() : source(""), listing(4, dir.file("data.add")), job(source, listing) {}
    Lines listed() {
        listing.flush();
        return lines_of(dir.read("data.add"));
    }
    ScratchDir dir;
    rt::StringSource source;
    rt::OutputFile listing;
    modelling::JobFiles job;
};

// The conformer that closes the chain: (chi) 320, (v1) 140 on 10-degree grids,
// (v2) 80 on a 10-degree grid, (eps) 162 and zeta 265 on 120-degree grids with
// offsets, alpha 313, beta 214 and (gam) 279 on single-point grids.
constexpr int kPair = 32 * 36 + 15;   // i5 = 33 (320), i6 = 15 (140)
constexpr int kStep = 9;              // (v2) = 80
constexpr int kCode = 1 + 1 * 3 + 2;  // (eps) digit 1 (162), zeta digit 2 (265)
const float kTorsions[8] = {320.0f, 140.0f, 80.0f, 162.0f, 265.0f, 313.0f, 214.0f, 279.0f};

testfixture::LibrarySpec library_spec() {
    testfixture::LibrarySpec spec;
    spec.v2_step = 10;
    const int steps[5] = {120, 120, 360, 360, 360};
    const int offsets[5] = {42, 25, 313, 214, 279};
    for (int k = 0; k < 5; ++k) {
        spec.steps[k] = steps[k];
        spec.offsets[k] = offsets[k];
    }
    return spec;
}

// Places frame row p from references (a, b, c) with bond, angle and torsion.
void place(geometry::Frame& f, int p, int a, int b, int c, float bond, float angle, float tor) {
    f.FRMAT1(p) = a;
    f.FRMAT2(p) = b;
    f.FRMAT3(p) = c;
    f.FRMBL(p) = bond;
    f.FRMBA(p) = angle;
    f.FRMTOR(p) = tor;
    f.COORD(p, p);
}

void store_atom(ModellingState& s, int i, const char* name, const geometry::Frame& f, int p) {
    for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) = f.xyz(p, k);
    s.atoms.STRNAM(i) = name;
}

float distance(const geometry::Frame& f, int i, int j) {
    float d;
    geometry::DISTIJ(f.xyz(i, 1), f.xyz(j, 1), f.xyz(i, 2), f.xyz(j, 2), f.xyz(i, 3), f.xyz(j, 3),
                     d);
    return d;
}

float angle(const geometry::Frame& f, int i, int j, int k) {
    float a;
    geometry::ANGLE(f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3), f.xyz(j, 1), f.xyz(j, 2), f.xyz(j, 3),
                    f.xyz(k, 1), f.xyz(k, 2), f.xyz(k, 3), a);
    return a;
}

float torsion(const geometry::Frame& f, int i, int j, int k, int l) {
    float t;
    geometry::CONFOR(f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3), f.xyz(j, 1), f.xyz(j, 2), f.xyz(j, 3),
                     f.xyz(k, 1), f.xyz(k, 2), f.xyz(k, 3), f.xyz(l, 1), f.xyz(l, 2), f.xyz(l, 3),
                     t);
    return t;
}

constexpr float kAngle4 = 120.0f;  // C6-N1-C1' of the bases

// The sugar of the next residue on its ring oxygen (12), C4' (11) and C5' (10):
// C1', C2', C3' at 200..202 with the ring torsions that close it best onto C4'
// and the turn about O1'-C4' that gives C4' its tetrahedral angle with the
// chirality the conformer's (gam) asks for; then the base anchors N1, C6, C5 at
// 203..205 so that the frame rebuilds C1', C2' and C3' from them with T5, T6.
void next_residue(geometry::Frame& f) {
    float best = 1e9f, nu0 = 0.0f, nu1 = 0.0f;
    for (int a = -60; a <= 60; ++a)
        for (int b = -60; b <= 60; ++b) {
            place(f, 200, 12, 11, 10, 1.42f, 110.2f, 240.0f);
            place(f, 201, 200, 12, 11, 1.525f, 106.5f, static_cast<float>(a));
            place(f, 202, 201, 200, 12, 1.525f, 102.4f, static_cast<float>(b));
            const float score = 100.0f * std::fabs(distance(f, 202, 11) - 1.525f) +
                                std::fabs(angle(f, 201, 202, 11) - 102.4f) +
                                std::fabs(angle(f, 202, 11, 12) - 106.5f);
            if (score < best) {
                best = score;
                nu0 = static_cast<float>(a);
                nu1 = static_cast<float>(b);
            }
        }
    // Of the ring and its mirror image, the one whose base leaves the ring
    // oxygen at the glycosidic angle.
    float pick[3] = {0.0f, 0.0f, 0.0f};
    float best_glyc = 1e9f;
    for (const float sign : {1.0f, -1.0f}) {
        best = 1e9f;
        float turn = 0.0f;
        for (int t = 0; t < 360; ++t) {
            place(f, 200, 12, 11, 10, 1.42f, 110.2f, static_cast<float>(t));
            place(f, 201, 200, 12, 11, 1.525f, 106.5f, sign * nu0);
            place(f, 202, 201, 200, 12, 1.525f, 102.4f, sign * nu1);
            float chir = torsion(f, 202, 11, 10, 9) - 120.0f - kTorsions[7];
            while (chir < -180.0f) chir += 360.0f;
            while (chir > 180.0f) chir -= 360.0f;
            const float score = std::fabs(angle(f, 10, 11, 202) - 114.0f) + std::fabs(chir);
            if (score < best) {
                best = score;
                turn = static_cast<float>(t);
            }
        }
        place(f, 200, 12, 11, 10, 1.42f, 110.2f, turn);
        place(f, 201, 200, 12, 11, 1.525f, 106.5f, sign * nu0);
        place(f, 202, 201, 200, 12, 1.525f, 102.4f, sign * nu1);
        place(f, 203, 200, 201, 202, 1.49f, 113.7f, kTorsions[1]);
        const float glyc = std::fabs(angle(f, 12, 200, 203) - 108.2f);
        if (glyc < best_glyc) {
            best_glyc = glyc;
            pick[0] = turn;
            pick[1] = sign * nu0;
            pick[2] = sign * nu1;
        }
    }
    place(f, 200, 12, 11, 10, 1.42f, 110.2f, pick[0]);
    place(f, 201, 200, 12, 11, 1.525f, 106.5f, pick[1]);
    place(f, 202, 201, 200, 12, 1.525f, 102.4f, pick[2]);
    place(f, 203, 200, 201, 202, 1.49f, 113.7f, kTorsions[1]);   // N1
    place(f, 204, 203, 200, 201, 1.37f, kAngle4, kTorsions[0]);  // C6
    place(f, 205, 204, 203, 200, 1.34f, 121.0f, 180.0f);         // C5
}

// A strand of n pyrimidines (anchors C5, C6, N1 as atoms 3b-2..3b, C1' atoms
// after them as NATOMSEQ + b), each residue's sugar and base placed on the ring
// oxygen and C4' that the conformer builds from the residue before. Backbone
// settings, grids and the library are set for the search.
std::unique_ptr<ModellingState> closing_strand(int n) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    geometry::Frame& f = s.frame;
    nucleotide::BBFRAM(s);
    f.FRMTOR(4) = 180.0f;
    s.atoms.NRES = n;
    s.atoms.NSTRND = 1;
    s.atoms.STRLEN(1) = n;
    s.atoms.NATOMSEQ = 3 * n;
    s.atoms.NATOM = 4 * n;
    for (int b = 1; b <= n; ++b) {
        s.seq.SEQLET(b) = "T";
        s.atoms.RESFST(b) = 3 * b - 2;
        s.atoms.RESLST(b) = 3 * b;
    }
    // Residue 1: anchors in the plane z = 0 and C1' on them.
    f.set_xyz(1, 0.0f, 0.0f, 0.0f);
    f.set_xyz(2, 1.34f, 0.0f, 0.0f);
    f.set_xyz(3, 2.05f, 1.18f, 0.0f);
    f.FRMBA(4) = kAngle4;
    f.COORD(4, 4);
    for (int b = 1; b <= n; ++b) {
        store_atom(s, 3 * b - 2, " C5 ", f, 1);
        store_atom(s, 3 * b - 1, " C6 ", f, 2);
        store_atom(s, 3 * b, " N1 ", f, 3);
        store_atom(s, 3 * n + b, " C1'", f, 4);
        if (b == n) break;
        for (int t = 0; t < 8; ++t) f.FRMTOR(5 + t) = kTorsions[t];
        f.COORD(5, 12);
        next_residue(f);
        for (int k = 1; k <= 3; ++k) {
            f.xyz(1, k) = f.xyz(205, k);
            f.xyz(2, k) = f.xyz(204, k);
            f.xyz(3, k) = f.xyz(203, k);
            f.xyz(4, k) = f.xyz(200, k);
        }
    }

    nucleotide::BackboneSettings& bb = s.bb;
    const testfixture::LibrarySpec spec = library_spec();
    bb.GRDSTP(1) = 10;
    bb.GRDSTP(2) = 10;
    bb.GRDSTP(3) = spec.v2_step;
    for (int k = 0; k < 5; ++k) {
        bb.GRDSTP(4 + k) = spec.steps[k];
        bb.GRDOFF(1 + k) = spec.offsets[k];
    }
    bb.N5 = bb.N6 = 36;
    bb.N56 = 1296;
    bb.N7 = 36;
    bb.NBLK = 3;
    const std::vector<testfixture::LibraryEntry> lib = testfixture::measured_entries(spec);
    s.lib.NLIBT = static_cast<int>(lib.size());
    bb.NPER = s.lib.NLIBT / 3;
    for (int e = 1; e <= s.lib.NLIBT; ++e) {
        s.lib.LIBBL7(e) = lib[e - 1].bond;
        s.lib.LIBBA7(e) = lib[e - 1].angle;
        s.lib.LIBTO7(e) = lib[e - 1].torsion;
    }
    bb.TOLSUG(1) = 0.1f;
    bb.TOLSUG(2) = 10.0f;
    bb.TOLBB(1) = 0.3f;
    bb.TOLBB(2) = 15.0f;
    bb.MINBB = 1;
    bb.FLADJ = 0;
    bb.FLCLSH = 1;
    bb.FLMOL = 0;
    nucleotide::SETERR(s);
    s.run.FIRST = 1;
    s.run.LAST = n;
    s.run.ISTRUC = 1;
    s.pp.NSTRUC = 1;
    s.rl.BBSTEP = 1;
    return st;
}

// The residue step's set-up for the search: the glycosidic N of residue P.
void step_setup(ModellingState& s, int P) {
    nucleotide::GTBSAT(s, P);
    nucleotide::GTGLYN(s);
    nucleotide::SETERR(s);
}

struct Cell {
    int k, a;
    std::vector<std::pair<int, float>> entries;  // (link, score)
};

// Fills the sugar list, maps and step pair lists from cells given in list order.
void set_sugars(ModellingState& s, const std::vector<Cell>& cells) {
    for (int a = 1; a <= 36; ++a) s.rl.STPCNT(a) = 0;
    int m = 0;
    for (const Cell& c : cells) {
        s.sol.SGMAP1(c.k, c.a) = m + 1;
        for (const auto& [link, score] : c.entries) {
            ++m;
            s.rl.SGLNK(m) = link;
            s.rl.SGSCR(m) = score;
        }
        s.sol.SGMAP2(c.k, c.a) = m;
    }
    s.run.NSOLS = m;
    // Pair lists: ascending torsion-pair index per angle step.
    for (int k = 1; k <= 1296; ++k)
        for (const Cell& c : cells)
            if (c.k == k) s.rl.SGPAIR(++s.rl.STPCNT(c.a), c.a) = k;
}

// The closure verdict and score of (a, e, k) built the plain way, one routine
// after the other, for residue r onto P.
bool plain_closure(ModellingState& s, int r, int P, int a, int e, int k, float& score) {
    const float dt = static_cast<float>((a - 1) * s.bb.GRDSTP(3)) - 180.0f;
    nucleotide::GTBSAT(s, P);
    nucleotide::GTGLYN(s);
    nucleotide::GTLIB7(s, e, dt);
    nucleotide::GTBSAT(s, r);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
    nucleotide::GT56TB(s, k, s.bb.N5, s.bb.N6);
    s.frame.COORD(5, 7);
    int ok = 0;
    nucleotide::BCKTST(s, s.atoms.NATOMSEQ + P, ok);
    score = s.bb.TOLBB(6);
    return ok == 1;
}

int find_candidate(const ModellingState& s, int k, int a, int e) {
    for (int n = 1; n <= s.run.NBBSOL; ++n)
        if (s.sol.CURSUG(n) == k && s.sol.CURV2(n) == a && s.sol.CURBB(n) == e) return n;
    return 0;
}

// "Base" I4 ":  Backbone solutions:" I6 3X F5.2 2F6.1 F5.1.
std::string solutions_line(int r, int n, float t3, float t4, float t5, float cld) {
    return "Base" + rt::fmt_I(r, 4) + ":  Backbone solutions:" + rt::fmt_I(n, 6) + "   " +
           rt::fmt_F(t3, 5, 2) + rt::fmt_F(t4, 6, 1) + rt::fmt_F(t5, 6, 1) + rt::fmt_F(cld, 5, 1);
}

TEST(BackboneSearch, FirstResidueFindsTheClosingConformerInGridOrder) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    set_sugars(s, {{kPair - 1, kStep, {{0, 0.3f}}},
                   {kPair, kStep, {{0, 0.4f}}},
                   {kPair, kStep + 1, {{0, 0.5f}}}});
    modelling::backbone_search(s, j.job, 1, 2);

    const int n = s.run.NBBSOL;
    ASSERT_GE(n, 1);
    const int c = find_candidate(s, kPair, kStep, kCode);
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.sol.CNDLNK(c), 0);
    EXPECT_EQ(s.sol.CNDAUX(c), 2);
    EXPECT_FLOAT_EQ(s.sol.CNDSC2(c), 0.4f);
    // Every candidate closes when built the plain way, with the same score, and
    // the list runs in the order angle step, library entry, torsion pair.
    long last_key = -1;
    for (int i = 1; i <= n; ++i) {
        float score = 0.0f;
        const int k = s.sol.CURSUG(i), a = s.sol.CURV2(i), e = s.sol.CURBB(i);
        ASSERT_TRUE(plain_closure(s, 1, 2, a, e, k, score)) << i;
        EXPECT_EQ(s.sol.CNDSCR(i), score + s.sol.CNDSC2(i)) << i;
        const long key = (static_cast<long>(a) * 100 + e) * 10000 + k;
        EXPECT_GT(key, last_key);
        last_key = key;
    }
    EXPECT_EQ(s.sol.SOLCNT(1), n);
    EXPECT_EQ(s.rl.RLXSG, 1);
    EXPECT_EQ(s.rl.NREP, 0);
    const Lines expected = {solutions_line(1, n, 0.3f, 15.0f, 22.5f, 2.0f)};
    EXPECT_EQ(j.listed(), expected);
}

TEST(BackboneSearch, EveryClosingCombinationIsTriedAgainstThePlainBuild) {
    // All combinations of three cells: the fast closure keeps the same set as the
    // plain build, before the clash tests (which only drop).
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    const std::vector<Cell> cells = {{kPair, kStep - 1, {{0, 0.1f}}},
                                     {kPair, kStep, {{0, 0.1f}}},
                                     {kPair + 1, kStep, {{0, 0.1f}}}};
    set_sugars(s, cells);
    modelling::backbone_search(s, j.job, 1, 2);
    for (const Cell& cell : cells)
        for (int e = 1; e <= s.lib.NLIBT; ++e) {
            float score = 0.0f;
            const bool closes = plain_closure(s, 1, 2, cell.a, e, cell.k, score);
            if (!closes) {
                EXPECT_EQ(find_candidate(s, cell.k, cell.a, e), 0);
            }
        }
    EXPECT_GT(find_candidate(s, kPair, kStep, kCode), 0);
}

TEST(BackboneSearch, RepeatOfTheLinkedConformerIsTakenBeforeABetterSugar) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 3);
    // Residue 1's solutions: 1 with another backbone code, 2 with the chain's
    // conformer.
    const int other = kCode == 1 ? 2 : 1;
    const int codes[] = {other, kCode};
    for (int i = 1; i <= 2; ++i) {
        s.sol.SOLSUG(1, i) = kPair;
        s.sol.SOLV2(1, i) = kStep;
        s.sol.SOLLIB(1, i) = codes[i - 1];
    }
    s.sol.SOLCNT(1) = 2;
    set_sugars(s, {{kPair, kStep, {{1, 0.2f}, {2, 0.5f}}}});
    modelling::backbone_search(s, j.job, 1, 3);
    const int c = find_candidate(s, kPair, kStep, kCode);
    ASSERT_GT(c, 0);
    EXPECT_EQ(s.sol.CNDLNK(c), 2);
    EXPECT_EQ(s.sol.CNDAUX(c), 2);
    ASSERT_EQ(s.rl.NREP, 1);
    EXPECT_EQ(s.rl.REPLST(1), c);
    EXPECT_EQ(s.rl.RLXSG, 0);
    float bb = 0.0f;
    ASSERT_TRUE(plain_closure(s, 2, 3, kStep, kCode, kPair, bb));
    EXPECT_EQ(s.sol.CNDSCR(c), bb + 0.5f);
    // "Repeat" 10X ":" 6X I4 I3 I8 6X F7.2 I6 2F7.2 I6, written when found,
    // before the pass's solutions line.
    const std::string repeat = "Repeat" + std::string(10, ' ') + ":" + std::string(6, ' ') +
                               rt::fmt_I(kPair, 4) + rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8) +
                               std::string(6, ' ') + rt::fmt_F(bb + 0.5f, 7, 2) + rt::fmt_I(2, 6) +
                               rt::fmt_F(bb, 7, 2) + rt::fmt_F(0.5f, 7, 2) + rt::fmt_I(2, 6);
    const Lines lines = j.listed();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], repeat);
    EXPECT_EQ(lines.back(), solutions_line(2, s.run.NBBSOL, 0.3f, 15.0f, 22.5f, 2.0f));
}

TEST(BackboneSearch, TooFewCandidatesRelaxUntilTheInsufficientStop) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    s.bb.MINBB = 100000;
    set_sugars(s, {{kPair, kStep, {{0, 0.4f}}}});
    EXPECT_THROW(modelling::backbone_search(s, j.job, 1, 2), modelling::RunStop);
    const Lines lines = j.listed();
    ASSERT_GE(lines.size(), 4u);
    // Pass 1 with the base tolerances, pass 2 with the score limit doubled,
    // pass 3 with the clash distance 0.1 lower; columns 31-36 hold the count.
    const auto tail = [](const std::string& l) { return l.substr(0, 30) + l.substr(36); };
    EXPECT_EQ(tail(lines[0]), tail(solutions_line(1, 0, 0.3f, 15.0f, 22.5f, 2.0f)));
    EXPECT_EQ(tail(lines[1]), tail(solutions_line(1, 0, 0.3f, 15.0f, 45.0f, 2.0f)));
    EXPECT_EQ(tail(lines[2]), tail(solutions_line(1, 0, 0.3f, 15.0f, 45.0f, 1.9f)));
    EXPECT_EQ(lines.back(), "Base   1:  Insufficient backbone solutions");
}

TEST(BackboneSearch, StandardOrGivenResidueIsNotSearched) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    set_sugars(s, {{kPair, kStep, {{0, 0.4f}}}});
    s.run.NBBSOL = 77;
    s.seq.STDBB(1) = 1;
    modelling::backbone_search(s, j.job, 1, 2);
    s.seq.STDBB(1) = 0;
    s.rl.GIVSOL(1) = 1;
    modelling::backbone_search(s, j.job, 1, 2);
    s.rl.GIVSOL(1) = 0;
    modelling::backbone_search(s, j.job, 1, 4);  // the last step searches nothing
    EXPECT_EQ(s.run.NBBSOL, 77);
    EXPECT_EQ(j.listed(), Lines{});
}

// ---------------------------------------------------------------------------
// The backward walk of a new tract.

TEST(NewTractWalk, StopsAtAStandardResidueOrAFailedClosureBeforeTheTract) {
    struct Case {
        const char* what;
        bool standard_first;  // residue 1 takes the standard backbone
        bool far_first;       // residue 1 lies far away: no closure onto residue 2
        Lines tail;           // listing after the "New Repeat" line
    };
    const Case cases[] = {
        {"standard", true, false, {}},
        {"no closure", false, true, {"No Previous Repeats Found"}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        auto st = closing_strand(4);
        ModellingState& s = *st;
        Job j;
        InDir in(j.dir);
        if (cs.standard_first) s.seq.STDBB(1) = 1;
        if (cs.far_first)
            for (int i : {1, 2, 3, 13})
                for (int k = 1; k <= 3; ++k) s.atoms.STRXYZ(i, k) += 50.0f;
        // Step P = 4: residue 2 has one solution with the chain's conformer,
        // residue 3's only candidate repeats it.
        s.sol.SOLCNT(1) = 1;
        s.sol.SOLCNT(2) = 1;
        s.sol.SOLSUG(2, 1) = kPair;
        s.sol.SOLV2(2, 1) = kStep;
        s.sol.SOLLIB(2, 1) = kCode;
        s.sol.SOLSCR(2, 1) = 1.0f;
        s.sol.SOLLNK(2, 1) = 1;
        s.sol.CURSUG(1) = kPair;
        s.sol.CURV2(1) = kStep;
        s.sol.CURBB(1) = kCode;
        s.sol.CNDLNK(1) = 1;
        s.sol.CNDSCR(1) = 2.0f;
        s.sol.SOLCNT(3) = 1;
        s.rl.NREP = 1;
        s.rl.REPLST(1) = 1;
        modelling::repeat_detection(s, j.job, 1, 4);
        EXPECT_EQ(s.trk.STRTRK(1), 1);
        EXPECT_EQ(s.trk.TRKFST(1), 2);
        EXPECT_EQ(s.sol.SOLCNT(2), 1);
        EXPECT_EQ(s.sol.CNDLNK(1), 1);
        Lines expected = {"New Repeat    2 : " + rt::fmt_I(1, 3) + "  " + rt::fmt_I(kPair, 4) +
                          rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8) + rt::fmt_I(1, 6) +
                          rt::fmt_F(2.0f, 7, 2) + rt::fmt_I(1, 6) + rt::fmt_F(1.0f, 7, 2)};
        expected.insert(expected.end(), cs.tail.begin(), cs.tail.end());
        EXPECT_EQ(j.listed(), expected);
    }
}

}  // namespace

namespace {

TEST(NewTractWalk, RepeatConformerCarriesTheTractBackToTheStrandStart) {
    auto st = closing_strand(5);
    ModellingState& s = *st;
    Job j;
    InDir in(j.dir);
    // Step P = 5: residues 1..3 have one solution each (3's with the chain's
    // conformer) and their solution files; residue 4's candidate 1 repeats it.
    for (int b = 1; b <= 3; ++b) {
        s.sol.SOLCNT(b) = 1;
        s.sol.SOLSUG(b, 1) = b == 3 ? kPair : 1;
        s.sol.SOLV2(b, 1) = 1;
        s.sol.SOLLIB(b, 1) = 1;
        s.sol.SOLSCR(b, 1) = 1.0f * b;
        s.sol.SOLLNK(b, 1) = b == 1 ? 0 : 1;
    }
    s.sol.SOLV2(3, 1) = kStep;
    s.sol.SOLLIB(3, 1) = kCode;
    for (int b = 1; b <= 3; ++b) nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
    s.sol.CURSUG(1) = kPair;
    s.sol.CURV2(1) = kStep;
    s.sol.CURBB(1) = kCode;
    s.sol.CNDLNK(1) = 1;
    s.sol.CNDSCR(1) = 2.0f;
    s.sol.SOLCNT(4) = 1;
    s.rl.NREP = 1;
    s.rl.REPLST(1) = 1;
    modelling::repeat_detection(s, j.job, 1, 5);

    // The walk passed residues 3 and 2 and reached the strand start: each of
    // bases 3, 2, 1 has a second solution with the conformer, in tract 1,
    // linked to the second solution of the base before (0 at the start).
    EXPECT_EQ(s.trk.TRKFST(1), 1);
    EXPECT_EQ(s.trk.TRKLST(1), 4);
    EXPECT_EQ(s.sol.CNDLNK(1), 2);
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        ASSERT_EQ(s.sol.SOLCNT(b), 2);
        EXPECT_EQ(s.rl.TRKSOL(b, 1), 2);
        EXPECT_EQ(s.sol.SOLSUG(b, 2), kPair);
        EXPECT_EQ(s.sol.SOLV2(b, 2), kStep);
        EXPECT_EQ(s.sol.SOLLIB(b, 2), kCode);
        EXPECT_EQ(s.sol.SOLLNK(b, 2), b == 1 ? 0 : 2);
    }
    // The start copies the score of the tract's solution of the base after it.
    EXPECT_EQ(s.sol.SOLSCR(1, 2), s.sol.SOLSCR(2, 2));
    // A solution's score is its sugar score plus the closure onto the base after.
    float closure34 = 0.0f;
    ASSERT_TRUE(plain_closure(s, 3, 4, kStep, kCode, kPair, closure34));
    const Lines lines = j.listed();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Previous Repeats: " + rt::fmt_I(1, 3) + "  " + rt::fmt_I(kPair, 4) +
                            rt::fmt_I(kStep, 3) + rt::fmt_I(kCode, 8));
    // 6X "New data" 16X "base " I3 I6 F7.2 I6 2F7.2: base, count, score, link,
    // pending closure score, sugar score.
    for (int i = 0; i < 3; ++i) {
        const int b = 3 - i;
        const std::string& l = lines[static_cast<size_t>(2 + i)];
        EXPECT_EQ(l.substr(0, 57), "      New data" + std::string(16, ' ') + "base " +
                                       rt::fmt_I(b, 3) + rt::fmt_I(2, 6) +
                                       rt::fmt_F(s.sol.SOLSCR(b, 2), 7, 2) +
                                       rt::fmt_I(s.sol.SOLLNK(b, 2), 6));
    }
    EXPECT_EQ(lines[2].substr(57, 7), rt::fmt_F(closure34, 7, 2));
    EXPECT_EQ(lines[4].substr(57), rt::fmt_F(0.0f, 7, 2) + rt::fmt_F(0.0f, 7, 2));
    // Each solution file was rewritten with the new count and the repeat line.
    const Lines file2 = lines_of(j.dir.read("solbb002.dat"));
    ASSERT_EQ(file2.size(), 3u);
    EXPECT_EQ(file2[0], "Base   2:  Backbone solutions:     2  connected to next sugar");
    EXPECT_NE(file2[2].find("(repeat)"), std::string::npos);
}

}  // namespace

namespace {

TEST(NewTractWalk, StandardResidueBeforeTheTractLeavesItsSuccessorUnlinked) {
    auto st = closing_strand(5);
    ModellingState& s = *st;
    Job j;
    InDir in(j.dir);
    // As above, but residue 1 took the standard backbone: the walk passes
    // residues 3 and 2, and residue 2's new solution, whose predecessor cannot
    // take the conformer, has no link.
    s.seq.STDBB(1) = 1;
    for (int b = 1; b <= 3; ++b) {
        s.sol.SOLCNT(b) = 1;
        s.sol.SOLSUG(b, 1) = b == 3 ? kPair : -1;
        s.sol.SOLV2(b, 1) = b == 3 ? kStep : -1;
        s.sol.SOLLIB(b, 1) = b == 3 ? kCode : -1;
        s.sol.SOLSCR(b, 1) = 0.0f;
        s.sol.SOLLNK(b, 1) = 1;
    }
    for (int b = 2; b <= 3; ++b) nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, 1, b, 1);
    s.sol.CURSUG(1) = kPair;
    s.sol.CURV2(1) = kStep;
    s.sol.CURBB(1) = kCode;
    s.sol.CNDLNK(1) = 1;
    s.sol.CNDSCR(1) = 2.0f;
    s.sol.SOLCNT(4) = 1;
    s.rl.NREP = 1;
    s.rl.REPLST(1) = 1;
    modelling::repeat_detection(s, j.job, 1, 5);
    EXPECT_EQ(s.trk.TRKFST(1), 2);
    EXPECT_EQ(s.sol.SOLCNT(1), 1);
    ASSERT_EQ(s.sol.SOLCNT(3), 2);
    EXPECT_EQ(s.sol.SOLLNK(3, 2), 2);  // the solution residue 2 received
    ASSERT_EQ(s.sol.SOLCNT(2), 2);
    EXPECT_EQ(s.sol.SOLLNK(2, 2), 0);
    EXPECT_EQ(s.rl.TRKSOL(2, 1), 2);
    // Its score is the closure onto residue 3 alone.
    float closure23 = 0.0f;
    ASSERT_TRUE(plain_closure(s, 2, 3, kStep, kCode, kPair, closure23));
    EXPECT_FLOAT_EQ(s.sol.SOLSCR(2, 2), closure23);
    EXPECT_EQ(lines_of(j.dir.read("solbb002.dat")).size(), 3u);
}

TEST(BackboneSearch, EmptySugarListWithoutMinimumKeepsNoCandidate) {
    auto st = closing_strand(3);
    ModellingState& s = *st;
    Job j;
    step_setup(s, 2);
    s.bb.MINBB = 0;
    set_sugars(s, {});
    modelling::backbone_search(s, j.job, 1, 2);
    EXPECT_EQ(s.run.NBBSOL, 0);
    EXPECT_EQ(s.sol.SOLCNT(1), 0);
    EXPECT_EQ(j.listed(), Lines{solutions_line(1, 0, 0.3f, 15.0f, 22.5f, 2.0f)});
}

}  // namespace
