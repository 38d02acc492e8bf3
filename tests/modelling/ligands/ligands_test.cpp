// Ligand attachment of a model: the ligand lines and their echo, the ligand file's
// attachment records and atom lines, the ligand frame on the target residue, the
// single build (mode 0), lines kept for later passes, and the failures.
#include "modelling/ligands/ligands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/job_fixture.h"
#include "modelling/ligands/ligand_fixture.h"
#include "modelling/models/model_end.h"
#include "modelling/stages.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "runtime/records.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::angle;
using testfixture::dist;
using testfixture::Point;
using testfixture::torsion;

// The ligand line as the user writes it (A20,I4,I2,F5.2,3I3,3F7.1,2I2).
struct LigandLine {
    std::string file;
    int residue = 1;
    int mode = 0;
    float scale = 0.0f;
    int steps[3] = {1, 1, 1};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    int print = 0;
    int table = 0;
    std::string text() const {
        return rt::write_line("A20,I4,I2,F5.2,3I3,3F7.1,2I2",
                              {file, residue, mode, scale, steps[0], steps[1], steps[2], angles[0],
                               angles[1], angles[2], print, table});
    }
};

// Ligand file records: header (I6,1X,A4,I2,6X,3A4), attachment records
// (6X,A4,3I6,3F8.2,4A4,3I2) and atom lines (6X,A4,3I6,3F8.2,5X,A4,2I6).
std::string header(int nat, const std::string& mname, int natt, const std::string& n1,
                   const std::string& n2, const std::string& n3) {
    return rt::write_line("I6,1X,A4,I2,6X,3A4", {nat, mname, natt, n1, n2, n3});
}
std::string attachment(const std::string& name, int b, int a, int t, float bl, float ba, float tor,
                       const std::string& r1, const std::string& r2, const std::string& r3,
                       const std::string& r4, int f1, int f2, int f3) {
    return rt::write_line("6X,A4,3I6,3F8.2,4A4,3I2",
                          {name, b, a, t, bl, ba, tor, r1, r2, r3, r4, f1, f2, f3});
}
std::string atom_line(const std::string& name, int b, int a, int t, float bl, float ba, float tor,
                      const std::string& rname = "    ", int rno = 0, int slot = 0) {
    return rt::write_line("6X,A4,3I6,3F8.2,5X,A4,2I6",
                          {name, b, a, t, bl, ba, tor, rname, rno, slot});
}
std::string lines(const std::vector<std::string>& v) {
    std::string t;
    for (const auto& l : v) t += l + "\n";
    return t;
}

// Torsions compared on the circle.
void expect_torsion(float got, float want) {
    float diff = std::fmod(std::fabs(got - want), 360.0f);
    if (diff > 180.0f) diff = 360.0f - diff;
    EXPECT_LT(diff, 0.1f) << got << " vs " << want;
}

// A one-strand model of two residues filled by hand: residue 1 carries the three
// frame atoms " CC " (bonded), " CB ", " CA " and an extra " HX "; residue 2 one
// far atom. The kept copy equals the model, so the model end restores it.
struct Fixture {
    testsupport::ScratchDir dir;
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;

