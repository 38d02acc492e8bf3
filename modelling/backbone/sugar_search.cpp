#include "modelling/backbone/sugar_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/points.h"
#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/console.h"
#include "runtime/parallel.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Points of frame positions and of saved point rows (SAVXYZ).
Point frame_point(const geometry::Frame& f, int p) {
    return {f.xyz(p, 1), f.xyz(p, 2), f.xyz(p, 3)};
}

Point frame_point(const ModellingState& s, int p) {
    return frame_point(s.frame, p);
}

Point saved_point(const ModellingState& s, int row) {
    return {s.builder.SAVXYZ(row, 1), s.builder.SAVXYZ(row, 2), s.builder.SAVXYZ(row, 3)};
}

void save_point(ModellingState& s, int p, int row) {
    for (int k = 1; k <= 3; ++k) s.builder.SAVXYZ(row, k) = s.frame.xyz(p, k);
}

bool strictly_within(float v, float centre, float tol) {
    return v > centre - tol && v < centre + tol;
}

void set_row(geometry::Frame& f, int p, float bond, float ang, int r1, int r2, int r3) {
    f.FRMBL(p) = bond;
    f.FRMBA(p) = ang;
    f.FRMAT1(p) = r1;
    f.FRMAT2(p) = r2;
    f.FRMAT3(p) = r3;
}

// Places positions 5 to 12 of the nucleotide before, as COORD(5, 12) does.
// Its C2', C3' and O3' (positions 5-7) stand on its C1' and anchors alone
// when rows 5-7 refer back only, and consecutive solutions often share their
// torsions: they are placed again only when their torsions, rows or the
// positions they stand on differ in any bit from the last placement.
class NucleotideBefore {
  public:
    void place(geometry::Frame& f) {
        Key now{};
        const bool backwards = key_of(f, now);
        if (backwards && held_ && std::memcmp(&now, &key_, sizeof now) == 0) {
            for (int p = 0; p < 3; ++p) f.set_xyz(p + 5, at_[p].x, at_[p].y, at_[p].z);
            f.COORD(8, 12);
            return;
        }
        f.COORD(5, 12);
        held_ = backwards;
        if (!held_) return;
        key_ = now;
        for (int p = 0; p < 3; ++p) at_[p] = frame_point(f, p + 5);
    }

  private:
    // Positions 1-4 and rows 5-7 (bond, angle, torsion, references).
    struct Key {
        float xyz[4][3];
        float row[3][3];
        int refs[3][3];
    };

    // Fills the key; false unless rows 5-7 refer to earlier positions only.
    static bool key_of(const geometry::Frame& f, Key& key) {
        bool backwards = true;
        for (int p = 1; p <= 4; ++p)
            for (int k = 1; k <= 3; ++k) key.xyz[p - 1][k - 1] = f.xyz(p, k);
        for (int p = 5; p <= 7; ++p) {
            const int n = p - 5;
            key.row[n][0] = f.FRMBL(p);
            key.row[n][1] = f.FRMBA(p);
            key.row[n][2] = f.FRMTOR(p);
            key.refs[n][0] = f.FRMAT1(p);
            key.refs[n][1] = f.FRMAT2(p);
            key.refs[n][2] = f.FRMAT3(p);
            for (const int ref : key.refs[n]) backwards = backwards && ref >= 1 && ref < p;
        }
        return backwards;
    }

    bool held_ = false;
    Key key_{};
    Point at_[3] = {};
};

// Residue r searched on the solutions of residue q, the one before. Their
// base anchors (frame positions 1-3) are read from the structure by GTBSAT
// the first time each is needed and put back from a copy after: the
// structure stands still while a search runs.
class StepResidues {
  public:
    StepResidues(int q, int r) : q(q), r(r) {}

    // Anchors and C1' of q and its torsions (standard, or the conformer of
    // candidate i), for positions 5 to 12.
    void build_on_solution(ModellingState& s, int i) { build_on_solution(s, s.frame, i); }
    void build_on_solution(const ModellingState& s, geometry::Frame& f, int i) {
        put_anchors(s, f, 0, q);
        nucleotide::structure_atom_at_4(s, s.atoms.NATOMSEQ + q, f);
        nucleotide::residue_torsions(s, q, s.rl.CNDSRC, i, f);
    }

    // Anchors and C1' of r.
    void put_own_base(ModellingState& s) { put_own_base(s, s.frame); }
    void put_own_base(const ModellingState& s, geometry::Frame& f) {
        put_anchors(s, f, 1, r);
        nucleotide::structure_atom_at_4(s, s.atoms.NATOMSEQ + r, f);
    }

    const int q, r;
    NucleotideBefore before;

  private:
    void put_anchors(const ModellingState& s, geometry::Frame& f, int which, int residue) {
        Point* at = anchors_[which];
        if (!read_[which]) {
            nucleotide::base_anchors(s, residue, f);
            for (int p = 0; p < 3; ++p) at[p] = frame_point(f, p + 1);
            read_[which] = true;
            return;
        }
        for (int p = 0; p < 3; ++p) f.set_xyz(p + 1, at[p].x, at[p].y, at[p].z);
    }

    bool read_[2] = {false, false};
    Point anchors_[2][3] = {};
};

// The 3'-terminal rows of residue r by its chemistry; returns the number of
// rows beyond the DNA ones (0 DNA, 1 RNA, 4 2'-O-methyl). A chemistry letter
// other than "R" or "M" takes the DNA rows.
int load_3end_rows(ModellingState& s, int r) {
    char chem = 'D';
    if (s.bb.FLCHEM == 1) chem = 'R';
    if (s.bb.FLCHEM == 2) chem = s.seq.BBCHEM(r)[0];
    if (chem == 'R') {
        nucleotide::BB3RNA(s);
        return 1;
    }
    if (chem == 'M') {
        nucleotide::BB3MEO(s);
        return 4;
    }
    nucleotide::BB3DNA(s);
    return 0;
}

// The variant of step P: 1 the 5' end, 2 interior, 3 the 3' end, 0 none.
int variant_of(const ModellingState& s, int P) {
    const int FIRST = s.run.FIRST, LAST = s.run.LAST;
    if (P == FIRST + 1) return 1;
    if (P < LAST + 1 && s.seq.STDBB(P - 1) != 1) return 2;
    if (P == LAST + 1 && s.seq.STDBB(P - 1) != 1) return 3;
    return 0;
}

// A strand of one residue has no residue before it to build a 3' end on: its
// 5'-end sugars become its solutions, one per sugar, without a link.
void single_residue_solutions(ModellingState& s, int r) {
    auto& sol = s.sol;
    const auto& b = s.bb;
    int n = 0;
    for (int k = 1; k <= b.N56; ++k)
        for (int a = 1; a <= b.N7; ++a) {
            const int m = s.sol.SGMAP1(k, a);
            if (m <= 0) continue;
            ++n;
            sol.SOLSCR(r, n) = s.rl.SGSCR(m);
            sol.SOLLNK(r, n) = 0;
            sol.SOLSUG(r, n) = k;
            // The angle step places the sugar's C4' (and so closes its ring).
            sol.SOLV2(r, n) = a;
        }
    s.run.NBBSOL = n;
    sol.SOLCNT(r) = n;
}

