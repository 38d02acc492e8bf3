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

#include "modelling/code_build.h"
#include "modelling/points.h"
#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"
#include "runtime/console.h"
#include "runtime/parallel.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

constexpr float kDegToRad = 0.017453292f;  // the kernel's conversion
constexpr float kDegenerate = 1.0E-6f;     // the kernel's degenerate squared length
constexpr int kMaxPairs = 1296;

// The placement of frame position 7 (the library point) against positions 6, 5
// and 4 depends on the library entry only through its bond length, bond angle and
// torsion: everything else is fixed by the torsion pair. Per torsion pair the
// search keeps the coordinates of C2' and C3' and the local axes of the
// placement, computed exactly as the kernel's COORD computes them, so that a
// closure test costs one multiply-add per coordinate and one distance.
struct ClosureBases {
    float x5[kMaxPairs][3];
    float x6[kMaxPairs][3];
    float u2[kMaxPairs][3];
    float m[kMaxPairs][3];
    float n[kMaxPairs][3];
    bool ready[kMaxPairs];
    // The C1' of the next residue in the placement's local axes (-u2, m, n)
    // from C3', for the library's point index; `indexed` is false when the axes
    // are too far from orthonormal for the index's margin (a degenerate frame),
    // and the pair then scans the whole library.
    float w[kMaxPairs][3];
    float g[kMaxPairs][3];  // the glycosidic point of the closure angle, alike
    bool indexed[kMaxPairs];
};

// The rounding room of the point index beyond the screen's window: the index's
// points and the target in local axes differ from the search's float points by
// far less than this.
constexpr float kIndexMargin = 0.05f;
// Largest deviation of the local axes from orthonormal that the margin covers.
constexpr float kAxesSlack = 1.0E-4f;
// The put-aside entries kept per angle step.
constexpr std::size_t kAsideKept = 64;

std::uint64_t hit_key(int e, int j) {
    return (static_cast<std::uint64_t>(e) << 32) | static_cast<std::uint32_t>(j);
}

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

void unit(float u[3], const float v[3], float repl) {
    geometry::UNIVEC(u, v, repl);
}

// Axes of the placement of a point bonded to c, with angle partner b and torsion
// partner a (the kernel's COORD for references (c, b, a)).
void placement_axes(const float xa[3], const float xb[3], const float xc[3], float repl,
                    float u2[3], float m[3], float n[3]) {
    float v[3] = {xb[0] - xa[0], xb[1] - xa[1], xb[2] - xa[2]};
    float u1[3];
    unit(u1, v, repl);
    v[0] = xc[0] - xb[0];
    v[1] = xc[1] - xb[1];
    v[2] = xc[2] - xb[2];
    unit(u2, v, repl);
    float np[3];
    geometry::VECPRD(np, u1, u2);
    const float dot = u1[0] * u2[0] + u1[1] * u2[1] + u1[2] * u2[2];
    float s = 1.0f - dot * dot;
    if (s < kDegenerate) s = repl;
    const float rs = std::sqrt(s);
    n[0] = np[0] / rs;
    n[1] = np[1] / rs;
    n[2] = np[2] / rs;
    geometry::VECPRD(m, n, u2);
}

// The 5'-terminal rows of the strand's first residue at 22..29, placed on the
// sugar at positions 4..6 and on the candidate's torsions.
void build_5end(ModellingState& s, int last_row) {
    geometry::Frame& f = s.frame;
    nucleotide::BB5END(s);
    nucleotide::T22T23(s);
    f.COORD(22, 23);
    const float tau = frame_torsion(f, 6, 23, 22, 4);
    nucleotide::T24T26(s, tau);
    f.COORD(last_row == 28 ? 22 : 24, last_row);
}

// Sets the torsions of solution i of residue q (standard torsions for a standard
// residue) and builds its nucleotide in positions 5..21.
void build_previous(ModellingState& s, int q, int i) {
    nucleotide::residue_torsions(s, q, q, i);
    nucleotide::BBIDNA(s);
    nucleotide::ADDHYD(s);
    s.frame.COORD(5, 21);
}

// A candidate whose build stopped short: its key in the step's order and its
// code, for completing the build when no later build replaced it.
// A candidate judged by a worker is owed with its closure as well (`closed`
// false): the frame never saw it.
struct Debt {
    bool owed = false;
    std::uint64_t key = 0;
    int slot = 0, a = 0, e = 0;
    bool closed = true;
    int j = 0;
};

// What the closure and the build of one (entry, pair) of an angle step
// decided, judged ahead by a worker on a frame of its own.
struct Verdict {
    enum Kind : std::uint8_t {
        kUnscreened,  // missed the screen: no effect at all
        kWindow,      // passed the screen, missed the bond or angle window
        kScored,      // scored above the limit
        kClashes,     // closes; its build clashes (flag 1)
        kBuilds,      // closes and builds without a clash: the search takes it up
    };
    Kind kind = kUnscreened;
    int flag = 0;  // kBuilds: the build's flag (0, or 2 for one contact)
    float score = 0.0f;
};

// Positions 7..21 of a build, x, y, z each.
constexpr int kBuiltFloats = 15 * 3;

// What the search needs of a chunk of judged hits: the builds without a
// clash (hit number, flag and positions 7..21), and the latest hit (by number)
// that passed the screen, that was scored (with its score) and whose build
// clashes; -1 for none.
struct JudgedChunk {
    std::vector<std::uint32_t> built_hit;
    std::vector<int> built_flag;
    std::vector<float> built_rows;
    long long screened = -1, scored = -1, clashes = -1;
    float score = 0.0f;
    void clear() {
        built_hit.clear();
        built_flag.clear();
        built_rows.clear();
        screened = scored = clashes = -1;
    }
};

// The backbone rows 7..12 of the last candidate built on each torsion pair:
// per row its inputs to COORD (references, bond, angle, torsion and the
// coordinates of the three reference positions as they stood), the position it
// was placed at, and its clash class against the structure at the clash
// distance it was tested with. COORD places a position from these inputs
// alone, so a row whose inputs repeat bit for bit takes the kept position,
// and its clash class with it.
class BackboneRows {
  public:
    static constexpr int kFirst = 6, kLast = 12;  // 6 holds the sugar's C3'

    struct Row {
        bool filled = false;
        int at[3];
        float v[3];
        float ref[9];
        float out[3];
        float tested_at = -1.0f;  // clash distance of `clash`; negative: none
        int clash = 0;            // the flag one CLBASE call on the position alone gives
    };

    Row* rows(int pair) {
        if (static_cast<std::size_t>(pair) >= kept_.size()) kept_.resize(pair + 1);
        return kept_[pair].row;
    }