    Fixture() {
        add(" CA ", 1, -2.0f, 1.4f, 0.0f);
        add(" CB ", 1, -1.5f, 0.0f, 0.0f);
        add(" CC ", 1, 0.0f, 0.0f, 0.0f);
        add(" HX ", 1, 0.5f, -0.9f, 0.3f);
        add(" P  ", 2, 30.0f, 30.0f, 30.0f);
        s.atoms.NSTRND = 1;
        s.atoms.STRLEN(1) = 2;
        s.atoms.NRES = 2;
        s.run.ICHAIN = 1;
    }
    void add(const char* name, int res, float x, float y, float z) {
        auto& a = s.atoms;
        const int n = ++a.NATOM;
        a.NATOMSEQ = n;
        a.STRNAM(n) = name;
        a.STRRES(n) = " DG ";
        a.ATMRES(n) = res;
        a.STRXYZ(n, 1) = x;
        a.STRXYZ(n, 2) = y;
        a.STRXYZ(n, 3) = z;
        s.kept.KPTNAM(n) = name;
        s.kept.KPTRES(n) = " DG ";
        s.kept.KPTXYZ(n, 1) = x;
        s.kept.KPTXYZ(n, 2) = y;
        s.kept.KPTXYZ(n, 3) = z;
    }
    Point atom(int k) const {
        return {s.atoms.STRXYZ(k, 1), s.atoms.STRXYZ(k, 2), s.atoms.STRXYZ(k, 3)};
    }
    // Runs the ligand stage on the "data.in" text and returns the listing lines.
    std::vector<std::string> stage(const std::string& data) {
        return testfixture::ligand_stage_listing(s, dir, data);
    }
    // The model end into "model.pdb": atom name and coordinates of each record.
    struct Record {
        std::string name, res;
        int resno;
        Point p;
    };
    std::vector<Record> model() {
        {
            rt::OutputFile out(nucleotide::LUSTR, dir.file("model.pdb"),
                               rt::OutputFile::Mode::Replace);
            modelling::end_model(s, out);
        }
        std::vector<Record> r;
        for (const auto& l : testsupport::lines_of(dir.read("model.pdb"))) {
            if (l.compare(0, 4, "ATOM") != 0) continue;
            r.push_back({l.substr(12, 4),
                         l.substr(17, 4),
                         std::stoi(l.substr(22, 4)),
                         {std::stof(l.substr(30, 8)), std::stof(l.substr(38, 8)),
                          std::stof(l.substr(46, 8))}});
        }
        return r;
    }
};

const std::string kFrameNames[3] = {" CC ", " CB ", " CA "};

std::string two_atom_ligand(const std::string& mname = "LIG ", int natt = 0,
                            const std::vector<std::string>& records = {}) {
    std::vector<std::string> v{
        header(2, mname, natt, kFrameNames[0], kFrameNames[1], kFrameNames[2])};
    for (const auto& r : records) v.push_back(r);
    v.push_back(atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f, "AAA ", 7));
    v.push_back(atom_line(" O1 ", 4, 3, 2, 1.2f, 120.0f, 60.0f, "BBB ", 8));
    return lines(v);
}

TEST(LigandStage, SingleBuildPlacesTheLigandOnItsTargetResidue) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 1;
    LigandLine ll;
    ll.file = "lig.dat";
    ll.table = 1;
    // Phase start: a blank line; then the line echoed in its own layout.
    EXPECT_EQ(fx.stage(ll.text() + "\n"), (std::vector<std::string>{"", ll.text()}));
    EXPECT_EQ(fx.s.mol.NLIGAT, 2);
    EXPECT_EQ(fx.s.mol.LIGSIZ(1), 2);

    const auto rec = fx.model();
    ASSERT_EQ(rec.size(), 7u);
    const Point CA = rec[0].p, CB = rec[1].p, CC = rec[2].p;
    EXPECT_EQ(rec[5].name, " C1 ");
    EXPECT_EQ(rec[6].name, " O1 ");
    // Residue name MNAME and number NLIG + ILIG = 0 + 1.
    EXPECT_EQ(rec[5].res, "LIG ");
    EXPECT_EQ(rec[6].resno, 1);
    const Point C1 = rec[5].p, O1 = rec[6].p;
    EXPECT_NEAR(dist(CC, C1), 1.5f, 0.002f);
    EXPECT_NEAR(angle(CB, CC, C1), 109.5f, 0.1f);
    expect_torsion(torsion(CA, CB, CC, C1), 180.0f);
    EXPECT_NEAR(dist(C1, O1), 1.2f, 0.002f);
    EXPECT_NEAR(angle(CC, C1, O1), 120.0f, 0.1f);
    expect_torsion(torsion(CB, CC, C1, O1), 60.0f);
}