// Puts entries 1..NSOLS of the sugar list, held in the order they were found
// with `cell` giving the cell of each as (k - 1) * N7 + a - 1, into cell order
// and fills the maps of the non-empty cells (the others stay 0). The sort is a
// stable counting sort: the list is the one that inserting the entries one by
// one in the order found (insert_sugar) would leave, built in one pass instead
// of one pass over the later cells per entry.
void order_by_cell(ModellingState& s, const std::vector<int>& cell) {
    const int n = s.run.NSOLS;
    if (n == 0) return;
    // Every cell was checked against the maps when its entry was found; the
    // cells past the last one found are empty.
    const int n7 = s.bb.N7;
    int ncells = 0;
    for (int e = 0; e < n; ++e) ncells = std::max(ncells, cell[static_cast<size_t>(e)] + 1);
    std::vector<int> start(static_cast<size_t>(ncells) + 1, 0);
    for (int e = 0; e < n; ++e) ++start[static_cast<size_t>(cell[static_cast<size_t>(e)]) + 1];
    for (int c = 0; c < ncells; ++c) start[c + 1] += start[c];
    auto& map1 = s.sol.SGMAP1;
    auto& map2 = s.sol.SGMAP2;
    for (int c = 0; c < ncells; ++c) {
        if (start[c + 1] == start[c]) continue;
        const int k = c / n7 + 1, a = c % n7 + 1;
        map1(k, a) = start[c] + 1;
        map2(k, a) = start[c + 1];
    }
    s.rl.SGSCR.check_range(1, n);
    s.rl.SGLNK.check_range(1, n);
    float* scr = s.rl.SGSCR.raw();
    int* lnk = s.rl.SGLNK.raw();
    const std::vector<float> found_scr(scr, scr + n);
    const std::vector<int> found_lnk(lnk, lnk + n);
    for (int e = 0; e < n; ++e) {
        const int p = start[static_cast<size_t>(cell[static_cast<size_t>(e)])]++;
        scr[p] = found_scr[static_cast<size_t>(e)];
        lnk[p] = found_lnk[static_cast<size_t>(e)];
    }
}

// Angle step a of a 5'-terminal sugar whose C1', C2', C3' and ring oxygen
// stand at c1, c2, c3 and o1 (t1 the oxygen's torsion): places C4' on C3',
// tests the ring's closing bond and angles, the 5'-terminal atoms' clashes
// and the score limit. Frame rows 7 and 8 hold the template's references.
// `closed` says whether the ring closed (and the 5'-terminal atoms were
// placed and tested). On frame f; the plain search keeps the C4' in SAVXYZ
// row 4.
bool five_prime_step(const ModellingState& s, geometry::Frame& f, const Point& c1, const Point& c2,
                     const Point& c3, const Point& o1, float t1, int a, float& score,
                     bool& closed) {
    const auto& b = s.bb;
    closed = false;
    f.FRMTOR(7) = static_cast<float>((a - 1) * b.GRDSTP(3));
    // The C4' on C3', in the phosphorus row for the moment.
    set_row(f, 8, 1.525f, 102.4f, 6, 5, 4);
    const float t8 = f.FRMTOR(7) - 120.0f;
    f.FRMTOR(8) = t8;
    f.COORD(7, 8);
    set_row(f, 8, 1.6f, 119.0f, 7, 6, 5);
    const Point c4 = frame_point(f, 8);
    const float d = distance(o1, c4);
    if (!strictly_within(d, 1.42f, b.TOLSUG(3))) return false;
    const float g1 = angle(o1, c4, c3);
    if (!strictly_within(g1, 106.5f, b.TOLSUG(4))) return false;
    const float g2 = angle(c2, c1, o1);
    if (!strictly_within(g2, 106.5f, b.TOLSUG(4))) return false;
    const float g3 = angle(c1, o1, c4);
    if (!strictly_within(g3, 110.2f, b.TOLSUG(4))) return false;
    closed = true;
    // The 5'-terminal atoms must clash with nothing.
    nucleotide::five_prime_rows(f);
    f.FRMTOR(22) = t1;
    f.FRMTOR(23) = t8;
    // T24T26 on this frame.
    const float c5 = torsion(c3, c4, o1, c1);
    f.FRMTOR(24) = c5 + 120.0f;
    f.FRMTOR(26) = c5 - 120.0f;
    f.COORD(22, 28);
    int flag = 0;
    nucleotide::base_clash(s, f, 22, 28, 0, 0, 0, 0, flag, b.CLD);
    if (flag == 1) return false;
    score = 100.0f * std::fabs(1.42f - d) + std::fabs(106.5f - g1) + std::fabs(106.5f - g2) +
            std::fabs(110.2f - g3);
    return score < b.TOLSUG(5);
}

bool five_prime_step(ModellingState& s, const Point& c1, const Point& c2, const Point& c3,
                     const Point& o1, float t1, int a, float& score) {
    bool closed = false;
    const bool fits = five_prime_step(s, s.frame, c1, c2, c3, o1, t1, a, score, closed);
    save_point(s, 8, 4);
    return fits;
}

// Where the 5'-end search puts C4' (on C3': bond 1.525, angle 102.4 at C3'
// from C2', torsion t about C2'-C3' from C1'): a circle about the C2'-C3'
// axis, on which the squared O1'-C4' length is a + b cos t + c sin t.
// `may_close` says from that circle, worked in double precision with a
// margin far above the rounding of the placement and of the measure, whether
// the O1'-C4' bond at t can fall inside its window (1.42 within the bond
// tolerance); a step it lets through still takes every test. Near-degenerate
// placements let every step through.
class FivePrimeCircle {
  public:
    FivePrimeCircle(const Point& c1, const Point& c2, const Point& c3, const Point& o1,
                    float tolerance) {
        const double p1[3] = {c1.x, c1.y, c1.z}, p2[3] = {c2.x, c2.y, c2.z},
                     p3[3] = {c3.x, c3.y, c3.z}, po[3] = {o1.x, o1.y, o1.z};
        double u1[3], u2[3];
        for (int k = 0; k < 3; ++k) {
            u1[k] = p2[k] - p1[k];
            u2[k] = p3[k] - p2[k];
        }
        const double l1 = dot(u1, u1), l2 = dot(u2, u2);
        if (!(l1 > 1.0e-2 && l2 > 1.0e-2)) return;
        for (int k = 0; k < 3; ++k) {
            u1[k] /= std::sqrt(l1);
            u2[k] /= std::sqrt(l2);
        }
        const double cosine = dot(u1, u2);
        const double sine2 = 1.0 - cosine * cosine;
        if (!(sine2 > 1.0e-3)) return;
        double n[3] = {u1[1] * u2[2] - u1[2] * u2[1], u1[2] * u2[0] - u1[0] * u2[2],
                       u1[0] * u2[1] - u1[1] * u2[0]};
        for (double& v : n) v /= std::sqrt(sine2);
        const double m[3] = {n[1] * u2[2] - n[2] * u2[1], n[2] * u2[0] - n[0] * u2[2],
                             n[0] * u2[1] - n[1] * u2[0]};
        const double bond = 1.525, beta = 102.4 * kPi / 180.0;
        const double radius = bond * std::sin(beta);
        double e[3];
        double size = 0.0;
        for (int k = 0; k < 3; ++k) {
            e[k] = p3[k] - bond * std::cos(beta) * u2[k] - po[k];
            size = std::max(
                {size, std::fabs(p1[k]), std::fabs(p2[k]), std::fabs(p3[k]), std::fabs(po[k])});
        }
        a_ = dot(e, e) + radius * radius;
        b_ = 2.0 * radius * dot(m, e);
        c_ = 2.0 * radius * dot(n, e);
        const double margin = 1.0e-2 + 1.0e-5 * size;
        const double lo = static_cast<double>(1.42f - tolerance) - margin;
        const double hi = static_cast<double>(1.42f + tolerance) + margin;
        lo2_ = lo > 0.0 ? lo * lo : -1.0;
        hi2_ = hi * hi;
        usable_ = std::isfinite(a_) && std::isfinite(b_) && std::isfinite(c_) &&
                  std::isfinite(hi2_) && std::isfinite(lo2_);
    }

