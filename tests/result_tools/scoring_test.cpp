// Model scoring of corvinet: the clash scan, the distance limits and the score line.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "result_tools/corvinet.h"
#include "runtime/fatal.h"

namespace rtl = result_tools;
namespace dm = distance_model;

namespace {

// One atom of a test model. Segments count from 1. The names are written at full width with their
// blanks, five characters for atom and four for res.
struct A {
    int segment;
    const char* atom;
    const char* res;
    int num;
    rtl::Vec3 p;  // file coordinates for segment 1, placed coordinates otherwise
};

// A state whose segments hold the given atoms; the placed coordinates of moving
// segments are set directly, the file coordinates of moving segments lie far away.
std::unique_ptr<rtl::CorvinetState> state_of(const std::vector<A>& atoms, int nseg) {
    auto st = std::make_unique<rtl::CorvinetState>();
    st->NSEG = nseg;
    for (const A& a : atoms) {
        dm::AtomLine l{};
        l.record = "ATOM";
        l.atom = rt::Text<5>(a.atom);
        l.residue = a.res;
        l.resnum = a.num;
        // A moving segment gets 500 on all three axes, so a scan that took its atoms from the
        // table instead of the placed positions would miss expected clashes. In
        // each_pair_counted_once the pair of segments 2 and 3 would be lost and the count would
        // fall from 3 to 2.
        l.x = a.segment == 1 ? a.p.x : 500.0f;
        l.y = a.segment == 1 ? a.p.y : 500.0f;
        l.z = a.segment == 1 ? a.p.z : 500.0f;
        dm::AtomTable& t = st->segment(a.segment);
        t.append(l);
        // The append comes first: it raises count to the number of the new atom, and that number
        // then selects the placed slot. Atoms are numbered from 1 within their segment, in the
        // order the case lists them.
        st->placed(t.count, a.segment) = a.p;
        // Segment 1 is scanned at its file coordinates, never at a placed position.
        if (a.segment == 1) st->placed(t.count, 1) = {a.p.x, a.p.y, a.p.z + 0.25f};
    }
    return st;
}

// The clash count of a model: every atom of segments 2.. scanned as it is placed.
int model_clashes(const rtl::CorvinetState& st) {
    int n = 0;
    // clash_scan compares an atom with those of earlier segments, so a pair is met once, at its
    // later member. With three segments of one atom each, all close together, segment 2 adds 1 and
    // segment 3 adds 2, which makes 3. Segment 1 has nothing before it and is left out.
    for (int g = 2; g <= st.NSEG; ++g)
        for (int j = 1; j <= st.segment(g).count; ++j)
            n += rtl::clash_scan(st, g, j, st.placed(j, g));
    return n;
}

// One distance limit as a case writes it: two atoms, each given by name and residue number, and
// whole-number bounds. Both bounds belong to the allowed range, so a distance of 5 passes 5 to 6
// and also 4 to 5.
struct Limit {
    const char* name1;
    int res1;
    const char* name2;
    int res2;
    int lo, hi;
};

struct ScoringCase {
    const char* name;
    int nseg;
    std::vector<A> atoms;
    std::vector<Limit> limits;     // empty: the limit-check flag is 0
    std::vector<rtl::Vec3> stale;  // placed positions past the end of segment 2
    int clashes;
    int violated;
};

class Scoring : public ::testing::TestWithParam<ScoringCase> {};

// The clash count and the violated limit count of one model, as its score line.
TEST_P(Scoring, ScoreLineOfTheModel) {
    const ScoringCase& c = GetParam();
    auto st = state_of(c.atoms, c.nseg);
    // The leftovers go into the slots after the last atom of segment 2, and count is not raised.
    // With one atom there, two leftovers fill slots 2 and 3. Both lie within 0.1 of the segment 3
    // atom, so a scan that ran past count would find 3 clashes instead of 1.
    for (size_t k = 0; k < c.stale.size(); ++k)
        st->placed(st->segment(2).count + 1 + static_cast<int>(k), 2) = c.stale[k];
    for (const Limit& l : c.limits) {
        rtl::DistanceLimit lim{};
        lim.name1 = rt::Text<5>(l.name1);
        lim.res1 = l.res1;
        lim.name2 = rt::Text<5>(l.name2);
        lim.res2 = l.res2;
        lim.lo = l.lo;
        lim.hi = l.hi;
        // nlimit is raised before it is used, so the first limit gets number 1 and nlimit ends as
        // the number of limits stored.
        st->limit(++st->nlimit) = lim;
    }
    const int clashes = model_clashes(*st);
    const int violated = c.limits.empty() ? 0 : rtl::limit_check(*st);
    EXPECT_EQ(clashes, c.clashes);
    EXPECT_EQ(violated, c.violated);
    char want[64];
    // The wanted line is built from the numbers in the case, not from the computed ones, so a
    // wrong count shows here too.
    std::snprintf(want, sizeof want, "ref%6d%8.3f%8d%8d", 1, 0.0, c.clashes, c.violated);
    EXPECT_EQ(rtl::score_line(1, clashes, violated), want);
}

// Limit atoms: segment 1 "  P  " 1 at the origin; segment 2 "  P  " 5 at (3, 4, 0),
// 5 from the origin, and "  N1 " 5 at (6, 8, 0), then again at (0, 0, 10): the later
// one wins.
const std::vector<A> kLimitAtoms = {{1, "  P  ", "  DG", 1, {0, 0, 0}},
                                    {2, "  P  ", "  DG", 5, {3, 4, 0}},
                                    {2, "  N1 ", "  DG", 5, {6, 8, 0}},
                                    {2, "  N1 ", "  DG", 5, {0, 0, 10}}};

// The clash cases put the border between 1.0, which counts, and 1.001, which does not, and expect
// NOX atoms to be left out on either side of a pair. The limit cases rest on the distance 5 from
// (0, 0, 0) to (3, 4, 0). An end that matches no atom is taken at the origin: "  P 1" differs from
// "  P  " in its fifth character, so both ends lie there and 0 fits 0 to 0. In
// limits_counted_together 5 is below 6, 5 lies in 4 to 6, and about 11.2 is above 2, which gives 2
// violations.
INSTANTIATE_TEST_SUITE_P(
    Scoring, Scoring,
    ::testing::Values(
        ScoringCase{"exactly_1_001_apart_no_clash",
                    2,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}}, {2, "  C  ", "  DA", 5, {1.001f, 0, 0}}},
                    {},
                    {},
                    0,
                    0},
        ScoringCase{"1_0_apart_one_clash",
                    2,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}}, {2, "  C  ", "  DA", 5, {0, 1.0f, 0}}},
                    {},
                    {},
                    1,
                    0},
        ScoringCase{"label_point_of_moving_segment_no_clash",
                    2,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}}, {2, "  N  ", " NOX", 5, {0, 0, 0.5f}}},
                    {},
                    {},
                    0,
                    0},
        ScoringCase{"label_residue_of_earlier_segment_no_clash",
                    3,
                    {{1, "  C  ", "  DA", 1, {9, 9, 9}},
                     {2, "  O1 ", " NOX", 40, {0, 0, 0}},
                     {3, "  C  ", "  DA", 7, {0, 0.5f, 0}}},
                    {},
                    {},
                    0,
                    0},
        ScoringCase{"same_segment_same_position_no_clash",
                    2,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}},
                     {1, "  O  ", "  DA", 1, {0, 0, 0}},
                     {2, "  C  ", "  DA", 5, {7, 7, 7}},
                     {2, "  O  ", "  DA", 5, {7, 7, 7}}},
                    {},
                    {},
                    0,
                    0},
        ScoringCase{"each_pair_counted_once",
                    3,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}},
                     {2, "  C  ", "  DA", 5, {0.5f, 0, 0}},
                     {3, "  C  ", "  DA", 7, {0, 0.5f, 0}}},
                    {},
                    {},
                    3,
                    0},
        ScoringCase{"segment_1_at_file_coordinates",
                    2,
                    // Segment 1's placed table lies 0.25 higher: 0.9 by file, 1.15 if placed.
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}}, {2, "  C  ", "  DA", 5, {0, 0, 0.9f}}},
                    {},
                    {},
                    1,
                    0},
        ScoringCase{"scan_covers_exactly_the_earlier_segments_atoms",
                    3,
                    {{1, "  C  ", "  DA", 1, {50, 0, 0}},
                     {1, "  C  ", "  DA", 2, {60, 0, 0}},
                     {1, "  C  ", "  DA", 3, {0, 0, 0.5f}},  // last atom of segment 1: counted
                     {2, "  C  ", "  DA", 5, {-30, 0, 0}},
                     {3, "  C  ", "  DA", 7, {0, 0, 0}}},
                    {},
                    // Left over in segment 2's placed table beyond its one atom: not counted.
                    {{0, 0, 0}, {0, 0.1f, 0}},
                    1,
                    0},
        ScoringCase{"limit_inside", 2, kLimitAtoms, {{"  P  ", 1, "  P  ", 5, 4, 6}}, {}, 0, 0},
        ScoringCase{"limit_equal_to_lower_bound",
                    2,
                    kLimitAtoms,
                    {{"  P  ", 1, "  P  ", 5, 5, 6}},
                    {},
                    0,
                    0},
        ScoringCase{"limit_equal_to_upper_bound",
                    2,
                    kLimitAtoms,
                    {{"  P  ", 1, "  P  ", 5, 4, 5}},
                    {},
                    0,
                    0},
        ScoringCase{
            "limit_below_lower_bound", 2, kLimitAtoms, {{"  P  ", 1, "  P  ", 5, 6, 9}}, {}, 0, 1},
        ScoringCase{
            "limit_above_upper_bound", 2, kLimitAtoms, {{"  P  ", 1, "  P  ", 5, 1, 4}}, {}, 0, 1},
        ScoringCase{"limit_last_matching_atom_wins",
                    2,
                    kLimitAtoms,
                    {{"  P  ", 1, "  N1 ", 5, 10, 10}},
                    {},
                    0,
                    0},
        ScoringCase{"limit_end_naming_no_atom_is_the_origin",
                    2,
                    kLimitAtoms,
                    {{"  C5 ", 1, "  P  ", 5, 5, 5}},
                    {},
                    0,
                    0},
        ScoringCase{"limit_all_five_name_characters_compared",
                    2,
                    kLimitAtoms,
                    {{"  P  ", 1, "  P 1", 5, 0, 0}},
                    {},
                    0,
                    0},
        ScoringCase{"limits_counted_together",
                    2,
                    kLimitAtoms,
                    {{"  P  ", 1, "  P  ", 5, 6, 9},
                     {"  P  ", 1, "  P  ", 5, 4, 6},
                     {"  P  ", 5, "  N1 ", 5, 1, 2}},
                    {},
                    0,
                    2},
        ScoringCase{"limit_flag_0_last_column_0",
                    2,
                    {{1, "  C  ", "  DA", 1, {0, 0, 0}}, {2, "  C  ", "  DA", 5, {0, 0.5f, 0}}},
                    {},
                    {},
                    1,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoreLine, RefSolutionReservedClashesViolations) {
    // ('ref',I6,F8.3,I8,I8)
    EXPECT_EQ(rtl::score_line(1, 0, 0),
              std::string("ref") + "     1" + "   0.000" + "       0" + "       0");
    EXPECT_EQ(rtl::score_line(999, 12345, 7),
              std::string("ref") + "   999" + "   0.000" + "   12345" + "       7");
    // The widths add up to 3 + 6 + 8 + 8 + 8 = 33, so the text carries no line end.
    EXPECT_EQ(rtl::score_line(1, 0, 0).size(), 33u);
}

