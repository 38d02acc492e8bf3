// The sugar search: the ordered sugar list and its cell maps, the 5'-end,
// interior and 3'-end variants on small grids (every accepted sugar checked
// against the geometry of its cell), the three variants against plain loops
// that try every grid point with every test (the same lists, last score and
// frame), and the relaxation with its stop.
#include "modelling/backbone/sugar_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/backbone/backbone_search.h"
#include "modelling/backbone/backbone_setup.h"
#include "modelling/job_fixture.h"
#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/files.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::Job;
using testsupport::lines_of;
using testsupport::ScratchDir;

// One internal-coordinate row of a frame: bond, angle, torsion, references.
void set_frame_row(geometry::Frame& f, int p, float bl, float ba, float tor, int r1, int r2,
                   int r3) {
    f.FRMBL(p) = bl;
    f.FRMBA(p) = ba;
    f.FRMTOR(p) = tor;
    f.FRMAT1(p) = r1;
    f.FRMAT2(p) = r2;
    f.FRMAT3(p) = r3;
}

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

// Cell maps and list as (k, a, first, last) for every non-empty cell.
struct Cell {
    int k, a, first, last;
    bool operator==(const Cell& o) const {
        return k == o.k && a == o.a && first == o.first && last == o.last;
    }
};

std::vector<Cell> cells_of(const ModellingState& s) {
    std::vector<Cell> out;
    for (int k = 1; k <= s.bb.N56; ++k)
        for (int a = 1; a <= s.bb.N7; ++a)
            if (s.sol.SGMAP1(k, a) > 0)
                out.push_back({k, a, s.sol.SGMAP1(k, a), s.sol.SGMAP2(k, a)});
    return out;
}

// The maps cover 1..NSOLS in cell order without gaps.
void expect_list_invariant(const ModellingState& s) {
    int next = 1;
    for (const Cell& c : cells_of(s)) {
        EXPECT_EQ(c.first, next) << c.k << "," << c.a;
        EXPECT_LE(c.first, c.last);
        next = c.last + 1;
    }
    EXPECT_EQ(next, s.run.NSOLS + 1);
}

// Appends sugar (score, link) to cell (k, a) the way the interior search does.
void add(ModellingState& s, int k, int a, float score, int link) {
    s.run.NSOLS += 1;
    modelling::insert_sugar(s, k, a, score, link);
}

TEST(SugarList, InsertionKeepsCellOrder) {
    auto s = fresh();
    s->bb.N56 = 10;
    s->bb.N7 = 6;
    add(*s, 3, 1, 1.0f, 1);
    add(*s, 3, 5, 2.0f, 1);
    add(*s, 7, 1, 3.0f, 1);
    add(*s, 3, 2, 4.0f, 2);  // lands right after the entries of (3, 1)
    std::vector<Cell> expected = {{3, 1, 1, 1}, {3, 2, 2, 2}, {3, 5, 3, 3}, {7, 1, 4, 4}};
    EXPECT_EQ(cells_of(*s), expected);
    add(*s, 3, 1, 5.0f, 3);   // a second entry of (3, 1) goes behind the first
    add(*s, 10, 6, 6.0f, 3);  // the last cell: at the end
    add(*s, 1, 1, 7.0f, 4);   // the first cell: at the front
    expected = {{1, 1, 1, 1}, {3, 1, 2, 3}, {3, 2, 4, 4},
                {3, 5, 5, 5}, {7, 1, 6, 6}, {10, 6, 7, 7}};
    EXPECT_EQ(cells_of(*s), expected);
    const float scores[] = {7.0f, 1.0f, 5.0f, 4.0f, 2.0f, 3.0f, 6.0f};
    const int links[] = {4, 1, 3, 2, 1, 1, 3};
    for (int m = 1; m <= 7; ++m) {
        EXPECT_FLOAT_EQ(s->rl.SGSCR(m), scores[m - 1]) << m;
        EXPECT_EQ(s->rl.SGLNK(m), links[m - 1]) << m;
    }
    expect_list_invariant(*s);
}

TEST(SugarList, ManyInsertionsEqualAStableSortByCell) {
    auto s = fresh();
    s->bb.N56 = 40;
    s->bb.N7 = 5;
    struct Entry {
        int k, a, link;
        float score;
    };
    std::vector<Entry> entries;
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    for (int i = 1; i <= 300; ++i) {
        const Entry e{1 + next(40), 1 + next(5), i, 0.5f * static_cast<float>(i)};
        entries.push_back(e);
        add(*s, e.k, e.a, e.score, e.link);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.k != y.k ? x.k < y.k : x.a < y.a;
    });
    for (int m = 1; m <= 300; ++m) {
        EXPECT_EQ(s->rl.SGLNK(m), entries[m - 1].link) << m;
        EXPECT_FLOAT_EQ(s->rl.SGSCR(m), entries[m - 1].score) << m;
    }
    expect_list_invariant(*s);
}

TEST(SugarList, LargestGridFillsTheMapsToTheirCapacity) {
    auto s = fresh();
    s->bb.N56 = 1296;
    s->bb.N7 = 36;
    add(*s, 1296, 36, 1.0f, 1);
    add(*s, 1, 1, 2.0f, 1);
    EXPECT_EQ(s->sol.SGMAP1(1296, 36), 2);
    EXPECT_EQ(s->sol.SGMAP1(1, 1), 1);
    s->bb.N56 = 1297;
    s->run.NSOLS += 1;
    EXPECT_THROW(modelling::insert_sugar(*s, 1297, 1, 0.0f, 1), rt::FatalError);
}

// A pyrimidine (anchors C5, C6, N1) whose atoms are given.
void add_residue(ModellingState& s, int r, const float c5[3], const float c6[3],
                 const float n1[3]) {
    auto& a = s.atoms;
    const char* names[] = {" C5 ", " C6 ", " N1 "};
    const float* xyz[] = {c5, c6, n1};
    a.RESFST(r) = a.NATOM + 1;
    for (int i = 0; i < 3; ++i) {
        a.NATOM += 1;
        a.STRNAM(a.NATOM) = names[i];
        a.STRRES(a.NATOM) = "THY ";
        a.ATMRES(a.NATOM) = r;
        for (int k = 0; k < 3; ++k) a.STRXYZ(a.NATOM, k + 1) = xyz[i][k];
    }
    a.RESLST(r) = a.NATOM;
    a.NRES = r;
    s.seq.SEQLET(r) = "T";
}

