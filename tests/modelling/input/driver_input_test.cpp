// The description input of tembril read alone from text: the sequence block and
// its residue layout, the pairing table, and the axis-change table of a series.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "modelling/data_in.h"
#include "modelling/input/pair_params.h"
#include "modelling/input/sequence.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testsupport::lines_of;
using testsupport::ScratchDir;

// A state, a "data.in" of the given text and a listing in a scratch folder.
struct Fixture {
    std::unique_ptr<ModellingState> s = std::make_unique<ModellingState>();
    ScratchDir dir;
    rt::StringSource data;
    rt::OutputFile listing;
    modelling::JobFiles job;
    explicit Fixture(const std::string& text)
        : data(text), listing(4, dir.file("data.add")), job(data, listing) {}
    std::vector<std::string> listed() {
        listing.flush();
        std::vector<std::string> l = lines_of(dir.read("data.add"));
        if (!l.empty() && l.back().empty()) l.pop_back();
        return l;
    }
};

std::string I(int v, int w) {
    return rt::fmt_I(v, w);
}

int bounds_error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::FatalError& e) {
        return e.number();
    }
    return 0;
}

TEST(DriverSequence, StrandsLaidOutOneAfterTheOther) {
    // Strand 1: four letters and "*", then three (7 residues); strand 2: none (a
    // line starting with a blank); strand 3: "GC".
    Fixture fx("GATC*ignored\nGGC\n  \nGC\n");
    ModellingState& s = *fx.s;
    s.atoms.NSTRND = 3;
    s.atoms.RESFST(1) = 1;
    modelling::read_sequence_block(s, fx.job);
    EXPECT_EQ(s.atoms.STRLEN(1), 7);
    EXPECT_EQ(s.atoms.STRLEN(2), 0);
    EXPECT_EQ(s.atoms.STRLEN(3), 2);
    EXPECT_EQ(s.atoms.NRES, 9);
    // Atom counts with hydrogens: G 15, A 14, T 14, C 12.
    const int counts[] = {15, 14, 14, 12, 15, 15, 12, 15, 12};
    int first = 1;
    for (int r = 1; r <= 9; ++r) {
        EXPECT_EQ(s.atoms.RESFST(r), first) << r;
        EXPECT_EQ(s.atoms.RESLST(r), first + counts[r - 1] - 1) << r;
        EXPECT_EQ(s.atoms.ATMRES(first), r);
        EXPECT_EQ(s.atoms.ATMRES(first + counts[r - 1] - 1), r);
        first += counts[r - 1];
    }
    EXPECT_EQ(s.atoms.NATOMSEQ, first - 1);
    // Every line echoed in 76 columns.
    std::vector<std::string> l = fx.listed();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0], rt::fmt_A("GATC*ignored", 76));
    EXPECT_EQ(l[2], std::string(76, ' '));
}

TEST(DriverSequence, SeventySixLettersAreCountedAndEndTheStrand) {
    const std::string full(76, 'A');
    Fixture fx(full + "\nC\n");
    ModellingState& s = *fx.s;
    s.atoms.NSTRND = 2;
    s.atoms.RESFST(1) = 1;
    modelling::read_sequence_block(s, fx.job);
    EXPECT_EQ(s.atoms.STRLEN(1), 76);
    EXPECT_EQ(s.atoms.STRLEN(2), 1);
    EXPECT_EQ(s.atoms.NRES, 77);
    EXPECT_EQ(s.seq.SEQLET(77)[0], 'C');
    EXPECT_EQ(s.atoms.RESFST(77), 76 * 14 + 1);
}

TEST(DriverSequence, WindowCopyOfTheLetters) {
    Fixture fx("GATC\nGATC\n");
    ModellingState& s = *fx.s;
    s.atoms.NSTRND = 2;
    s.atoms.RESFST(1) = 1;
    s.run.FLWIN = 3;
    modelling::read_sequence_block(s, fx.job);
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(s.seq.SAVSEQ(r)[0], "GATCGATC"[r - 1]);
}

TEST(DriverPairing, GeneratedAndReadTables) {
    {
        Fixture fx(I(10, 4) + I(1, 4) + I(0, 4) + "\n");
        fx.s->run.FLPAIR = 2;
        modelling::read_pairing(*fx.s, fx.job);
        EXPECT_EQ(fx.s->pp.PAIRTB(1, 1), 1);
        EXPECT_EQ(fx.s->pp.PAIRTB(1, 2), 20);
        EXPECT_EQ(fx.s->pp.PAIRTB(10, 1), 10);
        EXPECT_EQ(fx.s->pp.PAIRTB(10, 2), 11);
        EXPECT_EQ(fx.s->bld.ROWS, 2);
        EXPECT_TRUE(fx.listed().empty());  // the count line is not echoed
    }
    // 26 pairs read (FLPAIR 0 or 3): two groups of two rows; the second group's
    // first field is pair 26.
    for (int flpair : {0, 3}) {
        std::string text = I(26, 4) + I(1, 4) + I(0, 4) + "\n";
        for (int g = 1; g <= 2; ++g)
            for (int row = 1; row <= 2; ++row) {
                std::string line;
                for (int i = 1; i <= 25; ++i) line += I(100 * row + 25 * (g - 1) + i, 3);
                text += line + "\n";
            }
        Fixture fx(text);
        fx.s->run.FLPAIR = flpair;
        modelling::read_pairing(*fx.s, fx.job);
        EXPECT_EQ(fx.s->bld.NGRP, 2);
        EXPECT_EQ(fx.s->pp.PAIRTB(26, 1), 126);
        EXPECT_EQ(fx.s->pp.PAIRTB(26, 2), 226);
        EXPECT_EQ(fx.s->pp.PAIRTB(50, 2), 250);
    }
    // FLPAIR 1: four rows a group.
    std::string text = I(2, 4) + I(1, 4) + I(0, 4) + "\n";
    for (int row = 1; row <= 4; ++row) text += I(row, 3) + I(10 + row, 3) + "\n";
    Fixture fx(text);
    fx.s->run.FLPAIR = 1;
    modelling::read_pairing(*fx.s, fx.job);
    EXPECT_EQ(fx.s->bld.ROWS, 4);
    EXPECT_EQ(fx.s->pp.PAIRTB(1, 3), 3);
    EXPECT_EQ(fx.s->pp.PAIRTB(2, 4), 14);
}