    // cos_t and sin_t of the C4' torsion.
    bool may_close(double cos_t, double sin_t) const {
        if (!usable_) return true;
        const double d2 = a_ + b_ * cos_t + c_ * sin_t;
        return d2 > lo2_ && d2 < hi2_;
    }

  private:
    static constexpr double kPi = 3.14159265358979323846;
    static double dot(const double* x, const double* y) {
        return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    }

    bool usable_ = false;
    double a_ = 0.0, b_ = 0.0, c_ = 0.0, lo2_ = -1.0, hi2_ = 0.0;
};

// Places C2', C3' and the ring oxygen of residue r's 5'-terminal sugar for
// torsion pair (i5, i6) on its C1'; returns the oxygen's torsion, the oxygen
// in o1. Frame rows 7 and 8 are left with the template's references. On frame
// f; the plain search keeps the oxygen in SAVXYZ row 1.
float place_5end_pair(const ModellingState& s, geometry::Frame& f, int i5, int i6, Point& o1) {
    const float t5 = static_cast<float>((i5 - 1) * s.bb.GRDSTP(1));
    f.FRMTOR(5) = t5;
    f.FRMTOR(6) = static_cast<float>((i6 - 1) * s.bb.GRDSTP(2));
    // The ring oxygen on C1', in position 7 for the moment.
    set_row(f, 7, 1.42f, 108.2f, 4, 3, 2);
    const float t1 = t5 + 120.0f;
    f.FRMTOR(7) = t1;
    f.COORD(5, 7);
    nucleotide::template_row7(f);
    o1 = frame_point(f, 7);
    f.FRMAT1(7) = 6;
    f.FRMAT2(7) = 5;
    f.FRMAT3(7) = 4;
    return t1;
}

float place_5end_pair(ModellingState& s, int i5, int i6) {
    Point o1{};
    const float t1 = place_5end_pair(s, s.frame, i5, i6, o1);
    s.builder.SAVXYZ(1, 1) = o1.x;
    s.builder.SAVXYZ(1, 2) = o1.y;
    s.builder.SAVXYZ(1, 3) = o1.z;
    return t1;
}

// The C2' and C3' of residue r's sugar on every torsion pair. Frame rows 5 and
// 6 place them on r's C1' and base anchors (frame positions 1-4) alone, so
// one placement serves every solution of the residue before; were a row to
// refer to the nucleotide before (positions 7-12), each solution would place
// them anew.
class RingPoints {
  public:
    RingPoints() = default;
    explicit RingPoints(const ModellingState& s) { reset(s); }

    // Nothing placed yet, for the grid and frame rows of s.
    void reset(const ModellingState& s) {
        n6_ = std::max(s.bb.N6, 0);
        const size_t n5 = static_cast<size_t>(std::max(s.bb.N5, 0));
        c2_.assign(n5, Point{});
        c3_.assign(n5 * static_cast<size_t>(n6_), Point{});
        placed_.assign(n5, 0);
        c1_fits_.assign(n5, kUnknown);
        const auto& f = s.frame;
        auto within = [&](int p, int last) {
            return f.FRMAT1(p) <= last && f.FRMAT2(p) <= last && f.FRMAT3(p) <= last;
        };
        shared_ = within(5, 4) && within(6, 5);
    }

    // A new solution of the residue before is in the frame.
    void begin_solution() {
        if (!shared_) std::fill(placed_.begin(), placed_.end(), 0);
        std::fill(c1_fits_.begin(), c1_fits_.end(), kUnknown);
    }

    // Places C2' at (chi) step i5 and C3' at every (v1) step on it, as the
    // plain search does with frame rows 5 and 6, unless already placed.
    // Frame positions 1-4 hold residue r's anchors and C1'. Changes frame
    // positions 5 and 6 and T5 and T6.
    void place(ModellingState& s, int i5) { place(s, s.frame, i5); }
    void place(const ModellingState& s, geometry::Frame& f, int i5) {
        char& done = placed_[static_cast<size_t>(i5 - 1)];
        if (done) return;
        f.FRMTOR(5) = static_cast<float>((i5 - 1) * s.bb.GRDSTP(1));
        f.COORD(5, 5);
        c2_[static_cast<size_t>(i5 - 1)] = frame_point(f, 5);
        for (int i6 = 1; i6 <= n6_; ++i6) {
            f.FRMTOR(6) = static_cast<float>((i6 - 1) * s.bb.GRDSTP(2));
            f.COORD(6, 6);
            c3_[index(i5, i6)] = frame_point(f, 6);
        }
        done = 1;
    }

    // Whether the ring angle at C1' (C2'-C1'-O1') fits at (chi) step i5, which
    // must have been placed; frame positions 4 and 12 hold C1' and O1'.
    // Measured once per step and solution. Changes frame position 5.
    bool c1_angle_fits(ModellingState& s, int i5) { return c1_angle_fits(s, s.frame, i5); }
    bool c1_angle_fits(const ModellingState& s, geometry::Frame& f, int i5) {
        char& fits = c1_fits_[static_cast<size_t>(i5 - 1)];
        if (fits == kUnknown) {
            const Point& a = c2(i5);
            f.set_xyz(5, a.x, a.y, a.z);
            fits = nucleotide::ring_angle_at_c1_fits(f, s.bb.TOLSUG(4)) ? kYes : kNo;
        }
        return fits == kYes;
    }

    const Point& c2(int i5) const { return c2_[static_cast<size_t>(i5 - 1)]; }
    const Point& c3(int i5, int i6) const { return c3_[index(i5, i6)]; }

    // Frame positions 5 and 6 and T5 and T6 as the plain search has them for
    // the pair (i5, i6), which must have been placed.
    void put(ModellingState& s, int i5, int i6) const { put(s, s.frame, i5, i6); }
    void put(const ModellingState& s, geometry::Frame& f, int i5, int i6) const {
        const Point& a = c2(i5);
        const Point& b = c3(i5, i6);
        f.set_xyz(5, a.x, a.y, a.z);
        f.set_xyz(6, b.x, b.y, b.z);
        f.FRMTOR(5) = static_cast<float>((i5 - 1) * s.bb.GRDSTP(1));
        f.FRMTOR(6) = static_cast<float>((i6 - 1) * s.bb.GRDSTP(2));
    }

  private:
    size_t index(int i5, int i6) const {
        return static_cast<size_t>(i5 - 1) * static_cast<size_t>(n6_) + static_cast<size_t>(i6 - 1);
    }

    static constexpr char kUnknown = 0, kYes = 1, kNo = 2;

    int n6_ = 0;
    std::vector<Point> c2_, c3_;
    std::vector<char> placed_;
    std::vector<char> c1_fits_;  // per (chi) step, for the current solution
    bool shared_ = true;
};

// The first window of the ring closure test (SUGTST): the C3'-C4' bond within
// the bond tolerance of 1.525. `fails` says sooner, from the squared length
// and with a margin far above its rounding, that the window fails; a bond it
// lets through still takes the whole test.
class ClosingBond {
  public:
    explicit ClosingBond(float tolerance) {
        const double margin = 1.0e-3;
        const double hi = static_cast<double>(1.525f + tolerance) + margin;
        const double lo = static_cast<double>(1.525f - tolerance) - margin;
        hi2_ = hi * hi;
        lo2_ = lo > 0.0 ? lo * lo : -1.0;
    }
    bool fails(const Point& a, const Point& b) const {
        const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        const double d2 = static_cast<double>(dx * dx + dy * dy + dz * dz);
        return d2 > hi2_ || d2 < lo2_;
    }

  private:
    double hi2_, lo2_;
};