TEST(LigandStage, SingleBuildWithOwnResidueNamesAndSlots) {
    Fixture fx;
    // "MUL ": every atom keeps the residue name and number of its own line.
    // Slots 2, 1: line 1 is stored second.
    std::vector<std::string> v{header(2, "MUL ", 0, kFrameNames[0], kFrameNames[1], kFrameNames[2]),
                               atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f, "AAA ", 7, 2),
                               atom_line(" O1 ", 4, 3, 2, 1.2f, 120.0f, 60.0f, "BBB ", 8, 1)};
    fx.dir.write("mul.dat", lines(v));
    fx.s.mol.NLIGND = 1;
    LigandLine ll;
    ll.file = "mul.dat";
    fx.stage(ll.text() + "\n");
    const auto& m = fx.s.mol;
    EXPECT_TRUE(m.MOLNAM(1) == " O1 ");
    EXPECT_TRUE(m.MOLRES(1) == "BBB ");
    EXPECT_EQ(m.MOLRNO(1), 8);
    EXPECT_TRUE(m.MOLNAM(2) == " C1 ");
    EXPECT_TRUE(m.MOLRES(2) == "AAA ");
    EXPECT_EQ(m.MOLRNO(2), 7);
    EXPECT_EQ(m.NLIGAT, 2);
}

TEST(LigandStage, SecondSingleBuildFollowsTheFirstAndLinesBeforeTheLastOmitTheTableFlag) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 2;
    LigandLine a, b;
    a.file = b.file = "lig.dat";
    a.table = 1;  // listed without it: not the last line
    b.table = 1;
    const auto out = fx.stage(a.text() + "\n" + b.text() + "\n");
    // The first echo ends after the print flag (A20,I4,I2,F5.2,3I3,3F7.1,I2).
    EXPECT_EQ(out, (std::vector<std::string>{"", a.text().substr(0, 63), b.text()}));
    const auto& m = fx.s.mol;
    EXPECT_EQ(m.NLIGAT, 4);
    EXPECT_EQ(m.MOLRNO(2), 1);  // NLIG + ILIG, line 1
    EXPECT_EQ(m.MOLRNO(3), 2);  // line 2 from slot 3 on
    EXPECT_TRUE(m.MOLNAM(3) == " C1 ");
    EXPECT_FLOAT_EQ(m.MOLXYZ(3, 1), m.MOLXYZ(1, 1));
}

TEST(LigandStage, AttachmentRecordsReplaceAtomsOfTheTargetResidue) {
    Fixture fx;
    // Record 1 measures everything (partners 3, 2, 1): " HX " keeps its place and
    // becomes " C9 ". Record 2 places " CA " anew as " N7 " from the record's own
    // values against CB (3), CC (2) and C9 (1): bond 1.3, angle 115, torsion -70.
    const std::string r1 =
        attachment(" C9 ", 3, 2, 1, 0.0f, 0.0f, 0.0f, " HX ", " CC ", " CB ", " CA ", 1, 1, 1);
    const std::string r2 =
        attachment(" N7 ", 3, 2, 1, 1.3f, 115.0f, -70.0f, " CA ", " CB ", " CC ", " C9 ", 0, 0, 0);
    // The ligand's frame names the replaced atoms: bonded " C9 ", then CC, N7.
    std::vector<std::string> v{header(1, "LIG ", 2, " C9 ", " CC ", " N7 "), r1, r2,
                               atom_line(" C1 ", 3, 2, 1, 1.5f, 100.0f, 50.0f)};
    fx.dir.write("att.dat", lines(v));
    fx.s.mol.NLIGND = 1;
    LigandLine ll;
    ll.file = "att.dat";
    const Point HX0 = fx.atom(4), CB = fx.atom(2), CC = fx.atom(3);
    fx.stage(ll.text() + "\n");
    EXPECT_EQ(fx.s.lig.NRPLC, 2);
    // After the stage every attachment stands in the model.
    EXPECT_TRUE(fx.s.atoms.STRNAM(4) == " C9 ");
    EXPECT_TRUE(fx.s.atoms.STRNAM(1) == " N7 ");
    const auto rec = fx.model();
    const Point N7 = rec[0].p, C9 = rec[3].p, C1 = rec[5].p;
    EXPECT_EQ(rec[0].name, " N7 ");
    EXPECT_EQ(rec[3].name, " C9 ");
    EXPECT_NEAR(dist(C9, HX0), 0.0f, 0.002f);
    EXPECT_NEAR(dist(N7, CB), 1.3f, 0.002f);
    EXPECT_NEAR(angle(N7, CB, CC), 115.0f, 0.1f);
    expect_torsion(torsion(N7, CB, CC, C9), -70.0f);
    // The ligand sits on the frame of the replaced atoms: N7 (4), CC (5), C9 (6).
    EXPECT_NEAR(dist(C9, C1), 1.5f, 0.002f);
    EXPECT_NEAR(angle(CC, C9, C1), 100.0f, 0.1f);
    expect_torsion(torsion(N7, CC, C9, C1), 50.0f);
    // The model end restored the kept atoms.
    EXPECT_TRUE(fx.s.atoms.STRNAM(4) == " HX ");
}

