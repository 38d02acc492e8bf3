// The head of the backbone stage: the backbone input records and their
// listing, the base kind and chemistry lines with the "backbone summary", the
// backbone library file, the per-residue reset with the C1' atom, and the
// residues of standard backbone (strand start, runs of them as repeat tracts).
#include "modelling/backbone/backbone_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/backbone_library_fixture.h"
#include "modelling/job_fixture.h"
#include "modelling/stages.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::Job;
using testsupport::lines_of;
using testsupport::ScratchDir;

std::unique_ptr<ModellingState> fresh() {
    return std::make_unique<ModellingState>();
}

// Record R20 (A3,5I4) and R21 (2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2) by columns.
const std::string kLine1 = std::string("tst") + "   3" + "  10" + "   5" + "   2" + "   3";
const std::string kLine2Read = std::string(" 30") + " 30" + "   10" + " 10.0" + " 0.20" + " 20.0" +
                               " " + " 0" + " 1" + " 0" + " 0" + " 0" + " 0" + " 2";
// The same record as written: the real read without a decimal point (0.10).
const std::string kLine2Listed = std::string(" 30") + " 30" + " 0.10" + " 10.0" + " 0.20" +
                                 " 20.0" + " " + " 0" + " 1" + " 0" + " 0" + " 0" + " 0" + " 2";

TEST(BackboneInput, ReadOnceListedPerStructureOfTheFirstPass) {
    auto s = fresh();
    Job j(kLine1 + "\n" + kLine2Read + "\n");
    s->run.IPDB = 0;
    s->run.ISTRUC = 1;
    modelling::read_backbone_input(*s, j.job);
    EXPECT_EQ(s->bb.BBLIB.str(), "tst");
    EXPECT_EQ(s->bb.NOUT, 3);
    EXPECT_EQ(s->bb.MINSG, 10);
    EXPECT_EQ(s->bb.MINBB, 5);
    EXPECT_EQ(s->bb.NKEEP, 2);
    EXPECT_EQ(s->bb.MINTRL, 3);
    EXPECT_EQ(s->bb.GRDSTP(1), 30);
    EXPECT_FLOAT_EQ(s->bb.TOLSUG(1), 0.10f);
    EXPECT_FLOAT_EQ(s->bb.TOLBB(2), 20.0f);
    EXPECT_EQ(s->bb.FLKIND, 1);
    EXPECT_EQ(s->bb.FLCHEM, 2);
    // A second structure of the pass lists the records again without reading.
    s->run.ISTRUC = 2;
    modelling::read_backbone_input(*s, j.job);
    // A later PDB pass neither reads nor lists them.
    s->run.IPDB = 2;
    s->run.ISTRUC = 1;
    modelling::read_backbone_input(*s, j.job);
    const std::vector<std::string> expected = {"", "Backbone Input:", kLine1, kLine2Listed,
                                               "", "Backbone Input:", kLine1, kLine2Listed};
    EXPECT_EQ(j.listed(), expected);
}

// NKEEP (columns 16-19 of the first record) below 1 keeps no candidate past
// the first base after a repeat tract, so no walk could reach the next tract:
// the record is refused with the input conversion error naming "data.in".
// Given structures (FLGIVN 1, the 12th value of the second record) never walk
// and take it as read.
TEST(BackboneInput, NoCandidatesKeptIsRefusedUnlessStructuresAreGiven) {
    struct Case {
        const char* nkeep;
        int flgivn;
        bool refused;
    };
    const Case cases[] = {
        {"   0", 0, true},  {"    ", 0, true},  {"  -1", 0, true},
        {"   1", 0, false}, {"   0", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("NKEEP '") + c.nkeep + "' FLGIVN " + std::to_string(c.flgivn));
        std::string line1 = kLine1;
        line1.replace(15, 4, c.nkeep);
        std::string line2 = kLine2Read;
        line2[line2.size() - 3] = static_cast<char>('0' + c.flgivn);
        auto s = fresh();
        Job j(line1 + "\n" + line2 + "\n");
        s->run.IPDB = 0;
        s->run.ISTRUC = 1;
        testsupport::InDir in(j.dir);
        try {
            modelling::read_backbone_input(*s, j.job);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(s->bb.FLGIVN, c.flgivn);
        } catch (const rt::FatalError& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(e.number(), rt::kInputConversion);
            EXPECT_EQ(e.text(), "input conversion error, unit 1, file " + rt::full_path("data.in"));
        }
    }
}

