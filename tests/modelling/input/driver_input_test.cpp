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

TEST(DriverSequence, SeventyFiveLettersAndTheContinuation) {
    // 75 letters and "*" in column 76: the strand goes on on the next line.
    Fixture fx(std::string(75, 'A') + "*\nGC\nC\n");
    ModellingState& s = *fx.s;
    s.atoms.NSTRND = 2;
    s.atoms.RESFST(1) = 1;
    modelling::read_sequence_block(s, fx.job);
    EXPECT_EQ(s.atoms.STRLEN(1), 77);
    EXPECT_EQ(s.atoms.STRLEN(2), 1);
    EXPECT_EQ(s.atoms.NRES, 78);
    EXPECT_EQ(s.seq.SEQLET(76)[0], 'G');
    EXPECT_EQ(s.seq.SEQLET(78)[0], 'C');
}

// Mistakes of the sequence block end the run with the input conversion error
// on "data.in", before the residues they would leave without atoms are used.
TEST(DriverSequence, MistakesAreError64OnDataIn) {
    struct Case {
        const char* what;
        std::string text;
        int flbb;
        int status;
    };
    const Case cases[] = {
        {"76 letters: no blank or * in column 76", std::string(76, 'A') + "\nC\n", 0, 64},
        {"80 letters", std::string(80, 'G') + "\nC\n", 1, 64},
        {"X builds no base, backbones searched", "GXT\nATC\n", 1, 64},
        {"lower-case c builds no base", "GcT\nATC\n", 1, 64},
        {"X in a bases-only job: no atoms, no error", "GXT\nATC\n", 0, 0},
        {"every letter a builder knows", "AGTCUMIapgHBZOoS\nA\n", 1, 0},
    };
    for (const Case& c : cases) {
        Fixture fx(c.text);
        ModellingState& s = *fx.s;
        s.atoms.NSTRND = 2;
        s.atoms.RESFST(1) = 1;
        s.run.FLBB = c.flbb;
        try {
            modelling::read_sequence_block(s, fx.job);
            EXPECT_EQ(c.status, 0) << c.what;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.status) << c.what;
            EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 1, file " +
                                    rt::full_path("data.in"))
                << c.what;
        }
    }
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
        fx.s->atoms.NRES = 20;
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
        fx.s->atoms.NRES = 250;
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
    fx.s->atoms.NRES = 14;
    modelling::read_pairing(*fx.s, fx.job);
    EXPECT_EQ(fx.s->bld.ROWS, 4);
    EXPECT_EQ(fx.s->pp.PAIRTB(1, 3), 3);
    EXPECT_EQ(fx.s->pp.PAIRTB(2, 4), 14);
}

// A pair that names a position past the last residue (a strand shorter than
// the count line's pairs) is the input conversion error on "data.in"; entries
// of a read group past the count line's pairs are not looked at.
TEST(DriverPairing, PairsPastTheLastResidueAreError64) {
    struct Case {
        const char* what;
        int flpair, nbp, nres;
        std::string rows;
        int status;
    };
    const Case cases[] = {
        {"generated, strands of 3 and 2 for 3 pairs", 2, 3, 5, "", 64},
        {"generated, strands of 3 and 3", 2, 3, 6, "", 0},
        {"read, partner 7 of 6 residues", 0, 3, 6,
         I(1, 3) + I(2, 3) + I(3, 3) + "\n" + I(6, 3) + I(5, 3) + I(7, 3) + "\n", 64},
        {"read, a fourth pair past NBP is not a pair", 0, 3, 6,
         I(1, 3) + I(2, 3) + I(3, 3) + I(99, 3) + "\n" + I(6, 3) + I(5, 3) + I(4, 3) + "\n", 0},
    };
    for (const Case& c : cases) {
        Fixture fx(I(c.nbp, 4) + I(1, 4) + I(0, 4) + "\n" + c.rows);
        fx.s->run.FLPAIR = c.flpair;
        fx.s->atoms.NRES = c.nres;
        EXPECT_EQ(bounds_error_of([&] { modelling::read_pairing(*fx.s, fx.job); }), c.status)
            << c.what;
    }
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