  private:
    struct Rows {
        Row row[kLast - kFirst + 1];
    };
    std::vector<Rows> kept_;
};

// A worker's memory of the rows 6..21 of the last build on one torsion pair.
// A row's inputs to COORD are its fixed references, bond and angle, its
// torsion and the positions of its references; a reference among rows 7..21
// is unchanged while its version is the one the row was placed after, and
// positions 1..6 do not change on the pair. A row whose torsion and reference
// versions repeat takes its kept position, and its clash class with it.
struct ProbeRow {
    bool filled = false;
    float tor = 0.0f;
    float out[3] = {0.0f, 0.0f, 0.0f};
    std::uint32_t version = 0;
    std::uint32_t ref_version[3] = {0, 0, 0};
    float tested_at = -1.0f;  // clash distance of `clash`; negative: none
    int clash = 0;
    float witness = 0.0f;  // clash 1: the distance of the contact
};

struct PairRows {
    unsigned search = 0;  // the search the rows belong to
    ProbeRow row[16];     // rows 6..21
};

// A worker's frame and its memory of the rows of every torsion pair. The
// workers' probes serve one search after another (a search clears a pair's
// rows when it first meets the pair).
struct Probe {
    explicit Probe(const geometry::KernelSettings& k)
        : frame(k), pairs_block(sizeof(PairRows) * (kMaxPairs + 1)) {}
    geometry::Frame frame;
    // Zero pages until a pair is met: all zero is a pair of no search.
    rt::LazyZeroBlock pairs_block;
    PairRows& pair(int k) { return static_cast<PairRows*>(pairs_block.data())[k]; }
    unsigned search = 0;
    std::vector<std::uint64_t> hits, aside;
    bool dropped = false;
    // The contact that made the last build's flag 1, when one contact did.
    float witness = 0.0f;
    int witness_limit = 0;  // 0 none, else a WitnessLimit
};

// The limits a contact of a build is measured against.
enum WitnessLimit { kNoWitness = 0, kOrdinaryLimit, kShortLimit, kInternalLimit };

// The limit of that kind at clash distance D, as the clash tests compute it.
float witness_limit_at(int kind, float D) {
    return kind == kOrdinaryLimit ? D + 0.3f : kind == kShortLimit ? D - 0.2f : D;
}

// What an earlier pass with the same entry lists found of one hit: the
// screen and the closure score do not depend on the pass; a build verdict
// holds for the clash distance it was made at, and a clash with a witness
// also at any smaller clash distance above 1.499 that its limit still exceeds.
// After the first judged pass a step keeps only its scored hits (the others
// decide nothing but the last screened hit, which the step keeps apart).
struct HitMemo {
    enum Kind : std::uint8_t { kNone, kUnscreened, kWindow, kScored };
    float score = 0.0f;
    // The witness rounded up to 1/4096 A: below a limit it still proves the
    // contact, and when the rounding hides one the hit is built again.
    std::uint16_t witness = 0;
    std::uint8_t built = 0;  // the clash distance of the build (1-based), 0 none
    std::uint8_t kind : 2 = kNone;
    std::uint8_t clashes : 1 = 0;
    std::uint8_t witness_limit : 2 = kNoWitness;

    static constexpr double kWitnessUnit = 4096.0;
    void keep_witness(float w, int limit) {
        const double q = std::ceil(static_cast<double>(w) * kWitnessUnit);
        if (limit == kNoWitness || !(q >= 0.0 && q <= 65535.0)) {
            witness_limit = kNoWitness;
            return;
        }
        witness = static_cast<std::uint16_t>(q);
        witness_limit = static_cast<std::uint8_t>(limit);
    }
    float witness_above() const {
        return static_cast<float>(witness) / static_cast<float>(kWitnessUnit);
    }
};
static_assert(sizeof(HitMemo) == 8, "kept for every hit");
static_assert(std::is_trivially_copyable_v<PairRows>, "kept in zero pages");

// The probes of the process's workers, made on first use.
std::vector<std::unique_ptr<Probe>>& worker_probes(const geometry::KernelSettings& k) {
    static std::vector<std::unique_ptr<Probe>> probes;
    const std::size_t n = static_cast<std::size_t>(rt::WorkerPool::shared().size());
    while (probes.size() < n) probes.push_back(std::make_unique<Probe>(k));
    return probes;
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

// The open repeat tracts among the strand's ntr tracts and their solutions of
// residue q, in tract order.
struct OpenTracts {
    int tract[nucleotide::kMaxTracts];
    int sol[nucleotide::kMaxTracts];
    int count = 0;
};

OpenTracts open_tracts(ModellingState& s, int ntr, int q) {
    OpenTracts open;
    if (ntr > nucleotide::kMaxTracts) rt::bounds_error();
    for (int t = 1; t <= ntr; ++t)
        if (s.rl.TRKOPN(t) != 0) {
            open.tract[open.count] = t;
            open.sol[open.count] = s.rl.TRKSOL(q, t);
            ++open.count;
        }
    return open;
}

// The keep rule of residue q: the candidates with CNDUSE > 0 (every one of a
// given residue) and those of open tracts become its solutions 1..nk, in
// order; newnum[i] is the new number of candidate i (0 = dropped). Returns nk.
int keep_connected(ModellingState& s, int q, int count, bool given, const OpenTracts& open,
                   int* newnum) {
    nucleotide::Solutions& so = s.sol;
    int nk = 0;
    for (int i = 1; i <= count; ++i) {
        for (int o = 0; o < open.count; ++o)
            if (open.sol[o] == i) so.CNDUSE(i) = 2;
        newnum[i] = 0;
        if (so.CNDUSE(i) <= 0 && !given) continue;
        ++nk;
        if (nk > nucleotide::kMaxSolutions) rt::bounds_error();
        so.SOLSCR(q, nk) = so.CNDSCR(i);
        so.SOLLNK(q, nk) = so.CNDLNK(i);
        so.SOLSUG(q, nk) = so.CURSUG(i);
        so.SOLV2(q, nk) = so.CURV2(i);
        so.SOLLIB(q, nk) = so.CURBB(i);
        so.CNDAUX(nk) = so.CNDAUX(i);
        so.CNDSC2(nk) = so.CNDSC2(i);
        newnum[i] = nk;
        // Every open tract that holds i follows its new number.
        if (so.CNDUSE(i) == 2)
            for (int o = 0; o < open.count; ++o)
                if (open.sol[o] == i) s.rl.TRKSOL(q, open.tract[o]) = nk;
    }
    return nk;
}

// Links of the sugar list (and, at the strand's last step, of the last base's
// solutions) follow their solution's new number; links to a dropped solution
// stay as they were.
void renumber_links(ModellingState& s, int P, int count, const int* newnum) {
    nucleotide::Solutions& so = s.sol;
    const int nsols = s.run.NSOLS;
    s.rl.SGLNK.check_range(1, nsols);
    int* sglnk = s.rl.SGLNK.raw() - 1;
    for (int m = 1; m <= nsols; ++m) {
        const int i = sglnk[m];
        if (i >= 1 && i <= count && newnum[i] > 0) sglnk[m] = newnum[i];
    }
    // A standard residue P - 1 links to the solution of P - 2 its sugar closes
    // onto best, by the number that solution has now.
    if (s.seq.STDBB(P - 1) == 1) {
        const int i = so.SOLLNK(P - 1, 1);
        if (i >= 1 && i <= count) so.SOLLNK(P - 1, 1) = newnum[i];
    }
    if (P == s.run.LAST + 1 && s.seq.STDBB(P - 1) != 1) {
        for (int n = 1; n <= nsols; ++n) {
            const int i = so.SOLLNK(P - 1, n);
            if (i >= 1 && i <= count && newnum[i] > 0) so.SOLLNK(P - 1, n) = newnum[i];
        }
    }
}

}  // namespace