// Settings of a small search: grids 20, 20 and 120, wide tolerances.
void small_grids(ModellingState& s) {
    auto& b = s.bb;
    b.GRDSTP(1) = 20;
    b.GRDSTP(2) = 20;
    b.GRDSTP(3) = 120;
    b.N5 = 18;
    b.N6 = 18;
    b.N56 = 324;
    b.N7 = 3;
    b.TOLSUG(1) = 0.3f;
    b.TOLSUG(2) = 20.0f;
    b.TOLBB(1) = 0.3f;
    b.TOLBB(2) = 20.0f;
    nucleotide::SETERR(s);
    b.CLD = 2.0f;
}

// Residue 1 far from anything else; its 5'-end sugars.
void one_residue(ModellingState& s) {
    const float c5[] = {-0.1f, 2.4f, 0.0f}, c6[] = {-0.7f, 1.2f, 0.0f}, n1[] = {0.0f, 0.0f, 0.0f};
    add_residue(s, 1, c5, c6, n1);
    s.run.FIRST = 1;
    s.run.LAST = 2;
    modelling::start_strand_loop(s);
    small_grids(s);
    modelling::residue_setup(s, 1);
}

struct P3 {
    float x, y, z;
};
P3 at(const geometry::Frame& f, int p) {
    return {f.xyz(p, 1), f.xyz(p, 2), f.xyz(p, 3)};
}
float dist(P3 a, P3 b) {
    float d;
    geometry::DISTIJ(a.x, b.x, a.y, b.y, a.z, b.z, d);
    return d;
}
float ang(P3 a, P3 b, P3 c) {
    float t;
    geometry::ANGLE(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, t);
    return t;
}

// The 5'-end ring of cell (k, a) rebuilt on a frame of its own: O1' on C1'
// (1.42, 108.2, T5 + 120 about C1'-N), C4' on C3' (1.525, 102.4, T7 - 120).
// Returns the closure score, or -1 when a window fails.
float five_prime_score(const ModellingState& s, int k, int a, float tb, float ta) {
    geometry::Frame f(geometry::kModellingSettings);
    for (int p = 1; p <= 4; ++p)
        f.set_xyz(p, s.frame.xyz(p, 1), s.frame.xyz(p, 2), s.frame.xyz(p, 3));
    const int i5 = (k - 1) / s.bb.N6 + 1, i6 = (k - 1) % s.bb.N6 + 1;
    const float t5 = static_cast<float>((i5 - 1) * s.bb.GRDSTP(1));
    const float t6 = static_cast<float>((i6 - 1) * s.bb.GRDSTP(2));
    const float t7 = static_cast<float>((a - 1) * s.bb.GRDSTP(3));
    auto row = [&](int p, float bl, float ba, float tor, int r1, int r2, int r3) {
        set_frame_row(f, p, bl, ba, tor, r1, r2, r3);
    };
    row(5, 1.525f, 113.7f, t5, 4, 3, 2);
    row(6, 1.525f, 102.4f, t6, 5, 4, 3);
    row(7, 1.42f, 108.2f, t5 + 120.0f, 4, 3, 2);   // O1'
    row(8, 1.525f, 102.4f, t7 - 120.0f, 6, 5, 4);  // C4'
    f.COORD(5, 8);
    const P3 c1 = at(f, 4), c2 = at(f, 5), c3 = at(f, 6), o1 = at(f, 7), c4 = at(f, 8);
    const float d = dist(o1, c4), g1 = ang(o1, c4, c3), g2 = ang(c2, c1, o1), g3 = ang(c1, o1, c4);
    if (!(std::fabs(d - 1.42f) < tb && std::fabs(g1 - 106.5f) < ta && std::fabs(g2 - 106.5f) < ta &&
          std::fabs(g3 - 110.2f) < ta))
        return -1.0f;
    return 100.0f * std::fabs(1.42f - d) + std::fabs(106.5f - g1) + std::fabs(106.5f - g2) +
           std::fabs(110.2f - g3);
}

TEST(SugarSearch, FivePrimeEndSugarsMatchTheirCells) {
    auto s = fresh();
    one_residue(*s);
    modelling::sugar_search_5end(*s, 2);
    ASSERT_GT(s->run.NSOLS, 0);
    expect_list_invariant(*s);
    const float tb = s->bb.TOLSUG(3), ta = s->bb.TOLSUG(4);
    int accepted = 0, closing = 0;
    for (int k = 1; k <= s->bb.N56; ++k)
        for (int a = 1; a <= s->bb.N7; ++a) {
            const float score = five_prime_score(*s, k, a, tb, ta);
            const bool passes = score >= 0.0f && score < s->bb.TOLSUG(5);
            if (passes) ++closing;
            const int m = s->sol.SGMAP1(k, a);
            if (m == 0) continue;
            ++accepted;
            EXPECT_TRUE(passes) << k << "," << a;
            EXPECT_EQ(s->sol.SGMAP2(k, a), m);  // one sugar per cell at the 5' end
            EXPECT_NEAR(s->rl.SGSCR(m), score, 1e-3f);
            EXPECT_EQ(s->rl.SGLNK(m), 0);
        }
    EXPECT_EQ(accepted, s->run.NSOLS);
    // The 5'-terminal atoms may still clash with the residue's own base.
    EXPECT_LE(accepted, closing);

    // A score equal to the limit is rejected at the 5' end.
    const int m = s->sol.SGMAP1(cells_of(*s)[0].k, cells_of(*s)[0].a);
    const int before = s->run.NSOLS;
    s->bb.TOLSUG(5) = s->rl.SGSCR(m);
    modelling::sugar_search_5end(*s, 2);
    EXPECT_LT(s->run.NSOLS, before);
    for (int i = 1; i <= s->run.NSOLS; ++i) EXPECT_LT(s->rl.SGSCR(i), s->bb.TOLSUG(5));
}

// Orthonormal basis at point o with first axis towards a and the second in
// the plane of o, a and b.
struct Basis {
    float o[3], e[3][3];
};
Basis basis_of(const float o[3], const float a[3], const float b[3]) {
    Basis B;
    float u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        B.o[k] = o[k];
        u[k] = a[k] - o[k];
        v[k] = b[k] - o[k];
    }
    geometry::UNIVEC(B.e[0], u, 1e-8f);
    const float dot = v[0] * B.e[0][0] + v[1] * B.e[0][1] + v[2] * B.e[0][2];
    for (int k = 0; k < 3; ++k) v[k] -= dot * B.e[0][k];
    geometry::UNIVEC(B.e[1], v, 1e-8f);
    geometry::VECPRD(B.e[2], B.e[0], B.e[1]);
    return B;
}

