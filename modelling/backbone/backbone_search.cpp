#include "modelling/backbone/backbone_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "modelling/backbone/backbone_search_parts.h"
#include "modelling/code_build.h"
#include "modelling/points.h"
#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/console.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

using namespace backbone_search_parts;

float dot3(const float a[3], const float b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The target c1 - x6 in the local axes, and whether the axes are orthonormal
// within the index's slack.
void to_local(const float x6[3], const float u2[3], const float m[3], const float n[3],
              const float x[3], float w[3]) {
    const float d[3] = {x[0] - x6[0], x[1] - x6[1], x[2] - x6[2]};
    w[0] = -dot3(d, u2);
    w[1] = dot3(d, m);
    w[2] = dot3(d, n);
}

bool local_target(const float x6[3], const float u2[3], const float m[3], const float n[3],
                  const float c1[3], const float g[3], float w[3], float wg[3]) {
    to_local(x6, u2, m, n, c1, w);
    to_local(x6, u2, m, n, g, wg);
    const float dev[6] = {dot3(u2, u2) - 1.0f, dot3(m, m) - 1.0f, dot3(n, n) - 1.0f,
                          dot3(u2, m),         dot3(u2, n),       dot3(m, n)};
    for (const float v : dev)
        if (!(std::fabs(v) <= kAxesSlack)) return false;
    return true;
}

// Sets the torsions of solution i of residue q (standard torsions for a standard
// residue) and builds its nucleotide in positions 5..21.
void build_previous(ModellingState& s, int q, int i) {
    nucleotide::residue_torsions(s, q, q, i);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    s.frame.COORD(5, 21);
}

// Places row i of the frame as COORD(i, i) does, taking the kept position
// when the inputs repeat; returns whether it did (the row's clash class then
// holds).
bool place_row(geometry::Frame& f, int i, BackboneRows::Row& kept) {
    BackboneRows::Row now;
    now.at[0] = f.FRMAT1(i);
    now.at[1] = f.FRMAT2(i);
    now.at[2] = f.FRMAT3(i);
    now.v[0] = f.FRMBL(i);
    now.v[1] = f.FRMBA(i);
    now.v[2] = f.FRMTOR(i);
    const int cap = f.settings.frame_capacity;
    for (int r = 0; r < 3; ++r) {
        const int p = now.at[r];
        if (p < 1 || p > cap) {
            f.COORD(i, i);  // reports the bad reference
            kept.filled = false;
            return false;
        }
        for (int c = 0; c < 3; ++c) now.ref[3 * r + c] = f.xyz(p, c + 1);
    }
    if (kept.filled && std::memcmp(kept.at, now.at, sizeof now.at) == 0 &&
        std::memcmp(kept.v, now.v, sizeof now.v) == 0 &&
        std::memcmp(kept.ref, now.ref, sizeof now.ref) == 0) {
        for (int c = 0; c < 3; ++c) f.xyz(i, c + 1) = kept.out[c];
        return true;
    }
    f.COORD(i, i);
    now.filled = true;
    for (int c = 0; c < 3; ++c) now.out[c] = f.xyz(i, c + 1);
    kept = now;
    return false;
}

// The structure clash test of frame position i alone at the ordinary limit,
// carried into the running flag: CLBASE's flag depends only on how many pairs
// are closer than their limit, so the class of one position (0 none, 2 one
// contact below 1.499, 1 more or a clash) applies to the flag as its contacts
// would.
void apply_row_class(const BackboneRows::Row& kept, int& flag) {
    if (kept.clash == 1) {
        flag = 1;
    } else if (kept.clash == 2) {
        flag += 2;
        if (flag >= 4) flag = 1;
    }
}

void clash_row(ModellingState& s, const nucleotide::BaseCells& cells, int i,
               BackboneRows::Row& kept, bool known, float D, int& flag) {
    if (!(known && kept.tested_at == D)) {
        int c = 0;
        nucleotide::CLBASE(s, cells, i, i, 0, 0, 0, 0, c, D);
        kept.clash = c;
        kept.tested_at = D;
    }
    apply_row_class(kept, flag);
}

// build_on_code in two parts: the backbone atoms C3' to C4' (frame 6..11, which
// become 24..29) are placed row by row and tested against the structure first,
// and only a candidate that survives them gets its hydrogens, its move to
// 22..39 and the rest of the tests. The flag is the one build_on_code returns
// (the structure test meets the same positions); `whole` tells whether the
// frame was left as build_on_code leaves it.
int build_checked(ModellingState& s, int slot, int a, int e, const nucleotide::BaseCells& cells,
                  BackboneRows& memo, int pair, bool& whole) {
    auto& f = s.frame;
    auto& bb = s.bb;
    nucleotide::BLANG7(s);
    s.sol.CURV2(slot) = a;
    s.sol.CURBB(slot) = e;
    nucleotide::GT712T(s, 0, slot);
    BackboneRows::Row* rows = memo.rows(pair);
    const float D = bb.CLD;
    int flag = 0;
    whole = false;
    // Position 6, the sugar's C3', stands as the pair placed it.
    {
        BackboneRows::Row& c3 = rows[0];
        float x6[3] = {f.xyz(6, 1), f.xyz(6, 2), f.xyz(6, 3)};
        const bool same = c3.filled && std::memcmp(c3.out, x6, sizeof x6) == 0;
        if (!same) {
            c3.filled = true;
            std::memcpy(c3.out, x6, sizeof x6);
        }
        clash_row(s, cells, 6, c3, same, D, flag);
        if (flag == 1) return flag;
    }
    for (int i = 7; i <= 12; ++i) {
        BackboneRows::Row& row = rows[i - BackboneRows::kFirst];
        const bool known = place_row(f, i, row);
        if (!known) row.tested_at = -1.0f;
        // Positions 6..11 are what COOMOV copies to 24..29, all at the ordinary
        // limit; 12 becomes 30, which the test leaves out.
        if (i <= 11) {
            clash_row(s, cells, i, row, known, D, flag);
            if (flag == 1) return flag;
        }
    }
    whole = true;
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    f.COORD(13, 21);
    nucleotide::COOMOV(s, 4, 21, 1, 18, 1);
    nucleotide::CLBASE(s, cells, 32, 39, 30, 31, 32, 33, flag, bb.CLD);
    if (flag != 1) nucleotide::CLBBIN(s, flag, bb.CLD);
    return flag;
}

}  // namespace