TEST(LigandStage, TwoLinesOnOneResidueSeeTheResidueAsAssembled) {
    Fixture fx;
    // Each line renames " HX " in place; the second line's file names " HX " as
    // its replaced atom, which it finds again because the first line's change
    // was swapped back.
    auto file = [&](const char* anchor) {
        return lines(
            {header(1, "LIG ", 1, anchor, " CC ", " CB "),
             attachment(anchor, 3, 2, 1, 0.0f, 0.0f, 0.0f, " HX ", " CC ", " CB ", " CA ", 1, 1, 1),
             atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f)});
    };
    fx.dir.write("a.dat", file(" C8 "));
    fx.dir.write("b.dat", file(" C7 "));
    fx.s.mol.NLIGND = 2;
    LigandLine a, b;
    a.file = "a.dat";
    b.file = "b.dat";
    fx.stage(a.text() + "\n" + b.text() + "\n");
    // Both records replaced atom 4; the later one stands.
    ASSERT_EQ(fx.s.lig.NRPLC, 2);
    EXPECT_EQ(fx.s.lig.RPLIDX(1), 4);
    EXPECT_EQ(fx.s.lig.RPLIDX(2), 4);
    EXPECT_TRUE(fx.s.atoms.STRNAM(4) == " C7 ");
    EXPECT_EQ(fx.s.mol.NLIGAT, 2);
}

TEST(LigandStage, LaterPassesReuseTheKeptLinesAndListThePdbName) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 1;
    fx.s.run.FLPDB = 1;
    fx.s.run.IPDB = 1;
    fx.s.run.PDBNAM = nucleotide::Text35(rt::fmt_A("first.pdb", 35));
    LigandLine ll;
    ll.file = "lig.dat";
    ll.scale = 0.0f;
    ll.steps[0] = -3;
    ll.angles[1] = 12.5f;
    ll.mode = -2;  // no mode work
    ll.print = 1;
    ll.table = 1;
    const std::string pdbname = rt::fmt_A("first.pdb", 35);
    EXPECT_EQ(fx.stage(ll.text() + "\n"), (std::vector<std::string>{"", pdbname, ll.text()}));
    // Pass 2 reads nothing from "data.in": every field comes from the kept line.
    fx.s.run.IPDB = 2;
    fx.s.run.PDBNAM = nucleotide::Text35(rt::fmt_A("second.pdb", 35));
    EXPECT_EQ(fx.stage(""), (std::vector<std::string>{"", rt::fmt_A("second.pdb", 35), ll.text()}));
    // Mode -2 places nothing.
    EXPECT_EQ(fx.s.mol.NLIGAT, 0);
}