// Residue 1 with a standard backbone (base kind 1) and residue 2 whose base
// stands where a B-DNA sugar of its own closes onto the C4', O1' and C5' that
// residue 1's backbone puts out: residue 2 is built apart (anchors, C1', the
// B-DNA C2' and C3', the ring oxygen and C4' as the 5' end builds them, C5'
// on C4') and moved so that its O1', C4', C5' fall on those of residue 1's
// backbone.
// Grids of 20 degrees for (chi), (v1), (v2) and a backbone grid of one point
// at the rounded B-DNA torsions: candidate (296, 5, 1) is (320, 140, 80, 42,
// 265, 313, 214, 279).
void candidate_grids(ModellingState& s) {
    auto& b = s.bb;
    for (int k = 1; k <= 3; ++k) b.GRDSTP(k) = 20;
    const int offsets[5] = {42, 265, 313, 214, 279};
    for (int k = 0; k < 5; ++k) {
        b.GRDSTP(4 + k) = 360;
        b.GRDOFF(1 + k) = offsets[k];
    }
    b.N5 = b.N6 = b.N7 = 18;
    b.N56 = 324;
}

void two_residues(ModellingState& s, bool from_candidate = false) {
    const float c5[] = {-0.1f, 2.4f, 0.0f}, c6[] = {-0.7f, 1.2f, 0.0f}, n1[] = {0.0f, 0.0f, 0.0f};
    add_residue(s, 1, c5, c6, n1);
    s.seq.BASKND(1) = from_candidate ? 0 : 1;
    s.seq.BASKND(2) = 0;
    auto& f = s.frame;
    nucleotide::BBFRAM(s);
    f.FRMTOR(4) = 180.0f;
    nucleotide::GTBSAT(s, 1);
    nucleotide::GTANG4(s, 1);
    if (from_candidate) {
        candidate_grids(s);
        s.sol.CURSUG(1) = 296;
        s.sol.CURV2(1) = 5;
        s.sol.CURBB(1) = 1;
        nucleotide::GT56TA(s, 0, 1);
        nucleotide::GT712T(s, 0, 1);
    } else {
        nucleotide::GTBDNA(s);
    }
    f.COORD(4, 12);
    float target[3][3];  // O1', C4', C5' of residue 2 from residue 1's backbone
    for (int k = 0; k < 3; ++k) {
        target[0][k] = f.xyz(12, k + 1);
        target[1][k] = f.xyz(11, k + 1);
        target[2][k] = f.xyz(10, k + 1);
    }
    auto alone = fresh();
    auto& g = alone->frame;
    add_residue(*alone, 1, c5, c6, n1);
    nucleotide::BBFRAM(*alone);
    g.FRMTOR(4) = 180.0f;
    nucleotide::GTBSAT(*alone, 1);
    nucleotide::GTANG4(*alone, 1);
    nucleotide::GTBDNA(*alone);
    g.COORD(4, 6);
    auto row = [&](int p, float bl, float ba, float tor, int r1, int r2, int r3) {
        set_frame_row(g, p, bl, ba, tor, r1, r2, r3);
    };
    row(7, 1.42f, 108.2f, 322.5f + 120.0f, 4, 3, 2);  // O1'
    row(8, 1.525f, 102.4f, 84.4f - 120.0f, 6, 5, 4);  // C4'
    g.COORD(7, 8);
    float tau;
    geometry::CONFOR(g.xyz(6, 1), g.xyz(6, 2), g.xyz(6, 3), g.xyz(8, 1), g.xyz(8, 2), g.xyz(8, 3),
                     g.xyz(7, 1), g.xyz(7, 2), g.xyz(7, 3), g.xyz(4, 1), g.xyz(4, 2), g.xyz(4, 3),
                     tau);
    row(9, 1.515f, 108.8f, tau + 120.0f, 8, 7, 4);  // C5'
    g.COORD(9, 9);
    auto pt = [&](int p) { return std::vector<float>{g.xyz(p, 1), g.xyz(p, 2), g.xyz(p, 3)}; };
    const std::vector<float> o1 = pt(7), c4 = pt(8), c5p = pt(9);
    const Basis from = basis_of(c4.data(), o1.data(), c5p.data());
    const Basis to = basis_of(target[1], target[0], target[2]);
    float moved[3][3];
    for (int p = 1; p <= 3; ++p) {
        float local[3];
        for (int i = 0; i < 3; ++i) {
            local[i] = 0.0f;
            for (int k = 0; k < 3; ++k) local[i] += (g.xyz(p, k + 1) - from.o[k]) * from.e[i][k];
        }
        for (int k = 0; k < 3; ++k) {
            moved[p - 1][k] = to.o[k];
            for (int i = 0; i < 3; ++i) moved[p - 1][k] += local[i] * to.e[i][k];
        }
    }
    add_residue(s, 2, moved[0], moved[1], moved[2]);
    s.run.FIRST = 1;
    s.run.LAST = 3;
    modelling::start_strand_loop(s);
    small_grids(s);
    for (int P = 1; P <= 2; ++P) modelling::residue_setup(s, P);
    s.sol.SOLCNT(1) = 1;
}

