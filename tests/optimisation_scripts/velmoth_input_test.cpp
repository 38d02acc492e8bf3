// velmoth's first phase on files in a scratch folder: the sections of "datap.in",
// the segment of every end, the label and limit-atom lists, the point numbers and the
// generated pair restraints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "optimisation_scripts/velmoth.h"
#include "runtime/fatal.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using namespace optimisation_scripts;
using testsupport::InDir;
using testsupport::ScratchDir;

// Atom line (A4,7X,A5,A4,2X,I4,4X,3F8.3).
std::string atom(const std::string& name, const std::string& residue, int number, double x = 0,
                 double y = 0, double z = 0) {
    // The fields before x take 4+7+5+4+2+4+4 = 30 columns, so the coordinates start in column 31.
    // Callers pass names already padded to full width, as in "  N  " and " DG ", because the
    // blanks belong to the field.
    return rt::fmt_A("ATOM", 4) + rt::fmt_X(7) + rt::fmt_A(name, 5) + rt::fmt_A(residue, 4) +
           rt::fmt_X(2) + rt::fmt_I(number, 4) + rt::fmt_X(4) + rt::fmt_F(x, 8, 3) +
           rt::fmt_F(y, 8, 3) + rt::fmt_F(z, 8, 3);
}
// A label point carries its point index in the residue number field, so label(7) is the atom that
// the end 7 of a restraint refers to.
std::string label(int index, double x = 0, double y = 0, double z = 0) {
    return atom("  N  ", " NOX", index, x, y, z);
}
// An ordinary atom that shares its number field with the labels. It enters a label list only when
// a restraint end names its number: 30 and 40 in the four-segment example are named by none and
// stay out.
std::string nucleotide(int number) {
    return atom("  P  ", " DG ", number);
}

