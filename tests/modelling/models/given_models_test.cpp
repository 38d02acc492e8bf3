// The given-structure model: a small structure whose sugar and backbone atoms
// were read (here: taken from an assembled model of a built duplex), written
// with model residue names and, for input read with hydrogen completion, seven
// sugar hydrogens per residue measured against their template.
#include "modelling/models/given_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "modelling/data_in.h"
#include "modelling/input/assembly.h"
#include "modelling/input/pair_params.h"
#include "modelling/input/sequence.h"
#include "modelling/models/model_file_fixture.h"
#include "modelling/models/models.h"
#include "modelling/stages.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "support/record_fields.h"
#include "support/test_support.h"

namespace {

using nucleotide::ModellingState;
using testfixture::angle;
using testfixture::distance;
using testfixture::ModelAtom;
using testfixture::ModelFile;
using testfixture::torsion;
using testfixture::torsion_gap;
using testsupport::InDir;
using testsupport::lines_of;
using testsupport::ScratchDir;

using testsupport::fields::F;
using testsupport::fields::I;

// The duplex "GAC" with "GTC" built by the input stage, its input backbone atoms
// taken from model 1 of its B-DNA backbone (residue 2 with an RNA sugar): the
// heavy sugar and backbone atoms of every residue, in model order, the ring
// oxygen named " O4'" as in PDB files.
struct GivenStructure {
    std::unique_ptr<ModellingState> st = std::make_unique<ModellingState>();
    ModellingState& s = *st;
    ScratchDir dir;
    rt::StringSource data;
    rt::OutputFile listing;
    modelling::JobFiles job;
    std::vector<ModelAtom> input;  // the input backbone atoms

    static std::string data_in() {
        std::string t = "GAC\nGTC\n" + I(3, 4) + I(1, 4) + I(0, 4) + "\n";
        for (int j = 1; j <= 3; ++j)
            t += "pair" + I(j, 3) + "\n" + F(3.38, 7, 2) + F(36.0, 7, 2) + std::string(4 * 7, ' ') +
                 I(1, 2) + I(0, 2) + "\n\n\n";
        return t;
    }

    GivenStructure() : data(data_in()), listing(4, dir.file("data.add")), job(data, listing) {
        s.atoms.NSTRND = 2;
        s.run.FLAXIS = 1;
        s.run.FLBB = 1;
        s.run.FLPAIR = 2;
        s.atoms.RESFST(1) = 1;
        modelling::read_sequence_block(s, job);
        modelling::read_pairing(s, job);
        modelling::read_pair_parameters(s, job);
        s.run.ISTRUC = 1;
        modelling::assemble_pairs(s, job);
        s.atoms.NATOM = s.atoms.NATOMSEQ;
        make_backbone();
        s.bb.FLGIVN = 1;
        s.bb.NOUT = 5;
        s.run.FLPDB = 1;
        s.run.IPDB = 0;
        set_input();
    }

    // Model 1 of the standard B-DNA backbone, with an RNA sugar at residue 2.
    void make_backbone() {
        s.bb.FLCHEM = 2;
        s.pp.NSTRUC = 1;
        s.run.NMODEL = 1;
        for (int P = 1; P <= 6; ++P) {
            s.seq.BBCHEM(P) = P == 2 ? "R" : "D";
            s.seq.BASKND(P) = 1;
            s.sol.SOLSCR(P, 1) = 0.0f;
            s.trk.CHNSOL(P <= 3 ? 1 : 2, P, 1) = 1;
        }
        ScratchDir scratch;
        rt::StringSource none("");
        rt::OutputFile list(4, scratch.file("data.add"));
        modelling::JobFiles j(none, list);
        {
            InDir in(scratch);
            s.run.ICHAIN = 1;
            modelling::assemble_model(s, j);
        }
        auto& a = s.atoms;
        for (int i = 1; i <= a.NATOM; ++i) {
            const int P = a.ATMRES(i);
            const std::string name = a.STRNAM(i).str();
            bool base = false;
            for (int k = a.RESFST(P); k <= a.RESLST(P); ++k)
                if (s.kept.KPTNAM(k).str() == name) base = true;
            if (base || name[1] == 'H') continue;
            input.push_back({name == " O1'" ? " O4'" : name, "", ' ', P, a.STRXYZ(i, 1),
                             a.STRXYZ(i, 2), a.STRXYZ(i, 3)});
        }
        // Back to the structure as built.
        for (int i = 1; i <= a.NATOMSEQ; ++i) {
            for (int k = 1; k <= 3; ++k) a.STRXYZ(i, k) = s.kept.KPTXYZ(i, k);
            a.STRNAM(i) = s.kept.KPTNAM(i);
            a.STRRES(i) = s.kept.KPTRES(i);
            a.ATMRES(i) = s.kept.KPTRNO(i);
        }
        a.NATOM = a.NATOMSEQ;
        s.bb.FLCHEM = 0;
    }