// The start of every torsion pair of the plain searches: the nucleotide before
// (residue q) built on its solution i, then residue r's anchors and C1'.
void start_pair(ModellingState& s, StepResidues& res, int i) {
    res.build_on_solution(s, i);
    res.before.place(s.frame);
    res.put_own_base(s);
}

// The sugars of residue r on solution i of residue q, appended to the sugar
// list in the order found (torsion pairs ascending, then angle steps), their
// cells noted. The chirality at C1' and C3' is measured once and held against
// each step's build torsion; the ring points come from `ring`. The frame is
// left as the plain loop over the grid leaves it.
void interior_on_solution(ModellingState& s, StepResidues& res, int i, RingPoints& ring,
                          std::vector<int>& cell) {
    auto& f = s.frame;
    auto& b = s.bb;
    auto& run = s.run;
    auto& rl = s.rl;
    s.sol.CNDUSE(i) = 0;
    res.build_on_solution(s, i);
    res.before.place(s.frame);
    if (b.N5 < 1) return;
    res.put_own_base(s);
    ring.begin_solution();
    const float c1_value = nucleotide::c1_chirality_value(s);
    const bool o1_fits = nucleotide::ring_angle_at_o1_fits(s);
    const Point c4 = frame_point(s, 11);
    const ClosingBond bond(b.TOLSUG(3));
    int last_i5 = 0;
    bool closed = false;
    for (int i5 = 1; i5 <= b.N5; ++i5) {
        const float t5 = static_cast<float>((i5 - 1) * b.GRDSTP(1));
        if (!nucleotide::chirality_window(c1_value, rl.CHIMUL, t5)) continue;
        last_i5 = i5;
        if (!o1_fits) continue;
        ring.place(s, i5);
        if (!ring.c1_angle_fits(s, i5)) continue;
        for (int i6 = 1; i6 <= b.N6; ++i6) {
            const int k = (i5 - 1) * b.N6 + i6;
            if (bond.fails(c4, ring.c3(i5, i6))) continue;
            ring.put(s, i5, i6);
            int ok = 0;
            nucleotide::C4CHIR(s, rl.CHIMUL, ok);
            if (ok != 1) continue;
            nucleotide::SUGTST(s, ok);
            if (ok != 1) continue;
            closed = true;
            const float score = b.TOLSUG(6);
            const float c3_value = nucleotide::c3_chirality_value(s);
            for (int a = 1; a <= b.N7; ++a) {
                const float t7 = static_cast<float>((a - 1) * b.GRDSTP(3));
                if (!nucleotide::chirality_window(c3_value, rl.CHIMUL, t7)) continue;
                run.NSOLS += 1;
                if (run.NSOLS > nucleotide::kMaxSugarList) rt::bounds_error();
                s.sol.CNDUSE(i) = 1;
                s.sol.SGMAP1(k, a);  // the cell must lie inside the maps
                s.rl.SGSCR(run.NSOLS) = score;
                s.rl.SGLNK(run.NSOLS) = i;
                cell.push_back((k - 1) * b.N7 + a - 1);
            }
        }
    }
    // The plain loop leaves T5 at the last (chi) step, C2' (and C3' and T6 at
    // the last (v1) step) of the last step that passed the C1' chirality, and
    // T7 at the last angle step once a ring closed.
    if (last_i5 > 0) {
        ring.place(s, last_i5);
        const Point& c2 = ring.c2(last_i5);
        f.set_xyz(5, c2.x, c2.y, c2.z);
        if (b.N6 >= 1) ring.put(s, last_i5, b.N6);
    }
    f.FRMTOR(5) = static_cast<float>((b.N5 - 1) * b.GRDSTP(1));
    if (closed && b.N7 >= 1) f.FRMTOR(7) = static_cast<float>((b.N7 - 1) * b.GRDSTP(3));
}

// What the interior search found on a run of consecutive solutions of the
// residue before, tested on a worker frame: per solution the end of its
// sugars (their cells and scores, in the order found), and the last score the
// ring closure test kept (SUGTST's TOLSUG(6)), if any.
struct InteriorFound {
    std::vector<int> end;
    std::vector<int> cell;
    std::vector<float> score;
    bool kept = false;
    float last_kept = 0.0f;
    void clear() {
        end.clear();
        cell.clear();
        score.clear();
        kept = false;
    }
};

// interior_on_solution on a worker frame: the same tests in the same order,
// what it would write into the program state noted in `out` instead.
void interior_on_frame(const ModellingState& s, geometry::Frame& f, StepResidues& res, int i,
                       RingPoints& ring, InteriorFound& out) {
    const auto& b = s.bb;
    const auto& rl = s.rl;
    res.build_on_solution(s, f, i);
    res.before.place(f);
    if (b.N5 < 1) {
        out.end.push_back(static_cast<int>(out.cell.size()));
        return;
    }
    res.put_own_base(s, f);
    ring.begin_solution();
    const float c1_value = nucleotide::c1_chirality_value(f);
    const bool o1_fits = nucleotide::ring_angle_at_o1_fits(f, b.TOLSUG(4));
    const Point c4 = frame_point(f, 11);
    const ClosingBond bond(b.TOLSUG(3));
    const float bond_tol = b.TOLSUG(3), angle_tol = b.TOLSUG(4), limit = b.TOLSUG(5);
    int last_i5 = 0;
    bool closed = false;
    for (int i5 = 1; i5 <= b.N5; ++i5) {
        const float t5 = static_cast<float>((i5 - 1) * b.GRDSTP(1));
        if (!nucleotide::chirality_window(c1_value, rl.CHIMUL, t5)) continue;
        last_i5 = i5;
        if (!o1_fits) continue;
        ring.place(s, f, i5);
        if (!ring.c1_angle_fits(s, f, i5)) continue;
        for (int i6 = 1; i6 <= b.N6; ++i6) {
            const int k = (i5 - 1) * b.N6 + i6;
            if (bond.fails(c4, ring.c3(i5, i6))) continue;
            ring.put(s, f, i5, i6);
            if (!nucleotide::c4_chirality_fits(f, rl.CHIMUL)) continue;
            float score = 0.0f;
            if (!nucleotide::sugar_ring_score(f, bond_tol, angle_tol, score)) continue;
            out.kept = true;
            out.last_kept = score;
            if (!(score <= limit)) continue;
            closed = true;
            const float c3_value = nucleotide::c3_chirality_value(f);
            for (int a = 1; a <= b.N7; ++a) {
                const float t7 = static_cast<float>((a - 1) * b.GRDSTP(3));
                if (!nucleotide::chirality_window(c3_value, rl.CHIMUL, t7)) continue;
                out.cell.push_back((k - 1) * b.N7 + a - 1);
                out.score.push_back(score);
            }
        }
    }
    out.end.push_back(static_cast<int>(out.cell.size()));
    // The frame as the plain loop leaves it (the next solution does not
    // depend on it, but the worker frame stays the plain one).
    if (last_i5 > 0) {
        ring.place(s, f, last_i5);
        const Point& c2 = ring.c2(last_i5);
        f.set_xyz(5, c2.x, c2.y, c2.z);
        if (b.N6 >= 1) ring.put(s, f, last_i5, b.N6);
    }
    f.FRMTOR(5) = static_cast<float>((b.N5 - 1) * b.GRDSTP(1));
    if (closed && b.N7 >= 1) f.FRMTOR(7) = static_cast<float>((b.N7 - 1) * b.GRDSTP(3));
}

// The frame rows the interior search reads and sets (positions 1-12 and the
// rows that place them), copied into a worker frame.
constexpr int kInteriorRows = 12;