TEST(BackboneSummary, KindsAndChemistryPerStrandEightyALine) {
    auto s = fresh();
    s->atoms.NSTRND = 3;
    s->atoms.STRLEN(1) = 3;
    s->atoms.STRLEN(2) = 81;
    s->atoms.STRLEN(3) = 0;
    s->bb.FLKIND = 1;
    s->bb.FLCHEM = 2;
    const std::string kinds80(80, '4'), chem80(80, 'M');
    Job j("102\nDRM\n" + kinds80 + "\n1\n" + chem80 + "\nR\n\n\n");
    modelling::read_backbone_summary(*s, j.job);
    EXPECT_EQ(s->seq.BASKND(2), 0);
    EXPECT_EQ(s->seq.BASKND(3), 2);
    EXPECT_EQ(s->seq.BASKND(83), 4);
    EXPECT_EQ(s->seq.BASKND(84), 1);
    EXPECT_TRUE(s->seq.BBCHEM(2) == "R");
    EXPECT_TRUE(s->seq.BBCHEM(84) == "R");
    // The strand without residues takes one line of each and lists empty lines.
    const std::vector<std::string> expected = {
        "backbone summary", "102", "DRM", kinds80, "1", chem80, "R", "", "", " "};
    EXPECT_EQ(j.listed(), expected);
}

TEST(BackboneSummary, WithoutKindLinesTheKindsStillListed) {
    auto s = fresh();
    s->atoms.NSTRND = 2;
    s->atoms.STRLEN(1) = 2;
    s->atoms.STRLEN(2) = 3;
    s->bb.FLKIND = 0;
    s->bb.FLCHEM = 0;
    Job j("");
    modelling::read_backbone_summary(*s, j.job);
    const std::vector<std::string> expected = {"backbone summary", "00", "000", " "};
    EXPECT_EQ(j.listed(), expected);
}

TEST(BackboneLibrary, BlocksOfEntriesAndGridCounts) {
    auto s = fresh();
    ScratchDir dir;
    testsupport::InDir in(dir);
    // (eps) step 120: three blocks of 33 entries, each on five lines (8, 8, 8, 8, 1).
    testfixture::LibraryGrids grids;
    grids.v2_step = 10;
    grids.steps[0] = 120;
    grids.offsets[0] = 5;
    std::vector<testfixture::LibraryEntry> entries;
    for (int e = 1; e <= 99; ++e) entries.push_back({10 + e % 80, 1000 + e, 3 * e});
    const std::string text = testfixture::library_text(grids, 99, 3, entries);
    const std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 1u + 3u * 6u);
    EXPECT_EQ(lines[0], "        99 10120360360360360  5  0  0  0  0");
    EXPECT_EQ(lines[6].size(), 10u);
    dir.write("tstlib", text);
    s->bb.BBLIB = "tst";
    s->bb.GRDSTP(1) = 7;
    s->bb.GRDSTP(2) = 30;
    modelling::read_backbone_library(*s);
    EXPECT_EQ(s->lib.NLIBT, 99);
    EXPECT_EQ(s->bb.N5, 51);  // 360 / 7 truncated
    EXPECT_EQ(s->bb.N6, 12);
    EXPECT_EQ(s->bb.N56, 612);
    EXPECT_EQ(s->bb.N7, 36);
    EXPECT_EQ(s->bb.NBLK, 3);
    EXPECT_EQ(s->bb.NPER, 33);
    EXPECT_EQ(s->bb.GRDSTP(4), 120);
    EXPECT_EQ(s->bb.GRDOFF(1), 5);
    for (int e : {1, 8, 9, 33, 34, 66, 67, 99}) {
        EXPECT_EQ(s->lib.LIBBL7(e), 10 + e % 80) << e;
        EXPECT_EQ(s->lib.LIBBA7(e), 1000 + e) << e;
        EXPECT_EQ(s->lib.LIBTO7(e), 3 * e) << e;
    }
}

