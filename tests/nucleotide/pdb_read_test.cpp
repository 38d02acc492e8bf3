// The atom pass over PDB input: base atoms and their names, the input backbone
// atoms, RNA marks, the hydrogen completion of FLPDB 1 and the read errors.
#include "nucleotide/pdb_read.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nucleotide/bases.h"
#include "nucleotide/saved_state.h"
#include "nucleotide/sequence_pass.h"
#include "runtime/fatal.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using rt::Text4;
using testsupport::InDir;
using testsupport::ScratchDir;

struct Point {
    double x = 0, y = 0, z = 0;
};

// One atom record: "ATOM  ", serial I5, 1X, name A4, 1X, residue A3, 1X, chain A1,
// residue number I4, 4X, x y z in 3F8.3.
std::string record(const std::string& name4, const std::string& res3, int resno, Point p,
                   const std::string& head = "ATOM  ") {
    return head + rt::fmt_I(1, 5) + " " + name4 + " " + res3 + " A" + rt::fmt_I(resno, 4) + "    " +
           rt::fmt_F(p.x, 8, 3) + rt::fmt_F(p.y, 8, 3) + rt::fmt_F(p.z, 8, 3);
}

// An atom of a built base: name and coordinates.
struct Atom {
    std::string name;
    Point at;
};

// The base of a letter as the base builders make it, moved by `shift` along z.
std::vector<Atom> ideal_base(char letter, double shift) {
    auto st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    nucleotide::SETCOO(s, 1);
    nucleotide::build_base(s, letter, 1, 1, 30);
    const int last = s.atoms.NATOM;
    s.frame.COORD(4, last);
    std::vector<Atom> out;
    for (int p = 4; p <= last; ++p) {
        // Through the file's three decimals, as a reader meets them.
        auto r = [](float v) { return std::round(v * 1000.0) / 1000.0; };
        out.push_back({s.atoms.STRNAM(p - 3).str(),
                       {r(s.frame.xyz(p, 1)), r(s.frame.xyz(p, 2)), r(s.frame.xyz(p, 3) + shift)}});
    }
    return out;
}

bool is_hydrogen(const std::string& name) {
    return name.find('H') != std::string::npos;
}

// The sugar-phosphate atoms every test residue carries (name, offset).
const std::vector<std::string> kBackbone = {" P  ", " OP1", " OP2", " O5'", " C5'", " C4'",
                                            " O4'", " C3'", " O3'", " C2'", " C1'"};

// Records of one nucleotide: its backbone atoms, then its base atoms (heavy atoms
// only unless `hydrogens`), with names of the file replaced by `rename`.
std::vector<std::string> nucleotide_records(const std::string& res3, int resno, char letter,
                                            double shift, bool hydrogens,
                                            const std::map<std::string, std::string>& rename = {},
                                            const std::vector<std::string>& backbone = kBackbone) {
    std::vector<std::string> lines;
    double k = 0;
    for (const std::string& b : backbone)
        lines.push_back(record(b, res3, resno, {20 + k++, 1, shift}));
    for (const Atom& a : ideal_base(letter, shift)) {
        if (!hydrogens && is_hydrogen(a.name)) continue;
        const auto r = rename.find(a.name);
        lines.push_back(record(r == rename.end() ? a.name : r->second, res3, resno, a.at));
    }
    return lines;
}

std::string text_of(const std::vector<std::vector<std::string>>& parts) {
    std::string text;
    for (const auto& part : parts) {
        for (const std::string& l : part) text += l + "\r\n";
    }
    return text;
}

class PdbRead : public ::testing::Test {
  protected:
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    ScratchDir dir;
    int nbasat = -1;