    // The input tables from `input`; residue names "  G " style on strand 1 and
    // " DG " style on strand 2; RESRNA 1 for the residue with an O2'.
    void set_input() {
        const char letters[] = "GACGTC";
        auto& in = s.inp;
        in.NINP = 0;
        for (const ModelAtom& p : input) {
            in.NINP += 1;
            const int K = in.NINP;
            in.INPNAM(K) = p.name;
            in.INPRNO(K) = p.resno;
            const char c = letters[p.resno - 1];
            in.INPRES(K) = p.resno <= 3 ? std::string("  ") + c + " " : std::string(" D") + c + " ";
            in.INPX(K) = static_cast<float>(p.x);
            in.INPY(K) = static_cast<float>(p.y);
            in.INPZ(K) = static_cast<float>(p.z);
            if (p.name == " O2'") in.RESRNA(p.resno) = 1;
        }
    }

    std::vector<std::string> input_names(int P) const {
        std::vector<std::string> n;
        for (const ModelAtom& p : input)
            if (p.resno == P) n.push_back(p.name);
        return n;
    }
    std::vector<std::string> base_names(int P) const {
        std::vector<std::string> n;
        for (int i = s.atoms.RESFST(P); i <= s.atoms.RESLST(P); ++i)
            n.push_back(s.atoms.STRNAM(i).str());
        return n;
    }
    void run_stage() {
        InDir in(dir);
        modelling::model_stage(s, job);
    }
    std::vector<std::string> listed() {
        listing.flush();
        std::vector<std::string> l = lines_of(dir.read("data.add"));
        if (!l.empty() && l.back().empty()) l.pop_back();
        return l;
    }
};

const std::vector<std::string> kDnaHydrogens = {"1H5'", "2H5'", " H4'", " H1'",
                                                "1H2'", "2H2'", " H3'"};
const std::vector<std::string> kRnaHydrogens = {"1H5'", "2H5'", " H4'", " H1'",
                                                "1H2'", "2HO'", " H3'"};

// FLPDB 1: per residue the input atoms, seven sugar hydrogens, the base atoms;
// names by the input residue names and the kept base names; one model only.
TEST(GivenModel, AtomsNamesAndTerRecords) {
    GivenStructure g;
    g.dir.write("data001.pdb", "an earlier structure\n");
    g.run_stage();
    EXPECT_EQ(g.s.bb.NOUT, 1);
    ModelFile m(g.dir.read("data001.pdb"));
    // Backbone names: "  G " style sources name by base, " DG " style ones take
    // the DNA default; base atoms by their base; RNA for the residue with O2'.
    const char* backbone[] = {"DG5 ", "RA  ", "DC3 ", "DX5 ", "DX  ", "DX3 "};
    const char* bases[] = {"DG5 ", "RA  ", "DC3 ", "DG5 ", "DT  ", "DC3 "};
    for (int P = 1; P <= 6; ++P) {
        std::vector<std::string> want = g.input_names(P);
        const auto& h = P == 2 ? kRnaHydrogens : kDnaHydrogens;
        want.insert(want.end(), h.begin(), h.end());
        const std::vector<std::string> b = g.base_names(P);
        want.insert(want.end(), b.begin(), b.end());
        EXPECT_EQ(m.names(P), want) << P;
        const std::size_t nbb = g.input_names(P).size() + 7;
        std::size_t k = 0;
        for (const ModelAtom& a : m.atoms) {
            if (a.resno != P) continue;
            EXPECT_EQ(a.res, k < nbb ? backbone[P - 1] : bases[P - 1]) << P << a.name;
            ++k;
        }
    }
    // TER after the last atom of residues 3 and 6 (the strands' last base atoms).
    std::vector<std::size_t> ters;
    for (std::size_t i = 0; i < m.lines.size(); ++i)
        if (m.lines[i] == "TER") ters.push_back(i);
    ASSERT_EQ(ters.size(), 2u);
    EXPECT_EQ(std::stoi(m.lines[ters[0] - 1].substr(22, 4)), 3);
    EXPECT_EQ(std::stoi(m.lines[ters[0] + 1].substr(22, 4)), 4);
    EXPECT_EQ(ters[1], m.lines.size() - 1);
    EXPECT_EQ(m.lines.front().substr(0, 11), "ATOM      1");
    // The listing gets the blank record only.
    std::vector<std::string> l = g.listed();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), " ");
    // The structure's own atoms are back.
    EXPECT_TRUE(g.s.atoms.STRRES(1) == "GUA ");
    EXPECT_EQ(g.s.atoms.ATMRES(g.s.atoms.RESLST(6)), 6);
}