TEST(BackboneLibrary, FileErrors) {
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        int number;
    };
    testfixture::LibraryGrids grids;
    grids.steps[0] = 180;
    const std::vector<testfixture::LibraryEntry> four(4, {50, 1100, 900});
    const std::string full = testfixture::library_text(grids, 4, 2, four);
    const std::string head = lines_of(full)[0] + "\n";
    const Case cases[] = {
        {"missing file", "", rt::kFileNotFound},
        {"short file", full.substr(0, full.rfind("block 2") + 8), rt::kEndOfFile},
        {"letter in an entry", head + "x\n50 110 900 ab1100 900\nx\n", rt::kInputConversion},
        {"grid step 0", "         4  0180360360360360  0  0  0  0  0\n", rt::kInputConversion},
    };
    for (const Case& c : cases) {
        auto s = fresh();
        ScratchDir dir;
        testsupport::InDir in(dir);
        if (!c.text.empty()) dir.write("tstlib", c.text);
        s->bb.BBLIB = "tst";
        s->bb.GRDSTP(1) = 30;
        s->bb.GRDSTP(2) = 30;
        try {
            modelling::read_backbone_library(*s);
            ADD_FAILURE() << c.what;
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
        }
    }
}

// Entry fields read by the rules of every integer field: blanks inside a
// number and around it, signs before the digits, and a line cut short reads
// its missing fields as 0. The block's separator line is never read for
// entries.
TEST(BackboneLibrary, EntryFieldsReadByTheIntegerFieldRules) {
    auto s = fresh();
    ScratchDir dir;
    testsupport::InDir in(dir);
    // Two blocks ((eps) step 180) of nine entries: eight on the first line,
    // one on the second.
    const std::string text =
        std::string("        18 30180360360360360  0  0  0  0  0\n") + "block 1\n" +
        "12 34 5678\n" +                         // entry 1, then the line ends: 2-8 read 0
        "\n" +                                   // entry 9 on an empty line
        "block 2 1234567890\n" + " 1 2 3 4 5" +  // 10: blanks inside the numbers
        " 6-  7 +8 " +                           // 11: signs, blanks after a sign
        "9 -99 0   " +                           // 12: left-justified
        "5   1   2 " +                           // 13
        "    12  34" +                           // 14: a blank bond
        "-1-999-999" +                           // 15: negative values
        "          " +                           // 16: all blank
        "  7" + "\r\n" +                         // 17: cut by the line end
        "99 999  9\n";                           // 18
    dir.write("tstlib", text);
    s->bb.BBLIB = "tst";
    s->bb.GRDSTP(1) = 30;
    s->bb.GRDSTP(2) = 30;
    modelling::read_backbone_library(*s);
    ASSERT_EQ(s->bb.NBLK, 2);
    ASSERT_EQ(s->bb.NPER, 9);
    struct Expected {
        int e, bond, angle, torsion;
    };
    const Expected expected[] = {
        {1, 12, 34, 5678}, {2, 0, 0, 0},    {8, 0, 0, 0},     {9, 0, 0, 0},    {10, 1, 23, 45},
        {11, 6, -7, 8},    {12, 9, -99, 0}, {13, 5, 1, 2},    {14, 0, 12, 34}, {15, -1, -999, -999},
        {16, 0, 0, 0},     {17, 0, 7, 0},   {18, 99, 999, 9},
    };
    for (const Expected& x : expected) {
        EXPECT_EQ(s->lib.LIBBL7(x.e), x.bond) << x.e;
        EXPECT_EQ(s->lib.LIBBA7(x.e), x.angle) << x.e;
        EXPECT_EQ(s->lib.LIBTO7(x.e), x.torsion) << x.e;
    }
}