// A radius scale of 0.00 becomes 0.75 at the fit's first use, in the kept line:
// the next pass uses and lists 0.75.
TEST(LigandStage, ZeroRadiusScaleIsKeptAsThreeQuarters) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 1;
    fx.s.run.FLPDB = 2;
    fx.s.run.IPDB = 1;
    fx.s.run.PDBNAM = nucleotide::Text35(rt::fmt_A("first.pdb", 35));
    LigandLine ll;
    ll.file = "lig.dat";
    ll.mode = 1;
    ll.scale = 0.0f;
    const std::string first = ll.text();
    EXPECT_EQ(fx.stage(first + "\n"),
              (std::vector<std::string>{"", rt::fmt_A("first.pdb", 35), first}));
    EXPECT_FLOAT_EQ(fx.s.lig.LSCALE(1), 0.75f);
    fx.s.run.IPDB = 2;
    fx.s.run.PDBNAM = nucleotide::Text35(rt::fmt_A("second.pdb", 35));
    ll.scale = 0.75f;
    EXPECT_EQ(fx.stage(""), (std::vector<std::string>{"", rt::fmt_A("second.pdb", 35), ll.text()}));
    EXPECT_EQ(ll.text().substr(26, 5), " 0.75");
}

// A "mol.in" that the backbone input did not ask for (FLMOL raised by the
// structure's molecule entries) may be absent: the molecule copy then holds the
// structure's own molecules only. One that it asked for must exist.
TEST(LigandStage, MoleculeFileOnlyWhenAskedFor) {
    for (const int asked : {0, 1}) {
        Fixture fx;
        fx.dir.write("lig.dat", two_atom_ligand());
        fx.s.mol.NLIGND = 1;
        fx.s.mol.NLIGAT = 1;  // one molecule atom placed from "data.in"
        fx.s.mol.MOLNAM(1) = " ZN ";
        fx.s.mol.MOLXYZ(1, 1) = 20.0f;
        fx.s.bb.FLMOL = 1;
        fx.s.bb.FLMOLI = asked;
        LigandLine ll;
        ll.file = "lig.dat";
        if (asked == 0) {
            fx.stage(ll.text() + "\n");
            EXPECT_EQ(fx.s.lig.NMCP, 1);
            EXPECT_TRUE(fx.s.lig.MCPNAM(1) == " ZN ");
            EXPECT_EQ(fx.s.mol.NLIGAT, 3);
            continue;
        }
        try {
            fx.stage(ll.text() + "\n");
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kFileNotFound);
            EXPECT_NE(e.text().find("unit 7, file " + fx.dir.file("mol.in")), std::string::npos)
                << e.text();
        }
    }
}

// The ligand blocks of models that are not built are read for their place only:
// ligand lines, and the conformer block of a mode -1 line, leave "data.in" at the
// record after them, list nothing and keep nothing; the end of "data.in" ends the
// passing over quietly.
TEST(LigandStage, BlockOfAModelNotBuiltIsPassedOver) {
    Fixture fx;
    fx.s.mol.NLIGND = 2;
    LigandLine a, b;
    a.file = "a.dat";
    a.residue = 4;
    b.file = "b.dat";
    b.mode = -1;
    // Count line 4I3 (one variable with two dependents, one target line, one kept
    // line, one structure-atom line), then those lines.
    const std::vector<std::string> conformer = {
        "  1  1  1  1", "  4   0 350  10 2 0", "  5 120", "  6-120", "  5  3.5",
        "  2",          " N3     3   4"};
    std::string block = a.text() + "\n" + b.text() + "\n";
    for (const auto& l : conformer) block += l + "\n";
    const std::string next = "the next record";
    {
        testfixture::Job job(block + next + "\n");
        modelling::pass_over_ligand_block(fx.s, job.job);
        EXPECT_EQ(job.source.next_line(), next);
        EXPECT_TRUE(job.listed().empty());
        EXPECT_TRUE(fx.s.lig.MOLFIL(1).str() != a.file);  // nothing kept
    }
    // "data.in" ending inside a block, or before it, ends nothing.
    for (size_t cut = 0; cut <= 2 + conformer.size(); ++cut) {
        std::string part;
        const std::vector<std::string> all = [&] {
            std::vector<std::string> v{a.text(), b.text()};
            v.insert(v.end(), conformer.begin(), conformer.end());
            return v;
        }();
        for (size_t k = 0; k < cut; ++k) part += all[k] + "\n";
        testfixture::Job job(part);
        modelling::pass_over_ligand_block(fx.s, job.job);
        std::string rest;
        EXPECT_FALSE(job.source.try_next_line(rest)) << cut;
    }
    // Later passes take the modes from the kept lines: only the conformer block
    // of the mode -1 line stands in "data.in".
    fx.s.run.IPDB = 2;
    fx.s.lig.LMODE(1) = 0;
    fx.s.lig.LMODE(2) = -1;
    std::string blocks;
    for (const auto& l : conformer) blocks += l + "\n";
    testfixture::Job job(blocks + next + "\n");
    modelling::pass_over_ligand_block(fx.s, job.job);
    EXPECT_EQ(job.source.next_line(), next);
}