// Gives the number of limits read, or the error number with a minus sign, so one integer tells the
// outcomes apart: 2 means two limits, -161 a stop on the bounds.
int limits_from(const std::string& text, rtl::CorvinetState& st) {
    rt::StringSource src(text, dm::channel::datap_in, "/job/datap.in");
    try {
        rtl::read_limits(st, src);
    } catch (const rt::FatalError& e) {
        return -e.number();
    }
    return st.nlimit;
}

// One state serves all the reads here, and the expected counts 1, 2, 2 and 0 hold only if each
// read starts nlimit afresh instead of adding to it.
TEST(LimitReading, LinesAfterTheLastLimitsLine) {
    auto st = std::make_unique<rtl::CorvinetState>();
    // (A5,I4,I4,A5,4I4); columns 10-13 and 23-26 read and not used.
    char buf[64];
    // The line is 34 characters long. Padding to five puts the names in columns 1-5 and 14-18, the
    // residue numbers end in columns 9 and 22, and the bounds in 30 and 34. The two zeros fill the
    // unused columns.
    std::snprintf(buf, sizeof buf, "%-5s%4d%4d%-5s%4d%4d%4d%4d", "  N1", 12, 0, "  P", 30, 0, 5,
                  15);
    const std::string limit = buf;
    EXPECT_EQ(limits_from("  2 1 1 1\r\n   1   2  10.0 1.000\r\nLIMITS\r\n" + limit + "\r\n", *st),
              1);
    const rtl::DistanceLimit& l = st->limit(1);
    EXPECT_EQ(l.name1.str(), "  N1 ");
    EXPECT_EQ(l.res1, 12);
    EXPECT_EQ(l.name2.str(), "  P  ");
    EXPECT_EQ(l.res2, 30);
    EXPECT_EQ(l.lo, 5);
    EXPECT_EQ(l.hi, 15);
    // Several "LIMITS" lines: the last counts.
    EXPECT_EQ(limits_from("LIMITS\n" + limit + "\nLIMITS\n" + limit + "\n" + limit + "\n", *st), 2);
    // Without one every line is a limit line.
    EXPECT_EQ(limits_from(limit + "\n" + limit + "\n", *st), 2);
    EXPECT_EQ(limits_from("LIMITS\n", *st), 0);
    // A sequence section after the limits puts letters into a number field.
    EXPECT_EQ(limits_from("LIMITS\n" + limit + "\nSEQUENCES\n", *st), -rt::kInputConversion);
    std::string many = "LIMITS\n";
    // Fifty-one lines are more than the limit table takes. The read must stop with number 161 and
    // not quietly drop the surplus.
    for (int i = 0; i < 51; ++i) many += limit + "\n";
    EXPECT_EQ(limits_from(many, *st), -rt::kBoundsExceeded);
}

}  // namespace