// A field that is no integer stops the reading with the input conversion
// error naming channel 3 and the library file, wherever it lies: in any of
// the three fields, on any line of any block.
TEST(BackboneLibrary, MalformedEntryFieldIsTheConversionErrorOfTheFile) {
    testfixture::LibraryGrids grids;
    grids.steps[0] = 180;
    std::vector<testfixture::LibraryEntry> entries;
    for (int e = 1; e <= 18; ++e) entries.push_back({20 + e, 1000 + e, 2000 + e});
    const std::string good = testfixture::library_text(grids, 18, 2, entries);
    // The lines: header, "block 1", 8 entries, 1 entry, "block 2", 8, 1.
    struct Case {
        const char* what;
        int line;    // 0-based line of the file
        int column;  // 0-based column where `with` replaces the text
        const char* with;
    };
    const Case cases[] = {
        {"letter in the first bond", 2, 1, "x"},         {"letter in an angle", 2, 13, "O"},
        {"sign after a digit in a torsion", 2, 79, "-"}, {"two signs", 3, 0, "+-"},
        {"point in an angle of block 2", 5, 24, "."},    {"letter in the last torsion", 6, 9, "l"},
        {"a tab in place of a blank", 2, 10, "\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = lines_of(good);
        const std::string with = c.with;
        ASSERT_GE(lines[c.line].size(), c.column + with.size());
        lines[c.line].replace(c.column, with.size(), with);
        std::string text;
        for (const std::string& l : lines) text += l + "\r\n";
        auto s = fresh();
        ScratchDir dir;
        testsupport::InDir in(dir);
        dir.write("tstlib", text);
        s->bb.BBLIB = "tst";
        s->bb.GRDSTP(1) = 30;
        s->bb.GRDSTP(2) = 30;
        try {
            modelling::read_backbone_library(*s);
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kInputConversion);
            EXPECT_EQ(e.line(), "severe (64): input conversion error, unit 3, file " +
                                    rt::full_path("tstlib"));
        }
    }
}

// The entries are read in byte parts of the file, each part taking the lines
// that start in it: whatever the size of the parts (one byte each, parts
// ending inside a line, on a line end, inside a CR LF, one part for the
// file), every entry reads what reading the lines one after the other gives,
// for a file of mixed line ends, short and empty lines, separator lines of
// any length, blanks and signs in the fields and a last line without its end.
TEST(BackboneLibrary, EntriesReadInPartsOfAnySize) {
    const int blocks = 3, per = 19;  // three lines of entries a block: 8, 8, 3
    std::vector<std::string> lines;
    std::vector<testfixture::LibraryEntry> expected(blocks * per + 1);
    int e = 0;
    for (int b = 0; b < blocks; ++b) {
        lines.push_back(b == 1 ? "" : "block " + std::string(b * 40, '-'));
        for (int l = 0; l < 3; ++l) {
            std::string text;
            const int count = l < 2 ? 8 : 3;
            for (int i = 0; i < count; ++i) {
                ++e;
                testfixture::LibraryEntry& x = expected[e];
                if (b == 2 && l == 0 && i >= 5) continue;  // the line cut after entry 5
                x = {e % 97, 10 * e - 300, 3600 - 7 * e};
                std::string entry = rt::fmt_I(x.bond, 2) + rt::fmt_I(x.angle, 4) +
                                    rt::fmt_I(x.torsion, 4);
                if (e % 5 == 0 && x.angle >= 100) {
                    entry[3] = ' ';  // a blank inside the angle: its digits close up
                    x.angle = std::stoi(entry.substr(2, 1) + entry.substr(4, 2));
                }
                text += entry;
            }
            if (b == 1 && l == 1) {
                text = "";  // an empty line: its entries read 0
                for (int i = 0; i < 8; ++i) expected[e - i] = {};
            }
            lines.push_back(text);
        }
    }
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i)
        body += lines[i] + (i + 1 == lines.size() ? "" : i % 3 == 0 ? "\r\n" : "\n");
    const std::string head = "        57 30120360360360360  0  0  0  0  0\n";
    ScratchDir dir;
    testsupport::InDir in(dir);
    dir.write("tstlib", head + body);
    for (const std::size_t part : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{9},
                                   std::size_t{41}, std::size_t{82}, std::size_t{83},
                                   std::size_t{400}, body.size(), std::size_t{1} << 18}) {
        SCOPED_TRACE(part);
        auto s = fresh();
        rt::InputFile file(nucleotide::LUSOL, "tstlib");
        file.next_line();
        modelling::read_library_entries(file, s->lib, blocks, per, part);
        for (int k = 1; k <= blocks * per; ++k) {
            EXPECT_EQ(s->lib.LIBBL7(k), expected[k].bond) << k;
            EXPECT_EQ(s->lib.LIBBA7(k), expected[k].angle) << k;
            EXPECT_EQ(s->lib.LIBTO7(k), expected[k].torsion) << k;
        }
        EXPECT_EQ(s->lib.LIBBL7(blocks * per + 1), 0);  // nothing past the last block
    }
}