TEST(SugarSearch, InteriorSugarsClosedOnTheSolutionBefore) {
    auto s = fresh();
    two_residues(*s);
    modelling::sugar_search_interior(*s, 3);
    ASSERT_GT(s->run.NSOLS, 0);
    expect_list_invariant(*s);
    EXPECT_EQ(s->sol.CNDUSE(1), 1);
    int near_bdna = 0;  // (chi, v1) = (320, 140), next to the B-DNA sugar
    for (int a = 1; a <= 3; ++a) near_bdna += s->sol.SGMAP1(296, a) > 0 ? 1 : 0;
    EXPECT_GT(near_bdna, 0);
    // Every entry: its cell's torsions on the B-DNA backbone of residue 1 pass
    // the chirality and closure tests with the stored score.
    auto& f = s->frame;
    for (const Cell& c : cells_of(*s)) {
        nucleotide::GTBSAT(*s, 1);
        nucleotide::MKC1A4(*s, s->atoms.NATOMSEQ + 1);
        nucleotide::GTBDNA(*s);
        nucleotide::BLANG7(*s);
        f.COORD(5, 12);
        nucleotide::GTBSAT(*s, 2);
        nucleotide::MKC1A4(*s, s->atoms.NATOMSEQ + 2);
        const int i5 = (c.k - 1) / s->bb.N6 + 1, i6 = (c.k - 1) % s->bb.N6 + 1;
        f.FRMTOR(5) = static_cast<float>((i5 - 1) * 20);
        f.FRMTOR(6) = static_cast<float>((i6 - 1) * 20);
        f.FRMTOR(7) = static_cast<float>((c.a - 1) * 120);
        f.COORD(5, 6);
        int ok1 = 0, ok2 = 0, ok3 = 0, ok4 = 0;
        nucleotide::C1CHIR(*s, 1, ok1);
        nucleotide::C4CHIR(*s, 1, ok2);
        nucleotide::SUGTST(*s, ok3);
        nucleotide::C3CHIR(*s, 1, ok4);
        EXPECT_EQ(ok1 + ok2 + ok3 + ok4, 4) << c.k << "," << c.a;
        EXPECT_EQ(c.first, c.last);  // one solution before: one sugar per cell
        EXPECT_NEAR(s->rl.SGSCR(c.first), s->bb.TOLSUG(6), 1e-4f);
        EXPECT_EQ(s->rl.SGLNK(c.first), 1);
    }
}

TEST(SugarSearch, TwoSolutionsBeforeShareTheirCells) {
    // Residue 1 given twice with the same backbone: each cell holds two
    // entries, the one of solution 1 first.
    auto s = fresh();
    two_residues(*s);
    s->sol.SOLCNT(1) = 2;
    modelling::sugar_search_interior(*s, 3);
    const std::vector<Cell> cells = cells_of(*s);
    ASSERT_FALSE(cells.empty());
    for (const Cell& c : cells) {
        ASSERT_EQ(c.last, c.first + 1);
        EXPECT_EQ(s->rl.SGLNK(c.first), 1);
        EXPECT_EQ(s->rl.SGLNK(c.last), 2);
    }
    EXPECT_EQ(s->sol.CNDUSE(2), 1);
}

// The interior search puts its whole list into cell order at the end: the
// list and maps are those that inserting every sugar as it was found (solution
// by solution, cells ascending within one) would have left.
TEST(SugarSearch, InteriorListEqualsTheSugarsInsertedOneByOne) {
    auto s = fresh();
    two_residues(*s);
    s->sol.SOLCNT(1) = 2;
    modelling::sugar_search_interior(*s, 3);
    const int n = s->run.NSOLS;
    ASSERT_GT(n, 0);
    struct Found {
        int k, a, link;
        float score;
    };
    std::vector<Found> found;
    for (int link = 1; link <= 2; ++link)
        for (const Cell& c : cells_of(*s))
            for (int m = c.first; m <= c.last; ++m)
                if (s->rl.SGLNK(m) == link) found.push_back({c.k, c.a, link, s->rl.SGSCR(m)});
    ASSERT_EQ(static_cast<int>(found.size()), n);

    auto r = fresh();
    r->bb.N56 = s->bb.N56;
    r->bb.N7 = s->bb.N7;
    for (const Found& f : found) add(*r, f.k, f.a, f.score, f.link);
    EXPECT_EQ(cells_of(*s), cells_of(*r));
    for (int m = 1; m <= n; ++m) {
        EXPECT_EQ(s->rl.SGLNK(m), r->rl.SGLNK(m)) << m;
        EXPECT_FLOAT_EQ(s->rl.SGSCR(m), r->rl.SGSCR(m)) << m;
    }
    expect_list_invariant(*s);
}

TEST(SugarSearch, ThreePrimeEndSolutionsCarryTheTorsionPair) {
    auto s = fresh();
    two_residues(*s);
    s->run.LAST = 2;  // residue 2 is the strand's last
    s->rl.NREP = 5;
    modelling::sugar_search_3end(*s, 3);
    ASSERT_GT(s->run.NSOLS, 0);
    EXPECT_EQ(s->sol.SOLCNT(2), s->run.NSOLS);
    EXPECT_EQ(s->run.NBBSOL, s->run.NSOLS);
    EXPECT_EQ(s->rl.NREP, 0);
    int last_k = 0;
    for (int n = 1; n <= s->run.NSOLS; ++n) {
        EXPECT_EQ(s->sol.SOLLNK(2, n), 1);
        EXPECT_GT(s->sol.SOLSUG(2, n), last_k);  // one per torsion pair, in grid order
        last_k = s->sol.SOLSUG(2, n);
        EXPECT_LE(s->sol.SOLSCR(2, n), s->bb.TOLSUG(5));
    }
    EXPECT_LE(last_k, s->bb.N56);
    // The grid point next to the B-DNA sugar of residue 2, (chi, v1) = (320, 140):
    // index 16 x 18 + 8.
    bool near_bdna = false;
    for (int n = 1; n <= s->run.NSOLS; ++n) near_bdna |= s->sol.SOLSUG(2, n) == 296;
    EXPECT_TRUE(near_bdna);
}

// With RNA or 2'-O-methyl chemistry the 3'-terminal block copied to 22..29
// grows by the rows after the DNA ones (to 30 or 33): an added molecule atom
// next to the last of them, and clear of rows 22..29, refuses the sugar.
TEST(SugarSearch, ThreePrimeEndTestsTheWholeCopiedBlockAgainstMolecules) {
    for (const int extra : {1, 4}) {
        SCOPED_TRACE(extra);
        auto s = fresh();
        two_residues(*s);
        s->run.LAST = 2;
        s->bb.FLCHEM = 2;
        s->seq.BBCHEM(2) = extra == 1 ? "R" : "M";
        // The grid ends at (chi, v1) = (320, 140), the cell next to the B-DNA
        // sugar, so that its 3'-terminal block is the one left in the frame.
        s->bb.N5 = 17;
        s->bb.N6 = 8;
        const int cell = 16 * 8 + 8;
        modelling::sugar_search_3end(*s, 3);
        const int before = s->run.NSOLS;
        ASSERT_GT(before, 0);
        ASSERT_EQ(s->sol.SOLSUG(2, before), cell);
        const int last_row = 29 + extra;
        float row[34][3];
        for (int p = 22; p <= last_row; ++p)
            for (int k = 0; k < 3; ++k) row[p][k] = s->frame.xyz(p, k + 1);
        auto dist = [](const float* a, const float* b) {
            return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
        };
        // The molecule atom 1.0 A beyond the last row, away from its nearest row.
        int near = 22;
        for (int p = 22; p < last_row; ++p)
            if (dist(row[p], row[last_row]) < dist(row[near], row[last_row])) near = p;
        float atom[3];
        const float d = dist(row[near], row[last_row]);
        for (int k = 0; k < 3; ++k)
            atom[k] = row[last_row][k] + (row[last_row][k] - row[near][k]) / d * 1.0f;
        for (int p = 22; p <= 29; ++p) ASSERT_GT(dist(row[p], atom), 1.6f) << p;
        s->mol.NMOL = 1;
        for (int k = 1; k <= 3; ++k) s->mol.MOLXYZ(1, k) = atom[k - 1];
        s->bb.FLMOL = 1;
        modelling::sugar_search_3end(*s, 3);
        EXPECT_EQ(s->run.NSOLS, before - 1);
        for (int n = 1; n <= s->run.NSOLS; ++n) EXPECT_NE(s->sol.SOLSUG(2, n), cell);
    }
}