// One entry of an axis-change table line: structure number I4, mode letter A1.
std::string entry(int n, char c) {
    return I(n, 4) + std::string(1, c);
}

struct AxisCase {
    const char* what;
    int J;
    int nstruc;
    std::string text;               // the table line and its axis lines
    std::string modes;              // expected AXMODE(J, 1..nstruc)
    std::vector<std::string> list;  // expected listing lines
};

class DriverAxisTable : public ::testing::TestWithParam<AxisCase> {};

TEST_P(DriverAxisTable, ModesAndSummary) {
    const AxisCase& c = GetParam();
    Fixture fx(c.text);
    fx.s->pp.NSTRUC = c.nstruc;
    modelling::read_axis_change_table(*fx.s, fx.job, c.J);
    std::string modes;
    for (int i = 1; i <= c.nstruc; ++i) modes += std::to_string(fx.s->pp.AXMODE(c.J, i));
    EXPECT_EQ(modes, c.modes) << c.what;
    EXPECT_EQ(fx.listed(), c.list) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DriverAxisTable,
    ::testing::Values(AxisCase{"local then global",
                               1,
                               20,
                               entry(1, 'l') + entry(11, 'g') + "\n",
                               "00000000001111111111",
                               {"axis change summary:", "  1  00000000001111111111"}},
                      AxisCase{"second entry 0: the first covers to the last structure",
                               2,
                               5,
                               entry(3, 'g') + "\n",
                               "00111",
                               {"  2  00111"}},
                      AxisCase{"an unknown letter keeps the mode of the entry before",
                               2,
                               6,
                               entry(1, 'G') + entry(3, 'x') + entry(5, 'L') + "\n",
                               "111100",
                               {"  2  111100"}},
                      AxisCase{"summary of three structures",
                               1,
                               3,
                               entry(1, 'l') + entry(2, 'g') + "\n",
                               "011",
                               {"axis change summary:", "  1  011"}}),
    [](const ::testing::TestParamInfo<AxisCase>& i) { return "case" + std::to_string(i.index); });

TEST(DriverAxisTable, NegativeEntryOpensAnAxisInTheRowBefore) {
    Fixture fx(entry(1, 'l') + entry(-11, 'g') + "\n" + "   1.00   2.00   3.00   4.00\n");
    ModellingState& s = *fx.s;
    s.pp.NSTRUC = 20;
    modelling::read_axis_change_table(s, fx.job, 2);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(s.pp.AXNO(1, i), 0) << i;
    for (int i = 11; i <= 20; ++i) {
        EXPECT_EQ(s.pp.AXNO(1, i), 1) << i;
        EXPECT_EQ(s.pp.AXMODE(2, i), 1) << i;
    }
    EXPECT_FLOAT_EQ(s.pp.AXV1(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(s.pp.AXV4(1, 1), 4.0f);
}

TEST(DriverAxisTable, OutOfBoundsEntriesAreTheBoundsError) {
    // Pair 1 cannot open an axis: the error comes before its axis line is read.
    {
        Fixture fx(entry(-1, 'g') + "\n" + "axis line\n");
        fx.s->pp.NSTRUC = 3;
        EXPECT_EQ(bounds_error_of([&] { modelling::read_axis_change_table(*fx.s, fx.job, 1); }),
                  rt::kBoundsExceeded);
        EXPECT_EQ(fx.data.next_line(), "axis line");
    }
    // An eleventh axis in one table.
    {
        std::string text;
        for (int k = 1; k <= 11; ++k) text += entry(-k, 'g');
        text += "\n";
        for (int k = 1; k <= 11; ++k) text += "   1.00\n";
        Fixture fx(text);
        fx.s->pp.NSTRUC = 12;
        EXPECT_EQ(bounds_error_of([&] { modelling::read_axis_change_table(*fx.s, fx.job, 2); }),
                  rt::kBoundsExceeded);
    }
    // A first entry of structure 0.
    {
        Fixture fx(entry(0, 'g') + "\n");
        fx.s->pp.NSTRUC = 3;
        EXPECT_EQ(bounds_error_of([&] { modelling::read_axis_change_table(*fx.s, fx.job, 1); }),
                  rt::kBoundsExceeded);
    }
}

}  // namespace