void copy_rows(const geometry::Frame& from, geometry::Frame& to, int rows) {
    for (int p = 1; p <= rows; ++p) {
        to.set_row(p, from.row(p));
        to.set_xyz(p, from.xyz(p, 1), from.xyz(p, 2), from.xyz(p, 3));
    }
}

// A worker's frame for the interior search and what it holds of the search
// it serves, on cache lines of its own.
struct alignas(64) SugarProbe {
    SugarProbe() : frame(geometry::kModellingSettings) {}
    geometry::Frame frame;
    unsigned search = 0;
    std::optional<StepResidues> res;
    RingPoints ring;
};

// The number of a search on the workers, for their probes to know it by.
unsigned next_search() {
    static unsigned searches = 0;
    return ++searches;
}

std::vector<std::unique_ptr<SugarProbe>>& sugar_probes(int n) {
    static std::vector<std::unique_ptr<SugarProbe>> probes;
    while (probes.size() < static_cast<size_t>(n)) probes.push_back(std::make_unique<SugarProbe>());
    return probes;
}

// How items 1 .. n were cut into the workers' chunks: chunk c holds items
// 1 + c * per onwards.
struct Chunks {
    int per = 0;
    int count = 0;
};

// Items 1 .. n tested on the workers in chunks of at least `least` items,
// each chunk's findings in its own record of `found` (kept from search to
// search). `ready` readies a worker's probe for its first chunk of the
// search; `test` tests item i on the probe into the chunk's record.
template <class Found, class Ready, class Test>
Chunks on_probes(int n, int least, std::vector<Found>& found, Ready ready, Test test) {
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    const int workers = pool.size();
    Chunks ch;
    ch.per = std::max(least, n / (4 * workers) + 1);
    ch.count = (n + ch.per - 1) / ch.per;
    auto& probes = sugar_probes(workers);
    const unsigned search = next_search();
    if (found.size() < static_cast<size_t>(ch.count)) found.resize(static_cast<size_t>(ch.count));
    pool.run(ch.count, [&](int c, int w) {
        SugarProbe& p = *probes[static_cast<size_t>(w)];
        if (p.search != search) {
            p.search = search;
            ready(p);
        }
        Found& out = found[static_cast<size_t>(c)];
        out.clear();
        const int first = 1 + c * ch.per, last = std::min(n, first + ch.per - 1);
        for (int i = first; i <= last; ++i) test(p, i, out);
    });
    return ch;
}

// Readies a probe for the interior and 3'-end searches: the frame from the
// search's start with nothing placed, the step's residues and the ring.
auto ring_probe_ready(const ModellingState& cs, const StepResidues& main_res) {
    return [&cs, &main_res](SugarProbe& p) {
        copy_rows(cs.frame, p.frame, kInteriorRows);
        p.res.emplace(main_res.q, main_res.r);
        p.ring.reset(cs);
    };
}

bool solutions_fit_workers(const ModellingState& s, int q, int tested, int count);

// Whether the workers may test solutions 1 .. count - 1 of residue q: each
// solution then leaves the frame and program state as the same solution
// alone would from the search's start. So it does when the solution sets
// the ring torsions T5 and T6 of q (else it keeps those the solution before
// left) and the rows placed refer to the copied positions only.
bool interior_fits_workers(const ModellingState& s, int q, int count) {
    return solutions_fit_workers(s, q, count - 1, count);
}

// Whether `tested` solutions of the `count` of residue q may be tested on the
// workers: enough of them, a grid, and every solution building the residue
// before from the search's start alone.
bool solutions_fit_workers(const ModellingState& s, int q, int tested, int count) {
    const SugarSearchPaths& paths = sugar_search_paths();
    if (!paths.on_workers || tested < std::max(paths.few_solutions, 1)) return false;
    if (s.bb.N5 < 1 || s.bb.N6 < 1 || rt::WorkerPool::shared().size() < 2) return false;
    const auto& f = s.frame;
    for (int p = 5; p <= kInteriorRows; ++p)
        for (const int ref : {f.FRMAT1(p), f.FRMAT2(p), f.FRMAT3(p)})
            if (ref < 1 || ref >= p) return false;
    for (int i = 1; i <= count; ++i)
        if (!nucleotide::residue_torsions_set_ring(s, q, s.rl.CNDSRC, i)) return false;
    return true;
}

// Solutions 1 .. count - 1 of residue q tested on the workers, each on a
// frame copied from the search's start, and taken up in solution order into
// the sugar list, the cells and the candidates' use as the plain loop would
// leave them. The last solution is left to the plain loop, which leaves the
// frame as the whole loop would.
void interior_on_workers(ModellingState& s, StepResidues& main_res, int count,
                         std::vector<int>& cell) {
    const int n = count - 1;
    // Kept from search to search, as the workers' probes are.
    static std::vector<InteriorFound> found;
    const ModellingState& cs = s;
    const Chunks ch = on_probes(n, 8, found, ring_probe_ready(cs, main_res),
                                [&](SugarProbe& p, int i, InteriorFound& out) {
                                    interior_on_frame(cs, p.frame, *p.res, i, p.ring, out);
                                });
    const int per = ch.per, chunks = ch.count;
    auto& run = s.run;
    const int n7 = s.bb.N7;
    for (int c = 0; c < chunks; ++c) {
        const InteriorFound& out = found[static_cast<size_t>(c)];
        const int first = 1 + c * per;
        size_t e = 0;
        for (size_t x = 0; x < out.end.size(); ++x) {
            const int i = first + static_cast<int>(x);
            s.sol.CNDUSE(i) = 0;
            for (; e < static_cast<size_t>(out.end[x]); ++e) {
                const int at = out.cell[e];
                run.NSOLS += 1;
                if (run.NSOLS > nucleotide::kMaxSugarList) rt::bounds_error();
                s.sol.CNDUSE(i) = 1;
                s.sol.SGMAP1(at / n7 + 1, at % n7 + 1);  // the cell must lie inside the maps
                s.rl.SGSCR(run.NSOLS) = out.score[e];
                s.rl.SGLNK(run.NSOLS) = i;
                cell.push_back(at);
            }
        }
        if (out.kept) s.bb.TOLSUG(6) = out.last_kept;
    }
    auto& counts = sugar_search_paths().counts;
    counts.interior_on_workers += 1;
    counts.solutions_on_workers += n;
}

// What an interior search over `count` solutions leaves behind, folded into
// the paths' counts (FNV-1a over the bytes).
void fold_left(const ModellingState& s, int count, int rows) {
    std::uint64_t& h = sugar_search_paths().counts.left;
    auto fold = [&h](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t x = 0; x < n; ++x) h = (h ^ b[x]) * 1099511628211ull;
    };
    const auto& f = s.frame;
    for (int p = 1; p <= rows; ++p) {
        const geometry::FrameRow row = f.row(p);
        fold(row.at, sizeof row.at);
        fold(&row.bl, sizeof row.bl);
        fold(&row.ba, sizeof row.ba);
        fold(&row.tor, sizeof row.tor);
        for (int k = 1; k <= 3; ++k) {
            const float x = f.xyz(p, k);
            fold(&x, sizeof x);
        }
    }
    const float kept = s.bb.TOLSUG(6);
    fold(&kept, sizeof kept);
    fold(&s.run.NSOLS, sizeof s.run.NSOLS);
    fold(&s.run.NBBSOL, sizeof s.run.NBBSOL);
    for (int row = 1; row <= 4; ++row)
        for (int k = 1; k <= 3; ++k) fold(&s.builder.SAVXYZ(row, k), sizeof(float));
    for (int i = 1; i <= count; ++i) fold(&s.sol.CNDUSE(i), sizeof(int));
}