namespace backbone_search_parts {

static_assert(sizeof(ClosureBases) < 200000, "kept on the stack");

namespace {

// The cosines and sines of `count` torsions in tenths from `low` on, turned
// by a step's offset DT, as entry_row takes them: the same floats for every
// search of the thread with the same library values and step, made once.
// A table stays while the thread makes fewer than kTables others: it serves
// the step it was found for.
const float* torsion_table(int low, int count, float DT) {
    struct Table {
        int low, count;
        std::uint32_t dt;
        std::vector<float> cs;
    };
    constexpr std::size_t kTables = 512;
    thread_local std::vector<std::unique_ptr<Table>> tables;
    const std::uint32_t dt = std::bit_cast<std::uint32_t>(DT);
    for (const auto& t : tables)
        if (t->low == low && t->count == count && t->dt == dt) return t->cs.data();
    if (tables.size() >= kTables) tables.clear();
    auto t = std::make_unique<Table>(Table{low, count, dt, {}});
    t->cs.resize(2 * static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        const float tor = (static_cast<float>(low + v) / 10.0f + DT) * kDegToRad;
        t->cs[2 * v] = std::cos(tor);
        t->cs[2 * v + 1] = std::sin(tor);
    }
    tables.push_back(std::move(t));
    return tables.back()->cs.data();
}

// The searches' large lists (a step's hits, memos, the workers' lists) go
// straight back to the system when freed, in every thread's heap: freed
// within a heap they would stay with the process, and the heaps of several
// workers add up. Set once, before the first search.
void return_large_blocks() {
#if defined(__GLIBC__)
    static const bool set = [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
        return true;
    }();
    (void)set;
#endif
}

}  // namespace

BackboneSearch::BackboneSearch(ModellingState& s, JobFiles& job, int P)
    : s_(s),
      job_(job),
      f_(s.frame),
      so_(s.sol),
      rl_(s.rl),
      bb_(s.bb),
      P_(P),
      r_(P - 1),
      natseq_(s.atoms.NATOMSEQ),
      N5_(s.bb.N5),
      N6_(s.bb.N6),
      N7_(s.bb.N7),
      nlib_(s.lib.NLIBT),
      linked_(P > s.run.FIRST + 1),
      second_(P == s.run.FIRST + 2),
      flmol_(s.bb.FLMOL == 1),
      c1p_(s.atoms.NATOMSEQ + P),
      paths_(backbone_search_paths()),
      aside_kept_(std::max<std::size_t>(1, paths_.aside_kept)) {
    return_large_blocks();
    check_tables();
    place_closure_bases();
    s_.lib.index.prepare(libbl_ + 1, libba_ + 1, libto_ + 1, nlib_, s_.lib.loads);
    prepare_entry_tables();
    step_hits_.resize(N7_ + 1);
    step_aside_.resize(N7_ + 1);
    step_pairs_.resize(N7_ + 1);
    memo_.resize(N7_ + 1);
    compacted_.assign(N7_ + 1, 0);
    window_key_.assign(N7_ + 1, 0);
    aside_dropped_.assign(N7_ + 1, 0);
    step_kept_.assign(N7_ + 1, 0);
    base_cells_.build(s_);
    prepare_probes();
    links_ahead_ = probes_ready_ && previous_kept_ && linked_ && (!second_ || second_links_);
}

// The workers' lists of the index visit go with the search. Their rows of
// the pairs stay for the next search, which writes a pair's rows anew when it
// first meets the pair: given back, their pages would be made again by every
// search, and giving them back stops every thread of the process.
BackboneSearch::~BackboneSearch() {
    if (probes_) {
        for (auto& p : *probes_) {
            std::vector<std::uint64_t>().swap(p->hits);
            std::vector<std::uint64_t>().swap(p->aside);
            paths_.counts.kept_clash_builds += p->kept_clash_builds;
            p->kept_clash_builds = 0;
        }
    }
    // The search's lists, freed with it, back to the system, so that the
    // next search starts from the memory the job holds.
    std::vector<HitList>().swap(step_hits_);
    std::vector<MemoList>().swap(memo_);
#if defined(__GLIBC__)
    // Only after a search of many hits: what a smaller one leaves in the
    // heaps is little, and the next search takes it up.
    constexpr std::size_t kTrimHits = std::size_t{1} << 20;
    if (visited_hits_ >= kTrimHits) malloc_trim(0);
#endif
}

// Library tables and pair lists: ranges checked once, the library then read
// through raw pointers.
void BackboneSearch::check_tables() {
    s_.lib.LIBBL7.check_range(1, nlib_);
    s_.lib.LIBBA7.check_range(1, nlib_);
    s_.lib.LIBTO7.check_range(1, nlib_);
    libbl_ = s_.lib.LIBBL7.raw() - 1;
    libba_ = s_.lib.LIBBA7.raw() - 1;
    libto_ = s_.lib.LIBTO7.raw() - 1;
    for (int a = 1; a <= N7_; ++a) {
        const int cnt = rl_.STPCNT(a);
        // The pair list of the step is read through a raw column pointer.
        if (cnt > kMaxPairs || cnt > rl_.SGPAIR.rows()) rt::bounds_error();
        for (int j = 1; j <= cnt; ++j) {
            const int k = rl_.SGPAIR(j, a);
            if (k < 1 || k > kMaxPairs) rt::bounds_error();
        }
    }
}

void BackboneSearch::prepare_entry_tables() {
    ba_cs_.clear();
    to_count_ = 0;
    if (nlib_ < 1) return;
    // The ranges of the library's values, as the index found them.
    const nucleotide::LibraryIndex& index = s_.lib.index;
    ba_low_ = index.angle_low();
    to_low_ = index.torsion_low();
    const int ba_high = index.angle_high(), to_high = index.torsion_high();
    // Tables only where they cost far fewer sines than the entries do.
    const int ba_count = ba_high - ba_low_ + 1, to_count = to_high - to_low_ + 1;
    if (static_cast<double>(ba_count) + static_cast<double>(to_count) * N7_ > 0.5 * nlib_ * N7_)
        return;
    ba_cs_.resize(2 * static_cast<std::size_t>(ba_count));
    for (int v = 0; v < ba_count; ++v) {
        const float beta = (static_cast<float>(ba_low_ + v) / 10.0f) * kDegToRad;
        ba_cs_[2 * v] = std::cos(beta);
        ba_cs_[2 * v + 1] = std::sin(beta);
    }
    to_count_ = to_count;
}

// Closure bases of every torsion pair that carries a sugar of r, and the C1' of
// P and the glycosidic point in each pair's local axes.
void BackboneSearch::place_closure_bases() {
    const float repl = f_.settings.degenerate_replacement;
    for (int k = 0; k < kMaxPairs; ++k) cb_.ready[k] = false;
    nucleotide::GTBSAT(s_, r_);
    nucleotide::MKC1A4(s_, natseq_ + r_);
    const float x4[3] = {f_.xyz(4, 1), f_.xyz(4, 2), f_.xyz(4, 3)};
    standard_refs_ = f_.FRMAT1(7) == 6 && f_.FRMAT2(7) == 5 && f_.FRMAT3(7) == 4;
    for (int a = 1; a <= N7_; ++a) {
        for (int j = 1, cnt = rl_.STPCNT(a); j <= cnt; ++j) {
            const int k = rl_.SGPAIR(j, a);
            if (cb_.ready[k - 1]) continue;
            nucleotide::GT56TB(s_, k, N5_, N6_);
            f_.COORD(5, 6);
            for (int c = 0; c < 3; ++c) {
                cb_.x5[k - 1][c] = f_.xyz(5, c + 1);
                cb_.x6[k - 1][c] = f_.xyz(6, c + 1);
            }
            geometry::placement_axes(cb_.x6[k - 1], cb_.x5[k - 1], x4, repl, cb_.u2[k - 1],
                                     cb_.m[k - 1], cb_.n[k - 1]);
            cb_.ready[k - 1] = true;
        }
    }
    for (int c = 0; c < 3; ++c) xc1_[c] = s_.atoms.STRXYZ(c1p_, c + 1);
    // The closure angle's third point; nothing in the search moves it.
    for (int c = 0; c < 3; ++c) glyc_[c] = s_.builder.GLYVEC(c + 1);
    for (int k = 0; k < kMaxPairs; ++k)
        if (cb_.ready[k]) {
            cb_.indexed[k] = local_target(cb_.x6[k], cb_.u2[k], cb_.m[k], cb_.n[k], xc1_, glyc_,
                                          cb_.w[k], cb_.g[k]) &&
                             paths_.index_pairs;
            if (!cb_.indexed[k]) ++paths_.counts.whole_library_pairs;
        }
}

void BackboneSearch::run() {
    bool lists_made = false;
    float lists_tol3 = 0.0f, lists_tol4 = 0.0f;
    bb_.CLD = 2.0f;
    for (;;) {
        // The entry lists depend on the pass only through the bond and angle
        // tolerances: a pass that relaxed only the score limit or the clash
        // distance takes those of the pass before.
        const bool lists_kept =
            lists_made && lists_tol3 == bb_.TOLBB(3) && lists_tol4 == bb_.TOLBB(4);
        lists_made = true;
        lists_tol3 = bb_.TOLBB(3);
        lists_tol4 = bb_.TOLBB(4);
        pass(lists_kept);
        const int nbb = s_.run.NBBSOL;
        job_.list("\"Base\",I4,\":  Backbone solutions:\",I6,3X,F5.2,2F6.1,F5.1",
                  {r_, nbb, bb_.TOLBB(3), bb_.TOLBB(4), bb_.TOLBB(5), bb_.CLD});
        if (nbb >= bb_.MINBB) break;
        int ok = 0;
        nucleotide::ADJEBB(s_, ok, rl_.BBSTEP, bb_.CLD, bb_.FLADJ);
        if (ok != 1) {
            job_.list("\"Base\",I4,\":  Insufficient backbone solutions\"", {r_});
            throw RunStop{};
        }
    }
    nucleotide::BLANG7(s_);
    so_.SOLCNT(r_) = s_.run.NBBSOL;
    rl_.RLXSG = rl_.NREP > 0 ? 0 : 1;
}

// One pass: every angle step with sugars, by entry and then by pair.
void BackboneSearch::pass(bool lists_kept) {
    s_.run.NBBSOL = 0;
    rl_.NREP = 0;
    const int number = passes_++;
    probing_ = probes_ready_ && base_cells_.covers(s_, bb_.CLD) &&
               !(number < 32 && (paths_.full_passes >> number & 1u) != 0);
    d_number_ = 0;
    for (std::size_t i = 0; i < clash_distances_.size(); ++i)
        if (clash_distances_[i] == bb_.CLD) d_number_ = static_cast<std::uint8_t>(i + 1);
    if (d_number_ == 0 && clash_distances_.size() < 255) {
        clash_distances_.push_back(bb_.CLD);
        d_number_ = static_cast<std::uint8_t>(clash_distances_.size());
    }
    for (int a = 1; a <= N7_; ++a) {
        if (rl_.STPCNT(a) == 0) continue;
        begin_step(a);
        if (!standard_refs_)
            scan_library();
        else
            scan_index(lists_kept);
        rt::ConsoleLine().integer(a).integer(s_.run.NBBSOL).print();
    }
}

void BackboneSearch::begin_step(int a) {
    a_ = a;
    cnt_ = rl_.STPCNT(a);
    pairs_ = &rl_.SGPAIR(1, a);
    const float hi = 1.42f + bb_.TOLBB(3) + 0.01f;
    lo_ = 1.42f - bb_.TOLBB(3) - 0.01f;
    far2_ = hi * hi;
    near2_ = lo_ > 0.0f ? lo_ * lo_ : 0.0f;
    DT_ = static_cast<float>((a - 1) * bb_.GRDSTP(3)) - 180.0f;
    far_reach_ = hi + kIndexMargin;
    to_cs_step_ = nullptr;
    if (to_count_ > 0) to_cs_step_ = torsion_table(to_low_, to_count_, DT_);
}

// 1. Closure onto the C1' of P: position 7 placed on the entry and pair, and
// the closure test. An accepted combination leaves the frame set for the build.
inline Closure BackboneSearch::closure(int e, int j, const EntryRow& w) {
    const int k = pairs_[j];
    int ok = 0;
    if (standard_refs_) {
        float x7[3];
        if (!screened_point(j, w, x7)) return Closure::kUnscreened;
        for (int c = 0; c < 3; ++c) f_.xyz(7, c + 1) = x7[c];
        nucleotide::BCKTST(s_, c1p_, ok);
        if (ok != 1) return Closure::kOpen;
        closed_frame(e, k);
    } else {
        nucleotide::GTLIB7(s_, e, DT_);
        nucleotide::GTBSAT(s_, r_);
        nucleotide::MKC1A4(s_, natseq_ + r_);
        nucleotide::GT56TB(s_, k, N5_, N6_);
        f_.COORD(5, 7);
        nucleotide::BCKTST(s_, c1p_, ok);
        if (ok != 1) return Closure::kOpen;
    }
    return Closure::kCloses;
}

// 2./3. The full nucleotide on the code (a, e), set through the next candidate
// slot, which stays free; its clashes with the structure and itself. A build
// that stopped short on its first atoms is owed until a later build replaces it.
int BackboneSearch::full_build(int k, int e) {
    const int slot = s_.run.NBBSOL + 1;
    if (!standard_refs_) return build_on_code(s_, slot, a_, e, &base_cells_);
    bool whole = false;
    const int flag = build_checked(s_, slot, a_, e, base_cells_, backbone_rows_, k, whole);
    if (!whole)
        debt_ = Debt{true, current_key_, slot, a_, e};
    else
        debt_.owed = false;
    return flag;
}

// 4. Link test: the nucleotide before, rebuilt on the solution of every sugar
// entry of the cell (k, a); the entries that clash are flagged. Passes when one
// entry does not clash.
bool BackboneSearch::link_test(int k, int& flag) {
    const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
    nucleotide::GTBSAT(s_, P_ - 2);
    nucleotide::MKC1A4(s_, natseq_ + P_ - 2);
    int found = 0;
    const int f0 = flag;
    for (int m = m1; m <= m2; ++m) {
        flag = f0;
        rl_.SGFLAG(m) = 0;
        build_previous_kept(rl_.SGLNK(m));
        nucleotide::CLSHES(s_, 2, bb_.FLCLSH, flag, bb_.CLD);
        if (flmol_) nucleotide::CLMOLS(s_, 22, 39, flag, bb_.CLD);
        if (flag != 1 && second_) {
            // The strand's first residue also carries its 5'-terminal atoms;
            // the candidate moves out of their way and back for the next entry.
            nucleotide::COOMOV(s_, 39, 22, -1, 8, 1);
            place_five_prime_rows(s_, 29);
            nucleotide::CLBBBB(s_, 30, 47, 22, 28, 0, 0, 0, 0, flag, bb_.CLD);
            if (flmol_) nucleotide::CLMOLS(s_, 30, 47, flag, bb_.CLD);
            nucleotide::COOMOV(s_, 30, 47, 1, -8, 1);
        }
        if (flag == 1)
            rl_.SGFLAG(m) = 1;
        else
            found = 1;
    }
    return found != 0;
}

// build_previous of solution i of P - 2. Its positions 5..21 come from rows
// that hang on positions 1..20 only, on positions 1..4 that the link test
// sets alike for every candidate and on the torsions (and row 7's bond and
// angle): a build whose torsions repeat those of the solution's kept build
// takes its positions.
void BackboneSearch::build_previous_kept(int i) {
    // Per solution: positions 5..21, then the inputs that vary, torsions
    // 5..21 and the bond and angle of row 7 (the rest is fixed in a search).
    constexpr int kFloats = 17 * 3, kInputs = 17 + 2, kKept = kFloats + kInputs;
    if (!previous_kept_ || i < 1 || i > nucleotide::kMaxSolutions) {
        build_previous(s_, P_ - 2, i);
        return;
    }
    const std::size_t at = static_cast<std::size_t>(i) * kKept;
    if (kept_previous_.size() <= static_cast<std::size_t>(i)) {
        kept_previous_.resize(i + 1, 0);
        previous_rows_.resize(at + kKept);
    }
    nucleotide::residue_torsions(s_, P_ - 2, P_ - 2, i);
    nucleotide::BBIDNA(s_);
    nucleotide::ADDHYD(s_);
    float inputs[kInputs];
    for (int r = 5; r <= 21; ++r) inputs[r - 5] = f_.FRMTOR(r);
    inputs[17] = f_.FRMBL(7);
    inputs[18] = f_.FRMBA(7);
    float* kept = previous_rows_.data() + at;
    float* x = &f_.xyz(5, 1);
    (void)f_.xyz(21, 3);
    if (kept_previous_[i] && std::memcmp(kept + kFloats, inputs, sizeof inputs) == 0) {
        std::memcpy(x, kept, sizeof(float) * kFloats);
        return;
    }
    f_.COORD(5, 21);
    std::memcpy(kept, x, sizeof(float) * kFloats);
    std::memcpy(kept + kFloats, inputs, sizeof inputs);
    kept_previous_[i] = 1;
}

// 5. The strand's first residue: its 5'-terminal atoms against the candidate.
bool BackboneSearch::five_end_test(int& flag) {
    place_five_prime_rows(s_, 28);
    nucleotide::CLSHES(s_, 3, bb_.FLCLSH, flag, bb_.CLD);
    if (flmol_) nucleotide::CLMOLS(s_, 4, 21, flag, bb_.CLD);
    return flag != 1;
}

// five_end_test on a worker frame that holds the build as the search's frame
// holds it after the build's move (positions 1..39) and the 5'-terminal rows
// at 22..29 as BB5END loads them: the rows' torsions set and the positions
// placed as place_five_prime_rows sets and places them, and the same tests.
bool BackboneSearch::probe_five_end(geometry::Frame& f, int& flag) const {
    f.FRMTOR(22) = f.FRMTOR(5) + 120.0f;
    f.FRMTOR(23) = f.FRMTOR(7) - 120.0f;
    f.COORD(22, 23);
    const float tau = frame_torsion(f, 6, 23, 22, 4);
    f.FRMTOR(24) = tau + 120.0f;
    f.FRMTOR(26) = tau - 120.0f;
    f.COORD(22, 28);
    const float* x = &f.xyz(1, 1);
    (void)f.xyz(47, 3);
    nucleotide::CLSHES(x, 3, bb_.FLCLSH, flag, bb_.CLD);
    if (flmol_) nucleotide::CLMOLS(s_, x, 4, 21, flag, bb_.CLD);
    return flag != 1;
}

// 6. The link: the repeat of the linked conformer, else the nearest conformer
// with the fewest eclipsed torsions, else the best sugar score. Returns the
// chosen sugar entry of the cell (k, a).
int BackboneSearch::choose_link(int k, int e, float bbscore) {
    const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
    int mstar = m1;
    if (!linked_) return mstar;
    float best = 10000.0f;
    int bestn = -10;
    for (int m = m1; m <= m2; ++m) {
        if (rl_.SGFLAG(m) == 1) continue;
        const int i = rl_.SGLNK(m);
        if (so_.SOLSUG(P_ - 2, i) == k && so_.SOLLIB(P_ - 2, i) == e &&
            so_.SOLV2(P_ - 2, i) == a_) {
            mstar = m;
            ++rl_.NREP;
            rl_.REPLST(rl_.NREP) = s_.run.NBBSOL + 1;
            const float sg = rl_.SGSCR(m);
            job_.list("\"Repeat\",10X,\":\",6X,I4,I3,I8,6X,F7.2,I6,2F7.2,I6",
                      {k, a_, e, bbscore + sg, i, bbscore, sg, m});
            break;
        }
        int A, R, N8, N9, N10, N11, N12, d1, d2, d3, d4, d5, found2, nc;
        nucleotide::FNDNRP(s_, P_, i, m, k, a_, e, N5_, N6_, A, R, N8, N9, N10, N11, N12, d1, d2,
                           d3, d4, d5, found2);
        nucleotide::CHKTRS(s_, P_, i, nc);
        const int sc = 5 * found2 - nc;
        if (sc > bestn || (sc == bestn && rl_.SGSCR(m) < best)) {
            mstar = m;
            bestn = sc;
            best = rl_.SGSCR(m);
        }
    }
    return mstar;
}

// 7. The keep rule: the combination becomes the next candidate, scored by its
// closure and the chosen sugar entry, linked to that entry's solution.
void BackboneSearch::keep(int k, int e, int mstar, float bbscore) {
    int& nbb = s_.run.NBBSOL;
    ++nbb;
    if (nbb > nucleotide::kMaxCandidates) rt::bounds_error();
    const float sg = rl_.SGSCR(mstar);
    so_.CNDSCR(nbb) = bbscore + sg;
    so_.CNDLNK(nbb) = rl_.SGLNK(mstar);
    so_.CURSUG(nbb) = k;
    so_.CURV2(nbb) = a_;
    so_.CURBB(nbb) = e;
    so_.CNDAUX(nbb) = mstar;
    so_.CNDSC2(nbb) = sg;
}

// One (entry, pair) of the step: the closure, the full build, the clash and
// link tests, and the candidate when all pass. Returns whether the entry's
// point passed the screen.
inline bool BackboneSearch::candidate(int e, int j, const EntryRow& w) {
    const Closure c = closure(e, j, w);
    if (c == Closure::kUnscreened) return false;
    if (c == Closure::kOpen) return true;
    const int k = pairs_[j];
    const float bbscore = bb_.TOLBB(6);
    int flag = full_build(k, e);
    if (flag == 1) return true;
    if (linked_ ? !link_test(k, flag) : !five_end_test(flag)) return true;
    keep(k, e, choose_link(k, e, bbscore), bbscore);
    return true;
}

// A frame whose position 7 hangs on other references: every entry on every pair.
void BackboneSearch::scan_library() {
    for (int e = 1; e <= nlib_; ++e) {
        const EntryRow w = entry_row(e);
        for (int j = 0; j < cnt_; ++j) candidate(e, j, w);
    }
}

// The entries whose point may fall within the closure window of some pair of
// the step, visited in the order of the full scan: by entry, then by pair.
// Entries whose point may pass the screen but surely misses the angle window of
// the closure test set only frame position 7 there; they are put aside, and the
// last of them that passes the screen after the last entry tested in full
// leaves its point in position 7 at the end of the step, as the full scan
// would.
void BackboneSearch::scan_index(bool lists_kept) {
    HitList& hits = step_hits_[a_];
    std::uint64_t last_screened = 0;
    bool sliced = false;
    if (!lists_kept || !step_kept_[a_]) {
        hits.clear();
        step_pairs_[a_].clear();
        step_aside_[a_].clear();
        memo_[a_].clear();
        compacted_[a_] = 0;
        window_key_[a_] = 0;
        bool dropped = false;
        // The search in full takes the hits in key order; judged ahead they
        // come in pair order, maybe in slices of pairs.
        const int next = visit_step(true, step_aside_[a_], false, 0, 0,
                                    probing_ ? paths_.slice_hits : kNoBound, dropped);
        sliced = next < cnt_;
        if (sliced) {
            ++paths_.counts.sliced_steps;
            scan_sliced(next, dropped, last_screened);
        }
        aside_dropped_[a_] = dropped;
        step_kept_[a_] = !sliced;
    }
    if (sliced) {
    } else if (probing_) {
        if (step_pairs_[a_].empty()) {
            ++paths_.counts.lists_to_pair_order;
            to_pair_order();
        }
        scan_judged(hits, last_screened);
    } else {
        // Lists kept from a judged pass are in pair order: the search in full
        // takes a copy in key order.
        HitList by_key;
        if (!step_pairs_[a_].empty()) {
            ++paths_.counts.lists_to_key_order;
            by_key = hits;
            sort_hits(by_key);
        }
        int current = 0;
        EntryRow w;
        for (const std::uint64_t h : step_pairs_[a_].empty() ? hits : by_key) {
            const int e = static_cast<int>(h >> 32);
            const int j = static_cast<int>(h & 0xffffffffu);
            if (e != current) {
                w = entry_row(e);
                current = e;
            }
            current_key_ = h;
            if (candidate(e, j, w)) last_screened = h;
        }
        settle_debt(last_screened);
        // A hit a judged pass left out passed the screen only.
        if (window_key_[a_] > last_screened) {
            last_screened = window_key_[a_];
            place_screened(last_screened);
        }
    }
    if (!place_last_aside(step_aside_[a_], last_screened)) {
        ++paths_.counts.full_aside_visits;
        std::vector<std::uint64_t> every;
        bool dropped = false;
        visit_step(false, every, true, last_screened, 0, kNoBound, dropped);
        place_last_aside(std::move(every), last_screened);
    }
    if (step_kept_[a_]) keep_within_budget();
    // The builds' records go with the step when they grew large.
    constexpr std::size_t kLarge = std::size_t{4096} * kBuiltFloats;
    for (JudgedChunk& c : chunks_)
        if (c.built_rows.capacity() > kLarge) c = JudgedChunk{};
    if (slices_.built_at.capacity() > kLarge / kBuiltFloats) slices_ = JudgedChunk{};
    if (step_.built_at.capacity() > kLarge / kBuiltFloats) step_ = JudgedChunk{};
}

// The lists of the search's steps within their bound: the step just searched
// gives up its lists when they do not fit beside those kept.
void BackboneSearch::keep_within_budget() {
    std::size_t bytes = 0;
    for (int a = 1; a <= N7_; ++a)
        bytes += step_hits_[a].capacity() * sizeof(std::uint64_t) +
                 memo_[a].capacity() * sizeof(HitMemo);
    if (bytes <= paths_.kept_bytes) return;
    ++paths_.counts.dropped_lists;
    HitList().swap(step_hits_[a_]);
    MemoList().swap(memo_[a_]);
    step_pairs_[a_].clear();
    step_kept_[a_] = 0;
}

// A step of many hits, judged slice by slice: the first slice's hits are in
// the step's list, `next` is the pair the next slice starts at. The slices'
// builds and latest hits together are what judging the step at once gives;
// the search then takes them up as scan_judged does. Nothing is kept.
void BackboneSearch::scan_sliced(int next, bool& dropped, std::uint64_t& last_screened) {
    HitList& hits = step_hits_[a_];
    JudgedChunk& all = slices_;
    all.clear();
    std::vector<std::vector<float>> blocks;
    for (;;) {
        memo_[a_].clear();
        judge(hits, false, false);
        all.screened = std::max(all.screened, step_.screened);
        all.clashes = std::max(all.clashes, step_.clashes);
        if (step_.scored > all.scored) {
            all.scored = step_.scored;
            all.score = step_.score;
        }
        all.built_hit.insert(all.built_hit.end(), step_.built_hit.begin(), step_.built_hit.end());
        all.built_flag.insert(all.built_flag.end(), step_.built_flag.begin(),
                              step_.built_flag.end());
        all.built_score.insert(all.built_score.end(), step_.built_score.begin(),
                               step_.built_score.end());
        // The rows stay in the blocks the workers wrote them to: the
        // chunks give their blocks up to the step.
        all.built_at.insert(all.built_at.end(), step_.built_at.begin(), step_.built_at.end());
        for (JudgedChunk& c : chunks_)
            if (!c.built_rows.empty()) blocks.push_back(std::exchange(c.built_rows, {}));
        hits.clear();
        if (next >= cnt_) break;
        next = visit_step(true, step_aside_[a_], false, 0, next, paths_.slice_hits, dropped);
    }
    HitList().swap(hits);
    MemoList().swap(memo_[a_]);
    step_pairs_[a_].clear();
    // The builds by hit key, as one judging of the step lists them.
    std::vector<std::uint32_t> by_key(all.built_hit.size());
    for (std::size_t b = 0; b < by_key.size(); ++b) by_key[b] = static_cast<std::uint32_t>(b);
    std::sort(by_key.begin(), by_key.end(), [&](std::uint32_t x, std::uint32_t y) {
        return all.built_hit[x] < all.built_hit[y];
    });
    step_.clear();
    step_.screened = all.screened;
    step_.clashes = all.clashes;
    step_.scored = all.scored;
    step_.score = all.score;
    for (const std::uint32_t b : by_key) {
        step_.built_hit.push_back(all.built_hit[b]);
        step_.built_flag.push_back(all.built_flag[b]);
        step_.built_score.push_back(all.built_score[b]);
        step_.built_at.push_back(all.built_at[b]);
    }
    take_up(last_screened);
}

// The step's hits by their verdicts: only those that build without a clash
// are taken up by the search, on the frame; one that clashes is owed, like a
// build that stopped short, in case it is the last. The frame then ends as the
// search in full leaves it: the owed build completed, the last screened point
// in position 7, TOLBB(6) the last closure score.
void BackboneSearch::scan_judged(HitList& hits, std::uint64_t& last_screened) {
    links_with_builds_ = links_with_builds();
    five_ends_with_builds_ = five_ends_ahead_ && probing_;
    const bool compact = !compacted_[a_];
    judge(hits, links_with_builds_ || five_ends_with_builds_, compact);
    take_up(last_screened);
    links_with_builds_ = false;
    five_ends_with_builds_ = false;
    if (compact) {
        window_key_[a_] = judged_window_;
        compacted_[a_] = 1;
    }
}

// The judged builds of the step (step_) taken up in the search's order.
void BackboneSearch::take_up(std::uint64_t& last_screened) {
    const bool links_judged = links_ahead_ && (links_with_builds_ || judge_links());
    // The strand's first residue: the builds' 5'-end tests made with them.
    const bool five_ends_judged = !linked_ && five_ends_with_builds_;
    last_real_ = 0;
    std::uint64_t last_built = 0;
    const std::size_t nb = step_.built_hit.size();
    if (five_ends_judged && nb > 1)
        paths_.counts.five_ends_judged += static_cast<long>(nb - 1);
    else if (!linked_ && nb > 1)
        ++paths_.counts.five_ends_in_loop;
    if (second_ && links_judged && nb > 1)
        paths_.counts.second_links_judged += static_cast<long>(nb - 1);
    else if (second_ && nb > 1)
        ++paths_.counts.second_links_in_loop;
    // The strand's second residue: the latest build before the last whose
    // link tests left the 5'-terminal rows.
    std::size_t five_rows = nb;
    for (std::size_t b = 0; b < nb; ++b) {
        const std::uint64_t h = step_.built_hit[b];
        const int e = static_cast<int>(h >> 32);
        const int j = static_cast<int>(h & 0xffffffffu);
        current_key_ = h;
        if ((links_judged || five_ends_judged) && b + 1 < nb) {
            judged_candidate(e, j, step_.built_score[b], b);
            if (second_ && links_judged && link_five_[b].reached) five_rows = b;
        } else {
            if (five_rows < nb) five_rows_of(five_rows);
            built_candidate(e, j, entry_row(e), step_.built_flag[b], step_.built_at[b], b,
                            links_judged);
        }
        last_real_ = h;
        last_built = h;
    }
    // A clashing build after the last one taken up is owed.
    if (step_.clashes > last_built) {
        const std::uint64_t h = step_.clashes;
        debt_ = Debt{true,
                     h,
                     s_.run.NBBSOL + 1,
                     a_,
                     static_cast<int>(h >> 32),
                     false,
                     static_cast<int>(h & 0xffffffffu)};
    }
    if (step_.screened != 0) last_screened = step_.screened;
    last_screened = std::max(last_screened, window_key_[a_]);
    std::uint64_t event = last_real_;
    if (debt_.owed) {
        if (!debt_.closed) restore_closure(debt_.e, debt_.j);
        build_on_code(s_, debt_.slot, debt_.a, debt_.e, &base_cells_);
        event = debt_.key;
        debt_.owed = false;
    }
    if (last_screened > event) place_screened(last_screened);
    if (step_.scored != 0) bb_.TOLBB(6) = step_.score;
}

// candidate() for a hit whose build a worker made: the frame takes the
// worker's positions (the same inputs to the same placements) and the rows the
// build sets, in place of building again.
bool BackboneSearch::built_candidate(int e, int j, const EntryRow& w, int build_flag,
                                     const float* rows, std::size_t b, bool links_judged) {
    const Closure c = closure(e, j, w);
    if (c == Closure::kUnscreened) return false;
    if (c == Closure::kOpen) return true;
    const int k = pairs_[j];
    const float bbscore = bb_.TOLBB(6);
    const int slot = s_.run.NBBSOL + 1;
    nucleotide::BLANG7(s_);
    so_.CURV2(slot) = a_;
    so_.CURBB(slot) = e;
    nucleotide::GT712T(s_, 0, slot);
    nucleotide::BBIDNA(s_);
    nucleotide::ADDHYD(s_);
    float* to = &f_.xyz(7, 1);
    (void)f_.xyz(21, 3);
    std::memcpy(to, rows, sizeof(float) * kBuiltFloats);
    nucleotide::COOMOV(s_, 4, 21, 1, 18, 1);
    debt_.owed = false;
    int flag = build_flag;
    // (A second residue's link tests run here in full: they leave the
    // 5'-terminal rows as the search's own loop does.)
    const bool linked = links_judged && !second_ ? judged_link(k, b)
                        : linked_                ? link_test(k, flag)
                                                 : false;
    if (linked_ ? !linked : !five_end_test(flag)) return true;
    keep(k, e, choose_link(k, e, bbscore), bbscore);
    return true;
}

// built_candidate for a build with its links (or, on the strand's first
// residue, its 5'-end test) judged on the workers that is not the step's last:
// everything it would leave in the frame the next build sets again (the
// closure's row 7 and positions 1..7, the build's rows and positions, the
// nucleotide before on the entries' solutions, the 5'-terminal rows), so only
// the tables are written: the free slot's code, the entries' flags and the
// candidate. The closure score is the worker's, of the same test on the same
// point.
void BackboneSearch::judged_candidate(int e, int j, float bbscore, std::size_t b) {
    const int k = pairs_[j];
    const int slot = s_.run.NBBSOL + 1;
    so_.CURV2(slot) = a_;
    so_.CURBB(slot) = e;
    debt_.owed = false;
    if (linked_) {
        const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
        for (int m = m1; m <= m2; ++m)
            rl_.SGFLAG(m) = link_clash_[link_at_[b] + static_cast<std::size_t>(m - m1)];
    }
    if (link_found_[b] == 0) return;
    if (!linked_) {
        keep(k, e, choose_link(k, e, bbscore), bbscore);
        return;
    }
    // The link chosen on the workers; a repeat counted and listed as
    // choose_link does.
    const int choice = link_choice_[b];
    const int mstar = choice / 2;
    if (choice % 2 == 1) {
        ++rl_.NREP;
        rl_.REPLST(rl_.NREP) = s_.run.NBBSOL + 1;
        const float sg = rl_.SGSCR(mstar);
        job_.list("\"Repeat\",10X,\":\",6X,I4,I3,I8,6X,F7.2,I6,2F7.2,I6",
                  {k, a_, e, bbscore + sg, rl_.SGLNK(mstar), bbscore, sg, mstar});
    }
    ++paths_.counts.links_chosen_ahead;
    keep(k, e, mstar, bbscore);
}

// link_test for build b of the step, judged on the workers: the sugar
// entries' flags, and the frame as the test leaves it (the torsions of each
// entry's solution in turn, the positions of the last).
bool BackboneSearch::judged_link(int k, std::size_t b) {
    const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
    nucleotide::GTBSAT(s_, P_ - 2);
    nucleotide::MKC1A4(s_, natseq_ + P_ - 2);
    for (int m = m1; m <= m2; ++m) {
        rl_.SGFLAG(m) = link_clash_[link_at_[b] + static_cast<std::size_t>(m - m1)];
        if (m < m2) {
            nucleotide::residue_torsions(s_, P_ - 2, P_ - 2, rl_.SGLNK(m));
            nucleotide::BBIDNA(s_);
            nucleotide::ADDHYD(s_);
        } else {
            build_previous_kept(rl_.SGLNK(m));
        }
    }
    return link_found_[b] != 0;
}

// What the link tests of build b of a strand's second residue, judged on the
// workers, left in the frame beyond what the step's last build sets again:
// the 5'-terminal rows at 22..29 as they placed the first residue's atoms,
// and at 40..47 the copy of the unit's 32..39 (its rows 14..21) that moving
// it out of their way and back leaves.
void BackboneSearch::five_rows_of(std::size_t b) {
    const FiveRows& five = link_five_[b];
    nucleotide::BB5END(s_);
    f_.FRMTOR(22) = five.t22;
    f_.FRMTOR(23) = five.t23;
    nucleotide::T24T26(s_, five.tau);
    float* to = &f_.xyz(40, 1);
    (void)f_.xyz(47, 3);
    std::memcpy(to, step_.built_at[b] + (14 - 7) * 3, sizeof(float) * 8 * 3);
}

// What the closure of a closing hit leaves in the frame.
void BackboneSearch::restore_closure(int e, int j) {
    place_screened(hit_key(e, j));
    closed_frame(e, pairs_[j]);
}

// The frame of an accepted closure of entry e on pair k, past position 7:
// row 7 of the entry, the base anchors and C1' of r, and the pair's C2', C3'.
void BackboneSearch::closed_frame(int e, int k) {
    nucleotide::GTLIB7(s_, e, DT_);
    nucleotide::GTBSAT(s_, r_);
    nucleotide::MKC1A4(s_, natseq_ + r_);
    nucleotide::GT56TB(s_, k, N5_, N6_);
    for (int c = 0; c < 3; ++c) {
        f_.xyz(5, c + 1) = cb_.x5[k - 1][c];
        f_.xyz(6, c + 1) = cb_.x6[k - 1][c];
    }
}

// The point of a screened hit into position 7.
void BackboneSearch::place_screened(std::uint64_t h) {
    const int e = static_cast<int>(h >> 32);
    const int j = static_cast<int>(h & 0xffffffffu);
    float x7[3];
    screened_point(j, entry_row(e), x7);
    for (int c = 0; c < 3; ++c) f_.xyz(7, c + 1) = x7[c];
}

// A candidate rejected on its first atoms left the frame short of its full
// build; when it was the last one built, the build is completed now, and a
// later screened point put back in position 7.
void BackboneSearch::settle_debt(std::uint64_t last_screened) {
    if (!debt_.owed) return;
    const float x7[3] = {f_.xyz(7, 1), f_.xyz(7, 2), f_.xyz(7, 3)};
    build_on_code(s_, debt_.slot, debt_.a, debt_.e, &base_cells_);
    if (last_screened > debt_.key)
        for (int c = 0; c < 3; ++c) f_.xyz(7, c + 1) = x7[c];
    debt_.owed = false;
}

// The put-aside entries after the last screened one, latest first: the first
// that passes the screen leaves its point in position 7. Returns false when
// that is undecided because entries were dropped that may come after the last
// screened one.
bool BackboneSearch::place_last_aside(std::vector<std::uint64_t> keys,
                                      std::uint64_t last_screened) {
    auto later = std::partition(keys.begin(), keys.end(),
                                [&](std::uint64_t h) { return h > last_screened; });
    std::sort(keys.begin(), later, std::greater<>());
    for (auto it = keys.begin(); it != later; ++it) {
        const int e = static_cast<int>(*it >> 32);
        const int j = static_cast<int>(*it & 0xffffffffu);
        const EntryRow w = entry_row(e);
        float x7[3];
        if (screened_point(j, w, x7)) {
            for (int c = 0; c < 3; ++c) f_.xyz(7, c + 1) = x7[c];
            return true;
        }
    }
    return !(aside_dropped_[a_] && !keys.empty() &&
             *std::min_element(keys.begin(), keys.end()) > last_screened);
}

}  // namespace backbone_search_parts

BackboneSearchPaths& backbone_search_paths() {
    static BackboneSearchPaths paths;
    return paths;
}

void backbone_search(ModellingState& s, JobFiles& job, int strand, int P) {
    (void)strand;
    const int first = s.run.FIRST, last = s.run.LAST;
    const int r = P - 1;
    if (P <= first || P >= last + 1) return;
    if (s.seq.STDBB(r) == 1 || s.rl.GIVSOL(r) == 1) return;
    backbone_search_parts::BackboneSearch(s, job, P).run();
}

}  // namespace modelling