// The hydrogens on the read sugar: bond, angle and torsion of every template row.
TEST(GivenModel, SugarHydrogenGeometry) {
    GivenStructure g;
    g.run_stage();
    ModelFile m(g.dir.read("data001.pdb"));
    for (int P = 1; P <= 6; ++P) {
        auto at = [&](const char* n) { return m.at(P, n); };
        const double A = torsion(at(" O5'"), at(" C5'"), at(" C4'"), at(" O4'"));
        const double B = torsion(at(" C5'"), at(" C4'"), at(" O4'"), at(" C1'"));
        const double C = torsion(at(" O4'"), at(" C1'"), at(" C2'"), at(" C3'"));
        const double D = torsion(at(" C1'"), at(" C2'"), at(" C3'"), at(" C4'"));
        const double E = torsion(at(" C2'"), at(" C3'"), at(" C4'"), at(" C5'"));
        const bool rna = P == 2;
        struct Row {
            const char *h, *a, *b, *c;
            double angle, torsion;
        };
        std::vector<Row> rows = {
            {"1H5'", " C5'", " C4'", " O4'", 109.4, A + 120},
            {"2H5'", " C5'", " C4'", " O4'", 109.4, A - 120},
            {" H4'", " C4'", " O4'", " C1'", 109.4, B + 120},
            {" H1'", " C1'", " C2'", " C3'", 113.9, C - 120},
            {"1H2'", " C2'", " C3'", " C4'", 113.0, rna ? D + 120 : D - 120},
            {" H3'", " C3'", " C4'", " O4'", 109.4, E - 120},
        };
        if (rna)
            rows.push_back({"2HO'", " O2'", " C2'", " C3'", 107.0, 180.0});
        else
            rows.push_back({"2H2'", " C2'", " C3'", " C4'", 113.0, D + 120});
        for (const Row& r : rows) {
            EXPECT_NEAR(distance(at(r.h), at(r.a)), 1.09, 0.004) << P << r.h;
            EXPECT_NEAR(angle(at(r.h), at(r.a), at(r.b)), r.angle, 0.3) << P << r.h;
            EXPECT_LT(torsion_gap(torsion(at(r.h), at(r.a), at(r.b), at(r.c)), r.torsion), 0.5)
                << P << r.h;
        }
    }
}