// One torsion pair (i5, i6) of the 3'-end search on solution i, every test
// from a rebuilt frame: the ring, the 3'-terminal atoms against the structure,
// the nucleotide before, complete, against them, and the added molecules. A
// sugar that passes is the residue's next solution.
void three_prime_pair(ModellingState& s, StepResidues& res, int i, int i5, int i6, int k) {
    auto& f = s.frame;
    auto& b = s.bb;
    auto& run = s.run;
    auto& rl = s.rl;
    auto& sol = s.sol;
    const int r = res.r;
    start_pair(s, res, i);
    f.FRMTOR(5) = static_cast<float>((i5 - 1) * b.GRDSTP(1));
    int ok = 0;
    nucleotide::C1CHIR(s, rl.CHIMUL, ok);
    if (ok != 1) return;
    f.FRMTOR(6) = static_cast<float>((i6 - 1) * b.GRDSTP(2));
    f.COORD(5, 6);
    nucleotide::C4CHIR(s, rl.CHIMUL, ok);
    if (ok != 1) return;
    nucleotide::SUGTST(s, ok);
    if (ok != 1) return;
    const float score = b.TOLSUG(6);
    // The 3'-terminal atoms against the structure.
    nucleotide::HLDBAZ(s, 1);
    const int x = load_3end_rows(s, r);
    nucleotide::BB3TOR(
        s, torsion(frame_point(s, 11), frame_point(s, 6), frame_point(s, 5), frame_point(s, 4)));
    f.COORD(7, 11 + x);
    nucleotide::COOMOV(s, 4, 11 + x, 1, 18, 1);
    int flag = 0;
    nucleotide::CLBASE(s, 25, 29 + x, 26, 0, 27, 28, flag, b.CLD);
    nucleotide::HLDBAZ(s, 2);
    if (flag == 1) return;
    // The nucleotide before, complete, against the 3'-terminal atoms.
    res.build_on_solution(s, i);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    f.COORD(5, 21);
    nucleotide::CLSHES(s, 1, b.FLCLSH, flag, b.CLD);
    // The whole copied 3'-terminal block, with the RNA or 2'-O-methyl rows
    // beyond 29, against the added molecules.
    if (b.FLMOL == 1) nucleotide::CLMOLS(s, 22, 29 + x, flag, b.CLD);
    if (flag == 1) return;
    run.NBBSOL += 1;
    sol.CNDUSE(i) = 1;
    sol.SOLSCR(r, run.NBBSOL) = score;
    sol.SOLLNK(r, run.NBBSOL) = i;
    sol.SOLSUG(r, run.NBBSOL) = k;
    rl.NREP = 0;
}

// What the 3'-end search's ring tests found on a run of consecutive
// solutions, on a worker frame: per solution the end of its torsion pairs
// that take every test (by index k, ascending; the last pair always), and the
// last ring closure score kept (TOLSUG(6)) with the pair it was kept at.
struct ThreeEndFound {
    std::vector<int> end;
    std::vector<int> pairs;
    std::vector<int> kept_at;  // per solution, 0: none
    std::vector<float> kept;
    void clear() {
        end.clear();
        pairs.clear();
        kept_at.clear();
        kept.clear();
    }
};

// The ring tests of the 3'-end search on solution i (one whose build sets
// T5 and T6) on a worker frame: the same tests in the same order, the pairs
// that pass noted for the search's own loop. Between two pairs the plain
// search builds the solution again (the same frame positions 1-12 and build
// torsions); the tests here read nothing else that a pair's tests change.
void three_end_rings(const ModellingState& s, geometry::Frame& f, StepResidues& res, int i,
                     RingPoints& ring, const ClosingBond& bond, ThreeEndFound& out) {
    const auto& b = s.bb;
    const auto& rl = s.rl;
    const float bond_tol = b.TOLSUG(3), angle_tol = b.TOLSUG(4), limit = b.TOLSUG(5);
    res.build_on_solution(s, f, i);
    res.before.place(f);
    res.put_own_base(s, f);
    ring.begin_solution();
    const float c1_value = nucleotide::c1_chirality_value(f);
    const bool o1_fits = nucleotide::ring_angle_at_o1_fits(f, angle_tol);
    const Point c4 = frame_point(f, 11);
    int kept_at = 0;
    float kept = 0.0f;
    int k = 0;
    for (int i5 = 1; i5 <= b.N5; ++i5) {
        const float t5 = static_cast<float>((i5 - 1) * b.GRDSTP(1));
        bool open = nucleotide::chirality_window(c1_value, rl.CHIMUL, t5) && o1_fits;
        if (open) {
            ring.place(s, f, i5);
            open = ring.c1_angle_fits(s, f, i5);
        }
        for (int i6 = 1; i6 <= b.N6; ++i6) {
            ++k;
            if (!(i5 == b.N5 && i6 == b.N6)) {
                if (!open || bond.fails(c4, ring.c3(i5, i6))) continue;
                ring.put(s, f, i5, i6);
                if (!nucleotide::c4_chirality_fits(f, rl.CHIMUL)) continue;
                float score = 0.0f;
                if (!nucleotide::sugar_ring_score(f, bond_tol, angle_tol, score)) continue;
                kept_at = k;
                kept = score;
                if (!(score <= limit)) continue;
            }
            out.pairs.push_back(k);
        }
    }
    out.end.push_back(static_cast<int>(out.pairs.size()));
    out.kept_at.push_back(kept_at);
    out.kept.push_back(kept);
}

// The 3'-end search with the ring tests of every solution on the workers
// (each on a frame copied from the search's start) and the pairs that pass
// them taking every test in the search's own loop, in its order: the
// solutions, the frame and state it leaves are those of the plain search.
void three_end_on_workers(ModellingState& s, StepResidues& main_res, int count) {
    static std::vector<ThreeEndFound> found;
    const ModellingState& cs = s;
    const ClosingBond bond(s.bb.TOLSUG(3));
    const Chunks ch = on_probes(count, 8, found, ring_probe_ready(cs, main_res),
                                [&](SugarProbe& p, int i, ThreeEndFound& out) {
                                    three_end_rings(cs, p.frame, *p.res, i, p.ring, bond, out);
                                });
    const int per = ch.per, chunks = ch.count;
    const int n6 = s.bb.N6;
    for (int c = 0; c < chunks; ++c) {
        const ThreeEndFound& out = found[static_cast<size_t>(c)];
        const int first = 1 + c * per;
        size_t e = 0;
        for (size_t x = 0; x < out.end.size(); ++x) {
            const int i = first + static_cast<int>(x);
            s.sol.CNDUSE(i) = 0;
            // The ring test's score is kept before the pair it was kept at
            // takes every test, after the pairs before it.
            const int kept_at = out.kept_at[x];
            const size_t begin = e;
            for (; e < static_cast<size_t>(out.end[x]); ++e) {
                const int k = out.pairs[e];
                if (kept_at > 0 && kept_at <= k && (e == begin || out.pairs[e - 1] < kept_at))
                    s.bb.TOLSUG(6) = out.kept[x];
                three_prime_pair(s, main_res, i, (k - 1) / n6 + 1, (k - 1) % n6 + 1, k);
            }
        }
    }
    auto& counts = sugar_search_paths().counts;
    counts.three_end_on_workers += 1;
    counts.solutions_on_workers += count;
}

// What the 5'-end search found on a run of consecutive torsion pairs, on a
// worker frame: its sugars (pair, angle step, score) in the order found, and
// the last step whose ring closed (its 5'-terminal atoms placed), if any.
struct FiveEndFound {
    std::vector<int> pair, step;
    std::vector<float> score;
    int closed_pair = 0, closed_step = 0;
    void clear() {
        pair.clear();
        step.clear();
        score.clear();
        closed_pair = closed_step = 0;
    }
};