    // The sequence pass and the caller's residue layout, then the atom pass.
    void read(const std::string& text, int flpdb, int nstrnd = 2) {
        dir.write("in.pdb", text);
        InDir in(dir);
        s.atoms.NSTRND = nstrnd;
        nucleotide::GTSQPD(s, "in.pdb", flpdb);
        auto& a = s.atoms;
        a.RESFST(1) = 1;
        a.NATOMSEQ = 0;
        int r = 0;
        for (int c = 1; c <= a.NSTRND; ++c) {
            for (int k = 1; k <= a.STRLEN(c); ++k) {
                ++r;
                if (r > 1) a.RESFST(r) = a.RESLST(r - 1) + 1;
                nucleotide::ATMTOT(s, r, flpdb, a.NATOMSEQ);
                a.RESLST(r) = a.NATOMSEQ;
            }
        }
        a.NRES = r;
        nucleotide::GETPDB(s, flpdb, nbasat, "in.pdb" + std::string(26, ' '));
    }
    // The atom pass alone on a layout of the given base-atom counts per residue.
    void read_on_layout(const std::string& text, int flpdb, const std::vector<int>& counts) {
        dir.write("in.pdb", text);
        InDir in(dir);
        auto& a = s.atoms;
        int last = 0, r = 0;
        for (int n : counts) {
            ++r;
            a.RESFST(r) = last + 1;
            last += n;
            a.RESLST(r) = last;
        }
        a.NRES = r;
        nucleotide::GETPDB(s, flpdb, nbasat, "in.pdb");
    }
    std::vector<std::string> names(int first, int last) const {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back(s.atoms.STRNAM(i).str());
        return out;
    }
    Point at(int i) const {
        return {s.atoms.STRXYZ(i, 1), s.atoms.STRXYZ(i, 2), s.atoms.STRXYZ(i, 3)};
    }
    int error_of(const std::string& text, int flpdb) {
        try {
            read(text, flpdb);
        } catch (const rt::FatalError& e) {
            last_error = e.line();
            return e.number();
        }
        return 0;
    }
    std::string last_error;
};