// ---- the searches against plain loops over the whole grid -----------------
//
// The searches decide sooner where a test must fail and measure once what
// stays the same over many grid points; the plain loops below try every grid
// point with every test in the order the tests are defined. Both must leave
// the same lists, the same maps, the same last score and the same frame.

void plain_build_on_solution(ModellingState& s, int q, int i) {
    nucleotide::GTBSAT(s, q);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + q);
    nucleotide::residue_torsions(s, q, s.rl.CNDSRC, i);
}

float plain_torsion(const geometry::Frame& f, int a, int b, int c, int d) {
    float t;
    geometry::CONFOR(f.xyz(a, 1), f.xyz(a, 2), f.xyz(a, 3), f.xyz(b, 1), f.xyz(b, 2), f.xyz(b, 3),
                     f.xyz(c, 1), f.xyz(c, 2), f.xyz(c, 3), f.xyz(d, 1), f.xyz(d, 2), f.xyz(d, 3),
                     t);
    return t;
}

void plain_interior(ModellingState& s, int P) {
    auto& f = s.frame;
    auto& b = s.bb;
    auto& run = s.run;
    const int r = P - 1, q = P - 2;
    nucleotide::BLNKSG(s, b.N56, b.N7, run.NSOLS, run.NBBSOL);
    nucleotide::BLANG7(s);
    for (int i = 1; i <= s.sol.SOLCNT(q); ++i) {
        s.sol.CNDUSE(i) = 0;
        int k = 0;
        plain_build_on_solution(s, q, i);
        f.COORD(5, 12);
        for (int i5 = 1; i5 <= b.N5; ++i5) {
            f.FRMTOR(5) = static_cast<float>((i5 - 1) * b.GRDSTP(1));
            nucleotide::GTBSAT(s, r);
            nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
            int ok = 0;
            nucleotide::C1CHIR(s, s.rl.CHIMUL, ok);
            if (ok != 1) {
                k += b.N6;
                continue;
            }
            f.COORD(5, 5);
            for (int i6 = 1; i6 <= b.N6; ++i6) {
                ++k;
                f.FRMTOR(6) = static_cast<float>((i6 - 1) * b.GRDSTP(2));
                f.COORD(6, 6);
                nucleotide::C4CHIR(s, s.rl.CHIMUL, ok);
                if (ok != 1) continue;
                nucleotide::SUGTST(s, ok);
                if (ok != 1) continue;
                const float score = b.TOLSUG(6);
                for (int a = 1; a <= b.N7; ++a) {
                    f.FRMTOR(7) = static_cast<float>((a - 1) * b.GRDSTP(3));
                    nucleotide::C3CHIR(s, s.rl.CHIMUL, ok);
                    if (ok != 1) continue;
                    s.sol.CNDUSE(i) = 1;
                    run.NSOLS += 1;
                    modelling::insert_sugar(s, k, a, score, i);
                }
            }
        }
    }
}

void plain_3end(ModellingState& s, int P) {
    auto& f = s.frame;
    auto& b = s.bb;
    auto& run = s.run;
    auto& sol = s.sol;
    const int r = P - 1, q = P - 2;
    nucleotide::BLNKSG(s, b.N56, b.N7, run.NSOLS, run.NBBSOL);
    nucleotide::BLANG7(s);
    for (int i = 1; i <= sol.SOLCNT(q); ++i) {
        sol.CNDUSE(i) = 0;
        int k = 0;
        for (int i5 = 1; i5 <= b.N5; ++i5) {
            for (int i6 = 1; i6 <= b.N6; ++i6) {
                ++k;
                plain_build_on_solution(s, q, i);
                f.COORD(5, 12);
                nucleotide::GTBSAT(s, r);
                nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
                f.FRMTOR(5) = static_cast<float>((i5 - 1) * b.GRDSTP(1));
                int ok = 0;
                nucleotide::C1CHIR(s, s.rl.CHIMUL, ok);
                if (ok != 1) continue;
                f.FRMTOR(6) = static_cast<float>((i6 - 1) * b.GRDSTP(2));
                f.COORD(5, 6);
                nucleotide::C4CHIR(s, s.rl.CHIMUL, ok);
                if (ok != 1) continue;
                nucleotide::SUGTST(s, ok);
                if (ok != 1) continue;
                const float score = b.TOLSUG(6);
                nucleotide::HLDBAZ(s, 1);
                nucleotide::BB3DNA(s);  // DNA chemistry: no rows beyond 12
                nucleotide::BB3TOR(s, plain_torsion(f, 11, 6, 5, 4));
                f.COORD(7, 11);
                nucleotide::COOMOV(s, 4, 11, 1, 18, 1);
                int flag = 0;
                nucleotide::CLBASE(s, 25, 29, 26, 0, 27, 28, flag, b.CLD);
                nucleotide::HLDBAZ(s, 2);
                if (flag == 1) continue;
                plain_build_on_solution(s, q, i);
                nucleotide::BBIDNA(s);
                nucleotide::ADDHYD(s);
                f.COORD(5, 21);
                nucleotide::CLSHES(s, 1, b.FLCLSH, flag, b.CLD);
                if (b.FLMOL == 1) nucleotide::CLMOLS(s, 22, 29, flag, b.CLD);
                if (flag == 1) continue;
                run.NBBSOL += 1;
                sol.CNDUSE(i) = 1;
                sol.SOLSCR(r, run.NBBSOL) = score;
                sol.SOLLNK(r, run.NBBSOL) = i;
                sol.SOLSUG(r, run.NBBSOL) = k;
                s.rl.NREP = 0;
            }
        }
    }
    run.NSOLS = run.NBBSOL;
    sol.SOLCNT(r) = run.NBBSOL;
}