// Full lines of eight entries are read at once when their fields hold digits
// after blanks only, and field by field otherwise: either way each field reads
// what the integer field rules give it, for random lines of digits with blanks
// anywhere in the fields, signs before the digits, and text past column 80.
TEST(BackboneLibrary, FullLinesReadAsTheFieldRulesReadTheirFields) {
    std::mt19937 rng(17);
    const int lines = 400, per = 8 * lines;
    std::string text = rt::fmt_I(per, 10) + " 30360360360360360  0  0  0  0  0\nblock\n";
    std::vector<std::string> fields;  // bond, angle, torsion of every entry
    for (int l = 0; l < lines; ++l) {
        std::string line;
        for (int i = 0; i < 8; ++i)
            for (const int w : {2, 4, 4}) {
                std::string f(static_cast<std::size_t>(w), ' ');
                // Lines 0, 4, 8... plain (read at once), 2, 6, 10... with
                // blanks among the digits of some fields, the others mixed.
                const int kind = l % 4 == 0   ? static_cast<int>(rng() % 2) * 3
                                 : l % 4 == 2 ? static_cast<int>(rng() % 2)
                                              : static_cast<int>(rng() % 4);
                const int first = static_cast<int>(rng() % w);
                for (int c = 0; c < w; ++c) {
                    const char digit = static_cast<char>('0' + rng() % 10);
                    // kind 0: right-justified digits; 1: blanks anywhere;
                    // 2: a sign before the digits; 3: all blank or all digits.
                    if (kind == 0)
                        f[c] = c >= first ? digit : ' ';
                    else if (kind == 1)
                        f[c] = rng() % 3 == 0 ? ' ' : digit;
                    else if (kind == 2)
                        f[c] = c == 0 ? (digit < '5' ? '-' : '+') : digit;
                    else
                        f[c] = l % 2 == 0 ? ' ' : digit;
                }
                fields.push_back(f);
                line += f;
            }
        if (l % 3 == 0) line += "tail";
        text += line + (l % 2 == 0 ? "\r\n" : "\n");
    }
    ScratchDir dir;
    testsupport::InDir in(dir);
    dir.write("tstlib", text);
    auto s = fresh();
    rt::InputFile file(nucleotide::LUSOL, "tstlib");
    file.next_line();
    modelling::read_library_entries(file, s->lib, 1, per);
    const rt::FieldOrigin where{3, "tstlib"};
    for (int e = 1; e <= per; ++e) {
        const std::size_t f = 3 * static_cast<std::size_t>(e - 1);
        EXPECT_EQ(s->lib.LIBBL7(e), rt::parse_I(fields[f], where)) << e << " '" << fields[f] << "'";
        EXPECT_EQ(s->lib.LIBBA7(e), rt::parse_I(fields[f + 1], where))
            << e << " '" << fields[f + 1] << "'";
        EXPECT_EQ(s->lib.LIBTO7(e), rt::parse_I(fields[f + 2], where))
            << e << " '" << fields[f + 2] << "'";
    }
}