// Restraint line (I4,I4,F6.1,F6.3).
std::string restraint(int a, int b, double d = 0, double t = 0) {
    return rt::fmt_I(a, 4) + rt::fmt_I(b, 4) + rt::fmt_F(d, 6, 1) + rt::fmt_F(t, 6, 3);
}
// Limit line (A4,I5,4X,A4,I5,4X,I4,I4).
std::string limit(const std::string& n1, int r1, const std::string& n2, int r2, int lo, int hi) {
    return rt::fmt_A(n1, 4) + rt::fmt_I(r1, 5) + rt::fmt_X(4) + rt::fmt_A(n2, 4) +
           rt::fmt_I(r2, 5) + rt::fmt_X(4) + rt::fmt_I(lo, 4) + rt::fmt_I(hi, 4);
}
// Header line (I3,3I2).
std::string header(int nseg, int label_flag, int pair_flag, int limits_flag) {
    // header(4, 1, 1, 0) gives "  4 1 1 0".
    return rt::fmt_I(nseg, 3) + rt::fmt_I(label_flag, 2) + rt::fmt_I(pair_flag, 2) +
           rt::fmt_I(limits_flag, 2);
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// Pads the number to three digits, so 7 gives "points007-in.pdb" and 21 gives "points021-in.pdb".
// This holds for 1 to 99; 100 would come out with four digits.
std::string segment_name(int s) {
    return "points" + std::string(s < 10 ? "00" : "0") + std::to_string(s) + "-in.pdb";
}

// One run with its own folder and state. The segment files and "datap.in" have to be written
// before read(), and the list helpers mean something only after read() has returned 0.
struct Job {
    ScratchDir dir;
    std::unique_ptr<VelmothState> st = std::make_unique<VelmothState>();
    void segment(int s, const std::vector<std::string>& atom_lines) {
        dir.write(segment_name(s), lines(atom_lines));
    }
    void datap(const std::vector<std::string>& l) { dir.write("datap.in", lines(l)); }
    // The reader is given only the state and no path, so it runs inside the scratch folder. A
    // fatal error comes back as its number and success as 0, which lets a test compare either
    // outcome with one integer.
    int read() {
        InDir in(dir);
        try {
            read_restraint_input(*st);
        } catch (const rt::FatalError& e) {
            return e.number();
        }
        return 0;
    }
    // Positions and segments count from 1, with the position as the first argument. Copying into a
    // vector lets one comparison check length, order and content together.
    std::vector<int> label_list(int s) const {
        std::vector<int> v;
        for (int k = 1; k <= st->label_count(s); ++k) v.push_back(st->label_list(k, s));
        return v;
    }
    std::vector<int> limit_list(int s) const {
        std::vector<int> v;
        for (int k = 1; k <= st->limit_atom_count(s); ++k) v.push_back(st->limit_list(k, s));
        return v;
    }
    // Generated pairs are stored behind the given restraints in the same array. With 5 given and
    // 10 in total, they are rows 6 to 10.
    std::vector<std::pair<int, int>> generated() const {
        std::vector<std::pair<int, int>> v;
        for (int i = st->given_restraints + 1; i <= st->restraint_count; ++i) {
            v.emplace_back(st->restraints(i).A, st->restraints(i).B);
        }
        return v;
    }
};

// Restraints (7,3), (5,3), (6,7), (4,9), (2,8); point 3 in segment 1, 5, 6, 7 in
// segment 2, 4 and 9 in segment 3, 2 and 8 in segment 4.
void four_segment_example(Job& job, const std::vector<std::string>& restraint_lines) {
    job.segment(1, {nucleotide(20), label(3)});
    job.segment(2, {label(5), label(6), nucleotide(30), label(7)});
    job.segment(3, {label(4), label(9)});
    job.segment(4, {label(2), nucleotide(40), label(8)});
    // The limits flag is 0 and nothing stands between the two key lines, so this input has no
    // limits.
    std::vector<std::string> d{header(4, 1, 1, 0)};
    for (const auto& r : restraint_lines) d.push_back(r);
    d.push_back("LIMITS");
    d.push_back("SEQUENCES");
    job.datap(d);
}

TEST(VelmothInput, ListsPointNumbersAndGeneratedPairs) {
    Job job;
    four_segment_example(
        job, {restraint(7, 3), restraint(5, 3), restraint(6, 7), restraint(4, 9), restraint(2, 8)});
    ASSERT_EQ(job.read(), 0);
    EXPECT_EQ(job.st->given_restraints, 5);
    // The first restraint is (7,3): point 7 lies in segment 2 and point 3 in segment 1.
    EXPECT_EQ(job.st->restraints(1).segA, 2);
    EXPECT_EQ(job.st->restraints(1).segB, 1);
    // The restraints name these points in the order 7, 5, 6, but the list is ascending.
    EXPECT_EQ(job.label_list(2), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(job.label_list(3), (std::vector<int>{4, 9}));
    EXPECT_EQ(job.label_list(4), (std::vector<int>{2, 8}));
    // Numbering runs on through the moving segments in list order: segment 2 takes 1 to 3, segment
    // 3 takes 4 and 5, segment 4 takes 6 and 7. Point 2 therefore gets number 6 in spite of its
    // low index.
    const std::pair<int, int> numbers[] = {{5, 1}, {6, 2}, {7, 3}, {4, 4}, {9, 5}, {2, 6}, {8, 7}};
    for (const auto& [index, number] : numbers) {
        EXPECT_EQ(job.st->label_point_number(index), number) << index;
    }
    EXPECT_EQ(job.st->label_point_number(3), 0);  // fixed segment
    EXPECT_EQ(job.st->moving_labels, 7);
    // Pairs are formed within a moving segment, lower index first: three points give 3 pairs and
    // two points give 1, so 3+1+1 = 5. A pair already given, such as (6,7), is generated again.
    EXPECT_EQ(job.generated(),
              (std::vector<std::pair<int, int>>{{5, 6}, {5, 7}, {6, 7}, {4, 9}, {2, 8}}));
}

TEST(VelmothInput, DescendingOrderGivesTheSameNumbering) {
    Job job;
    four_segment_example(job, {restraint(7, 3), restraint(5, 3), restraint(6, 3), restraint(7, 5),
                               restraint(4, 9), restraint(2, 8)});
    ASSERT_EQ(job.read(), 0);
    EXPECT_EQ(job.label_list(2), (std::vector<int>{5, 6, 7}));  // 7 named twice, listed once
    EXPECT_EQ(job.st->label_point_number(5), 1);
    EXPECT_EQ(job.st->label_point_number(7), 3);
    // The given restraint (7,5) does not suppress the generated pair (5,7).
    EXPECT_EQ(job.generated(),
              (std::vector<std::pair<int, int>>{{5, 6}, {5, 7}, {6, 7}, {4, 9}, {2, 8}}));
}

TEST(VelmothInput, PointIndexOfALaterSegmentsResidueLiesThere) {
    Job job;
    job.segment(1, {label(3)});
    job.segment(2, {label(5)});
    job.segment(3, {nucleotide(5), label(9)});  // residue 5 recurs in segment 3
    job.datap(
        {header(3, 1, 1, 0), restraint(3, 5, 10, 1), restraint(3, 9, 10, 1), "LIMITS", "SEQUEN"});
    ASSERT_EQ(job.read(), 0);
    EXPECT_EQ(job.st->restraints(1).segB, 3);
    // Number 5 is also a label in segment 2, yet the later match takes the end, which leaves this
    // list empty. In segment 3 the plain nucleotide atom is enough to have 5 listed.
    EXPECT_EQ(job.label_list(2), std::vector<int>{});
    EXPECT_EQ(job.label_list(3), (std::vector<int>{5, 9}));
}

TEST(VelmothInput, FixedSegmentPointsAndOneSegment) {
    Job job;
    job.segment(1, {label(1), label(2)});
    job.datap({header(1, 1, 1, 0), restraint(1, 2, 5, 1), "LIMITS", "SEQUEN"});
    ASSERT_EQ(job.read(), 0);
    // Segment 1 is fixed, so its points get no number and the moving count stays 0 although a
    // restraint names both of them.
    EXPECT_EQ(job.st->moving_labels, 0);
    EXPECT_EQ(job.st->restraint_count, 1);  // no generated pair
    EXPECT_EQ(job.st->label_point_number(1), 0);
}

TEST(VelmothInput, SectionsByTheLastKeyLines) {
    Job job;
    job.segment(1, {label(1)});
    job.segment(2, {label(11), label(12)});
    // Characters after the sixth of a key line are ignored.
    job.datap({header(2, 1, 1, 0), restraint(1, 11, 12, 1), "LIMITS with a remark", "SEQUENCE one",
               "line one", "line two"});
    ASSERT_EQ(job.read(), 0);
    EXPECT_EQ(job.st->given_restraints, 1);
    EXPECT_EQ(job.st->limit_count, 0);
    ASSERT_EQ(job.st->sequence_count, 2);
    // The stored text is compared at its full width of 100 characters. The word after the key on
    // the SEQUEN line is not taken as a sequence.
    EXPECT_EQ(job.st->sequence(1).str(), rt::fmt_A("line one", 100));
    EXPECT_EQ(job.st->sequence(2).str(), rt::fmt_A("line two", 100));
}

TEST(VelmothInput, ReadingFaults) {
    struct Case {
        const char* what;
        std::vector<std::string> datap;
        int expected;
    };
    const std::vector<Case> cases = {
        // An earlier LIMITS line is read as a restraint: letters in the A field.
        {"two LIMITS lines",
         {header(2, 1, 1, 0), restraint(1, 11, 12, 1), "LIMITS", "LIMITS", "SEQUEN"},
         rt::kInputConversion},
        // "limits" in lower case is no key: without a LIMITS line the SEQUEN line is read
        // as a limit line.
        {"lower-case limits", {header(2, 1, 1, 0), "limits", "SEQUEN"}, rt::kInputConversion},
        {"no SEQUEN line", {header(2, 1, 1, 0), restraint(1, 11, 12, 1), "LIMITS"}, rt::kEndOfFile},
        {"letter in the header",
         {"  2 1 x 0", restraint(1, 11, 12, 1), "LIMITS", "SEQUEN"},
         rt::kInputConversion},
        {"restraint end in no segment",
         {header(2, 1, 1, 0), restraint(1, 77, 12, 1), "LIMITS", "SEQUEN"},
         rt::kBoundsExceeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder and state for each case, so nothing left by a failed read reaches the
        // next one.
        Job job;
        // The files hold the points 1, 11 and 12, so among the restraint ends used above only 77
        // is in no segment.
        job.segment(1, {label(1)});
        job.segment(2, {label(11), label(12)});
        job.datap(c.datap);
        // EXPECT rather than ASSERT lets the remaining cases run after a mismatch.
        EXPECT_EQ(job.read(), c.expected);
    }
}

TEST(VelmothInput, MoreThanTwentySegmentsIsTheBoundsError) {
    Job job;
    // All 21 files exist and both restraint ends can be found, so the segment count is what is
    // left to cause the error.
    for (int s = 1; s <= 21; ++s) job.segment(s, {label(s)});
    job.datap({header(21, 1, 1, 0), restraint(1, 2, 5, 1), "LIMITS", "SEQUEN"});
    EXPECT_EQ(job.read(), rt::kBoundsExceeded);
}

// Segment count 3, label lists 5, 6 (segment 2) and 8 (segment 3); limits (12, 30) and
// (31, 52) with residue 12 in segment 1, 30 and 31 in segment 2, 52 in segment 3.
TEST(VelmothInput, LimitAtomsFollowTheLabelPoints) {
    Job job;
    job.segment(1, {label(3), atom("  N1 ", " DG ", 12)});
    job.segment(2, {label(5), label(6), atom("  N1 ", " DG ", 30), atom("  N3 ", " DC ", 31)});
    job.segment(3, {label(8), atom("  C5 ", " DT ", 52)});
    // The last header flag is 1 here, and the limit lines follow the LIMITS key.
    job.datap({header(3, 1, 1, 1), restraint(3, 5, 20, 2), restraint(3, 6, 20, 2),
               restraint(3, 8, 20, 2), "LIMITS", limit("  P ", 12, "  N1", 30, 10, 20),
               limit("  N3", 31, "  C5", 52, 5, 8), "SEQUEN"});
    ASSERT_EQ(job.read(), 0);
    EXPECT_EQ(job.limit_list(1), std::vector<int>{12});
    // Residues 30 and 31 are ends of two different limits but share this segment's list.
    EXPECT_EQ(job.limit_list(2), (std::vector<int>{30, 31}));
    EXPECT_EQ(job.limit_list(3), std::vector<int>{52});
    EXPECT_EQ(job.st->label_point_number(5), 1);
    EXPECT_EQ(job.st->label_point_number(6), 2);
    EXPECT_EQ(job.st->label_point_number(8), 3);
    // Limit atoms are numbered after the label points of all moving segments, not segment by
    // segment: labels 5, 6 and 8 take 1 to 3, so residue 30 starts at 4.
    EXPECT_EQ(job.st->limit_point_number(30), 4);
    EXPECT_EQ(job.st->limit_point_number(31), 5);
    EXPECT_EQ(job.st->limit_point_number(52), 6);
    EXPECT_EQ(job.st->limit_point_number(12), 0);
    EXPECT_EQ(job.st->moving_limit_atoms, 3);
    // Three moving label points and three moving limit atoms make 6; residue 12 in the fixed
    // segment is listed but not counted.
    EXPECT_EQ(optimisation_points(*job.st), 6);
    // The name comes from the limit line: the segment file has residue 12 as an N1 atom, while the
    // limit calls it P.
    EXPECT_TRUE(job.st->limit_atom_name(12) == "  P ");
    EXPECT_TRUE(job.st->limit_atom_name(31) == "  N3");
}

}  // namespace