TEST(LigandStage, LaterModelsStartFromTheStructuresOwnMolecules) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 1;
    fx.s.mol.NLIGAT = 3;  // left by the molecule placement of the structure
    LigandLine ll;
    ll.file = "lig.dat";
    const std::string data = ll.text() + "\n";
    fx.stage(data);
    EXPECT_EQ(fx.s.mol.NLIGAT, 5);
    fx.s.run.ICHAIN = 2;
    fx.stage(data);
    EXPECT_EQ(fx.s.mol.NLIGAT, 5);
}

TEST(LigandStage, NoLigandLinesDoNothing) {
    Fixture fx;
    fx.s.mol.NLIGND = 0;
    EXPECT_TRUE(fx.stage("").empty());
}

TEST(LigandStage, Failures) {
    struct Case {
        const char* what;
        std::string file;  // ligand file text, empty: no file
        int number;
    };
    const std::vector<Case> cases = {
        {"missing ligand file", "", rt::kFileNotFound},
        {"header name the residue lacks",
         lines({header(1, "LIG ", 0, " ZZ ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f)}),
         rt::kBoundsExceeded},
        {"attachment name the residue lacks",
         lines({header(1, "LIG ", 1, " CC ", " CB ", " CA "),
                attachment(" C9 ", 3, 2, 1, 0.0f, 0.0f, 0.0f, " QQ ", " CC ", " CB ", " CA ", 1, 1,
                           1),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f)}),
         rt::kBoundsExceeded},
        {"file ends early",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f)}),
         rt::kEndOfFile},
        {"letter in a number", "     x LIG  0       CC  CB  CA \n", rt::kInputConversion},
        // The frame atoms must be three: " CC " named twice leaves no plane.
        {"frame atom named twice",
         lines({header(1, "LIG ", 0, " CC ", " CB ", " CC "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f)}),
         rt::kInputConversion},
        // A straight linker (C2 on C1 at 180 degrees from CC): C3 turned about
        // C2-C1 from CC, on the same line, has no plane to be placed in.
        {"torsion partner on a straight linker",
         lines({header(3, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f),
                atom_line(" C2 ", 4, 3, 2, 1.2f, 180.0f, 0.0f),
                atom_line(" C3 ", 5, 4, 3, 1.4f, 109.5f, 60.0f)}),
         rt::kInputConversion},
        {"bond partner as angle partner",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f),
                atom_line(" C2 ", 4, 4, 3, 1.2f, 109.5f, 0.0f)}),
         rt::kInputConversion},
        // The header's count of atom lines: at least one, within the tables.
        {"no atom lines", lines({header(0, "LIG ", 0, " CC ", " CB ", " CA ")}),
         rt::kInputConversion},
        {"a negative count", lines({header(-9999, "LIG ", 0, " CC ", " CB ", " CA ")}),
         rt::kInputConversion},
        {"more atom lines than the tables hold",
         lines({header(100001, "LIG ", 0, " CC ", " CB ", " CA ")}), rt::kInputConversion},
        // Each atom line in a slot of its own within the block.
        {"two atoms in one slot",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f, "    ", 0, 1),
                atom_line(" O1 ", 4, 3, 2, 1.2f, 120.0f, 60.0f, "    ", 0, 1)}),
         rt::kInputConversion},
        {"a slot and a line number alike",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f, "    ", 0, 0),
                atom_line(" O1 ", 4, 3, 2, 1.2f, 120.0f, 60.0f, "    ", 0, 1)}),
         rt::kInputConversion},
        {"a slot beyond the atom count",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f, "    ", 0, 1),
                atom_line(" O1 ", 4, 3, 2, 1.2f, 120.0f, 60.0f, "    ", 0, 3)}),
         rt::kInputConversion},
        {"angle partner as torsion partner",
         lines({header(2, "LIG ", 0, " CC ", " CB ", " CA "),
                atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f),
                atom_line(" C2 ", 4, 3, 3, 1.2f, 109.5f, 0.0f)}),
         rt::kInputConversion},
    };
    for (const auto& c : cases) {
        Fixture fx;
        if (!c.file.empty()) fx.dir.write("lig.dat", c.file);
        fx.s.mol.NLIGND = 1;
        LigandLine ll;
        ll.file = "lig.dat";
        try {
            fx.stage(ll.text() + "\n");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), c.number) << c.what;
            if (c.number != rt::kBoundsExceeded) {
                EXPECT_NE(e.text().find("unit 7, file " + fx.dir.file("lig.dat")),
                          std::string::npos)
                    << c.what << ": " << e.text();
            }
        }
    }
}