double distance(const Point& a, const Point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The residues of the duplex test: file name, letter, residue name kept, and the
// hydrogens the completion adds in its order.
struct ResidueCase {
    const char* res3;
    char letter;
    const char* residue;
    std::vector<std::string> added;
};

const std::vector<ResidueCase> kDuplex = {
    {" DA", 'A', "ADE ", {" H2 ", " H61", " H62", " H8 "}},
    {" DC", 'C', "CYT ", {" H5 ", " H6 ", " H41", " H42"}},
    {" DG", 'G', "GUA ", {" H1 ", " H21", " H22", " H8 "}},
    {" DT", 'T', "THY ", {" H3 ", " H71", " H72", " H73", " H6 "}},
};

TEST_F(PdbRead, HeavyAtomDuplexGainsItsBaseHydrogensBehindEachBase) {
    // Two strands of two residues, each closed by TER; the thymine's methyl carbon
    // is named " C5M" as older files do.
    std::vector<std::vector<std::string>> parts = {{"HEADER    DNA", "REMARK   1 made by hand"}};
    for (int r = 0; r < 4; ++r) {
        const ResidueCase& c = kDuplex[r];
        parts.push_back(
            nucleotide_records(c.res3, r + 1, c.letter, 10.0 * r, false, {{" C7 ", " C5M"}}));
        if (r == 1 || r == 3) parts.push_back({"TER"});
    }
    parts.push_back({"END"});
    read(text_of(parts), 1);

    int expect_first = 1;
    for (int r = 0; r < 4; ++r) {
        const ResidueCase& c = kDuplex[r];
        SCOPED_TRACE(c.res3);
        std::vector<Atom> built = ideal_base(c.letter, 10.0 * r);
        std::vector<std::string> heavy;
        for (const Atom& a : built) {
            if (!is_hydrogen(a.name)) heavy.push_back(a.name);
        }
        const int n = static_cast<int>(heavy.size() + c.added.size());
        EXPECT_EQ(s.atoms.RESFST(r + 1), expect_first);
        EXPECT_EQ(s.atoms.RESLST(r + 1), expect_first + n - 1);
        std::vector<std::string> want = heavy;
        want.insert(want.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(names(expect_first, expect_first + n - 1), want);
        for (int i = expect_first; i < expect_first + n; ++i) {
            EXPECT_EQ(s.atoms.STRRES(i).str(), c.residue) << i;
        }
        // Every added hydrogen where the builder puts it on the same heavy atoms.
        for (int k = 0; k < static_cast<int>(c.added.size()); ++k) {
            const int i = expect_first + static_cast<int>(heavy.size()) + k;
            for (const Atom& a : built) {
                if (a.name == c.added[k]) {
                    EXPECT_LT(distance(at(i), a.at), 0.005) << a.name;
                }
            }
        }
        expect_first += n;
    }
    EXPECT_EQ(nbasat, expect_first - 1);
    EXPECT_EQ(nbasat, 10 + 4 + 8 + 4 + 11 + 4 + 9 + 5);

    // The backbone atoms in file order with their residue count R.
    ASSERT_EQ(s.inp.NINP, 44);
    const std::vector<std::string> bb = {" P  ", " OA ", " OB ", " O5'", " C5'", " C4'",
                                         " O4'", " C3'", " O3'", " C2'", " C1'"};
    for (int k = 1; k <= 44; ++k) {
        EXPECT_EQ(s.inp.INPNAM(k).str(), bb[(k - 1) % 11]) << k;
        EXPECT_EQ(s.inp.INPRNO(k), (k - 1) / 11 + 1) << k;
        EXPECT_EQ(s.inp.INPRES(k).str(), std::string(kDuplex[(k - 1) / 11].res3) + " ") << k;
    }
    EXPECT_FLOAT_EQ(s.inp.INPX(12), 20.0f);
    EXPECT_FLOAT_EQ(s.inp.INPZ(12), 10.0f);
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(s.inp.RESRNA(r), 0);
}

TEST_F(PdbRead, BaseHydrogensOfTheFileAreKeptOrDroppedByTheMode) {
    // An adenine with its hydrogens, the amino hydrogens in the older "1H6 " form,
    // and a sugar hydrogen " H1'".
    std::vector<std::string> lines = nucleotide_records(
        " DA", 1, 'A', 0.0, true, {{" H61", "1H6 "}, {" H62", "2H6 "}}, {" C1'", " H1'"});
    const std::vector<std::string> all = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ", " C6 ", " N7 ",
                                          " C8 ", " N9 ", " H2 ", " N6 ", " H61", " H62", " H8 "};
    const std::vector<std::string> heavy = {" N1 ", " C2 ", " N3 ", " C4 ", " C5 ",
                                            " C6 ", " N7 ", " C8 ", " N9 ", " N6 "};
    for (int flpdb : {2, 3, 4}) {
        SCOPED_TRACE(flpdb);
        // The same state for every mode: each read sets its tables afresh. The
        // layout holds what the mode keeps (FLPDB 3 keeps the file's atoms as
        // they are, more than the heavy-atom layout of the letter).
        const std::vector<std::string>& want = flpdb == 4 ? heavy : all;
        read_on_layout(text_of({lines}), flpdb, {static_cast<int>(want.size())});
        EXPECT_EQ(nbasat, static_cast<int>(want.size()));
        EXPECT_EQ(names(1, nbasat), want);
        ASSERT_EQ(s.inp.NINP, 2);
        EXPECT_EQ(s.inp.INPNAM(2).str(), " H1'");
    }
}

TEST_F(PdbRead, StarNamesRnaMarksAndBlankNames) {
    // Residue 1: an RNA uracil with "*" names, with a record of blank atom name
    // (and another residue) inside it that opens nothing; residue 2: a DNA
    // adenine whose number is written "   2" and " 2  ", the integer 2 both
    // times; residue 3 marks RNA by "O2' " in the other column form.
    std::vector<std::string> lines = {
        record(" P  ", "  U", 1, {1, 1, 1}),
        record(" O1P", "  U", 1, {1, 1, 2}),
        record(" O2P", "  U", 1, {1, 1, 3}),
        record(" O4*", "  U", 1, {1, 1, 4}),
        record(" O2*", "  U", 1, {1, 1, 5}),
        record(" C1*", "  U", 1, {1, 1, 6}),
        record(" N1 ", "  U", 1, {1, 1, 7}),
        record("    ", " DA", 9, {9, 9, 9}),
        record(" C5'", "  U", 1, {1, 1, 8}),
        record(" OP1", " DA", 2, {2, 2, 1}),
        std::string("ATOM      1  O4'  DA A 2  ") + "    " + "   2.000   2.000   2.000",
        record("O2' ", "ADE", 3, {3, 3, 3}),
        record(" HO2", "ADE", 3, {3, 3, 4}),
    };
    read_on_layout(text_of({lines}), 3, {1, 0, 1});
    const std::vector<std::string> bb = {" P  ", " OA ", " OB ", " O4'", " O2'",
                                         " C1'", " C5'", " OA ", " O4'", "O2' "};
    ASSERT_EQ(s.inp.NINP, static_cast<int>(bb.size()));
    for (int k = 1; k <= s.inp.NINP; ++k) EXPECT_EQ(s.inp.INPNAM(k).str(), bb[k - 1]) << k;
    const std::vector<int> rno = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3};
    for (int k = 1; k <= s.inp.NINP; ++k) EXPECT_EQ(s.inp.INPRNO(k), rno[k - 1]) << k;
    EXPECT_EQ(s.inp.RESRNA(1), 1);
    EXPECT_EQ(s.inp.RESRNA(2), 0);
    EXPECT_EQ(s.inp.RESRNA(3), 1);
    // Base atoms: the uracil's N1 and the adenine's HO2 (no backbone name).
    EXPECT_EQ(nbasat, 2);
    EXPECT_EQ(names(1, 2), (std::vector<std::string>{" N1 ", " HO2"}));
    EXPECT_EQ(s.atoms.STRRES(1).str(), "URA ");
    EXPECT_EQ(s.atoms.STRRES(2).str(), "ADE ");
}