// FLPDB 2: no hydrogens; the model holds exactly the input atoms and the bases.
// A residue lacking one of its sugar atoms with FLPDB 1 gets each hydrogen whose
// own points (the atoms it is placed on and those of its torsion) were read,
// where the complete residue has it.
TEST(GivenModel, HydrogensOnTheReadSugarPoints) {
    {
        GivenStructure g;
        g.s.run.FLPDB = 2;
        g.run_stage();
        ModelFile m(g.dir.read("data001.pdb"));
        for (int P = 1; P <= 6; ++P) {
            std::vector<std::string> want = g.input_names(P);
            const std::vector<std::string> b = g.base_names(P);
            want.insert(want.end(), b.begin(), b.end());
            EXPECT_EQ(m.names(P), want) << P;
        }
    }
    GivenStructure complete;
    complete.run_stage();
    const ModelFile full(complete.dir.read("data001.pdb"));
    const struct {
        const char* missing;
        std::vector<std::string> hydrogens;  // of DNA residue 5
    } cases[] = {
        {" O5'", {" H4'", " H1'", "1H2'", "2H2'", " H3'"}},
        {" C3'", {"1H5'", "2H5'", " H4'"}},
        {" C1'", {"1H5'", "2H5'", " H3'"}},
        {" O4'", {"1H2'", "2H2'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        GivenStructure g;
        std::vector<ModelAtom> kept;
        for (const ModelAtom& p : g.input)
            if (!(p.resno == 5 && p.name == c.missing)) kept.push_back(p);
        g.input = kept;
        g.set_input();
        g.run_stage();
        ModelFile m(g.dir.read("data001.pdb"));
        std::vector<std::string> want = g.input_names(5);
        want.insert(want.end(), c.hydrogens.begin(), c.hydrogens.end());
        const std::vector<std::string> b = g.base_names(5);
        want.insert(want.end(), b.begin(), b.end());
        EXPECT_EQ(m.names(5), want);
        // Placed where the complete residue has them.
        for (const std::string& name : c.hydrogens) {
            for (const ModelAtom& h : m.atoms) {
                if (h.resno != 5 || h.name != name) continue;
                for (const ModelAtom& w : full.atoms) {
                    if (w.resno != 5 || w.name != name) continue;
                    EXPECT_EQ(h.x, w.x) << name;
                    EXPECT_EQ(h.y, w.y) << name;
                    EXPECT_EQ(h.z, w.z) << name;
                }
            }
        }
        // The residues around it keep their seven.
        EXPECT_EQ(m.names(4).size(), g.input_names(4).size() + 7 + g.base_names(4).size());
        EXPECT_EQ(m.names(6).size(), g.input_names(6).size() + 7 + g.base_names(6).size());
    }
}

// A structure built from the description has no input atoms: bases only, named
// as DNA. PDB input file 3 writes "data003lig.pdb", which must be new.
TEST(GivenModel, FileNamesAndDescriptionInput) {
    EXPECT_EQ(modelling::given_model_file_name(0), "data001.pdb");
    EXPECT_EQ(modelling::given_model_file_name(3), "data003lig.pdb");
    EXPECT_EQ(modelling::given_model_file_name(12), "data012lig.pdb");
    {
        GivenStructure g;
        g.input.clear();
        g.set_input();
        for (int P = 1; P <= 6; ++P) g.s.inp.RESRNA(P) = 0;
        g.run_stage();
        ModelFile m(g.dir.read("data001.pdb"));
        const char* names[] = {"DG5 ", "DA  ", "DC3 ", "DG5 ", "DT  ", "DC3 "};
        std::size_t total = 0;
        for (int P = 1; P <= 6; ++P) {
            EXPECT_EQ(m.names(P), g.base_names(P));
            for (const ModelAtom& a : m.atoms)
                if (a.resno == P) {
                    EXPECT_EQ(a.res, names[P - 1]);
                }
            total += g.base_names(P).size();
        }
        EXPECT_EQ(m.atoms.size(), total);
    }
    {
        GivenStructure g;
        g.s.run.IPDB = 3;
        g.run_stage();
        EXPECT_TRUE(g.dir.exists("data003lig.pdb"));
        EXPECT_FALSE(g.dir.exists("data001.pdb"));
    }
    {
        GivenStructure g;
        g.s.run.IPDB = 3;
        g.dir.write("data003lig.pdb", "old\n");
        try {
            g.run_stage();
            ADD_FAILURE() << "no error";
        } catch (const rt::FatalError& e) {
            EXPECT_EQ(e.number(), rt::kOverwriteExisting);
        }
        EXPECT_EQ(g.dir.read("data003lig.pdb"), "old\n");
    }
}

}  // namespace
