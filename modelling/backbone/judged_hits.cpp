#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "modelling/backbone/backbone_search_parts.h"
#include "modelling/points.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/clashes.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/parallel.h"

namespace modelling::backbone_search_parts {

namespace {

// keep_latest's change of the heap.
[[gnu::noinline]] void put_in_heap(std::vector<std::uint64_t>& put, std::uint64_t h, bool& dropped,
                                   std::size_t kept) {
    if (put.size() < kept) {
        put.push_back(h);
        std::push_heap(put.begin(), put.end(), std::greater<>());
    } else {
        std::pop_heap(put.begin(), put.end(), std::greater<>());
        put.back() = h;
        std::push_heap(put.begin(), put.end(), std::greater<>());
        dropped = true;
    }
}

// Keeps h among the latest `kept` put-aside entries (a min-heap); dropped
// tells that one was left out. Most entries come after the heap is full and
// below its least: they are left out at once.
inline void keep_latest(std::vector<std::uint64_t>& put, std::uint64_t h, bool& dropped,
                        std::size_t kept) {
    if (put.size() >= kept && !(h > put.front())) {
        dropped = true;
        return;
    }
    put_in_heap(put, h, dropped, kept);
}

// Sorts the short keys of a step's builds ascending (entry << 43 | pair << 32
// | place, each key once): `radix` or more by their digits of 11 bits above
// the place, each pass stable; a pass whose digit the keys already come in
// order of (the chunks give them in pair order) or share is left out.
// Returns whether it took the digits.
bool sort_short_keys(std::vector<std::uint64_t>& keys, std::size_t radix) {
    const std::size_t n = keys.size();
    if (n < radix || n < 2) {
        std::sort(keys.begin(), keys.end());
        return false;
    }
    constexpr int kBits = 11;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    std::vector<std::uint64_t> other(n);
    std::vector<std::uint32_t> start(std::size_t{1} << kBits);
    for (const int sh : {32, 43, 54}) {
        const auto digit = [&](std::uint64_t h) {
            return static_cast<std::uint32_t>((h >> sh) & kMask);
        };
        bool ordered = true;
        for (std::size_t i = 1; i < n && ordered; ++i)
            ordered = digit(keys[i - 1]) <= digit(keys[i]);
        if (ordered) continue;
        std::fill(start.begin(), start.end(), 0u);
        for (const std::uint64_t h : keys) ++start[digit(h)];
        std::uint32_t at = 0;
        for (auto& c : start) {
            const std::uint32_t k = c;
            c = at;
            at += k;
        }
        for (const std::uint64_t h : keys) other[start[digit(h)]++] = h;
        keys.swap(other);
    }
    return true;
}

}  // namespace

// Sorts hit keys (entry << 32 | pair) ascending: for long lists by their
// digits of 11 bits, pair first, then the entry's, each pass stable; a pass
// whose digit the keys already come in order of (the visit's pair order) or
// share is left out.
template <class List>
void sort_hits(List& hits) {
    const std::size_t n = hits.size();
    if (n < 4096) {
        std::sort(hits.begin(), hits.end());
        return;
    }
    std::uint64_t high = 0;
    std::uint32_t pairs = 0;
    for (const std::uint64_t h : hits) {
        high |= h >> 32;
        pairs |= static_cast<std::uint32_t>(h);
    }
    constexpr int kBits = 11;
    constexpr std::uint64_t kMask = (1u << kBits) - 1;
    // The pairs fit one digit (a step has at most 1296); else the plain sort.
    if (pairs > kMask) {
        std::sort(hits.begin(), hits.end());
        return;
    }
    // The digits' shifts: the pair's, then the entry's.
    int shifts[4];
    int count = 0;
    shifts[count++] = 0;
    for (int sh = 32; sh < 64 && (high >> (sh - 32)) != 0; sh += kBits) shifts[count++] = sh;
    List other(n);
    std::vector<std::uint32_t> start(std::size_t{1} << kBits);
    for (int d = 0; d < count; ++d) {
        const int sh = shifts[d];
        const auto digit = [&](std::uint64_t h) {
            return static_cast<std::uint32_t>((h >> sh) & kMask);
        };
        // A stable pass over keys already in the digit's order moves none.
        bool ordered = true;
        for (std::size_t i = 1; i < n && ordered; ++i)
            ordered = digit(hits[i - 1]) <= digit(hits[i]);
        if (ordered) continue;
        std::fill(start.begin(), start.end(), 0u);
        for (const std::uint64_t h : hits) ++start[digit(h)];
        std::uint32_t at = 0;
        for (auto& c : start) {
            const std::uint32_t k = c;
            c = at;
            at += k;
        }
        for (const std::uint64_t h : hits) other[start[digit(h)]++] = h;
        hits.swap(other);
    }
}

template void sort_hits(std::vector<std::uint64_t>&);
template void sort_hits(HitList&);

// The probes of the process's workers, made on first use.
std::vector<std::unique_ptr<Probe>>& worker_probes(const geometry::KernelSettings& k) {
    static std::vector<std::unique_ptr<Probe>> probes;
    const std::size_t n = static_cast<std::size_t>(rt::WorkerPool::shared().size());
    while (probes.size() < n) probes.push_back(std::make_unique<Probe>(k));
    return probes;
}

// The index's entries of the step on the pairs from `from` on: the hits
// (when wanted) and the put-aside entries. Of the put-aside entries only the
// latest aside_kept_ are kept (a min-heap, which goes on from the entries
// already in `put`), or with `all` every one after `above` (the only ones
// that can still leave their point); `dropped` is set when any was left out.
// The visit stops after the pair that brings the hits to `bound` or more and
// returns the pair it stopped before (cnt_ when it visited every pair). The
// pairs are visited on the workers, in groups sized to the bound; the hits
// and the put-aside entries come out the same for any number of workers (the
// latest aside_kept_ of all are those of the workers' latest aside_kept_
// together).
//
// Wanted hits make the step's list anew (it is empty): in pair order while the
// pass judges ahead (each pair's hits sorted by entry where the pair was
// visited, the pairs' hits side by side, step_pairs_ where each starts), else
// in key order.
int BackboneSearch::visit_step(bool want_hits, std::vector<std::uint64_t>& put, bool all,
                               std::uint64_t above, int from, std::size_t bound, bool& dropped) {
    HitList& hits = step_hits_[a_];
    std::vector<std::uint32_t>& starts = step_pairs_[a_];
    const bool by_pair = want_hits && probing_;
    if (want_hits) {
        hits.clear();
        starts.clear();
        if (by_pair) starts.assign(static_cast<std::size_t>(cnt_) + 1, 0);
    }
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    int j = from;
    // Steps whose pairs give few hits (by the search's visits so far) are
    // visited here: waking the workers would cost more than the visit.
    const std::size_t few_hits = paths_.few_hits;
    const bool few = visited_pairs_ > 0 && visited_hits_ * static_cast<std::size_t>(cnt_ - from) <
                                               few_hits * visited_pairs_;
    if (!probes_ready_ || pool.size() == 1 || cnt_ - from < 2 || few) {
        const std::size_t before = hits.size();
        while (j < cnt_) {
            const std::size_t pair_before = hits.size();
            visit_pair(j++, want_hits, by_pair, hits, put, all, above, dropped);
            if (by_pair) starts[j] = static_cast<std::uint32_t>(hits.size());
            count_visit(hits.size() - pair_before, 0, bound);
            if (hits.size() >= bound) break;
        }
        count_visit(0, hits.size() - before, bound);
        visited_pairs_ += static_cast<std::size_t>(j - from);
        visited_hits_ += hits.size() - before;
        if (by_pair)
            std::fill(starts.begin() + j + 1, starts.end(),
                      static_cast<std::uint32_t>(hits.size()));
        else if (want_hits)
            sort_hits(hits);
        return j;
    }
    // The pairs are taken in order on the workers, each into a record of its
    // own; a bounded visit stops taking pairs once the hits reach the bound,
    // and the pairs up to the one that brings them there are the visit's (as
    // in the serial visit above). Pairs visited beyond it are kept for the
    // next visit of the step.
    if (from == 0) pair_visits_.assign(static_cast<std::size_t>(cnt_), PairVisit{});
    std::atomic<std::size_t> total{0};
    std::size_t got = 0;
    while (j < cnt_) {
        const int first = j;
        // The first pair of a round is always visited: every round takes one.
        pool.run(cnt_ - first, [&](int c, int) {
            PairVisit& v = pair_visits_[first + c];
            if (!v.done) {
                if (c > 0 && total.load(std::memory_order_relaxed) >= bound) return;
                visit_pair(first + c, want_hits, by_pair, v.hits, v.aside, all, above, v.dropped);
                v.done = true;
            }
            total.fetch_add(v.hits.size(), std::memory_order_relaxed);
        });
        while (j < cnt_ && pair_visits_[j].done && got < bound) {
            count_visit(pair_visits_[j].hits.size(), 0, bound);
            got += pair_visits_[j++].hits.size();
        }
        if (got >= bound) break;
        total.store(got, std::memory_order_relaxed);
    }
    count_visit(0, got, bound);
    visited_pairs_ += static_cast<std::size_t>(j - from);
    visited_hits_ += got;
    if (want_hits) {
        // The pairs' hits side by side in the list, copied by the workers in
        // groups of about equal length, one per worker; a visit of few hits
        // is gathered here (waking the workers would cost more).
        std::vector<std::size_t> at(static_cast<std::size_t>(j - from) + 1, 0);
        for (int q = from; q < j; ++q)
            at[q - from + 1] = at[q - from] + pair_visits_[q].hits.size();
        if (by_pair) {
            for (int q = from; q < j; ++q)
                starts[q + 1] = static_cast<std::uint32_t>(at[q - from + 1]);
            std::fill(starts.begin() + j + 1, starts.end(), static_cast<std::uint32_t>(got));
        }
        hits.resize(got);
        std::vector<int> group_start(1, from);
        if (got >= few_hits) {
            ++paths_.counts.gathered_visits;
            const std::size_t per = got / static_cast<std::size_t>(pool.size()) + 1;
            std::size_t n = 0;
            for (int q = from; q < j; ++q) {
                n += pair_visits_[q].hits.size();
                if (n >= per && q + 1 < j) {
                    group_start.push_back(q + 1);
                    n = 0;
                }
            }
        }
        group_start.push_back(j);
        const auto gather = [&](int g, int) {
            for (int q = group_start[g]; q < group_start[g + 1]; ++q) {
                HitList& h = pair_visits_[q].hits;
                std::copy(h.begin(), h.end(),
                          hits.begin() + static_cast<std::ptrdiff_t>(at[q - from]));
                HitList().swap(h);
            }
        };
        const int groups = static_cast<int>(group_start.size()) - 1;
        if (groups == 1)
            gather(0, 0);
        else
            pool.run(groups, gather);
        // The search in full takes them in key order.
        if (!by_pair) sort_hits(hits);
    }
    for (int q = from; q < j; ++q) {
        PairVisit& v = pair_visits_[q];
        dropped = dropped || v.dropped;
        for (const std::uint64_t h : v.aside) {
            if (all)
                put.push_back(h);
            else
                keep_latest(put, h, dropped, aside_kept_);
        }
        v = PairVisit{};
    }
    return j;
}

// A step's list kept from a pass in full (key order) put in pair order for
// the judging: a stable pass by pair keeps each pair's hits by entry.
void BackboneSearch::to_pair_order() {
    HitList& hits = step_hits_[a_];
    std::vector<std::uint32_t>& starts = step_pairs_[a_];
    starts.assign(static_cast<std::size_t>(cnt_) + 1, 0);
    for (const std::uint64_t h : hits) ++starts[(h & 0xffffffffu) + 1];
    for (int j = 0; j < cnt_; ++j) starts[j + 1] += starts[j];
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    HitList by_pair(hits.size());
    for (const std::uint64_t h : hits) by_pair[next[h & 0xffffffffu]++] = h;
    hits.swap(by_pair);
}

// The counts of a bounded visit: the hits of one pair, or of the visit.
void BackboneSearch::count_visit(std::size_t pair_hits, std::size_t visit_hits, std::size_t bound) {
    if (bound == kNoBound) return;
    BackboneSearchPaths::Counts& c = paths_.counts;
    c.most_pair_hits = std::max(c.most_pair_hits, pair_hits);
    c.most_visit_hits = std::max(c.most_visit_hits, visit_hits);
}

// visit_step's work on pair j; with by_entry the pair's hits come by entry.
void BackboneSearch::visit_pair(int j, bool want_hits, bool by_entry, HitList& hits,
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
    // The index gives the entries in cell order: marked, they are taken by
    // entry after the visit.
    thread_local EntryMarks marks;
    const bool mark = want_hits && by_entry;
    s_.lib.index.visit_shell(
        cb_.w[k - 1], cb_.g[k - 1], offset, inner, far_reach_, 108.2f - tol_angle,
        108.2f + tol_angle,
        [&](int e) {
            if (mark)
                marks.mark(e);
            else if (want_hits)
                hits.push_back(hit_key(e, j));
        },
        [&](int e) {
            const std::uint64_t h = hit_key(e, j);
            if (all) {
                if (h > above) put.push_back(h);
            } else {
                keep_latest(put, h, dropped, aside_kept_);
            }
        },
        [&]() -> int {
            // Entries below these keys would change nothing: every key
            // from an entry below the lowest kept is left out (and dropped
            // is set already), none below `above` is put.
            if (all) return static_cast<int>(above >> 32);
            if (dropped && put.size() >= aside_kept_) return static_cast<int>(put.front() >> 32);
            return 0;
        });
    if (mark) marks.take(j, hits);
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
    std::vector<geometry::FrameRow> saved(kRows + 1);
    for (int i = 1; i <= kRows; ++i) saved[i] = f_.row(i);
    nucleotide::BBIDNA(s_);
    bool usable = true;
    for (int i = 5; i <= 21; ++i) {
        const int at[3] = {f_.FRMAT1(i), f_.FRMAT2(i), f_.FRMAT3(i)};
        for (const int r : at)
            if (r < 1 || r >= i) usable = false;
    }
    previous_kept_ = usable;
    codes_ = nucleotide::backbone_codes(s_);
    // The strand's first residue: the workers' frames hold the 5'-terminal
    // rows at 22..29 for the 5'-end tests of their builds (the search's frame
    // keeps its rows and names).
    five_ends_ahead_ = usable && !linked_ && paths_.five_ends_on_workers;
    // The strand's second residue alike, for its link tests, with the base
    // anchors of the residue before as its link tests place them.
    second_links_ = usable && second_ && paths_.second_links_on_workers &&
                    nucleotide::base_is_anchored(s_, P_ - 2);
    if (second_links_) {
        float own[9];
        std::memcpy(own, &f_.xyz(1, 1), sizeof own);
        nucleotide::GTBSAT(s_, P_ - 2);
        std::memcpy(previous_anchors_, &f_.xyz(1, 1), sizeof previous_anchors_);
        std::memcpy(&f_.xyz(1, 1), own, sizeof own);
    }
    const bool five_rows = five_ends_ahead_ || second_links_;
    rt::Text4 names[2][8];
    if (five_rows) {
        for (int i = 22; i <= 29; ++i) {
            names[0][i - 22] = f_.FRMNAM(i);
            names[1][i - 22] = f_.FRMSEG(i);
        }
        nucleotide::BB5END(s_);
    }
    for (int i = 7; i <= 21 && usable; ++i) {
        refs_[i][0] = f_.FRMAT1(i);
        refs_[i][1] = f_.FRMAT2(i);
        refs_[i][2] = f_.FRMAT3(i);
    }
    prepare_rows(usable);
    if (usable) {
        static unsigned searches = 0;
        ++searches;
        probes_ = &worker_probes(f_.settings);
        for (auto& p : *probes_) {
            p->search = searches;
            geometry::Frame& g = p->frame;
            for (int i = 1; i <= kRows; ++i) g.set_row(i, f_.row(i));
            for (int i = 1; i <= 4; ++i)
                for (int c = 1; c <= 3; ++c) g.xyz(i, c) = f_.xyz(i, c);
            for (int c = 0; c < 3; ++c) own_c1_[c] = f_.xyz(4, c + 1);
        }
        probes_ready_ = true;
    }
    for (int i = 1; i <= kRows; ++i) f_.set_row(i, saved[i]);
    if (five_rows)
        for (int i = 22; i <= 29; ++i) {
            f_.FRMNAM(i) = names[0][i - 22];
            f_.FRMSEG(i) = names[1][i - 22];
        }
}

// The step's hits (in pair order) judged on the workers in chunks, into
// step_ (builds in hit order). A chunk takes the hits of a pair in entry
// order, so that a worker's memory of the pair's rows serves as it does in the
// step's own order.
//
// With `links` the worker that builds a hit also makes its link tests (the
// builds' unit stands at 22..39 of its frame), as judge_links would after.
//
// With `compact` the step's lists keep only the scored hits after (in pair
// order, their memos beside them): of the others, which missed the screen or
// a window, only the last screened one could still matter, and the latest
// that missed a window is left in judged_window_.
void BackboneSearch::judge(HitList& hits, bool links, bool compact) {
    MemoList& memo = memo_[a_];
    const std::size_t n = hits.size();
    const std::vector<std::uint32_t>& starts = step_pairs_[a_];
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    // A pass with the lists of a judged pass takes every hit's screen and
    // score from the memo; else the workers set each hit's memo first.
    const bool fresh = memo.size() != n;
    if (fresh) {
        memo.clear();
        memo.resize(n);
    }
    // Chunks of whole pairs where they can be: a pair split between workers
    // has its rows built by each. Only a pair much larger than a chunk is
    // cut, in chunks of its own.
    const std::size_t chunk = std::max<std::size_t>(128, n / (8 * pool.size()) + 1);
    chunk_start_.assign(1, 0);
    for (int j = 0; j < cnt_; ++j) {
        const std::size_t begin = starts[j], end = starts[j + 1];
        if (end - begin > 2 * chunk) {
            if (chunk_start_.back() < begin) chunk_start_.push_back(begin);
            for (std::size_t at = begin + chunk; at + chunk / 2 < end; at += chunk)
                chunk_start_.push_back(at);
            chunk_start_.push_back(end);
        } else if (end - chunk_start_.back() >= chunk) {
            chunk_start_.push_back(end);
        }
    }
    if (chunk_start_.back() < n) chunk_start_.push_back(n);
    const int chunks = static_cast<int>(chunk_start_.size()) - 1;
    if (chunks_.size() < static_cast<std::size_t>(chunks)) chunks_.resize(chunks);
    // A pass on the memos of a judged pass: a hit's memo decides it without
    // a build when its score is above the limit or its clash holds at this
    // clash distance (made at it, or proved by the kept witness); such hits
    // are taken in a loop of their own. By witness limit its value at this
    // clash distance, and by build number whether the witness may prove it.
    const float limit = bb_.TOLBB(5);
    const float D = bb_.CLD;
    const float witness_limits[4] = {0.0f, witness_limit_at(kOrdinaryLimit, D),
                                     witness_limit_at(kShortLimit, D),
                                     witness_limit_at(kInternalLimit, D)};
    witness_holds_.assign(clash_distances_.size() + 1, 0);
    for (std::size_t b = 1; b <= clash_distances_.size(); ++b)
        witness_holds_[b] = clash_distances_[b - 1] > 1.499f && D > 1.499f;
    const std::uint8_t here = d_number_;
    const bool memo_loop = !fresh && !compact && paths_.memo_loop;
    if (memo_loop)
        ++paths_.counts.memo_loop_steps;
    else if (!fresh)
        ++paths_.counts.memo_plain_steps;
    pool.run(chunks, [&](int c, int worker) {
        Probe& p = *(*probes_)[worker];
        JudgedChunk& out = chunks_[c];
        out.clear();
        const std::size_t first = chunk_start_[c];
        const std::size_t last = chunk_start_[c + 1];
        // A build without a clash, as the search takes it up.
        const auto built = [&](std::uint64_t at, const Verdict& v) {
            out.built_hit.push_back(at);
            out.built_flag.push_back(v.flag);
            out.built_score.push_back(v.score);
            const float* x = &p.frame.xyz(7, 1);
            out.built_rows.insert(out.built_rows.end(), x, x + kBuiltFloats);
            if (links && !linked_) {
                // The strand's first residue: the 5'-end test.
                out.link_at.push_back(static_cast<std::uint32_t>(out.link_clash.size()));
                int flag = v.flag;
                out.link_found.push_back(probe_five_end(p.frame, flag));
            } else if (links) {
                const int k = pairs_[at & 0xffffffffu];
                const std::size_t from = out.link_clash.size();
                out.link_at.push_back(static_cast<std::uint32_t>(from));
                out.link_clash.resize(from + static_cast<std::size_t>(std::max(
                                                 0, so_.SGMAP2(k, a_) - so_.SGMAP1(k, a_) + 1)));
                out.link_five.emplace_back();
                const bool found = probe_links(p.frame, k, v.flag, out.link_clash.data() + from,
                                               out.link_five.back());
                out.link_found.push_back(found);
                out.link_choice.push_back(found
                                              ? probe_choice(p.frame, k, static_cast<int>(at >> 32),
                                                             out.link_clash.data() + from)
                                              : 0);
            }
        };
        if (memo_loop) {
            std::uint64_t screened = 0, scored = 0, clashes = 0;
            float score = 0.0f;
            const char* holds = witness_holds_.data();
            for (std::size_t o = first; o < last; ++o) {
                const std::uint64_t at = hits[o];
                HitMemo& m = memo[o];
                if (m.kind != HitMemo::kScored) {
                    if (m.kind == HitMemo::kWindow && at > screened) screened = at;
                    continue;
                }
                if (at > screened) screened = at;
                if (at > scored) {
                    scored = at;
                    score = m.score;
                }
                if (!(m.score <= limit)) continue;
                if (m.clashes && m.built != 0 &&
                    (m.built == here || (m.witness_limit != kNoWitness && holds[m.built] &&
                                         m.witness_above() < witness_limits[m.witness_limit]))) {
                    if (at > clashes) clashes = at;
                    continue;
                }
                const int flag =
                    probe_build(p, pairs_[at & 0xffffffffu], static_cast<int>(at >> 32));
                m.built = here;
                m.clashes = flag == 1;
                m.keep_witness(p.witness, flag == 1 ? p.witness_limit : kNoWitness);
                if (flag == 1) {
                    if (at > clashes) clashes = at;
                    continue;
                }
                Verdict v;
                v.kind = Verdict::kBuilds;
                v.flag = flag;
                v.score = m.score;
                built(at, v);
            }
            out.screened = screened;
            out.scored = scored;
            out.score = score;
            out.clashes = clashes;
            return;
        }
        std::size_t kept = first;
        // The closure base of the pair of the hits being screened.
        std::uint32_t screen_j = ~std::uint32_t{0};
        PairScreen screen{};
        // The hits' library rows lie far apart: asked for a few hits ahead
        // (only a hit without a memo reads them).
        constexpr std::size_t kRowsAhead = 8;
        for (std::size_t o = first; o < last; ++o) {
            if (fresh && o + kRowsAhead < last) {
                const int ahead = static_cast<int>(hits[o + kRowsAhead] >> 32);
                __builtin_prefetch(libbl_ + ahead);
                __builtin_prefetch(libba_ + ahead);
                __builtin_prefetch(libto_ + ahead);
            }
            const std::uint64_t at = hits[o];
            HitMemo& m = memo[o];
            if (fresh) {
                m = HitMemo{};
                const std::uint32_t j = static_cast<std::uint32_t>(at);
                if (j != screen_j) {
                    screen_j = j;
                    screen = pair_screen(static_cast<int>(j));
                }
            }
            Verdict v;
            judge_hit(p, at, m, v, screen);
            if (compact) {
                // The chunk's scored hits to its front (kept <= o).
                if (m.kind == HitMemo::kScored) {
                    hits[kept] = at;
                    memo[kept] = m;
                    ++kept;
                } else if (m.kind == HitMemo::kWindow && at > out.window) {
                    out.window = at;
                }
            }
            if (v.kind == Verdict::kUnscreened) continue;
            if (at > out.screened) out.screened = at;
            if (v.kind == Verdict::kWindow) continue;
            if (at > out.scored) {
                out.scored = at;
                out.score = v.score;
            }
            if (v.kind == Verdict::kClashes) {
                if (at > out.clashes) out.clashes = at;
            } else if (v.kind == Verdict::kBuilds) {
                built(at, v);
            }
        }
        out.kept = kept - first;
    });
    if (compact) compact_lists(chunks);
    // The chunks together, builds by hit key (the chunks have them in pair
    // order): each build by its key, and its place among the chunks' builds
    // in chunk order (build_first_ where each chunk's start, build_chunk_
    // the chunk of each place).
    step_.clear();
    std::size_t nb = 0;
    build_first_.assign(static_cast<std::size_t>(chunks) + 1, 0);
    for (int c = 0; c < chunks; ++c) {
        const JudgedChunk& q = chunks_[c];
        step_.screened = std::max(step_.screened, q.screened);
        step_.clashes = std::max(step_.clashes, q.clashes);
        if (q.scored > step_.scored) {
            step_.scored = q.scored;
            step_.score = q.score;
        }
        nb += q.built_hit.size();
        build_first_[c + 1] = nb;
    }
    build_chunk_.resize(nb);
    for (int c = 0; c < chunks; ++c)
        std::fill(build_chunk_.begin() + static_cast<std::ptrdiff_t>(build_first_[c]),
                  build_chunk_.begin() + static_cast<std::ptrdiff_t>(build_first_[c + 1]), c);
    // Keys of entries below 2^21 fit 32 bits with the pair's 11: each build
    // sorts as that short key above its place; else as (key, place).
    bool short_keys = nb < (std::size_t{1} << 32) && cnt_ <= 2048;
    for (int c = 0; c < chunks && short_keys; ++c)
        for (const std::uint64_t h : chunks_[c].built_hit)
            if ((h >> 32) >= (std::uint64_t{1} << 21)) short_keys = false;
    build_order_.resize(nb);
    if (short_keys) {
        for (int c = 0; c < chunks; ++c) {
            const JudgedChunk& q = chunks_[c];
            for (std::size_t b = 0; b < q.built_hit.size(); ++b) {
                const std::uint64_t h = q.built_hit[b];
                build_order_[build_first_[c] + b] =
                    ((h >> 32) << 43) | ((h & 0x7ffu) << 32) | (build_first_[c] + b);
            }
        }
        if (sort_short_keys(build_order_, paths_.radix_builds)) ++paths_.counts.radix_sorted_steps;
        for (std::uint64_t& o : build_order_) o &= 0xffffffffu;
    } else {
        std::vector<std::pair<std::uint64_t, std::size_t>> keyed;
        keyed.reserve(nb);
        for (int c = 0; c < chunks; ++c)
            for (std::size_t b = 0; b < chunks_[c].built_hit.size(); ++b)
                keyed.push_back({chunks_[c].built_hit[b], build_first_[c] + b});
        std::sort(keyed.begin(), keyed.end());
        for (std::size_t i = 0; i < nb; ++i) build_order_[i] = keyed[i].second;
    }
    if (links) {
        link_at_.assign(1, 0);
        link_clash_.clear();
        link_found_.clear();
        link_five_.clear();
        link_choice_.clear();
    }
    step_.built_hit.resize(nb);
    step_.built_flag.resize(nb);
    step_.built_score.resize(nb);
    step_.built_at.resize(nb);
    for (std::size_t i = 0; i < nb; ++i) {
        const std::size_t place = build_order_[i];
        const int c = build_chunk_[place];
        const JudgedChunk& q = chunks_[c];
        const std::size_t at = place - build_first_[c];
        step_.built_hit[i] = q.built_hit[at];
        step_.built_flag[i] = q.built_flag[at];
        step_.built_score[i] = q.built_score[at];
        step_.built_at[i] = q.built_rows.data() + at * kBuiltFloats;
        if (links) {
            const std::size_t from = q.link_at[at];
            const std::size_t to =
                at + 1 < q.link_at.size() ? q.link_at[at + 1] : q.link_clash.size();
            link_clash_.insert(link_clash_.end(), q.link_clash.begin() + from,
                               q.link_clash.begin() + to);
            link_at_.push_back(link_clash_.size());
            link_found_.push_back(q.link_found[at]);
            if (linked_) {
                link_five_.push_back(q.link_five[at]);
                link_choice_.push_back(q.link_choice[at]);
            }
        }
    }
}

// The step's lists after a compacting judging: the chunks' scored hits and
// memos (at the front of each chunk's range) side by side in lists of their
// size, in pair order still, and where each pair's hits now start.
void BackboneSearch::compact_lists(int chunks) {
    HitList& hits = step_hits_[a_];
    MemoList& memo = memo_[a_];
    std::size_t kept = 0;
    std::uint64_t window = window_key_[a_];
    for (int c = 0; c < chunks; ++c) {
        kept += chunks_[c].kept;
        window = std::max(window, chunks_[c].window);
    }
    // Copied by the workers, chunk by chunk (the new lists' pages first
    // touched there), unless they are short.
    HitList left(kept);
    MemoList left_memo(kept);
    std::vector<std::size_t> at(static_cast<std::size_t>(chunks) + 1, 0);
    for (int c = 0; c < chunks; ++c) at[c + 1] = at[c] + chunks_[c].kept;
    const auto move = [&](int c, int) {
        const std::size_t first = chunk_start_[c], k = chunks_[c].kept;
        std::copy_n(hits.begin() + static_cast<std::ptrdiff_t>(first), k,
                    left.begin() + static_cast<std::ptrdiff_t>(at[c]));
        std::copy_n(memo.begin() + static_cast<std::ptrdiff_t>(first), k,
                    left_memo.begin() + static_cast<std::ptrdiff_t>(at[c]));
    };
    constexpr std::size_t kShort = std::size_t{1} << 14;
    if (kept < kShort || chunks < 2) {
        for (int c = 0; c < chunks; ++c) move(c, 0);
    } else {
        rt::WorkerPool::shared().run(chunks, move);
    }
    hits.swap(left);
    memo.swap(left_memo);
    std::vector<std::uint32_t>& starts = step_pairs_[a_];
    // The list is in pair order: each pair's start by a search of it.
    for (int j = 0; j <= cnt_; ++j)
        starts[j] = static_cast<std::uint32_t>(
            std::partition_point(hits.begin(), hits.end(),
                                 [j](std::uint64_t h) {
                                     return (h & 0xffffffffu) < static_cast<std::uint32_t>(j);
                                 }) -
            hits.begin());
    judged_window_ = window;
}

// The closure test and the build of one hit as the search would run them.
// The verdict is set in the caller's record (v, as made): returned, its
// parts set one by one would be read back as one before their stores land.
// A hit without a memo is screened on q, its pair's closure base.
inline void BackboneSearch::judge_hit(Probe& p, std::uint64_t h, HitMemo& m, Verdict& v,
                                      const PairScreen& q) const {
    const int e = static_cast<int>(h >> 32);
    const int j = static_cast<int>(h & 0xffffffffu);
    if (m.kind == HitMemo::kNone) {
        float x7[4];
        m.kind = HitMemo::kUnscreened;
        if (!screen_lanes(q, entry_row(e), x7)) return;
        m.kind = HitMemo::kWindow;
        if (!nucleotide::closure_score(x7, xc1_, glyc_, bb_.TOLBB(3), bb_.TOLBB(4), m.score))
            return;
        m.kind = HitMemo::kScored;
    }
    if (m.kind == HitMemo::kUnscreened) return;
    v.kind = Verdict::kWindow;
    if (m.kind == HitMemo::kWindow) return;
    v.score = m.score;
    v.kind = Verdict::kScored;
    const float limit = bb_.TOLBB(5);
    if (!(m.score <= limit)) return;
    const float D = bb_.CLD;
    v.kind = Verdict::kClashes;
    if (m.clashes && m.built != 0 && m.built == d_number_) return;
    if (m.clashes && m.witness_limit != kNoWitness && m.built != 0 &&
        clash_distances_[m.built - 1] > 1.499f && D > 1.499f &&
        m.witness_above() < witness_limit_at(m.witness_limit, D))
        return;
    const int flag = probe_build(p, pairs_[j], e);
    m.built = d_number_;
    m.clashes = flag == 1;
    m.keep_witness(p.witness, flag == 1 ? p.witness_limit : kNoWitness);
    if (flag == 1) return;
    v.kind = Verdict::kBuilds;
    v.flag = flag;
}

// The rows' order in a judged build and what a row takes from the rows
// before it: the rows that hang on each row, where each reference's position
// stands in a pair's kept rows, and the earlier rows whose axes or bond
// direction a row's axes share. Rows 12 and 13 are tested against nothing:
// where no row hangs on them they come last, made only for a build that
// passes every test.
// (The orders as probe_build takes them.)
namespace {
constexpr int kRowOrder[15] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr int kUntestedLast[15] = {7, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19, 20, 21, 12, 13};
}  // namespace

void BackboneSearch::prepare_rows(bool usable) {
    for (int i = 0; i <= 21; ++i) dependents_[i] = 0, same_axes_[i] = 0, u1_from_[i] = 0;
    untested_last_ = false;
    if (!usable) return;
    for (int i = 7; i <= 21; ++i)
        for (int q = 0; q < 3; ++q) {
            const int at = refs_[i][q];
            if (at >= 7) dependents_[at] |= std::uint32_t{1} << i;
            ref_at_[i][q] = static_cast<std::uint32_t>(
                at >= 7 ? offsetof(PairRows, row) + (at - 6) * sizeof(ProbeRow) +
                              offsetof(ProbeRow, out)
                        : offsetof(PairRows, anchors) + (at - 1) * sizeof(float[3]));
        }
    untested_last_ = dependents_[12] == 0 && dependents_[13] == 0;
    const int* order = untested_last_ ? kUntestedLast : kRowOrder;
    for (int n = 0; n < 15; ++n) {
        const int i = order[n];
        const int* a = refs_[i];
        for (int o = n - 1; o >= 0; --o) {
            const int j = order[o];
            const int* b = refs_[j];
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && same_axes_[i] == 0)
                same_axes_[i] = j;
            if (a[1] == b[0] && a[2] == b[1] && u1_from_[i] == 0) u1_from_[i] = j;
        }
    }
}