TEST_F(PdbRead, ResidueNamesOfBaseAtoms) {
    const struct {
        const char* file;
        const char* kept;
    } table[] = {
        {"DA5", "ADE "}, {" A5", "ADE "}, {"A3 ", "ADE "}, {"RA ", "ADE "}, {" A ", "NSB "},
        {"  G", "GUA "}, {"DG3", "GUA "}, {" G ", "NSB "}, {"THY", "THY "}, {"RT ", "NSB "},
        {"RT3", "NSB "}, {" T ", "NSB "}, {" DC", "CYT "}, {"RC5", "CYT "}, {"  U", "URA "},
        {"U  ", "URA "}, {" U ", "NSB "}, {"DU ", "NSB "}, {" DU", "NSB "}, {"DU3", "NSB "},
        {"INO", "INO "}, {"2AP", "2AP "}, {"7DG", "7DG "}, {"7DA", "7DA "}, {"3HC", "3HC "},
        {"5MC", "5MC "}, {"5CM", "5MC "}, {"5BC", "5BC "}, {"ZEB", "ZEB "}, {"ZOH", "ZOH "},
        {"ZBS", "ZBS "}, {"HOH", "NSB "}, {"   ", "NSB "},
    };
    for (const auto& t : table) {
        EXPECT_EQ(nucleotide::base_residue_name(t.file).str(), t.kept) << "[" << t.file << "]";
    }
}

TEST_F(PdbRead, AResidueWithoutCompletionIsStoredAndTheNextIsCompleted) {
    // A ZEB base (heavy atoms of the 'Z' builder), then an adenine.
    std::vector<std::vector<std::string>> parts = {nucleotide_records("ZEB", 1, 'Z', 0.0, false),
                                                   nucleotide_records(" DA", 2, 'A', 10.0, false),
                                                   {"TER"}};
    read(text_of(parts), 1, 1);
    EXPECT_EQ(s.atoms.RESLST(1), 7);
    EXPECT_EQ(s.atoms.STRRES(7).str(), "ZEB ");
    EXPECT_EQ(s.atoms.RESFST(2), 8);
    EXPECT_EQ(s.atoms.RESLST(2), 7 + 14);
    EXPECT_EQ(names(18, 21), (std::vector<std::string>{" H2 ", " H61", " H62", " H8 "}));
    EXPECT_EQ(nbasat, 21);
}

TEST_F(PdbRead, HydrogensThatReferToAMissingHeavyAtomAreNotAdded) {
    // An adenine named " A5" (its atoms are counted from the file) without its C8,
    // after an adenine whose C8 would otherwise stand in for it.
    std::vector<std::string> second;
    for (const std::string& l : nucleotide_records(" A5", 2, 'A', 10.0, false)) {
        if (l.substr(12, 4) != " C8 ") second.push_back(l);
    }
    read(text_of({nucleotide_records(" DA", 1, 'A', 0.0, false), second, {"TER"}}), 1, 1);
    EXPECT_EQ(s.atoms.RESLST(1), 14);
    EXPECT_EQ(s.atoms.RESFST(2), 15);
    EXPECT_EQ(s.atoms.RESLST(2), 14 + 9 + 3);
    EXPECT_EQ(names(24, 26), (std::vector<std::string>{" H2 ", " H61", " H62"}));
    EXPECT_EQ(nbasat, 26);
}