// Read in parts, the error is the one of reading the lines in order: the
// first bad field before the end of the file or of the tables, an entry past
// the tables (after its bond is read), or the end of the file.
TEST(BackboneLibrary, ReadInPartsTheFirstErrorInTheFileStops) {
    // Two blocks of 16 entries (two lines each); entry e lies on line
    // 1 + (e - 1) / 16 * 3 + ((e - 1) % 16) / 8 + 1 of the body, at column
    // (e - 1) % 8 * 10.
    auto entry_at = [](std::vector<std::string>& lines, int e, int field, const char* with) {
        const int line = (e - 1) / 16 * 3 + ((e - 1) % 16) / 8 + 1;
        const int column = (e - 1) % 8 * 10 + (field == 0 ? 1 : field == 1 ? 5 : 9);
        lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] = *with;
    };
    std::vector<std::string> good;
    for (int b = 0; b < 2; ++b) {
        good.push_back("block");
        for (int l = 0; l < 2; ++l) {
            std::string text;
            for (int i = 0; i < 8; ++i) text += "12 345 678";
            good.push_back(text);
        }
    }
    struct Case {
        const char* what;
        int capacity;  // of the entry tables
        int bad_entry, bad_field;  // 0: none
        bool cut;                  // the last line missing
        int number;
    };
    const Case cases[] = {
        {"all good", 40, 0, 0, false, 0},
        {"end of the file", 40, 0, 0, true, rt::kEndOfFile},
        {"bad field before the end of the file", 40, 20, 1, true, rt::kInputConversion},
        {"bad field in the last entry", 40, 32, 2, false, rt::kInputConversion},
        {"entry past the tables", 20, 0, 0, false, rt::kBoundsExceeded},
        {"entry past the tables before the end of the file", 20, 0, 0, true,
         rt::kBoundsExceeded},
        {"bad field past the tables", 20, 25, 0, false, rt::kBoundsExceeded},
        {"bad field before the tables end", 20, 9, 2, false, rt::kInputConversion},
        {"bad bond of the first entry past the tables", 20, 21, 0, false, rt::kInputConversion},
        {"bad angle of the first entry past the tables", 20, 21, 1, false, rt::kBoundsExceeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = good;
        if (c.bad_entry > 0) entry_at(lines, c.bad_entry, c.bad_field, "x");
        if (c.cut) lines.pop_back();
        std::string text = "        32 30180360360360360  0  0  0  0  0\n";
        for (const std::string& l : lines) text += l + "\n";
        ScratchDir dir;
        testsupport::InDir in(dir);
        dir.write("tstlib", text);
        for (const std::size_t part : {std::size_t{1}, std::size_t{7}, std::size_t{81},
                                       std::size_t{1} << 18}) {
            SCOPED_TRACE(part);
            auto s = fresh();
            s->lib.LIBBL7 = rt::Table<std::int16_t>(c.capacity);
            s->lib.LIBBA7 = rt::Table<std::int16_t>(c.capacity);
            s->lib.LIBTO7 = rt::Table<std::int16_t>(c.capacity);
            rt::InputFile file(nucleotide::LUSOL, "tstlib");
            file.next_line();
            int number = 0;
            try {
                modelling::read_library_entries(file, s->lib, 2, 16, part);
            } catch (const rt::FatalError& e) {
                number = e.number();
                if (number != rt::kBoundsExceeded) {
                    EXPECT_EQ(e.line().substr(e.line().find(", unit")),
                              ", unit 3, file " + rt::full_path("tstlib"));
                }
            }
            EXPECT_EQ(number, c.number);
            if (c.number == 0) {
                EXPECT_EQ(s->lib.LIBBL7(32), 12);
                EXPECT_EQ(s->lib.LIBBA7(32), 345);
                EXPECT_EQ(s->lib.LIBTO7(32), 678);
            }
        }
    }
}