// Everything the searches write, compared exactly.
void expect_same_search_state(const ModellingState& a, const ModellingState& b, int r,
                              int solutions) {
    EXPECT_EQ(a.run.NSOLS, b.run.NSOLS);
    EXPECT_EQ(a.run.NBBSOL, b.run.NBBSOL);
    const int n = std::min(a.run.NSOLS, b.run.NSOLS);
    for (int m = 1; m <= n; ++m) {
        EXPECT_EQ(a.rl.SGSCR(m), b.rl.SGSCR(m)) << m;
        EXPECT_EQ(a.rl.SGLNK(m), b.rl.SGLNK(m)) << m;
    }
    EXPECT_EQ(cells_of(a), cells_of(b));
    const int nb = std::min(a.run.NBBSOL, b.run.NBBSOL);
    for (int m = 1; m <= nb; ++m) {
        EXPECT_EQ(a.sol.SOLSCR(r, m), b.sol.SOLSCR(r, m)) << m;
        EXPECT_EQ(a.sol.SOLLNK(r, m), b.sol.SOLLNK(r, m)) << m;
        EXPECT_EQ(a.sol.SOLSUG(r, m), b.sol.SOLSUG(r, m)) << m;
    }
    for (int i = 1; i <= solutions; ++i) EXPECT_EQ(a.sol.CNDUSE(i), b.sol.CNDUSE(i)) << i;
    EXPECT_EQ(a.rl.NREP, b.rl.NREP);
    for (int t = 1; t <= 6; ++t) EXPECT_EQ(a.bb.TOLSUG(t), b.bb.TOLSUG(t)) << t;
    const geometry::Frame &f = a.frame, &g = b.frame;
    for (int p = 1; p <= 40; ++p) {
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(f.xyz(p, k), g.xyz(p, k)) << p << "," << k;
        EXPECT_EQ(f.FRMTOR(p), g.FRMTOR(p)) << p;
        EXPECT_EQ(f.FRMBL(p), g.FRMBL(p)) << p;
        EXPECT_EQ(f.FRMBA(p), g.FRMBA(p)) << p;
        EXPECT_EQ(f.FRMAT1(p), g.FRMAT1(p)) << p;
        EXPECT_EQ(f.FRMAT2(p), g.FRMAT2(p)) << p;
        EXPECT_EQ(f.FRMAT3(p), g.FRMAT3(p)) << p;
        EXPECT_TRUE(f.FRMNAM(p) == g.FRMNAM(p)) << p;
    }
    for (int row = 1; row <= 6; ++row)
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(a.builder.SAVXYZ(row, k), b.builder.SAVXYZ(row, k)) << row << "," << k;
}

// Residue 1 with several solutions (torsion pair, angle step) around the
// B-DNA one, residue 2 searched on them; a pair index off the grid (-1)
// builds residue 1 on the T5 and T6 the frame held. Grids of 20 degrees.
struct SolutionCase {
    const char* what;
    std::vector<int> pairs, steps;
    float bond, angle;  // sugar tolerances
};

const SolutionCase kSolutionCases[] = {
    {"around the B-DNA pair", {1, 297, 278, 296, 314, 296}, {5, 5, 5, 4, 6, 5}, 0.3f, 20.0f},
    {"the bond tolerance binding", {296, 297, 295, 296}, {5, 4, 5, 6}, 0.05f, 60.0f},
    {"narrow tolerances", {296, 295, 296, 277}, {5, 5, 6, 4}, 0.1f, 10.0f},
    {"wide tolerances", {296, 150, 297}, {5, 9, 4}, 0.6f, 40.0f},
    {"a pair off the grid", {296, -1, 297, -1}, {5, 5, 4, 6}, 0.3f, 20.0f},
    {"repeated conformers", {296, 296, 297, 297, 296, 296}, {5, 5, 4, 4, 4, 5}, 0.3f, 20.0f},
};

void solutions_before(ModellingState& s, const SolutionCase& c) {
    two_residues(s, true);
    candidate_grids(s);
    const int n = static_cast<int>(c.pairs.size());
    s.sol.SOLCNT(1) = n;
    for (int i = 1; i <= n; ++i) {
        s.sol.CURSUG(i) = c.pairs[static_cast<size_t>(i - 1)];
        s.sol.CURV2(i) = c.steps[static_cast<size_t>(i - 1)];
        s.sol.CURBB(i) = 1;
    }
    s.bb.TOLSUG(1) = c.bond;
    s.bb.TOLSUG(2) = c.angle;
    nucleotide::SETERR(s);
}

TEST(SugarSearchShortcuts, InteriorEqualsThePlainLoop) {
    for (const SolutionCase& c : kSolutionCases) {
        SCOPED_TRACE(c.what);
        auto fast = fresh(), plain = fresh();
        solutions_before(*fast, c);
        solutions_before(*plain, c);
        modelling::sugar_search_interior(*fast, 3);
        plain_interior(*plain, 3);
        EXPECT_GT(plain->run.NSOLS, 0);
        expect_same_search_state(*fast, *plain, 2, static_cast<int>(c.pairs.size()));
    }
}

TEST(SugarSearchShortcuts, ThreePrimeEndEqualsThePlainLoop) {
    for (const SolutionCase& c : kSolutionCases) {
        SCOPED_TRACE(c.what);
        auto fast = fresh(), plain = fresh();
        for (ModellingState* s : {fast.get(), plain.get()}) {
            solutions_before(*s, c);
            s->run.LAST = 2;  // residue 2 is the strand's last
            s->rl.NREP = 5;
        }
        modelling::sugar_search_3end(*fast, 3);
        plain_3end(*plain, 3);
        EXPECT_GT(plain->run.NBBSOL, 0);
        expect_same_search_state(*fast, *plain, 2, static_cast<int>(c.pairs.size()));
    }
}