// A straight linker is placed as written when the atoms after it take a torsion
// partner off its line, or continue it straight.
TEST(LigandStage, StraightLinkerWithPartnersThatFixAPlane) {
    Fixture fx;
    fx.dir.write("lig.dat", lines({header(4, "LIG ", 0, " CC ", " CB ", " CA "),
                                   atom_line(" C1 ", 3, 2, 1, 1.5f, 109.5f, 180.0f),
                                   atom_line(" C2 ", 4, 3, 2, 1.2f, 180.0f, 0.0f),
                                   atom_line(" C3 ", 5, 4, 2, 1.4f, 180.0f, 0.0f),
                                   atom_line(" C4 ", 6, 5, 2, 1.4f, 109.5f, 60.0f)}));
    fx.s.mol.NLIGND = 1;
    LigandLine ll;
    ll.file = "lig.dat";
    fx.stage(ll.text() + "\n");
    const auto rec = fx.model();
    ASSERT_EQ(rec.size(), 9u);
    const Point CC = rec[2].p, CB = rec[1].p, C1 = rec[5].p, C2 = rec[6].p, C3 = rec[7].p,
                C4 = rec[8].p;
    EXPECT_NEAR(dist(C1, C2), 1.2f, 0.002f);
    EXPECT_NEAR(angle(CC, C1, C2), 180.0f, 0.2f);
    EXPECT_NEAR(dist(C2, C3), 1.4f, 0.002f);
    EXPECT_NEAR(dist(C3, C4), 1.4f, 0.002f);
    EXPECT_NEAR(angle(C2, C3, C4), 109.5f, 0.1f);
    expect_torsion(torsion(CB, C2, C3, C4), 60.0f);
}

TEST(LigandStage, MoreThanTenLigandLinesIsTheBoundsError) {
    Fixture fx;
    fx.dir.write("lig.dat", two_atom_ligand());
    fx.s.mol.NLIGND = 11;
    LigandLine ll;
    ll.file = "lig.dat";
    std::string data;
    for (int i = 0; i < 11; ++i) data += ll.text() + "\n";
    try {
        fx.stage(data);
        ADD_FAILURE() << "no error";
    } catch (const rt::FatalError& e) {
        EXPECT_EQ(e.number(), rt::kBoundsExceeded);
    }
}

}  // namespace