bool compact_candidates(ModellingState& s, JobFiles& job, int strand, int P) {
    if (P <= s.run.FIRST + 1 || s.seq.STDBB(P - 2) == 1) return false;
    const int q = P - 2;
    nucleotide::Solutions& so = s.sol;
    nucleotide::ResidueLoop& rl = s.rl;
    const bool given = rl.GIVSOL(q) == 1;
    if (given) so.SOLCNT(q) += rl.NRPGIV;

    const int count = so.SOLCNT(q);
    const int ntr = s.trk.STRTRK(strand);
    const bool searched = s.seq.BASKND(q) == 0;
    so.CNDUSE.check_range(1, count);
    // New number of every kept candidate (0 = dropped), for the renumbering of
    // the links that point at them.
    rl.CNDNEW.check_range(1, count);
    int* newnum = rl.CNDNEW.raw() - 1;
    const OpenTracts open = searched ? open_tracts(s, ntr, q) : OpenTracts{};
    const int nk = keep_connected(s, q, count, given, open, newnum);
    renumber_links(s, P, count, newnum);
    so.SOLCNT(q) = nk;

    if (searched) {
        nucleotide::SOLFIL(s, -1, 0, 0, 0, 0.0f, s.run.ISTRUC, q, s.pp.NSTRUC);
        job.list("\"Base\",I4,\":  Backbone solutions: \",I5,\"  connected to next sugar\"",
                 {q, nk});
        job.list(" ");
    }
    const int next_kind = s.seq.BASKND(P - 1);
    if (next_kind == 1 || next_kind == 4) {
        job.list(next_kind == 1 ? "\"Base\",I4,\":  B-DNA backbone\""
                                : "\"Base\",I4,\":  A-DNA backbone\"",
                 {P - 1});
        return true;
    }
    return false;
}

namespace {

// Row 7 of a library entry, as GTLIB7 sets it and COORD converts it: the bond
// length and the cosines and sines of the bond angle and of the torsion.
struct EntryRow {
    float bl = 0.0f, cbeta = 0.0f, sbeta = 0.0f, ct = 0.0f, st = 0.0f;
};

// How far one (entry, pair) of an angle step got in the closure test.
enum class Closure {
    kUnscreened,  // its point missed the widened window: it only wrote position 7
    kOpen,        // tested and rejected
    kCloses,      // accepted: TOLBB(6) holds its closure score
};

// The working state of one backbone search of residue r = P - 1: the closure
// bases of the torsion pairs, the structure's atoms in cells, the per-step
// entry lists of the library index, and the angle step being searched.
class BackboneSearch {
  public:
    BackboneSearch(ModellingState& s, JobFiles& job, int P);
    ~BackboneSearch();
    BackboneSearch(const BackboneSearch&) = delete;
    BackboneSearch& operator=(const BackboneSearch&) = delete;
    // The passes of the search, relaxing the tolerances and the clash distance
    // while fewer than MINBB candidates survive.
    void run();

  private:
    void check_tables();
    void place_closure_bases();
    void pass(bool lists_kept);
    void begin_step(int a);

    EntryRow entry_row(int e) const;
    [[gnu::always_inline]] bool screened_point(int j, const EntryRow& w, float x7[3]) const;
    // The hot path of every hit: kept inline in the entry loops.
    [[gnu::always_inline]] Closure closure(int e, int j, const EntryRow& w);
    int full_build(int k, int e);
    bool link_test(int k, int& flag);
    void build_previous_kept(int i);
    bool previous_complete(int i) const;
    bool judge_links(const std::vector<std::uint64_t>& hits);
    bool judged_link(int k, std::size_t b);
    bool five_end_test(int& flag);
    int choose_link(int k, int e, float bbscore);
    void keep(int k, int e, int mstar, float bbscore);
    [[gnu::always_inline]] bool candidate(int e, int j, const EntryRow& w);

    void scan_library();
    void scan_index(bool lists_kept);
    bool visit_step(bool want_hits, std::vector<std::uint64_t>& put, bool all,
                    std::uint64_t above = 0);
    void visit_pair(int j, bool want_hits, std::vector<std::uint64_t>& hits,
                    std::vector<std::uint64_t>& put, bool all, std::uint64_t above,
                    bool& dropped) const;

    // Judging the step's hits ahead on worker frames.
    void prepare_probes();
    void judge(std::vector<std::uint64_t>& hits);
    void compact(std::vector<std::uint64_t>& hits, std::vector<HitMemo>& memo);
    Verdict judge_hit(Probe& p, std::uint64_t h, HitMemo& m) const;
    int probe_build(Probe& p, int k, int e) const;
    bool built_candidate(int e, int j, const EntryRow& w, int flag, const float* rows,
                         std::size_t b, bool links_judged);
    void scan_judged(std::vector<std::uint64_t>& hits, std::uint64_t& last_screened);
    void restore_closure(int e, int j);
    void place_screened(std::uint64_t h);
    void settle_debt(std::uint64_t last_screened);
    bool place_last_aside(std::vector<std::uint64_t> keys, std::uint64_t last_screened);