// The C3'-C4' bond of entry m of the interior list, in cell (k, a): residue
// 1 built on the entry's solution, residue 2's ring on the cell's torsions.
float interior_ring_bond(ModellingState& s, int k, int m) {
    auto& f = s.frame;
    plain_build_on_solution(s, 1, s.rl.SGLNK(m));
    f.COORD(5, 12);
    nucleotide::GTBSAT(s, 2);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + 2);
    f.FRMTOR(5) = static_cast<float>(((k - 1) / s.bb.N6) * s.bb.GRDSTP(1));
    f.FRMTOR(6) = static_cast<float>(((k - 1) % s.bb.N6) * s.bb.GRDSTP(2));
    f.COORD(5, 6);
    return dist(at(f, 11), at(f, 6));
}

// A sugar whose ring bond lies just inside the bond window is still found:
// the tolerance is set just above the largest bond deviation among the
// sugars a wide window finds.
TEST(SugarSearchShortcuts, SugarsOnTheEdgeOfTheBondWindowAreKept) {
    const SolutionCase& c = kSolutionCases[0];
    auto wide = fresh();
    solutions_before(*wide, c);
    modelling::sugar_search_interior(*wide, 3);
    ASSERT_GT(wide->run.NSOLS, 0);
    float deviation = 0.0f;
    for (const Cell& cell : cells_of(*wide))
        for (int m = cell.first; m <= cell.last; ++m)
            deviation =
                std::max(deviation, std::fabs(interior_ring_bond(*wide, cell.k, m) - 1.525f));
    auto fast = fresh(), plain = fresh();
    for (ModellingState* s : {fast.get(), plain.get()}) {
        solutions_before(*s, c);
        s->bb.TOLSUG(3) = deviation + 2.0e-4f;
        s->bb.TOLSUG(5) = 1000.0f;
    }
    modelling::sugar_search_interior(*fast, 3);
    plain_interior(*plain, 3);
    EXPECT_GT(plain->run.NSOLS, 0);
    expect_same_search_state(*fast, *plain, 2, static_cast<int>(c.pairs.size()));
}

// The 5'-end ring bond O1'-C4' of cell (k, a), placed as in five_prime_score.
float five_prime_bond(const ModellingState& s, int k, int a) {
    geometry::Frame f(geometry::kModellingSettings);
    for (int p = 1; p <= 4; ++p)
        f.set_xyz(p, s.frame.xyz(p, 1), s.frame.xyz(p, 2), s.frame.xyz(p, 3));
    const int i5 = (k - 1) / s.bb.N6 + 1, i6 = (k - 1) % s.bb.N6 + 1;
    auto row = [&](int p, float bl, float ba, float tor, int r1, int r2, int r3) {
        set_frame_row(f, p, bl, ba, tor, r1, r2, r3);
    };
    const float t5 = static_cast<float>((i5 - 1) * s.bb.GRDSTP(1));
    row(5, 1.525f, 113.7f, t5, 4, 3, 2);
    row(6, 1.525f, 102.4f, static_cast<float>((i6 - 1) * s.bb.GRDSTP(2)), 5, 4, 3);
    row(7, 1.42f, 108.2f, t5 + 120.0f, 4, 3, 2);
    row(8, 1.525f, 102.4f, static_cast<float>((a - 1) * s.bb.GRDSTP(3)) - 120.0f, 6, 5, 4);
    f.COORD(5, 8);
    return dist(at(f, 7), at(f, 8));
}

// The 5'-end search against every grid point tested alone: the same sugars
// and the frame that the last grid point leaves.
// The last case sets the bond tolerance just above the largest O1'-C4'
// deviation among the sugars a wide window finds, so that a sugar lies just
// inside the bond window.
TEST(SugarSearchShortcuts, FivePrimeEndEqualsEveryPointTestedAlone) {
    auto grid = [](ModellingState& s) {
        one_residue(s);
        s.bb.GRDSTP(3) = 20;
        s.bb.N7 = 18;
    };
    float deviation = 0.0f;
    {
        auto wide = fresh();
        grid(*wide);
        wide->bb.TOLSUG(3) = 0.3f;
        wide->bb.TOLSUG(4) = 60.0f;
        wide->bb.TOLSUG(5) = 1000.0f;
        modelling::sugar_search_5end(*wide, 2);
        for (const Cell& c : cells_of(*wide))
            deviation = std::max(deviation, std::fabs(five_prime_bond(*wide, c.k, c.a) - 1.42f));
        ASSERT_GT(deviation, 0.0f);
    }
    const float tolerances[][3] = {{0.1f, 10.0f, 0.0f},
                                   {0.3f, 20.0f, 0.0f},
                                   {0.9f, 60.0f, 0.0f},
                                   {deviation + 2.0e-4f, 60.0f, 1000.0f}};
    for (const auto& t : tolerances) {
        SCOPED_TRACE(t[0]);
        auto fast = fresh(), plain = fresh();
        for (ModellingState* s : {fast.get(), plain.get()}) {
            grid(*s);
            s->bb.TOLSUG(1) = t[0];
            s->bb.TOLSUG(2) = t[1];
            nucleotide::SETERR(*s);
            if (t[2] > 0.0f) s->bb.TOLSUG(5) = t[2];
        }
        modelling::sugar_search_5end(*fast, 2);
        auto& b = plain->bb;
        nucleotide::BLNKSG(*plain, b.N56, b.N7, plain->run.NSOLS, plain->run.NBBSOL);
        int fitting = 0;
        for (int k = 1; k <= b.N56; ++k)
            for (int a = 1; a <= b.N7; ++a) {
                const bool fits = modelling::five_prime_sugar_fits(*plain, 1, k, a);
                fitting += fits ? 1 : 0;
                EXPECT_EQ(fast->sol.SGMAP1(k, a) > 0, fits) << k << "," << a;
            }
        EXPECT_GT(fitting, 0);
        EXPECT_EQ(fast->run.NSOLS, fitting);
        // The plain loop's list is not built: its counts are set to compare
        // the rest.
        plain->run.NSOLS = fast->run.NSOLS;
        for (int m = 1; m <= fitting; ++m) {
            plain->rl.SGSCR(m) = fast->rl.SGSCR(m);
            plain->rl.SGLNK(m) = fast->rl.SGLNK(m);
        }
        for (int k = 1; k <= b.N56; ++k)
            for (int a = 1; a <= b.N7; ++a) {
                plain->sol.SGMAP1(k, a) = fast->sol.SGMAP1(k, a);
                plain->sol.SGMAP2(k, a) = fast->sol.SGMAP2(k, a);
            }
        expect_same_search_state(*fast, *plain, 1, 0);
    }
}