// The frame rows the 5'-end search reads and sets: positions 1-8 and the
// 5'-terminal rows 22-29.
constexpr int kFiveEndRows = 29;

// Whether the workers may test the 5'-end sugars of every torsion pair but
// the last: enough pairs, and rows 5 and 6 placed on earlier positions.
bool five_end_fits_workers(const ModellingState& s) {
    const SugarSearchPaths& paths = sugar_search_paths();
    const auto& b = s.bb;
    if (!paths.on_workers || b.N5 < 1 || b.N6 < 1 || b.N7 < 1) return false;
    if (b.N5 * b.N6 - 1 < std::max(paths.few_solutions, 1)) return false;
    if (rt::WorkerPool::shared().size() < 2) return false;
    const auto& f = s.frame;
    for (int p = 5; p <= 6; ++p)
        for (const int ref : {f.FRMAT1(p), f.FRMAT2(p), f.FRMAT3(p)})
            if (ref < 1 || ref >= p) return false;
    return true;
}

// Torsion pairs 1 .. N5 N6 - 1 of the 5'-end search tested on the workers,
// each on a frame copied from the search's start (residue r's anchors and
// C1' in place), their sugars taken up into the list and maps in the order
// found. The frame and SAVXYZ are then left as the plain loop leaves them
// before the last pair: the last step whose ring closed is taken again on
// the frame (what the 5'-terminal atoms leave), and the last pair, which the
// plain loop takes, overwrites all else those pairs set.
void five_end_on_workers(ModellingState& s, const std::vector<double>& cos_t,
                         const std::vector<double>& sin_t) {
    const auto& b = s.bb;
    const int n = b.N5 * b.N6 - 1;
    static std::vector<FiveEndFound> found;
    const ModellingState& cs = s;
    const Chunks ch = on_probes(
        n, 4, found, [&](SugarProbe& p) { copy_rows(cs.frame, p.frame, kFiveEndRows); },
        [&](SugarProbe& p, int k, FiveEndFound& out) {
            geometry::Frame& f = p.frame;
            const int i5 = (k - 1) / b.N6 + 1, i6 = (k - 1) % b.N6 + 1;
            Point o1{};
            const float t1 = place_5end_pair(cs, f, i5, i6, o1);
            const Point c1 = frame_point(f, 4);
            const Point c2 = frame_point(f, 5);
            const Point c3 = frame_point(f, 6);
            const FivePrimeCircle circle(c1, c2, c3, o1, b.TOLSUG(3));
            for (int a = 1; a <= b.N7; ++a) {
                const size_t x = static_cast<size_t>(a - 1);
                if (!circle.may_close(cos_t[x], sin_t[x])) continue;
                float score = 0.0f;
                bool closed = false;
                const bool fits = five_prime_step(cs, f, c1, c2, c3, o1, t1, a, score, closed);
                if (closed) {
                    out.closed_pair = k;
                    out.closed_step = a;
                }
                if (!fits) continue;
                out.pair.push_back(k);
                out.step.push_back(a);
                out.score.push_back(score);
            }
        });
    auto& run = s.run;
    int closed_pair = 0, closed_step = 0;
    for (int c = 0; c < ch.count; ++c) {
        const FiveEndFound& out = found[static_cast<size_t>(c)];
        for (size_t e = 0; e < out.pair.size(); ++e) {
            const int k = out.pair[e], a = out.step[e];
            run.NSOLS += 1;
            s.rl.SGSCR(run.NSOLS) = out.score[e];
            s.rl.SGLNK(run.NSOLS) = 0;
            s.sol.SGMAP1(k, a) = run.NSOLS;
            s.sol.SGMAP2(k, a) = run.NSOLS;
        }
        if (out.closed_pair > 0) {
            closed_pair = out.closed_pair;
            closed_step = out.closed_step;
        }
    }
    if (closed_pair > 0) {
        const float t1 =
            place_5end_pair(s, (closed_pair - 1) / b.N6 + 1, (closed_pair - 1) % b.N6 + 1);
        float score = 0.0f;
        five_prime_step(s, frame_point(s, 4), frame_point(s, 5), frame_point(s, 6),
                        saved_point(s, 1), t1, closed_step, score);
    }
    auto& counts = sugar_search_paths().counts;
    counts.five_end_on_workers += 1;
    counts.pairs_on_workers += n;
}

void run_variant(ModellingState& s, int P) {
    switch (variant_of(s, P)) {
        case 1:
            sugar_search_5end(s, P);
            if (P == s.run.LAST + 1) single_residue_solutions(s, P - 1);
            break;
        case 2:
            sugar_search_interior(s, P);
            break;
        case 3:
            sugar_search_3end(s, P);
            break;
        default:
            break;
    }
}

}  // namespace

void insert_sugar(ModellingState& s, int k, int a, float score, int link) {
    auto& map1 = s.sol.SGMAP1;
    auto& map2 = s.sol.SGMAP2;
    auto& scr = s.rl.SGSCR;
    auto& lnk = s.rl.SGLNK;
    const int n56 = s.bb.N56, n7 = s.bb.N7;
    const int last = s.run.NSOLS;
    map1(k, a);  // the cell and the whole grid must lie inside the maps
    map1(n56, n7);
    // Every non-empty cell after (k, a) moves up by one; the new entry takes
    // the place of the first entry of the earliest of them, or the end of the
    // list. The maps hold a torsion-pair column per angle step.
    int pos = last;
    for (int c2 = 1; c2 <= n7; ++c2) {
        const int from = c2 > a ? k : k + 1;
        if (from > n56) continue;
        int* m1 = &map1(from, c2);
        int* m2 = &map2(from, c2);
        for (int c1 = 0; c1 <= n56 - from; ++c1) {
            if (m1[c1] <= 0) continue;
            if (m1[c1] < pos) pos = m1[c1];
            m1[c1] += 1;
            m2[c1] += 1;
        }
    }
    // Entries pos .. last - 1 form one block: it moves up by one place.
    if (pos < last) {
        float* sp = &scr(pos);
        int* lp = &lnk(pos);
        scr(last);  // both ends of the block inside both lists
        lnk(last);
        std::memmove(sp + 1, sp, sizeof(float) * static_cast<size_t>(last - pos));
        std::memmove(lp + 1, lp, sizeof(int) * static_cast<size_t>(last - pos));
    }
    if (map1(k, a) == 0) map1(k, a) = pos;
    map2(k, a) = pos;
    scr(pos) = score;
    lnk(pos) = link;
}

SugarSearchPaths& sugar_search_paths() {
    static SugarSearchPaths paths;
    return paths;
}