    ModellingState& s_;
    JobFiles& job_;
    geometry::Frame& f_;
    nucleotide::Solutions& so_;
    nucleotide::ResidueLoop& rl_;
    nucleotide::BackboneSettings& bb_;
    const int P_, r_, natseq_, N5_, N6_, N7_, nlib_;
    const bool linked_, second_, flmol_;
    const int c1p_;  // the C1' of residue P
    const std::int16_t* libbl_ = nullptr;
    const std::int16_t* libba_ = nullptr;
    const std::int16_t* libto_ = nullptr;
    bool standard_refs_ = false;
    float xc1_[3];
    ClosureBases cb_;
    // Per angle step the entries to test (hits, by entry and pair) and those
    // put aside, with the tolerances they were made for.
    std::vector<std::vector<std::uint64_t>> step_hits_, step_aside_;
    std::vector<char> aside_dropped_;
    std::uint64_t current_key_ = 0;
    std::uint64_t last_real_ = 0;  // the last hit of the step the frame saw built
    Debt debt_;
    // Worker frames (one per worker of the pool) and the verdicts of the step's
    // hits; probing_ while the pass's hits are judged ahead.
    std::vector<std::unique_ptr<Probe>>* probes_ = nullptr;
    // The step's hits in pair order and the chunks' findings.
    std::vector<std::uint32_t> order_, pair_start_;
    std::vector<std::vector<HitMemo>> memo_;  // per angle step, by place in pair order
    std::vector<char> compacted_;             // per angle step: only scored hits left
    std::vector<std::uint64_t> window_key_;   // per angle step: the last hit left out
    // The clash distances of the search's passes; the pass's is number d_number_.
    std::vector<float> clash_distances_;
    std::uint8_t d_number_ = 0;
    std::vector<JudgedChunk> chunks_;
    JudgedChunk step_;  // the chunks together
    bool probes_ready_ = false, probing_ = false;
    // Positions 5..21 of the nucleotide before on each of its solutions, as
    // the link test built them first (kept_previous_ tells which).
    bool previous_kept_ = false;
    // The link tests of a step's builds judged on the workers: per build the
    // clash of each sugar entry of its cell (1 clashes) and whether one passed.
    bool links_ahead_ = false;
    float previous_c1_[3] = {0.0f, 0.0f, 0.0f};
    float own_c1_[3] = {0.0f, 0.0f, 0.0f};  // the C1' of r, position 4 of the builds
    std::vector<std::uint8_t> link_clash_, link_found_;
    std::vector<std::size_t> link_at_;
    std::vector<float> previous_rows_;
    std::vector<char> kept_previous_;
    float glyc_[3] = {0.0f, 0.0f, 0.0f};
    int refs_[22][3] = {};  // the references of rows 7..21
    nucleotide::BackboneCodes codes_{};
    BackboneRows backbone_rows_;
    // The structure's atoms stay where they are through the search.
    nucleotide::BaseCells base_cells_;

    // The angle step being searched: its pair list, torsion offset and the
    // closure window of the pass, widened by a margin so that the
    // squared-distance screen never rejects a point the test accepts.
    int a_ = 0, cnt_ = 0;
    const int* pairs_ = nullptr;
    float DT_ = 0.0f, lo_ = 0.0f, far2_ = 0.0f, near2_ = 0.0f, far_reach_ = 0.0f;
};

static_assert(sizeof(ClosureBases) < 200000, "kept on the stack");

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
      c1p_(s.atoms.NATOMSEQ + P) {
    check_tables();
    place_closure_bases();
    s_.lib.index.prepare(libbl_ + 1, libba_ + 1, libto_ + 1, nlib_, s_.lib.loads);
    step_hits_.resize(N7_ + 1);
    step_aside_.resize(N7_ + 1);
    memo_.resize(N7_ + 1);
    compacted_.assign(N7_ + 1, 0);
    window_key_.assign(N7_ + 1, 0);
    aside_dropped_.assign(N7_ + 1, 0);
    base_cells_.build(s_);
    prepare_probes();
    links_ahead_ = probes_ready_ && previous_kept_ && linked_ && !second_;
}

// The workers' lists of the index visit and their rows of the pairs go with
// the search (the rows' pages back to zero: pairs of no search).
BackboneSearch::~BackboneSearch() {
    if (!probes_) return;
    for (auto& p : *probes_) {
        std::vector<std::uint64_t>().swap(p->hits);
        std::vector<std::uint64_t>().swap(p->aside);
        p->pairs_block.clear();
    }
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
            placement_axes(x4, cb_.x5[k - 1], cb_.x6[k - 1], repl, cb_.u2[k - 1], cb_.m[k - 1],
                           cb_.n[k - 1]);
            cb_.ready[k - 1] = true;
        }
    }
    for (int c = 0; c < 3; ++c) xc1_[c] = s_.atoms.STRXYZ(c1p_, c + 1);
    // The closure angle's third point; nothing in the search moves it.
    for (int c = 0; c < 3; ++c) glyc_[c] = s_.builder.GLYVEC(c + 1);
    for (int k = 0; k < kMaxPairs; ++k)
        if (cb_.ready[k])
            cb_.indexed[k] = local_target(cb_.x6[k], cb_.u2[k], cb_.m[k], cb_.n[k], xc1_, glyc_,
                                          cb_.w[k], cb_.g[k]);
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
    probing_ = probes_ready_ && base_cells_.covers(s_, bb_.CLD);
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
}

inline EntryRow BackboneSearch::entry_row(int e) const {
    EntryRow w;
    w.bl = static_cast<float>(libbl_[e]) / 10.0f;
    const float beta = (static_cast<float>(libba_[e]) / 10.0f) * kDegToRad;
    const float tor = (static_cast<float>(libto_[e]) / 10.0f + DT_) * kDegToRad;
    w.cbeta = std::cos(beta);
    w.sbeta = std::sin(beta);
    w.ct = std::cos(tor);
    w.st = std::sin(tor);
    return w;
}