// build_checked on a worker frame: the same rows, tests and flag. A row is
// placed only where its torsion or a reference changed since the pair's last
// build, its axes made again only where a reference changed; a build whose
// rows through the last build's clash are those rows ends on that clash at
// once. The rows are placed in the pair's kept rows; a build that reaches
// its end sets its positions and torsions 5..21 in the frame (the later tests
// of the build read them), one that clashes before leaves the frame's.
int BackboneSearch::probe_build(Probe& p, int k, int e) const {
    geometry::Frame& f = p.frame;
    const float D = bb_.CLD;
    PairRows& pr = p.pair(k);
    if (pr.search != p.search) {
        pr = PairRows{};
        pr.search = p.search;
    }
    PairRows::KeptClash& kc = pr.kept_clash;
    if (kc.set && kc.d == D && kc.v == a_ && e >= kc.lo && e <= kc.hi) {
        ++p.kept_clash_builds;
        if (paths_.kept_clash_ends) {
            if (kc.witness_limit != kNoWitness) p.witness = kc.witness;
            p.witness_limit = kc.witness_limit;
            return 1;
        }
    }
    kc.set = false;
    float* x = &f.xyz(1, 1);
    (void)f.xyz(39, 3);
    const float* x5 = cb_.x5[k - 1];
    const float* x6 = cb_.x6[k - 1];
    if (!pr.ready) {
        nucleotide::pair_torsion_values(s_, k, N6_, pr.t5, pr.t6);
        std::memcpy(pr.anchors, x, sizeof(float) * 12);
        std::memcpy(pr.anchors[4], x5, sizeof(float) * 3);
        std::memcpy(pr.anchors[5], x6, sizeof(float) * 3);
        pr.ready = true;
    }
    nucleotide::template_row7(f);
    // T5..T21 by row, as pair_torsions, grid_torsions and hydrogen_torsions
    // set them.
    float tor[22];
    tor[5] = pr.t5;
    tor[6] = pr.t6;
    int d[5];
    std::uint32_t rest[4];
    const bool digits = codes_.inverted && e >= 1;
    if (digits) {
        nucleotide::decode_inverted(e, codes_, d, rest);
        const nucleotide::BackboneCodes& g = codes_;
        tor[7] = static_cast<float>((a_ - 1) * g.step7);
        tor[8] = static_cast<float>(g.step[0] * d[0] + g.offset[0]);
        tor[9] = static_cast<float>(g.step[1] * d[1] + g.offset[1]);
        tor[10] = static_cast<float>(g.step[2] * d[2] + g.offset[2]);
        tor[11] = static_cast<float>(g.step[3] * d[3] + g.offset[3]);
        tor[12] = static_cast<float>(g.step[4] * d[4] + g.offset[4]);
    } else {
        nucleotide::grid_torsions(codes_, a_, e, f);
        for (int i = 7; i <= 12; ++i) tor[i] = f.FRMTOR(i);
    }
    tor[13] = tor[5] - 120.0f;
    tor[14] = tor[6] - 120.0f;
    tor[15] = tor[6] + 120.0f;
    tor[16] = tor[7] + 120.0f;
    // Looking down O3'-P the phosphate's O5', OA, OB run clockwise.
    tor[17] = tor[9] - 120.0f;
    tor[18] = tor[9] + 120.0f;
    tor[19] = tor[11] + 120.0f;
    tor[20] = tor[11] - 120.0f;
    tor[21] = tor[12] - 120.0f;
    ProbeRow* rows = pr.row - 6;  // rows[6..21]
    int flag = 0;
    p.witness_limit = kNoWitness;
    const auto test = [&](ProbeRow& r, bool known, const float* at, bool short_limit) {
        if (!(known && r.tested_at == D)) {
            int c = 0;
            nucleotide::clash_point(base_cells_, at, short_limit, c, D, &r.witness);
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
    // The rows' positions stand in the pair's kept rows (rows 7..21 each
    // placed or kept in this build before a row that hangs on it).
    const char* kept = reinterpret_cast<const char*>(&pr);
    const auto at = [&](std::uint32_t offset) {
        return reinterpret_cast<const float*>(kept + offset);
    };
    const float* ba = f.FRMBA.raw() - 1;
    const float* bl = f.FRMBL.raw() - 1;
    const float replacement = f.settings.degenerate_replacement;
    std::uint32_t standing = pr.standing;
    // Row i of the build (as COORD(i, i), with the turns kept from earlier
    // placements) and its test; false where the build ends on a clash.
    // Positions 7..11 become 25..29 (7 through 11 tested), 12 and 13 become 30
    // and 31 (left out), 14..21 become 32..39 (14 and 15 at the short limit).
    const auto row = [&]<int i>(std::integral_constant<int, i>) __attribute__((always_inline))
                         ->bool {
        ProbeRow& r = rows[i];
        constexpr std::uint32_t bit = std::uint32_t{1} << i;
        const bool axes = (standing & bit) != 0;
        const bool known =
            axes && std::bit_cast<std::uint32_t>(tor[i]) == std::bit_cast<std::uint32_t>(r.tor);
        if (!known) {
            const float* bonded = at(ref_at_[i][0]);
            // The axes of a row placed before in this build are made of the
            // positions this row's would be made of.
            if (!axes) {
                if (same_axes_[i] != 0)
                    r.axes = rows[same_axes_[i]].axes;
                else if (u1_from_[i] != 0)
                    geometry::placement_axes_from(rows[u1_from_[i]].axes.u2, bonded,
                                                  at(ref_at_[i][1]), replacement, r.axes.u2,
                                                  r.axes.m, r.axes.n);
                else
                    geometry::placement_axes(bonded, at(ref_at_[i][1]), at(ref_at_[i][2]),
                                             replacement, r.axes.u2, r.axes.m, r.axes.n);
            }
            // The digit of the code row i's torsion follows from (-1: none).
            constexpr int digit = i >= 8 && i <= 12    ? i - 8
                                  : i == 17 || i == 18 ? 1
                                  : i == 19 || i == 20 ? 3
                                  : i == 21            ? 4
                                                       : -1;
            const geometry::Frame::Turns* tu;
            if constexpr (digit >= 0)
                tu = digits ? &p.digit_row_turns(i, d[digit], ba[i], tor[i])
                            : &p.turns(i, ba[i], tor[i]);
            else
                tu = &p.turns(i, ba[i], tor[i]);
            geometry::place_point(bonded, bl[i], r.axes, *tu, r.out);
            r.tor = tor[i];
            standing = (standing | bit) & ~dependents_[i];
        }
        if constexpr (i <= 11 || i >= 14) {
            test(r, known, r.out, i == 14 || i == 15);
            if (flag == 1) {
                pr.standing = standing;
                // Rows 7..i now stand with this build's torsions: the codes
                // whose digits through row i's agree with e's end here too.
                if (digits) {
                    constexpr int m = i <= 11 ? i - 7 : 5;  // the digits rows 7..i take
                    long long lo = 1, hi = 0x7fffffff;
                    if constexpr (m == 5) {
                        lo = hi = e;
                    } else if constexpr (m > 0) {
                        lo = static_cast<long long>(e) - rest[m - 1] + 1;
                        hi = std::min<long long>(hi, lo + codes_.w[m - 1] - 1);
                    }
                    kc = {true,
                          D,
                          a_,
                          static_cast<int>(lo),
                          static_cast<int>(hi),
                          p.witness,
                          p.witness_limit};
                }
                return false;
            }
        }
        return true;
    };
    const auto rows_in = [&]<int... i>(std::integer_sequence<int, i...>) {
        return (row(std::integral_constant<int, i>{}) && ...);
    };
    const bool whole = untested_last_
                           ? rows_in(std::integer_sequence<int, 7, 8, 9, 10, 11, 14, 15, 16, 17, 18,
                                                           19, 20, 21, 12, 13>{})
                           : rows_in(std::integer_sequence<int, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                           17, 18, 19, 20, 21>{});
    if (!whole) return flag;
    pr.standing = standing;
    // The build in the frame: positions 5..21 and torsions 5..21.
    std::memcpy(x + 3 * 4, x5, sizeof(float) * 3);
    std::memcpy(x + 3 * 5, x6, sizeof(float) * 3);
    for (int i = 7; i <= 21; ++i) std::memcpy(x + 3 * (i - 1), rows[i].out, sizeof(float) * 3);
    (void)f.FRMTOR(21);
    std::memcpy(&f.FRMTOR(5), tor + 5, sizeof(float) * 17);
    // The unit's copy at 22..39 (the frame's positions lie side by side).
    std::memcpy(x + 3 * 21, x + 3 * 3, sizeof(float) * 18 * 3);
    nucleotide::CLBBIN(x, flag, D, &p.witness);
    if (flag == 1 && D > 1.499f) p.witness_limit = kInternalLimit;
    return flag;
}

// Whether the torsions of solution i of P - 2 come from the solution alone
// (the sugar pair inside the grid, or the standard torsions), so that its
// kept positions serve whatever torsions the frame held before.
bool BackboneSearch::previous_complete(int i) const {
    if (!backbone_search_paths().links_on_workers) return false;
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
bool BackboneSearch::judge_links() {
    const std::size_t nb = step_.built_hit.size();
    if (nb == 0) return false;
    link_at_.assign(nb + 1, 0);
    // The builds of a step lie on few pairs: each pair's entries met once.
    if (pair_met_.empty()) {
        pair_met_.assign(kMaxPairs + 1, 0);
        pair_entries_.assign(kMaxPairs + 1, 0);
    }
    const unsigned met = ++pair_stamp_;
    for (std::size_t b = 0; b < nb; ++b) {
        const int k = pairs_[step_.built_hit[b] & 0xffffffffu];
        if (pair_met_[k] != met) {
            const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
            for (int m = m1; m <= m2; ++m)
                if (!previous_complete(rl_.SGLNK(m))) {
                    ++backbone_search_paths().counts.links_in_loop;
                    return false;
                }
            pair_met_[k] = met;
            pair_entries_[k] = static_cast<std::size_t>(m2 >= m1 ? m2 - m1 + 1 : 0);
        }
        link_at_[b + 1] = link_at_[b] + pair_entries_[k];
    }
    // Kept positions for every solution met; the frame is set again by the
    // first build taken up after this.
    // (Row 7 with its template bond and angle, as the builds leave it.)
    nucleotide::BLANG7(s_);
    nucleotide::GTBSAT(s_, P_ - 2);
    nucleotide::MKC1A4(s_, natseq_ + P_ - 2);
    for (int c = 0; c < 3; ++c) previous_c1_[c] = f_.xyz(4, c + 1);
    const unsigned kept = ++pair_stamp_;
    for (std::size_t b = 0; b < nb; ++b) {
        const int k = pairs_[step_.built_hit[b] & 0xffffffffu];
        if (pair_met_[k] == kept) continue;
        pair_met_[k] = kept;
        for (int m = so_.SGMAP1(k, a_); m <= so_.SGMAP2(k, a_); ++m) {
            const int i = rl_.SGLNK(m);
            if (i < 1 || i > nucleotide::kMaxSolutions) return false;
            if (static_cast<std::size_t>(i) >= kept_previous_.size() || !kept_previous_[i])
                build_previous_kept(i);
        }
    }
    link_clash_.resize(link_at_[nb]);
    link_found_.assign(nb, 0);
    link_five_.assign(nb, FiveRows{});
    link_choice_.assign(nb, 0);
    const std::size_t per = 64;
    rt::WorkerPool::shared().run(static_cast<int>((nb + per - 1) / per), [&](int c, int worker) {
        geometry::Frame& f = (*probes_)[worker]->frame;
        float* x = &f.xyz(1, 1);
        for (std::size_t b = c * per; b < std::min(nb, (c + 1) * per); ++b) {
            const int k = pairs_[step_.built_hit[b] & 0xffffffffu];
            // The build's unit at 22..39: C1' (position 4 of the worker
            // frame), C2', C3' of the pair and its rows 7..21.
            float* unit = x + 3 * 21;
            std::memcpy(unit, own_c1_, sizeof(float) * 3);
            std::memcpy(unit + 3, cb_.x5[k - 1], sizeof(float) * 3);
            std::memcpy(unit + 6, cb_.x6[k - 1], sizeof(float) * 3);
            std::memcpy(unit + 9, step_.built_at[b], sizeof(float) * kBuiltFloats);
            link_found_[b] = probe_links(f, k, step_.built_flag[b],
                                         link_clash_.data() + link_at_[b], link_five_[b]);
            if (link_found_[b])
                link_choice_[b] = probe_choice(f, k, static_cast<int>(step_.built_hit[b] >> 32),
                                               link_clash_.data() + link_at_[b]);
        }
    });
    return true;
}

// The link tests of one build whose unit stands at 22..39 of the worker
// frame f (flag its build's flag): the nucleotide before, its C1' at 4 and
// the kept positions 5..21 of each sugar entry's solution, against the unit;
// on a strand's second residue, an entry that passes meets the first
// residue's 5'-terminal atoms as well, placed on the frame's 5'-terminal rows
// at 22..29 with the unit moved to 30..47 and back (what the last such entry
// left in the rows into `five`). Sets each entry's clash (1 clashes) and
// returns whether one passed; leaves positions 1..4 as the worker's builds
// hang on them.
bool BackboneSearch::probe_links(geometry::Frame& fr, int k, int flag, std::uint8_t* clash,
                                 FiveRows& five) const {
    constexpr int kFloats = 17 * 3, kKept = kFloats + 17 + 2;
    const float D = bb_.CLD;
    const int near = bb_.FLCLSH;
    float* x = &fr.xyz(1, 1);
    (void)fr.xyz(47, 3);
    float* before = x + 3 * 3;
    float* unit = x + 3 * 21;
    float own_anchors[9];
    if (second_) std::memcpy(own_anchors, x, sizeof own_anchors);
    const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
    bool found = false;
    five = FiveRows{};
    for (int m = m1; m <= m2; ++m) {
        const float* kept = previous_rows_.data() + static_cast<std::size_t>(rl_.SGLNK(m)) * kKept;
        std::memcpy(before, previous_c1_, sizeof(float) * 3);
        std::memcpy(before + 3, kept, sizeof(float) * 17 * 3);
        int f = flag;
        nucleotide::CLSHES(x, 2, near, f, D);
        if (flmol_) nucleotide::CLMOLS(s_, x, 22, 39, f, D);
        if (f != 1 && second_) {
            // The torsions of the solution's rows 5 and 7 are among its
            // kept inputs (torsions 5..21 from kFloats on).
            std::memmove(x + 3 * 29, unit, sizeof(float) * 18 * 3);
            std::memcpy(x, previous_anchors_, sizeof previous_anchors_);
            five.reached = true;
            five.t22 = kept[kFloats + 0] + 120.0f;
            five.t23 = kept[kFloats + 2] - 120.0f;
            fr.FRMTOR(22) = five.t22;
            fr.FRMTOR(23) = five.t23;
            fr.COORD(22, 23);
            five.tau = frame_torsion(fr, 6, 23, 22, 4);
            fr.FRMTOR(24) = five.tau + 120.0f;
            fr.FRMTOR(26) = five.tau - 120.0f;
            fr.COORD(24, 29);
            nucleotide::clash_pairs(x, 30, 47, 22, 28, 0, 0, 0, 0, f, D);
            if (flmol_) nucleotide::CLMOLS(s_, x, 30, 47, f, D);
            std::memmove(unit, x + 3 * 29, sizeof(float) * 18 * 3);
            std::memcpy(x, own_anchors, sizeof own_anchors);
        }
        clash[m - m1] = f == 1;
        if (f != 1) found = true;
    }
    std::memcpy(before, own_c1_, sizeof(float) * 3);
    return found;
}

// choose_link for a build of entry e on pair k whose sugar entries clash as
// `clash` says (1 clashes), on a worker frame f (its torsions 7..12 are left
// as the decoded solutions set them; the worker's next build sets them
// again): the chosen entry times 2, plus 1 when it is the repeat of the
// linked conformer (choose_link then counts and lists it).
int BackboneSearch::probe_choice(geometry::Frame& f, int k, int e,
                                 const std::uint8_t* clash) const {
    const int m1 = so_.SGMAP1(k, a_), m2 = so_.SGMAP2(k, a_);
    int mstar = m1;
    float best = 10000.0f;
    int bestn = -10;
    const int q = P_ - 2;
    for (int m = m1; m <= m2; ++m) {
        if (clash[m - m1] == 1) continue;
        const int i = rl_.SGLNK(m);
        if (so_.SOLSUG(q, i) == k && so_.SOLLIB(q, i) == e && so_.SOLV2(q, i) == a_)
            return 2 * m + 1;
        int A, R, N8, N9, N10, N11, N12, d1, d2, d3, d4, d5, found2;
        nucleotide::FNDNRP(s_, P_, i, m, k, a_, e, N5_, N6_, A, R, N8, N9, N10, N11, N12, d1, d2,
                           d3, d4, d5, found2);
        // CHKTRS on the worker's frame: solution i's torsions 7..12 and
        // those on 0, 120 or 240 degrees.
        nucleotide::grid_torsions(codes_, so_.SOLV2(q, i), so_.SOLLIB(q, i), f);
        int nc = 0;
        for (int n = 7; n <= 12; ++n) {
            const float t = f.FRMTOR(n);
            if (t > -0.1f && t < 0.1f) ++nc;
            if (t > 119.9f && t < 120.1f) ++nc;
            if (t > 239.9f && t < 240.1f) ++nc;
        }
        const int sc = 5 * found2 - nc;
        if (sc > bestn || (sc == bestn && rl_.SGSCR(m) < best)) {
            mstar = m;
            bestn = sc;
            best = rl_.SGSCR(m);
        }
    }
    return 2 * mstar;
}

// Whether the step's link tests can be made with its builds on the workers:
// every solution the sugar entries of the step's cells link to has its kept
// positions already and they serve whatever the frame held before. Then the
// C1' of the nucleotide before is the structure's, as judge_links places it.
bool BackboneSearch::links_with_builds() {
    if (!links_ahead_ || !probing_) return false;
    for (int j = 0; j < cnt_; ++j) {
        const int k = pairs_[j];
        for (int m = so_.SGMAP1(k, a_); m <= so_.SGMAP2(k, a_); ++m) {
            const int i = rl_.SGLNK(m);
            if (i < 1 || i > nucleotide::kMaxSolutions ||
                static_cast<std::size_t>(i) >= kept_previous_.size() || !kept_previous_[i] ||
                !previous_complete(i))
                return false;
        }
    }
    const int c1 = natseq_ + P_ - 2;
    for (int c = 0; c < 3; ++c) previous_c1_[c] = s_.atoms.STRXYZ(c1, c + 1);
    return true;
}

}  // namespace modelling::backbone_search_parts