// An entry places the next ring oxygen, through GTLIB7 and the frame, where
// the full nucleotide built with the entry's torsions puts its O1' (within
// the tenths of the file).
TEST(BackboneLibrary, MeasuredEntriesPlaceTheNextRingOxygen) {
    testfixture::LibraryGrids grids;
    grids.v2_step = 30;
    grids.steps[0] = 120;
    grids.steps[3] = 180;
    grids.offsets[0] = 42;
    grids.offsets[1] = 265;
    grids.offsets[2] = 313;
    grids.offsets[3] = 34;
    grids.offsets[4] = 279;
    const std::vector<testfixture::LibraryEntry> entries = testfixture::measured_entries(grids);
    ASSERT_EQ(entries.size(), 6u);
    auto s = fresh();
    auto& f = s->frame;
    s->bb.GRDSTP(3) = 30;
    for (int k = 0; k < 5; ++k) {
        s->bb.GRDSTP(4 + k) = grids.steps[k];
        s->bb.GRDOFF(1 + k) = grids.offsets[k];
    }
    for (int e = 1; e <= 6; ++e) {
        s->lib.LIBBL7(e) = entries[e - 1].bond;
        s->lib.LIBBA7(e) = entries[e - 1].angle;
        s->lib.LIBTO7(e) = entries[e - 1].torsion;
    }
    for (int e = 1; e <= 6; ++e)
        for (int a : {1, 4, 9}) {
            nucleotide::BBFRAM(*s);
            f.set_xyz(1, 0.0f, 0.0f, 0.0f);
            f.set_xyz(2, 1.4f, 0.0f, 0.0f);
            f.set_xyz(3, 2.0f, 1.2f, 0.0f);
            f.FRMBA(4) = 126.0f;
            f.FRMTOR(4) = 180.0f;
            f.FRMTOR(5) = 320.0f;
            f.FRMTOR(6) = 140.0f;
            s->sol.CURV2(1) = a;
            s->sol.CURBB(1) = e;
            nucleotide::GT712T(*s, 0, 1);
            f.COORD(4, 12);
            const float o1[] = {f.xyz(12, 1), f.xyz(12, 2), f.xyz(12, 3)};
            nucleotide::GTLIB7(*s, e, static_cast<float>((a - 1) * 30) - 180.0f);
            f.COORD(5, 7);
            float d = 0.0f;
            geometry::DISTIJ(o1[0], f.xyz(7, 1), o1[1], f.xyz(7, 2), o1[2], f.xyz(7, 3), d);
            EXPECT_LT(d, 0.08f) << e << "," << a;
        }
}

TEST(BackboneLibrary, NameKeepsTheBlanksOfTheLibraryLetters) {
    auto s = fresh();
    s->bb.BBLIB = "ab ";
    EXPECT_EQ(modelling::library_file_name(*s), "ab lib");
}

// A single base pair's worth of structure: residue r's base anchors (a
// pyrimidine: C5, C6, N1) in the plane z = 0, stacked 3.4 apart along z.
void add_pyrimidine(ModellingState& s, int r, float z) {
    auto& a = s.atoms;
    const char* names[] = {" N1 ", " C6 ", " C5 "};
    const float xy[3][2] = {{0.0f, 0.0f}, {-0.7f, 1.2f}, {-0.1f, 2.4f}};
    a.RESFST(r) = a.NATOM + 1;
    for (int i = 0; i < 3; ++i) {
        a.NATOM += 1;
        a.STRNAM(a.NATOM) = names[i];
        a.STRRES(a.NATOM) = "THY ";
        a.ATMRES(a.NATOM) = r;
        a.STRXYZ(a.NATOM, 1) = xy[i][0];
        a.STRXYZ(a.NATOM, 2) = xy[i][1];
        a.STRXYZ(a.NATOM, 3) = z;
    }
    a.RESLST(r) = a.NATOM;
    a.NRES = r;
    s.seq.SEQLET(r) = "T";
}

TEST(ResidueSetup, ResetAndTheC1PrimeAtomAppended) {
    auto s = fresh();
    add_pyrimidine(*s, 1, 0.0f);
    add_pyrimidine(*s, 2, 3.4f);
    s->run.FIRST = 1;
    s->run.LAST = 2;
    modelling::start_strand_loop(*s);
    EXPECT_EQ(s->atoms.NATOMSEQ, 6);
    EXPECT_FLOAT_EQ(s->frame.FRMTOR(4), 180.0f);
    s->rl.RLXSG = 0;
    s->bb.CLD = 1.5f;
    s->rl.SGSTEP = 4;
    s->sol.SOLLNK(1, 1) = 9;
    s->seq.STDBB(1) = 1;
    modelling::residue_setup(*s, 1);
    EXPECT_EQ(s->rl.RLXSG, 1);  // the strand's first step
    EXPECT_FLOAT_EQ(s->bb.CLD, 2.0f);
    EXPECT_EQ(s->rl.SGSTEP, 1);
    EXPECT_EQ(s->sol.SOLLNK(1, 1), 0);
    EXPECT_EQ(s->seq.STDBB(1), 0);
    ASSERT_EQ(s->atoms.NATOM, 7);
    // C1' on N1 at 1.49, in the base plane.
    const float dx = s->atoms.STRXYZ(7, 1), dy = s->atoms.STRXYZ(7, 2);
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 1.49f, 1e-4f);
    EXPECT_NEAR(s->atoms.STRXYZ(7, 3), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(s->builder.GLYVEC(1), 0.0f);  // the glycosidic N1
    s->rl.RLXSG = 0;
    modelling::residue_setup(*s, 2);
    EXPECT_EQ(s->rl.RLXSG, 0);  // kept after the first step
    EXPECT_EQ(s->atoms.NATOM, 8);
    EXPECT_NEAR(s->atoms.STRXYZ(8, 3), 3.4f, 1e-5f);
    modelling::residue_setup(*s, 3);  // P = LAST + 1 places nothing
    EXPECT_EQ(s->atoms.NATOM, 8);
}