TEST_F(PdbRead, AResidueWithoutBaseAtomsDoesNotStopTheCompletion) {
    // An abasic residue (sugar and phosphate only) between two adenines.
    std::vector<std::vector<std::string>> parts = {
        nucleotide_records(" DA", 1, 'A', 0.0, false),
        {record(" P  ", "ABS", 2, {5, 5, 5}), record(" C1'", "ABS", 2, {5, 5, 6})},
        nucleotide_records(" DA", 3, 'A', 20.0, false),
        {"TER"}};
    read(text_of(parts), 1, 1);
    EXPECT_EQ(s.atoms.NRES, 3);
    EXPECT_EQ(s.atoms.RESFST(2), 15);
    EXPECT_EQ(s.atoms.RESLST(2), 14);
    EXPECT_EQ(s.atoms.RESFST(3), 15);
    EXPECT_EQ(s.atoms.RESLST(3), 28);
    EXPECT_EQ(names(25, 28), (std::vector<std::string>{" H2 ", " H61", " H62", " H8 "}));
    EXPECT_EQ(nbasat, 28);
}

TEST_F(PdbRead, IonsAndLigandsArePassedOver) {
    // An ion between two adenines and a ligand after the TER: the atoms read
    // are those of the two adenines alone, in their laid-out ranges.
    const std::vector<std::string> ion = {record("MG  ", " MG", 101, {1, 2, 3}, "HETATM")};
    const std::vector<std::string> ligand = {record(" C1 ", "LIG", 102, {4, 5, 6}, "HETATM"),
                                             record(" N1 ", "LIG", 102, {4, 5, 7}, "HETATM")};
    for (int flpdb : {1, 3}) {
        SCOPED_TRACE(flpdb);
        read(text_of({nucleotide_records(" DA", 1, 'A', 0.0, false),
                      {"TER"},
                      nucleotide_records(" DA", 2, 'A', 10.0, false),
                      {"TER"}}),
             flpdb);
        const int plain = nbasat;
        std::vector<std::string> plain_names = names(1, plain);
        std::vector<Point> plain_at;
        for (int i = 1; i <= plain; ++i) plain_at.push_back(at(i));
        const int plain_backbone = s.inp.NINP;

        read(text_of({nucleotide_records(" DA", 1, 'A', 0.0, false),
                      ion,
                      {"TER"},
                      nucleotide_records(" DA", 2, 'A', 10.0, false),
                      {"TER"},
                      ligand}),
             flpdb);
        EXPECT_EQ(s.atoms.NRES, 2);
        EXPECT_EQ(nbasat, plain);
        EXPECT_EQ(names(1, nbasat), plain_names);
        for (int i = 1; i <= nbasat && i <= plain; ++i)
            EXPECT_EQ(distance(at(i), plain_at[static_cast<size_t>(i - 1)]), 0.0) << i;
        EXPECT_EQ(s.inp.NINP, plain_backbone);
        EXPECT_EQ(s.inp.INPRNO(s.inp.NINP), 2);
    }
}

TEST_F(PdbRead, OnlyTheFirstModelOfAnEnsembleIsRead) {
    // The later models are not read at all: a record there that could not be
    // read ends nothing.
    const std::vector<std::string> first = nucleotide_records(" DA", 1, 'A', 0.0, false);
    const std::vector<std::string> later = nucleotide_records(" DA", 1, 'A', 5.0, false);
    read(text_of({{"MODEL        1"},
                  first,
                  {"TER", "ENDMDL", "MODEL        2"},
                  later,
                  {"TER", "REMARK   2 RESOLUTION. NOT APPLICABLE XYZ", "ENDMDL", "END"}}),
         3, 1);
    EXPECT_EQ(s.atoms.NRES, 1);
    EXPECT_EQ(nbasat, 10);
    EXPECT_EQ(s.inp.NINP, 11);
    EXPECT_EQ(s.inp.INPRNO(11), 1);
    for (int i = 1; i <= nbasat; ++i) EXPECT_LT(std::fabs(at(i).z), 4.0) << i;
}