// The standard sugar of residue 2 (B-DNA) closes onto the solutions of
// residue 1 that leave its C4' and O1' where its B-DNA ring needs them.
TEST(StandardConnection, LinksToTheBestOfTheConnectingSolutions) {
    struct Case {
        const char* what;
        std::vector<int> pairs;  // torsion-pair index of each candidate of residue 1
        std::vector<int> used;   // expected CNDUSE
        int candidate;           // expected SOLLNK(2, 1): the best connecting candidate
        int link;                // and after the compaction of residue 1: its kept number
        int held = 0;            // the candidate an open repeat tract holds (0: no tract)
    };
    const Case cases[] = {
        {"a failing one first", {1, 296, 296}, {0, 1, 1}, 2, 1},
        {"the closing one alone", {296}, {1}, 1, 1},
        {"none connects", {1, 2}, {0, 0}, 0, 0},
        // The tract's solution is kept though it connects nothing: the
        // connecting one is the second kept.
        {"an open tract holds a failing one first", {1, 296}, {0, 1}, 2, 2, 1},
    };
    for (const Case& c : cases) {
        auto s = fresh();
        two_residues(*s, true);
        candidate_grids(*s);
        s->seq.BASKND(2) = 1;
        const int n = static_cast<int>(c.pairs.size());
        s->sol.SOLCNT(1) = n;
        for (int i = 1; i <= n; ++i) {
            s->sol.CURSUG(i) = c.pairs[i - 1];
            s->sol.CURV2(i) = 5;
            s->sol.CURBB(i) = 1;
        }
        if (c.held > 0) {
            s->trk.STRTRK(1) = 1;
            s->rl.TRKOPN(1) = 1;
            s->trk.TRKFST(1) = 1;
            s->trk.TRKLST(1) = 1;
            s->rl.TRKSOL(1, 1) = c.held;
        }
        s->sol.SOLSCR(2, 1) = 77.0f;  // from an earlier structure
        s->rl.RLXSG = 1;
        s->rl.STRAND = 1;
        testsupport::ScratchDir dir;
        rt::StringSource none("");
        rt::OutputFile listing(4, dir.file("data.add"));
        modelling::JobFiles job(none, listing);
        // The step goes on: the compaction writes the residue's line later.
        EXPECT_FALSE(modelling::standard_residue(*s, job, 3)) << c.what;
        listing.flush();
        EXPECT_EQ(dir.read("data.add"), "") << c.what;
        for (int i = 1; i <= n; ++i) EXPECT_EQ(s->sol.CNDUSE(i), c.used[i - 1]) << c.what << i;
        EXPECT_EQ(s->sol.SOLLNK(2, 1), c.candidate) << c.what;
        {
            s->run.ISTRUC = 1;
            s->pp.NSTRUC = 1;
            testsupport::InDir in(dir);
            EXPECT_TRUE(modelling::compact_candidates(*s, job, 1, 3)) << c.what;
        }
        EXPECT_EQ(s->sol.SOLLNK(2, 1), c.link) << c.what;
        EXPECT_EQ(s->seq.STDBB(2), 1);
        EXPECT_EQ(s->sol.SOLCNT(2), 1);
        EXPECT_EQ(s->sol.SOLSUG(2, 1), -1);
        EXPECT_EQ(s->run.NSOLS, 1);
        EXPECT_EQ(s->rl.RLXSG, 0);
        if (c.link == 0) {
            EXPECT_FLOAT_EQ(s->sol.SOLSCR(2, 1), 0.0f) << c.what;
        } else {
            // The score is the ring score of the standard sugar on the first
            // connecting candidate (equal scores keep the first).
            EXPECT_GT(s->sol.SOLSCR(2, 1), 0.0f);
            EXPECT_LE(s->sol.SOLSCR(2, 1), s->bb.TOLSUG(5));
        }
    }
}

TEST(SugarRelaxation, NotDueWithoutTheFlag) {
    auto s = fresh();
    one_residue(*s);
    s->bb.MINSG = 100000;
    s->rl.RLXSG = 0;
    Job j;
    testing::internal::CaptureStdout();
    modelling::sugar_search(*s, j.job, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    // One console line, no relaxation: the tolerances are untouched.
    EXPECT_EQ(out, std::string(" sugar solutions:") + "           1" + rt::fmt_I(s->run.NSOLS, 12) +
                       "\n");
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(3), 0.3f);
    EXPECT_TRUE(j.listed().empty());
}

TEST(SugarRelaxation, GivesUpWithTheInsufficientLine) {
    auto s = fresh();
    one_residue(*s);
    s->bb.MINSG = 100000;
    s->rl.RLXSG = 1;
    s->bb.FLADJ = 0;
    Job j;
    testing::internal::CaptureStdout();
    EXPECT_THROW(modelling::sugar_search(*s, j.job, 2), modelling::RunStop);
    const std::vector<std::string> console = lines_of(testing::internal::GetCapturedStdout());
    // One line per run of the search: the first and one per relaxation step.
    EXPECT_GT(console.size(), 7u);
    for (const std::string& l : console)
        EXPECT_EQ(l.substr(0, 29), " sugar solutions:           1");
    const std::vector<std::string> expected = {"Base   1:  Insufficient sugar solutions"};
    EXPECT_EQ(j.listed(), expected);
}

TEST(SugarRelaxation, RelaxesUntilEnoughAreFound) {
    auto s = fresh();
    one_residue(*s);
    modelling::sugar_search_5end(*s, 2);
    const int normal = s->run.NSOLS;
    s->bb.MINSG = normal + 1;
    s->rl.RLXSG = 1;
    Job j;
    testing::internal::CaptureStdout();
    modelling::sugar_search(*s, j.job, 2);
    const std::vector<std::string> console = lines_of(testing::internal::GetCapturedStdout());
    // The first step doubles the score limit, and more sugars pass.
    ASSERT_GE(console.size(), 2u);
    EXPECT_EQ(console[0], " sugar solutions:           1" + rt::fmt_I(normal, 12));
    EXPECT_GE(s->run.NSOLS, normal + 1);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(5), 2.0f * (100.0f * 0.3f + 4.0f * 20.0f) / 2.0f);
    EXPECT_TRUE(j.listed().empty());
}

}  // namespace