TEST(StandardResidues, StrandStartAndRunsFormTracts) {
    // Kinds 1 1 4 4 at residues 1-4 of a strand: residue 1 ends its step at
    // once; 2, 3 and 4 follow a standard residue and form one repeat tract.
    auto s = fresh();
    for (int r = 1; r <= 4; ++r) add_pyrimidine(*s, r, 3.4f * static_cast<float>(r - 1));
    s->seq.BASKND(1) = 1;
    s->seq.BASKND(2) = 1;
    s->seq.BASKND(3) = 4;
    s->seq.BASKND(4) = 4;
    s->run.FIRST = 1;
    s->run.LAST = 4;
    s->rl.STRAND = 1;
    s->rl.TRKOPN(1) = 1;  // left from an earlier structure
    modelling::start_strand_loop(*s);
    Job j("");
    for (int P = 1; P <= 5; ++P) {
        modelling::residue_setup(*s, P);
        if (P == 1) continue;
        EXPECT_TRUE(modelling::standard_residue(*s, j.job, P)) << P;
        EXPECT_EQ(s->rl.RLXSG, 0);
    }
    EXPECT_EQ(s->trk.STRTRK(1), 1);
    EXPECT_EQ(s->trk.TRKFST(1), 1);
    EXPECT_EQ(s->trk.TRKLST(1), 4);
    EXPECT_EQ(s->rl.TRKOPN(1), 0);
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(s->seq.STDBB(r), 1);
        EXPECT_EQ(s->sol.SOLCNT(r), 1);
        EXPECT_EQ(s->rl.TRKSOL(r, 1), 1);
        EXPECT_FLOAT_EQ(s->sol.SOLSCR(r, 1), 0.0f);
        const int code = r <= 2 ? -1 : -4;
        EXPECT_EQ(s->sol.SOLSUG(r, 1), code);
        EXPECT_EQ(s->sol.SOLV2(r, 1), code);
        EXPECT_EQ(s->sol.SOLLIB(r, 1), code);
        EXPECT_EQ(s->sol.SOLLNK(r, 1), r == 1 ? 0 : 1);
    }
    const std::vector<std::string> expected = {
        "Base   1:  B-DNA backbone", "Base   2:  B-DNA backbone", "Base   3:  A-DNA backbone",
        "Base   4:  A-DNA backbone"};
    EXPECT_EQ(j.listed(), expected);
}

TEST(BackboneSetup, GivenStructureReadsNothingFurther) {
    auto s = fresh();
    std::string line2 = kLine2Read;
    line2.replace(37, 2, " 1");  // FLGIVN
    Job j(kLine1 + "\n" + line2 + "\n");
    s->run.ISTRUC = 1;
    s->atoms.NSTRND = 1;
    s->atoms.STRLEN(1) = 2;
    modelling::backbone_setup(*s, j.job);
    EXPECT_EQ(s->bb.FLGIVN, 1);
    const std::vector<std::string> listed = j.listed();
    ASSERT_EQ(listed.size(), 4u);  // no summary, no library
    EXPECT_EQ(listed[1], "Backbone Input:");
}

}  // namespace