// The library point of an entry on pair j and whether it passes the screen:
// most points miss the C1' by far, and a squared distance outside the widened
// window spares the full test.
inline bool BackboneSearch::screened_point(int j, const EntryRow& w, float x7[3]) const {
    const int k = pairs_[j];
    const float* x6 = cb_.x6[k - 1];
    const float* u2 = cb_.u2[k - 1];
    const float* mm = cb_.m[k - 1];
    const float* nn = cb_.n[k - 1];
    for (int c = 0; c < 3; ++c)
        x7[c] = x6[c] + w.bl * (-w.cbeta * u2[c] + w.sbeta * w.ct * mm[c] + w.sbeta * w.st * nn[c]);
    const float dx = x7[0] - xc1_[0], dy = x7[1] - xc1_[1], dz = x7[2] - xc1_[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    return !(d2 > far2_ || d2 < near2_);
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
        nucleotide::GTLIB7(s_, e, DT_);
        nucleotide::GTBSAT(s_, r_);
        nucleotide::MKC1A4(s_, natseq_ + r_);
        nucleotide::GT56TB(s_, k, N5_, N6_);
        for (int c = 0; c < 3; ++c) {
            f_.xyz(5, c + 1) = cb_.x5[k - 1][c];
            f_.xyz(6, c + 1) = cb_.x6[k - 1][c];
        }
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
            build_5end(s_, 29);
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
    build_5end(s_, 28);
    nucleotide::CLSHES(s_, 3, bb_.FLCLSH, flag, bb_.CLD);
    if (flmol_) nucleotide::CLMOLS(s_, 4, 21, flag, bb_.CLD);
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
    std::vector<std::uint64_t>& hits = step_hits_[a_];
    if (!lists_kept) {
        hits.clear();
        step_aside_[a_].clear();
        memo_[a_].clear();
        compacted_[a_] = 0;
        window_key_[a_] = 0;
        aside_dropped_[a_] = visit_step(true, step_aside_[a_], false);
    }
    std::uint64_t last_screened = 0;
    if (probing_) {
        scan_judged(hits, last_screened);
    } else {
        int current = 0;
        EntryRow w;
        for (const std::uint64_t h : hits) {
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
        std::vector<std::uint64_t> every;
        visit_step(false, every, true, last_screened);
        place_last_aside(std::move(every), last_screened);
    }
}

// The index's entries of the step on every pair: the hits (when wanted) and the
// put-aside entries. Of the put-aside entries only the latest kAsideKept are
// kept (a min-heap), or with `all` every one after `above` (the only ones that
// can still leave their point); returns whether any was dropped. The pairs are
// visited on the workers; the hits and the put-aside entries come out the same
// for any number of them (the hits are sorted after, and the latest kAsideKept
// of all are those of the workers' latest kAsideKept together).
bool BackboneSearch::visit_step(bool want_hits, std::vector<std::uint64_t>& put, bool all,
                                std::uint64_t above) {
    std::vector<std::uint64_t>& hits = step_hits_[a_];
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    if (!probes_ready_ || pool.size() == 1 || cnt_ < 2) {
        bool dropped = false;
        for (int j = 0; j < cnt_; ++j) visit_pair(j, want_hits, hits, put, all, above, dropped);
        std::sort(hits.begin(), hits.end());
        return dropped;
    }
    for (auto& p : *probes_) {
        p->hits.clear();
        p->aside.clear();
        p->dropped = false;
    }
    pool.run(cnt_, [&](int j, int worker) {
        Probe& p = *(*probes_)[worker];
        visit_pair(j, want_hits, p.hits, p.aside, all, above, p.dropped);
    });
    // Each worker's hits sorted on the workers, then merged in pairs on the
    // workers, round by round; a merge's inputs go as its output is made.
    std::vector<std::vector<std::uint64_t>> runs;
    for (auto& p : *probes_)
        if (!p->hits.empty()) runs.push_back(std::exchange(p->hits, {}));
    pool.run(static_cast<int>(runs.size()),
             [&](int r, int) { std::sort(runs[r].begin(), runs[r].end()); });
    while (runs.size() > 1) {
        const std::size_t pairs = runs.size() / 2;
        std::vector<std::vector<std::uint64_t>> next(pairs + runs.size() % 2);
        for (std::size_t r = 0; r < pairs; ++r)
            next[r].resize(runs[2 * r].size() + runs[2 * r + 1].size());
        pool.run(static_cast<int>(pairs), [&](int r, int) {
            std::vector<std::uint64_t>& a = runs[2 * r];
            std::vector<std::uint64_t>& b = runs[2 * r + 1];
            std::merge(a.begin(), a.end(), b.begin(), b.end(), next[r].begin());
            std::vector<std::uint64_t>().swap(a);
            std::vector<std::uint64_t>().swap(b);
        });
        if (runs.size() % 2 == 1) next.back() = std::move(runs.back());
        runs.swap(next);
    }
    if (!runs.empty()) {
        if (hits.empty())
            hits.swap(runs[0]);
        else
            hits.insert(hits.end(), runs[0].begin(), runs[0].end());
    }
    bool dropped = false;
    for (auto& p : *probes_) {
        dropped = dropped || p->dropped;
        for (const std::uint64_t h : p->aside) {
            if (all || put.size() < kAsideKept) {
                put.push_back(h);
                if (!all) std::push_heap(put.begin(), put.end(), std::greater<>());
            } else if (h > put.front()) {
                std::pop_heap(put.begin(), put.end(), std::greater<>());
                put.back() = h;
                std::push_heap(put.begin(), put.end(), std::greater<>());
                dropped = true;
            } else {
                dropped = true;
            }
        }
        std::vector<std::uint64_t>().swap(p->aside);
    }
    return dropped;
}

// visit_step's work on pair j.
void BackboneSearch::visit_pair(int j, bool want_hits, std::vector<std::uint64_t>& hits,
                                std::vector<std::uint64_t>& put, bool all, std::uint64_t above,
                                bool& dropped) const {
    const int k = pairs_[j];
    if (!cb_.indexed[k - 1]) {
        if (want_hits)
            for (int e = 1; e <= nlib_; ++e) hits.push_back(hit_key(e, j));
        return;
    }
    const float offset = DT_ * kDegToRad;
    const float inner = lo_ - kIndexMargin;
    const float tol_angle = bb_.TOLBB(4);
    s_.lib.index.visit_shell(
        cb_.w[k - 1], cb_.g[k - 1], offset, inner, far_reach_, 108.2f - tol_angle,
        108.2f + tol_angle,
        [&](int e) {
            if (want_hits) hits.push_back(hit_key(e, j));
        },
        [&](int e) {
            const std::uint64_t h = hit_key(e, j);
            if (all) {
                if (h > above) put.push_back(h);
            } else if (put.size() < kAsideKept) {
                put.push_back(h);
                std::push_heap(put.begin(), put.end(), std::greater<>());
            } else if (h > put.front()) {
                std::pop_heap(put.begin(), put.end(), std::greater<>());
                put.back() = h;
                std::push_heap(put.begin(), put.end(), std::greater<>());
                dropped = true;
            } else {
                dropped = true;
            }
        });
}

// Worker frames: the frame's rows as the search builds on them (the
// nucleotide's template rows after BBIDNA, which the search loads for every
// full build) and the positions 1..4 of the residue's base and C1'. Without
// rows that hang on earlier ones only, the search judges nothing ahead.
void BackboneSearch::prepare_probes() {
    probes_ready_ = false;
    if (!standard_refs_) return;
    constexpr int kRows = 60;  // every row BBIDNA may load, and the unit at 22..39
    if (f_.capacity() < kRows) return;
    struct Saved {
        int at[3];
        float bl, ba, tor;
    };
    std::vector<Saved> saved(kRows + 1);
    for (int i = 1; i <= kRows; ++i)
        saved[i] = {
            {f_.FRMAT1(i), f_.FRMAT2(i), f_.FRMAT3(i)}, f_.FRMBL(i), f_.FRMBA(i), f_.FRMTOR(i)};
    nucleotide::BBIDNA(s_);
    bool usable = true;
    for (int i = 5; i <= 21; ++i) {
        const int at[3] = {f_.FRMAT1(i), f_.FRMAT2(i), f_.FRMAT3(i)};
        for (const int r : at)
            if (r < 1 || r >= i) usable = false;
    }
    previous_kept_ = usable;
    codes_ = nucleotide::backbone_codes(s_);
    for (int i = 7; i <= 21 && usable; ++i) {
        refs_[i][0] = f_.FRMAT1(i);
        refs_[i][1] = f_.FRMAT2(i);
        refs_[i][2] = f_.FRMAT3(i);
    }
    if (usable) {
        static unsigned searches = 0;
        ++searches;
        probes_ = &worker_probes(f_.settings);
        for (auto& p : *probes_) {
            p->search = searches;
            geometry::Frame& g = p->frame;
            for (int i = 1; i <= kRows; ++i) {
                g.FRMAT1(i) = f_.FRMAT1(i);
                g.FRMAT2(i) = f_.FRMAT2(i);
                g.FRMAT3(i) = f_.FRMAT3(i);
                g.FRMBL(i) = f_.FRMBL(i);
                g.FRMBA(i) = f_.FRMBA(i);
                g.FRMTOR(i) = f_.FRMTOR(i);
            }
            for (int i = 1; i <= 4; ++i)
                for (int c = 1; c <= 3; ++c) g.xyz(i, c) = f_.xyz(i, c);
            for (int c = 0; c < 3; ++c) own_c1_[c] = f_.xyz(4, c + 1);
        }
        probes_ready_ = true;
    }
    for (int i = 1; i <= kRows; ++i) {
        f_.FRMAT1(i) = saved[i].at[0];
        f_.FRMAT2(i) = saved[i].at[1];
        f_.FRMAT3(i) = saved[i].at[2];
        f_.FRMBL(i) = saved[i].bl;
        f_.FRMBA(i) = saved[i].ba;
        f_.FRMTOR(i) = saved[i].tor;
    }
}

// The step's hits judged on the workers in chunks, into step_ (builds in hit
// order). A chunk takes the hits of a pair in entry order, so that a worker's
// memory of the pair's rows serves as it does in the step's own order.
void BackboneSearch::judge(std::vector<std::uint64_t>& hits) {
    std::vector<HitMemo>& memo = memo_[a_];
    const std::size_t n = hits.size();
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    // A pass with the lists of a judged pass takes every hit's screen and
    // score from the memo.
    if (memo.size() != n) memo.assign(n, HitMemo{});
    pair_start_.assign(static_cast<std::size_t>(cnt_) + 1, 0);
    for (const std::uint64_t h : hits) ++pair_start_[(h & 0xffffffffu) + 1];
    for (int j = 0; j < cnt_; ++j) pair_start_[j + 1] += pair_start_[j];
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        order_[pair_start_[hits[i] & 0xffffffffu]++] = static_cast<std::uint32_t>(i);
    const std::size_t chunk = std::max<std::size_t>(128, n / (8 * pool.size()) + 1);
    const int chunks = static_cast<int>((n + chunk - 1) / chunk);
    if (chunks_.size() < static_cast<std::size_t>(chunks)) chunks_.resize(chunks);
    pool.run(chunks, [&](int c, int worker) {
        Probe& p = *(*probes_)[worker];
        JudgedChunk& out = chunks_[c];
        out.clear();
        const std::size_t first = static_cast<std::size_t>(c) * chunk;
        const std::size_t last = std::min(n, first + chunk);
        for (std::size_t o = first; o < last; ++o) {
            const std::uint32_t i = order_[o];
            const Verdict v = judge_hit(p, hits[i], memo[o]);
            if (v.kind == Verdict::kUnscreened) continue;
            const long long at = i;
            if (at > out.screened) out.screened = at;
            if (v.kind == Verdict::kWindow) continue;
            if (at > out.scored) {
                out.scored = at;
                out.score = v.score;
            }
            if (v.kind == Verdict::kClashes) {
                if (at > out.clashes) out.clashes = at;
            } else if (v.kind == Verdict::kBuilds) {
                out.built_hit.push_back(i);
                out.built_flag.push_back(v.flag);
                const float* x = &p.frame.xyz(7, 1);
                out.built_rows.insert(out.built_rows.end(), x, x + kBuiltFloats);
            }
        }
    });
    // The chunks together, builds by hit number.
    step_.clear();
    std::vector<std::pair<std::uint32_t, std::pair<int, std::size_t>>> builds;
    for (int c = 0; c < chunks; ++c) {
        const JudgedChunk& q = chunks_[c];
        step_.screened = std::max(step_.screened, q.screened);
        step_.clashes = std::max(step_.clashes, q.clashes);
        if (q.scored > step_.scored) {
            step_.scored = q.scored;
            step_.score = q.score;
        }
        for (std::size_t b = 0; b < q.built_hit.size(); ++b)
            builds.push_back({q.built_hit[b], {c, b}});
    }
    std::sort(builds.begin(), builds.end());
    for (const auto& b : builds) {
        const JudgedChunk& q = chunks_[b.second.first];
        const std::size_t at = b.second.second;
        step_.built_hit.push_back(b.first);
        step_.built_flag.push_back(q.built_flag[at]);
        const float* x = q.built_rows.data() + at * kBuiltFloats;
        step_.built_rows.insert(step_.built_rows.end(), x, x + kBuiltFloats);
    }
}

// The step's hits and memo after a judged pass: only the scored hits stay
// (in hit order, their memo in the pair order of what is left, which is the
// old order less the hits left out); of the others, which missed the screen
// or a window, only the last screened one could still matter.
void BackboneSearch::compact(std::vector<std::uint64_t>& hits, std::vector<HitMemo>& memo) {
    const std::size_t n = hits.size();
    pair_start_.assign(static_cast<std::size_t>(cnt_) + 1, 0);
    for (const std::uint64_t h : hits) ++pair_start_[(h & 0xffffffffu) + 1];
    for (int j = 0; j < cnt_; ++j) pair_start_[j + 1] += pair_start_[j];
    std::size_t kept = 0;
    std::uint64_t window = window_key_[a_];
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t h = hits[i];
        const HitMemo& m = memo[pair_start_[h & 0xffffffffu]++];
        if (m.kind == HitMemo::kScored)
            hits[kept++] = h;
        else if (m.kind == HitMemo::kWindow)
            window = std::max(window, h);
    }
    hits.resize(kept);
    hits.shrink_to_fit();
    std::size_t at = 0;
    for (std::size_t o = 0; o < n; ++o)
        if (memo[o].kind == HitMemo::kScored) memo[at++] = memo[o];
    memo.resize(at);
    memo.shrink_to_fit();
    window_key_[a_] = window;
    compacted_[a_] = 1;
}

// The closure test and the build of one hit as the search would run them.
Verdict BackboneSearch::judge_hit(Probe& p, std::uint64_t h, HitMemo& m) const {
    const int e = static_cast<int>(h >> 32);
    const int j = static_cast<int>(h & 0xffffffffu);
    Verdict v;
    if (m.kind == HitMemo::kNone) {
        float x7[3];
        m.kind = HitMemo::kUnscreened;
        if (!screened_point(j, entry_row(e), x7)) return v;
        m.kind = HitMemo::kWindow;
        if (!nucleotide::closure_score(x7, xc1_, glyc_, bb_.TOLBB(3), bb_.TOLBB(4), m.score))
            return v;
        m.kind = HitMemo::kScored;
    }
    if (m.kind == HitMemo::kUnscreened) return v;
    v.kind = Verdict::kWindow;
    if (m.kind == HitMemo::kWindow) return v;
    v.score = m.score;
    v.kind = Verdict::kScored;
    const float limit = bb_.TOLBB(5);
    if (!(m.score <= limit)) return v;
    const float D = bb_.CLD;
    v.kind = Verdict::kClashes;
    if (m.clashes && m.built != 0 && m.built == d_number_) return v;
    if (m.clashes && m.witness_limit != kNoWitness && m.built != 0 &&
        clash_distances_[m.built - 1] > 1.499f && D > 1.499f &&
        m.witness_above() < witness_limit_at(m.witness_limit, D))
        return v;
    const int flag = probe_build(p, pairs_[j], e);
    m.built = d_number_;
    m.clashes = flag == 1;
    m.keep_witness(p.witness, flag == 1 ? p.witness_limit : kNoWitness);
    if (flag == 1) return v;
    v.kind = Verdict::kBuilds;
    v.flag = flag;
    return v;
}

// build_checked on a worker frame: the same rows, tests and flag.
int BackboneSearch::probe_build(Probe& p, int k, int e) const {
    geometry::Frame& f = p.frame;
    const float D = bb_.CLD;
    nucleotide::pair_torsions(s_, k, N6_, f);
    for (int c = 0; c < 3; ++c) {
        f.xyz(5, c + 1) = cb_.x5[k - 1][c];
        f.xyz(6, c + 1) = cb_.x6[k - 1][c];
    }
    nucleotide::template_row7(f);
    nucleotide::grid_torsions(codes_, a_, e, f);
    nucleotide::hydrogen_torsions(f);
    PairRows& pr = p.pair(k);
    if (pr.search != p.search) pr = PairRows{p.search, {}};
    ProbeRow* rows = pr.row - 6;  // rows[6..21]
    int flag = 0;
    p.witness_limit = kNoWitness;
    const auto test = [&](ProbeRow& r, bool known, const float* x, bool short_limit) {
        if (!(known && r.tested_at == D)) {
            int c = 0;
            nucleotide::clash_point(base_cells_, x, short_limit, c, D, &r.witness);
            r.clash = c;
            r.tested_at = D;
        }
        if (r.clash == 1) {
            flag = 1;
            if (D > 1.499f) {
                p.witness = r.witness;
                p.witness_limit = short_limit ? kShortLimit : kOrdinaryLimit;
            }
        } else if (r.clash == 2) {
            flag += 2;
            if (flag >= 4) flag = 1;
        }
    };
    // Row 6, the sugar's C3', stands as the pair placed it.
    test(rows[6], true, cb_.x6[k - 1], false);
    if (flag == 1) return flag;
    const float* tor = &f.FRMTOR(1) - 1;
    // Positions 7..11 become 25..29 (7 through 11 tested), 12 and 13 become 30
    // and 31 (left out), 14..21 become 32..39 (14 and 15 at the short limit).
    for (int i = 7; i <= 21; ++i) {
        ProbeRow& r = rows[i];
        bool known =
            r.filled && std::bit_cast<std::uint32_t>(tor[i]) == std::bit_cast<std::uint32_t>(r.tor);
        for (int q = 0; q < 3 && known; ++q) {
            const int at = refs_[i][q];
            if (at >= 7 && rows[at].version != r.ref_version[q]) known = false;
        }
        float* x = &f.xyz(i, 1);
        if (known) {
            x[0] = r.out[0];
            x[1] = r.out[1];
            x[2] = r.out[2];
        } else {
            f.COORD(i, i);
            r.filled = true;
            r.tor = tor[i];
            for (int q = 0; q < 3; ++q) {
                const int at = refs_[i][q];
                r.ref_version[q] = at >= 7 ? rows[at].version : 0;
            }
            ++r.version;
            r.out[0] = x[0];
            r.out[1] = x[1];
            r.out[2] = x[2];
        }
        if (i <= 11 || i >= 14) {
            test(r, known, x, i == 14 || i == 15);
            if (flag == 1) return flag;
        }
    }
    for (int i = 4; i <= 21; ++i)
        for (int c = 1; c <= 3; ++c) f.xyz(i + 18, c) = f.xyz(i, c);
    nucleotide::CLBBIN(&f.xyz(1, 1), flag, D, &p.witness);
    if (flag == 1 && D > 1.499f) p.witness_limit = kInternalLimit;
    return flag;
}

// The step's hits by their verdicts: only those that build without a clash
// are taken up by the search, on the frame; one that clashes is owed, like a
// build that stopped short, in case it is the last. The frame then ends as the
// search in full leaves it: the owed build completed, the last screened point
// in position 7, TOLBB(6) the last closure score.
void BackboneSearch::scan_judged(std::vector<std::uint64_t>& hits, std::uint64_t& last_screened) {
    judge(hits);
    const bool links_judged = links_ahead_ && judge_links(hits);
    last_real_ = 0;
    long long last_built = -1;
    for (std::size_t b = 0; b < step_.built_hit.size(); ++b) {
        const std::uint32_t i = step_.built_hit[b];
        const std::uint64_t h = hits[i];
        const int e = static_cast<int>(h >> 32);
        const int j = static_cast<int>(h & 0xffffffffu);
        current_key_ = h;
        built_candidate(e, j, entry_row(e), step_.built_flag[b],
                        step_.built_rows.data() + b * kBuiltFloats, b, links_judged);
        last_real_ = h;
        last_built = i;
    }
    // A clashing build after the last one taken up is owed.
    if (step_.clashes > last_built) {
        const std::uint64_t h = hits[static_cast<std::size_t>(step_.clashes)];
        debt_ = Debt{true,
                     h,
                     s_.run.NBBSOL + 1,
                     a_,
                     static_cast<int>(h >> 32),
                     false,
                     static_cast<int>(h & 0xffffffffu)};
    }
    if (step_.screened >= 0) last_screened = hits[static_cast<std::size_t>(step_.screened)];
    last_screened = std::max(last_screened, window_key_[a_]);
    std::uint64_t event = last_real_;
    if (debt_.owed) {
        if (!debt_.closed) restore_closure(debt_.e, debt_.j);
        build_on_code(s_, debt_.slot, debt_.a, debt_.e, &base_cells_);
        event = debt_.key;
        debt_.owed = false;
    }
    if (last_screened > event) place_screened(last_screened);
    if (step_.scored >= 0) bb_.TOLBB(6) = step_.score;
    if (!compacted_[a_]) compact(hits, memo_[a_]);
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
    const bool linked = links_judged ? judged_link(k, b) : linked_ ? link_test(k, flag) : false;
    if (linked_ ? !linked : !five_end_test(flag)) return true;
    keep(k, e, choose_link(k, e, bbscore), bbscore);
    return true;
}

// Whether the torsions of solution i of P - 2 come from the solution alone
// (the sugar pair inside the grid, or the standard torsions), so that its
// kept positions serve whatever torsions the frame held before.
bool BackboneSearch::previous_complete(int i) const {
    const int q = P_ - 2;
    const int kind = s_.seq.BASKND(q);
    if (kind == 1 || kind == 4) return true;
    const int pair = so_.SOLSUG(q, i);
    return pair >= 1 && pair <= bb_.N5 * bb_.N6;
}

// The link tests of the step's builds on the workers: the nucleotide before
// on every solution its sugar entries link to (kept positions, made first
// here where missing) against each build's unit, as link_test tests them.
// False when a solution's positions could depend on the frame before.
bool BackboneSearch::judge_links(const std::vector<std::uint64_t>& hits) {
    const std::size_t nb = step_.built_hit.size();
    if (nb == 0) return false;
    link_at_.assign(nb + 1, 0);
    for (std::size_t b = 0; b < nb; ++b) {
        const int k = pairs_[hits[step_.built_hit[b]] & 0xffffffffu];
        const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
        for (int m = m1; m <= m2; ++m)
            if (!previous_complete(rl_.SGLNK(m))) return false;
        link_at_[b + 1] = link_at_[b] + static_cast<std::size_t>(m2 >= m1 ? m2 - m1 + 1 : 0);
    }
    // Kept positions for every solution met; the frame is set again by the
    // first build taken up after this.
    // (Row 7 with its template bond and angle, as the builds leave it.)
    nucleotide::BLANG7(s_);
    nucleotide::GTBSAT(s_, P_ - 2);
    nucleotide::MKC1A4(s_, natseq_ + P_ - 2);
    for (int c = 0; c < 3; ++c) previous_c1_[c] = f_.xyz(4, c + 1);
    constexpr int kKept = 17 * 3 + 17 + 2;
    for (std::size_t b = 0; b < nb; ++b) {
        const int k = pairs_[hits[step_.built_hit[b]] & 0xffffffffu];
        for (int m = so_.SGMAP1(k, a_); m <= so_.SGMAP2(k, a_); ++m) {
            const int i = rl_.SGLNK(m);
            if (i < 1 || i > nucleotide::kMaxSolutions) return false;
            if (static_cast<std::size_t>(i) >= kept_previous_.size() || !kept_previous_[i])
                build_previous_kept(i);
        }
    }
    link_clash_.resize(link_at_[nb]);
    link_found_.assign(nb, 0);
    const float D = bb_.CLD;
    const int near = bb_.FLCLSH;
    const std::size_t per = 64;
    rt::WorkerPool::shared().run(static_cast<int>((nb + per - 1) / per), [&](int c, int worker) {
        geometry::Frame& f = (*probes_)[worker]->frame;
        float* x = &f.xyz(1, 1);
        for (std::size_t b = c * per; b < std::min(nb, (c + 1) * per); ++b) {
            const int k = pairs_[hits[step_.built_hit[b]] & 0xffffffffu];
            // The build's unit at 22..39: C1' (position 4 of the worker
            // frame), C2', C3' of the pair and its rows 7..21.
            float* unit = x + 3 * 21;
            std::memcpy(unit, own_c1_, sizeof(float) * 3);
            std::memcpy(unit + 3, cb_.x5[k - 1], sizeof(float) * 3);
            std::memcpy(unit + 6, cb_.x6[k - 1], sizeof(float) * 3);
            std::memcpy(unit + 9, step_.built_rows.data() + b * kBuiltFloats,
                        sizeof(float) * kBuiltFloats);
            // Below it the nucleotide before: its C1' at 4 and 5..21 kept.
            float* before = x + 3 * 3;
            const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
            std::uint8_t found = 0;
            for (int m = m1; m <= m2; ++m) {
                const float* kept =
                    previous_rows_.data() + static_cast<std::size_t>(rl_.SGLNK(m)) * kKept;
                std::memcpy(before, previous_c1_, sizeof(float) * 3);
                std::memcpy(before + 3, kept, sizeof(float) * 17 * 3);
                int flag = step_.built_flag[b];
                nucleotide::CLSHES(x, 2, near, flag, D);
                if (flmol_) nucleotide::CLMOLS(s_, x, 22, 39, flag, D);
                link_clash_[link_at_[b] + static_cast<std::size_t>(m - m1)] = flag == 1;
                if (flag != 1) found = 1;
            }
            link_found_[b] = found;
        }
        // Position 4 back to the C1' the worker's builds hang on.
        std::memcpy(x + 3 * 3, own_c1_, sizeof(float) * 3);
    });
    return true;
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

// What the closure of a closing hit leaves in the frame.
void BackboneSearch::restore_closure(int e, int j) {
    const int k = pairs_[j];
    place_screened(hit_key(e, j));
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

}  // namespace

void backbone_search(ModellingState& s, JobFiles& job, int strand, int P) {
    (void)strand;
    const int first = s.run.FIRST, last = s.run.LAST;
    const int r = P - 1;
    if (P <= first || P >= last + 1) return;
    if (s.seq.STDBB(r) == 1 || s.rl.GIVSOL(r) == 1) return;
    BackboneSearch(s, job, P).run();
}

}  // namespace modelling