TEST_F(PdbRead, ABaseWithoutItsAnchorAtomsIsRefused) {
    // The base atoms in the count of the layout, but one of the three atoms a
    // base is anchored on (purine N7 C8 N9, pyrimidine C5 C6 N1) under another
    // name: error 64 on the file, in every mode. The same names in a residue
    // the readers do not know are kept.
    const struct {
        const char* label;
        const char* res3;
        char letter;
        std::map<std::string, std::string> rename;
        int error;
    } cases[] = {
        {"adenine, lower-case N9", " DA", 'A', {{" N9 ", " n9 "}}, rt::kInputConversion},
        {"adenine, C8 as C8A", " DA", 'A', {{" C8 ", " C8A"}}, rt::kInputConversion},
        {"thymine, lower-case C5 and C6",
         " DT",
         'T',
         {{" C5 ", " c5 "}, {" C6 ", " c6 "}},
         rt::kInputConversion},
        {"cytosine, N1 as N1A", " DC", 'C', {{" N1 ", " N1A"}}, rt::kInputConversion},
        {"an unknown residue, lower-case names", "XYZ", 'A', {{" N9 ", " n9 "}}, 0},
        {"adenine as it is", " DA", 'A', {}, 0},
    };
    for (const auto& c : cases) {
        for (int flpdb : {1, 3}) {
            SCOPED_TRACE(std::string(c.label) + " FLPDB " + std::to_string(flpdb));
            const int e =
                error_of(text_of({nucleotide_records(" DG", 1, 'G', 0.0, false),
                                  nucleotide_records(c.res3, 2, c.letter, 10.0, false, c.rename),
                                  {"TER"}}),
                         flpdb);
            EXPECT_EQ(e, c.error) << last_error;
            if (e != 0) {
                EXPECT_NE(last_error.find("unit 3"), std::string::npos) << last_error;
                EXPECT_NE(last_error.find("in.pdb"), std::string::npos) << last_error;
            }
        }
    }
}

TEST_F(PdbRead, HeaderLinesArePassedOverAndLaterRecordsMustRead) {
    const std::string remark = "REMARK   2 RESOLUTION. NOT APPLICABLE XYZ";
    ASSERT_NE(rt::valid_I(remark.substr(22, 4)), true) << "letters in columns 23-26";
    const std::vector<std::string> atoms = nucleotide_records(" DA", 1, 'A', 0.0, false);
    // Before the first atom record: passed over.
    EXPECT_EQ(error_of(text_of({{remark, remark}, atoms}), 3), 0) << last_error;
    EXPECT_EQ(nbasat, 10);
    // After it: the read error of the file's channel.
    EXPECT_EQ(error_of(text_of({atoms, {remark}}), 3), rt::kInputConversion);
    EXPECT_NE(last_error.find("unit 3"), std::string::npos) << last_error;
    EXPECT_NE(last_error.find("in.pdb"), std::string::npos) << last_error;
    // A TER record with its serial and residue, and END, read as numbers.
    EXPECT_EQ(error_of(text_of({atoms, {"TER      11       DA A   1", "END"}}), 3), 0);
}

TEST_F(PdbRead, AnAtomRecordCutBeforeItsZFieldIsRefused) {
    // Cut at column 40 (x read, y and z would read as 0) or 53 (one digit of z
    // lost): error 64 on the file. A water cut alike is passed over as before.
    std::vector<std::string> atoms = nucleotide_records(" DA", 1, 'A', 0.0, false);
    const std::string whole = atoms.back();
    ASSERT_EQ(whole.size(), 54u);
    for (std::size_t width : {40u, 53u}) {
        SCOPED_TRACE(width);
        atoms.back() = whole.substr(0, width);
        EXPECT_EQ(error_of(text_of({atoms, {"TER"}}), 3), rt::kInputConversion);
        EXPECT_NE(last_error.find("unit 3"), std::string::npos) << last_error;
    }
    atoms.back() = whole;
    const std::string water = record(" O  ", "HOH", 201, {1, 2, 3}, "HETATM").substr(0, 40);
    EXPECT_EQ(error_of(text_of({atoms, {"TER", water}}), 3), 0) << last_error;
}

TEST_F(PdbRead, FilesThatCannotBeRead) {
    // Without any atom record: the end of the file during the header pass.
    EXPECT_EQ(error_of("HEADER\r\nREMARK\r\nEND\r\n", 2), rt::kEndOfFile);
    EXPECT_NE(last_error.find("unit 3"), std::string::npos) << last_error;
    // A missing file.
    InDir in(dir);
    int n = 0;
    try {
        nucleotide::GETPDB(s, 1, n, "absent.pdb");
        ADD_FAILURE() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kFileNotFound);
        EXPECT_NE(e.line().find("unit 3"), std::string::npos);
        EXPECT_NE(e.line().find("absent.pdb"), std::string::npos);
    }
}

}  // namespace