void sugar_search_5end(ModellingState& s, int P) {
    auto& b = s.bb;
    auto& run = s.run;
    const int r = P - 1;
    nucleotide::BLNKSG(s, b.N56, b.N7, run.NSOLS, run.NBBSOL);
    nucleotide::GTBSAT(s, r);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
    // The cosine and sine of the C4' torsion of each angle step.
    std::vector<double> cos_t, sin_t;
    for (int a = 1; a <= b.N7; ++a) {
        const float t8 = static_cast<float>((a - 1) * b.GRDSTP(3)) - 120.0f;
        const double t = static_cast<double>(t8) * (3.14159265358979323846 / 180.0);
        cos_t.push_back(std::cos(t));
        sin_t.push_back(std::sin(t));
    }
    // A step whose ring bond cannot close is skipped; the very last step is
    // always taken, so that the frame is left as that step leaves it.
    int first = 1;
    if (five_end_fits_workers(s)) {
        five_end_on_workers(s, cos_t, sin_t);
        first = b.N5 * b.N6;
    }
    int k = 0;
    for (int i5 = 1; i5 <= b.N5; ++i5) {
        for (int i6 = 1; i6 <= b.N6; ++i6) {
            ++k;
            if (k < first) continue;
            const float t1 = place_5end_pair(s, i5, i6);
            const Point c1 = frame_point(s, 4);
            const Point c2 = frame_point(s, 5);
            const Point c3 = frame_point(s, 6);
            const Point o1 = saved_point(s, 1);
            const FivePrimeCircle circle(c1, c2, c3, o1, b.TOLSUG(3));
            const bool last_pair = i5 == b.N5 && i6 == b.N6;
            for (int a = 1; a <= b.N7; ++a) {
                const size_t x = static_cast<size_t>(a - 1);
                if (!(last_pair && a == b.N7) && !circle.may_close(cos_t[x], sin_t[x])) continue;
                float score = 0.0f;
                if (!five_prime_step(s, c1, c2, c3, o1, t1, a, score)) continue;
                run.NSOLS += 1;
                s.rl.SGSCR(run.NSOLS) = score;
                s.rl.SGLNK(run.NSOLS) = 0;
                s.sol.SGMAP1(k, a) = run.NSOLS;
                s.sol.SGMAP2(k, a) = run.NSOLS;
            }
        }
    }
    if (sugar_search_paths().fold_left) fold_left(s, 0, 40);
}

bool five_prime_sugar_fits(ModellingState& s, int r, int k, int a) {
    const auto& b = s.bb;
    if (k < 1 || k > b.N56 || a < 1 || a > b.N7) return false;
    nucleotide::GTBSAT(s, r);
    nucleotide::MKC1A4(s, s.atoms.NATOMSEQ + r);
    const float t1 = place_5end_pair(s, (k - 1) / b.N6 + 1, (k - 1) % b.N6 + 1);
    const Point c1 = frame_point(s, 4);
    const Point c2 = frame_point(s, 5);
    const Point c3 = frame_point(s, 6);
    const Point o1 = saved_point(s, 1);
    float score = 0.0f;
    return five_prime_step(s, c1, c2, c3, o1, t1, a, score);
}

void sugar_search_interior(ModellingState& s, int P) {
    auto& b = s.bb;
    auto& run = s.run;
    const int r = P - 1, q = P - 2;
    nucleotide::BLNKSG(s, b.N56, b.N7, run.NSOLS, run.NBBSOL);
    nucleotide::BLANG7(s);
    // The sugars go into the list in the order found, their cells noted; the
    // list is put into cell order once at the end.
    std::vector<int> cell;
    cell.reserve(nucleotide::kMaxSugarList);
    RingPoints ring(s);
    StepResidues res(q, r);
    const int count = s.sol.SOLCNT(q);
    int first = 1;
    if (interior_fits_workers(s, q, count)) {
        interior_on_workers(s, res, count, cell);
        first = count;
    }
    for (int i = first; i <= count; ++i) interior_on_solution(s, res, i, ring, cell);
    order_by_cell(s, cell);
    if (sugar_search_paths().fold_left) fold_left(s, count, kInteriorRows);
}

void sugar_search_3end(ModellingState& s, int P) {
    auto& b = s.bb;
    auto& run = s.run;
    auto& rl = s.rl;
    auto& sol = s.sol;
    const int r = P - 1, q = P - 2;
    nucleotide::BLNKSG(s, b.N56, b.N7, run.NSOLS, run.NBBSOL);
    nucleotide::BLANG7(s);
    RingPoints ring(s);
    StepResidues res(q, r);
    const ClosingBond bond(b.TOLSUG(3));
    const int count = sol.SOLCNT(q);
    const bool on_workers = solutions_fit_workers(s, q, count, count);
    if (on_workers) three_end_on_workers(s, res, count);
    for (int i = 1; i <= count && !on_workers; ++i) {
        sol.CNDUSE(i) = 0;
        // Every torsion pair starts from the nucleotide before built on
        // solution i. While the frame still holds that build it is not
        // redone, and a pair whose ring surely fails is dropped there; the
        // others take every test from a rebuilt frame. The last pair of a
        // solution always does, so that the frame is left as it leaves it.
        // A solution whose build keeps the T5 and T6 of the pair before
        // builds anew for each pair: each of its pairs takes every test.
        enum { kUnknown, kShared, kPerPair } build = kUnknown;
        bool built = false, o1_fits = false;
        float c1_value = 0.0f;
        Point c4{};
        // Puts the build of solution i into the frame unless it is there;
        // false when the solution builds anew for each pair.
        auto shared_build = [&]() {
            if (build == kPerPair) return false;
            if (!built) {
                start_pair(s, res, i);
                built = true;
                if (build == kUnknown) {
                    if (!nucleotide::residue_torsions_set_ring(s, q, rl.CNDSRC, i)) {
                        build = kPerPair;
                        return false;
                    }
                    build = kShared;
                    ring.begin_solution();
                    c1_value = nucleotide::c1_chirality_value(s);
                    o1_fits = nucleotide::ring_angle_at_o1_fits(s);
                    c4 = frame_point(s, 11);
                }
            }
            return true;
        };
        // Whether a ring of (chi) step i5 may close: the C1' chirality and
        // the ring angles at O1' and C1'.
        auto step_may_close = [&](int i5) {
            if (!shared_build()) return true;
            const float t5 = static_cast<float>((i5 - 1) * b.GRDSTP(1));
            if (!nucleotide::chirality_window(c1_value, rl.CHIMUL, t5) || !o1_fits) return false;
            ring.place(s, i5);
            return ring.c1_angle_fits(s, i5);
        };
        // Whether the ring of pair (i5, i6), its step open, surely fails.
        auto ring_fails = [&](int i5, int i6) {
            if (!shared_build()) return false;
            if (bond.fails(c4, ring.c3(i5, i6))) return true;
            ring.put(s, i5, i6);
            int ok = 0;
            nucleotide::C4CHIR(s, rl.CHIMUL, ok);
            if (ok != 1) return true;
            nucleotide::SUGTST(s, ok);
            return ok != 1;
        };
        int k = 0;
        for (int i5 = 1; i5 <= b.N5; ++i5) {
            if (b.N6 < 1) continue;
            const bool open = step_may_close(i5);
            for (int i6 = 1; i6 <= b.N6; ++i6) {
                ++k;
                if (!(i5 == b.N5 && i6 == b.N6) && (!open || ring_fails(i5, i6))) continue;
                three_prime_pair(s, res, i, i5, i6, k);
                built = false;
            }
        }
    }
    run.NSOLS = run.NBBSOL;
    sol.SOLCNT(r) = run.NBBSOL;
    // The 3'-terminal rows and the molecule of the residue before reach to
    // position 33.
    if (sugar_search_paths().fold_left) fold_left(s, count, 40);
}

void sugar_search(ModellingState& s, JobFiles& job, int P) {
    auto& run = s.run;
    run_variant(s, P);
    for (;;) {
        rt::ConsoleLine().text("sugar solutions:").integer(P - 1).integer(run.NSOLS).print();
        const bool due = s.rl.RLXSG == 1 && ((P <= run.LAST && run.NSOLS < s.bb.MINSG) ||
                                             (P == run.LAST + 1 && run.NSOLS == 0));
        if (!due) return;
        int ok = 0;
        nucleotide::ADJESG(s, ok, s.rl.SGSTEP, s.bb.CLD, s.bb.FLADJ);
        if (ok != 1) {
            job.list("\"Base\",I4,\":  Insufficient sugar solutions\"", {P - 1});
            throw RunStop{};
        }
        run_variant(s, P);
    }
}

}  // namespace modelling
