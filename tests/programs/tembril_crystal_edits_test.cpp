// tembril on copies of the crystal structure 1bna.pdb with the small edits
// real files carry: ions and ligands, ensembles, chains without TER and names
// or records the readers cannot use. Each row is read with FLPDB 1 in a job
// that searches the backbones on the B-family library and in a job that takes
// the structure as given (FLGIVN 1). A file the readers can use gives exactly
// what the unedited file gives (every output file, byte for byte), and its
// models hold chains A and B of 12 residues each; a file they cannot use ends
// with the one error line of error 64 naming the refused file, and no model
// file or search file is written.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "backbone_model_checks.h"
#include "crystal_files.h"
#include "tembril_helpers.h"

namespace {

using namespace tembriltest;

using Lines = std::vector<std::string>;

// The B-family library of the README's main job, made once for all rows by
// the suite's set-up.
std::unique_ptr<ScratchDir> library;

class TembrilCrystalEdits : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        library = std::make_unique<ScratchDir>();
        RunResult r = testsupport::run_command(
            *library, "'" + testsupport::program_path("make_backbone_library") +
                          "' b20lib --step 20 --offsets B --family B");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void TearDownTestSuite() { library.reset(); }
};

// What a row changes besides the PDB file.
struct JobSettings {
    int nstrnd = 2;
    int flgivn = 0;
    int flchem = 0;
    Lines chemistry;  // the chemistry lines of FLCHEM 2, one per strand
    Lines ligand;     // a ligand file "lig.in" built once on residue 3 (mode 0)
};

// "data.in": title, control line (FLPDB 1, backbones modelled), the name line
// of "in.pdb", the backbone input (R20 A3,5I4: library b20, NOUT 2, MINSG 1,
// MINBB 300, NKEEP 50, MINTRL 2; R21 2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2: sugar
// grid 10 10, tolerances 0.10 10.0 0.10 10.0, FLCLSH 1) and the chemistry lines.
Lines job_of(const JobSettings& j) {
    Lines l = {title("edited crystal file"), control(j.nstrnd, 1, 0, 1, 0, 0, 0),
               A("in.pdb", 35) + I(1, 4),
               "b20" + I(2, 4) + I(1, 4) + I(300, 4) + I(50, 4) + I(2, 4),
               I(10, 3) + I(10, 3) + F(0.1, 5, 2) + F(10.0, 5, 1) + F(0.1, 5, 2) + F(10.0, 5, 1) +
                   X(1) + I(0, 2) + I(0, 2) + I(0, 2) + I(1, 2) + I(j.ligand.empty() ? 0 : 1, 2) +
                   I(j.flgivn, 2) + I(j.flchem, 2)};
    append(l, j.chemistry);
    // The ligand line (A20,I4,I2,F5.2,3I3,3F7.1,2I2) of the model: "lig.in" on
    // residue 3, mode 0.
    if (!j.ligand.empty())
        l.push_back(A("lig.in", 20) + I(3, 4) + I(0, 2) + F(0.5, 5, 2) + I(1, 3) + I(1, 3) +
                    I(1, 3) + F(0, 7, 1) + F(0, 7, 1) + F(0, 7, 1) + I(0, 2) + I(0, 2));
    return l;
}

// A ligand file: header I6,1X,A4,I2,6X,3A4 (atom count, name "LIG ", no
// attachment records, frame atoms C3', C4', C5' of the target residue), then
// two atom lines 6X,A4,3I6,3F8.2,5X,A4,2I6 with the given slots.
Lines ligand_file(int nat, int slot1, int slot2) {
    return {I(nat, 6) + X(1) + "LIG " + I(0, 2) + X(6) + " C3'" + " C4'" + " C5'",
            X(6) + " C1 " + I(3, 6) + I(2, 6) + I(1, 6) + F(1.5, 8, 2) + F(109.5, 8, 2) +
                F(180.0, 8, 2) + X(5) + A("", 4) + I(0, 6) + I(slot1, 6),
            X(6) + " O1 " + I(4, 6) + I(3, 6) + I(2, 6) + F(1.2, 8, 2) + F(120.0, 8, 2) +
                F(60.0, 8, 2) + X(5) + A("", 4) + I(0, 6) + I(slot2, 6)};
}

// A HETATM record of a magnesium ion: "HETATM", serial I5, 1X, atom name
// "MG  ", 1X, residue " MG", 1X, chain, residue number I4, 4X, 3F8.3.
std::string magnesium(char chain, int resno, double x, double y, double z) {
    return "HETATM" + I(500 + resno, 5) + " MG    MG " + std::string(1, chain) + I(resno, 4) +
           X(4) + F(x, 8, 3) + F(y, 8, 3) + F(z, 8, 3) + "  1.00 20.00          MG";
}

// A magnesium 2.1 A from the phosphorus of residue `near` (in the clash
// range of every search that would see it).
std::string magnesium_at(const Lines& l, char chain, int resno, int near) {
    const std::string& p = l[crystal::find_atom(l, near, " P  ")];
    return magnesium(chain, resno, std::stod(p.substr(30, 8)) + 2.1, std::stod(p.substr(38, 8)),
                     std::stod(p.substr(46, 8)));
}

// Index of the TER record that closes chain `n` (1 or 2).
std::size_t ter_of_chain(const Lines& l, int n) {
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].rfind("TER", 0) == 0 && --n == 0) return i;
    ADD_FAILURE() << "no TER " << n;
    return 0;
}

Lines two_ions_after_the_last_ter(Lines l) {
    const std::size_t at = ter_of_chain(l, 2) + 1;
    l.insert(l.begin() + static_cast<long>(at),
             {magnesium_at(l, 'B', 101, 20), magnesium_at(l, 'B', 102, 8)});
    return l;
}
Lines one_ion_after_the_last_ter(Lines l) {
    const std::size_t at = ter_of_chain(l, 2) + 1;
    l.insert(l.begin() + static_cast<long>(at), magnesium_at(l, 'B', 101, 20));
    return l;
}
Lines ions_closed_by_their_own_ter(Lines l) {
    const std::size_t at = ter_of_chain(l, 2) + 1;
    l.insert(l.begin() + static_cast<long>(at),
             {magnesium_at(l, 'C', 1, 20), "TER", magnesium_at(l, 'D', 1, 8), "TER"});
    return l;
}
Lines unchanged(Lines l) {
    return l;
}
Lines without_the_ter_between_the_chains(Lines l) {
    l.erase(l.begin() + static_cast<long>(ter_of_chain(l, 1)));
    return l;
}
Lines without_any_ter(Lines l) {
    l.erase(l.begin() + static_cast<long>(ter_of_chain(l, 2)));
    l.erase(l.begin() + static_cast<long>(ter_of_chain(l, 1)));
    return l;
}
Lines waters_closed_by_a_ter_between_the_chains(Lines l) {
    // "A, TER, waters, TER, B": the second TER closes no chain.
    const std::size_t at = ter_of_chain(l, 1) + 1;
    l.insert(
        l.begin() + static_cast<long>(at),
        {"HETATM  901  O   HOH A 201      30.000  30.000  30.000  1.00 20.00           O",
         "HETATM  902  O   HOH A 202      31.000  30.000  30.000  1.00 20.00           O", "TER"});
    return l;
}
// 1bna as an ensemble of 40 models (MODEL, its atom and TER records, ENDMDL),
// every later model shifted by 1 A along x: 40 models hold more sugar and
// backbone atoms than the input backbone table could.
Lines ensemble_of_40_models(Lines l) {
    Lines out, model;
    for (const std::string& x : l) {
        if (crystal::is_atom(x) || x.rfind("TER", 0) == 0)
            model.push_back(x);
        else if (model.empty())
            out.push_back(x);
    }
    for (int m = 1; m <= 40; ++m) {
        out.push_back("MODEL     " + I(m, 4));
        for (std::string x : model) {
            if (m > 1 && crystal::is_atom(x))
                x.replace(30, 8, F(std::stod(x.substr(30, 8)) + 1.0, 8, 3));
            out.push_back(x);
        }
        out.push_back("ENDMDL");
    }
    out.push_back("END");
    return out;
}
Lines ion_between_residues_6_and_7(Lines l) {
    const std::size_t at = crystal::last_of_residue(l, 6) + 1;
    l.insert(l.begin() + static_cast<long>(at), magnesium_at(l, 'A', 101, 7));
    return l;
}

// Residue 3 (DC A 3) with its base atom names in lower case: the count is
// the layout's, but no anchor atom of the base is found.
Lines lower_case_base_names_in_residue_3(Lines l) {
    for (std::string& x : l) {
        if (!crystal::is_atom(x) || std::stoi(x.substr(22, 4)) != 3) continue;
        const std::string name = x.substr(12, 4);
        if (name.find('\'') != std::string::npos || name.find('P') != std::string::npos) continue;
        for (std::size_t k = 12; k < 16; ++k)
            x[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(x[k])));
    }
    return l;
}

// Residue 5 (DA A 5) under the residue name "XYZ", which names no base.
Lines residue_5_renamed(Lines l) {
    for (std::string& x : l)
        if (crystal::is_atom(x) && std::stoi(x.substr(22, 4)) == 5) x.replace(17, 3, "XYZ");
    return l;
}

// Only the records that are no atom records: no residue, no chain.
Lines without_atom_records(Lines l) {
    Lines out;
    for (const std::string& x : l)
        if (!crystal::is_atom(x)) out.push_back(x);
    return out;
}

// The last atom record of the file cut at column 40: x, and no y or z.
Lines last_atom_cut_at_column_40(Lines l) {
    std::size_t last = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (crystal::is_atom(l[i])) last = i;
    l[last] = l[last].substr(0, 40);
    return l;
}

// The rows' outcome: a file read soundly, or error 64 on one file.
struct Outcome {
    int status = 0;
    int unit = 0;         // the unit of the error line
    std::string file;     // the file it names
    std::string message;  // its message
};
const Outcome kRead{};
Outcome refused(int unit, const std::string& file) {
    return {64, unit, file, "input conversion error"};
}

struct Row {
    const char* label;
    std::function<Lines(Lines)> edit;
    JobSettings search;  // the search job (FLGIVN 0 unless the row sets it)
    Outcome outcome;
};

const Row kRows[] = {
    {"two Mg ions after the last TER", two_ions_after_the_last_ter, {}, kRead},
    {"one Mg ion after the last TER", one_ion_after_the_last_ter, {}, kRead},
    {"two Mg ions each closed by TER", ions_closed_by_their_own_ter, {}, kRead},
    {"an Mg ion between residues 6 and 7", ion_between_residues_6_and_7, {}, kRead},
    {"an ensemble of 40 models", ensemble_of_40_models, {}, kRead},
    {"no TER between the chains", without_the_ter_between_the_chains, {}, kRead},
    {"no TER at all", without_any_ter, {}, kRead},
    {"waters closed by a TER of their own between the chains",
     waters_closed_by_a_ter_between_the_chains,
     {},
     kRead},
    {"lower-case base atom names in residue 3",
     lower_case_base_names_in_residue_3,
     {},
     refused(3, "in.pdb")},
    // A file without atom records ends the atom pass at its header as before.
    {"no atom records", without_atom_records, {}, {24, 3, "in.pdb", "end-of-file during read"}},
    {"the last atom record cut at column 40", last_atom_cut_at_column_40, {}, refused(3, "in.pdb")},
    {"FLGIVN 2",
     unchanged,
     {.nstrnd = 2, .flgivn = 2, .flchem = 0, .chemistry = {}, .ligand = {}},
     refused(1, "data.in")},
    {"FLCHEM 2 with a residue of chemistry X",
     unchanged,
     {.nstrnd = 2,
      .flgivn = 0,
      .flchem = 2,
      .chemistry = {"DDDDDDDDDDDD", "DDDDDXDDDDDD"},
      .ligand = {}},
     refused(1, "data.in")},
    {"FLCHEM 2 with a residue of blank chemistry",
     unchanged,
     {.nstrnd = 2,
      .flgivn = 0,
      .flchem = 2,
      .chemistry = {"DDDDDDDDDDD", "DDDDDDDDDDDD"},
      .ligand = {}},
     refused(1, "data.in")},
    {"a ligand file header of -9999 atoms",
     unchanged,
     {.nstrnd = 2, .flgivn = 1, .flchem = 0, .chemistry = {}, .ligand = ligand_file(-9999, 0, 0)},
     refused(7, "lig.in")},
    {"a ligand file with two atoms in slot 1",
     unchanged,
     {.nstrnd = 2, .flgivn = 1, .flchem = 0, .chemistry = {}, .ligand = ligand_file(2, 1, 1)},
     refused(7, "lig.in")},
    {"a ligand file with a slot beyond its two atoms",
     unchanged,
     {.nstrnd = 2, .flgivn = 1, .flchem = 0, .chemistry = {}, .ligand = ligand_file(2, 3, 1)},
     refused(7, "lig.in")},
    {"NSTRND 3 for the two chains",
     unchanged,
     {.nstrnd = 3, .flgivn = 0, .flchem = 0, .chemistry = {}, .ligand = {}},
     refused(3, "in.pdb")},
    {"NSTRND 1 for the two chains",
     unchanged,
     {.nstrnd = 1, .flgivn = 0, .flchem = 0, .chemistry = {}, .ligand = {}},
     refused(3, "in.pdb")},
};

// The files a job wrote beside its inputs.
std::set<std::string> outputs_of(const ScratchDir& dir) {
    std::set<std::string> out;
    for (const std::string& f : dir.files())
        if (f != "data.in" && f != "in.pdb" && f != "b20lib" && f != "lig.in") out.insert(f);
    return out;
}

RunResult run_row(const ScratchDir& dir, const Lines& pdb, const JobSettings& job) {
    dir.write("in.pdb", crystal::text(pdb));
    if (!job.ligand.empty()) dir.write("lig.in", crlf(job.ligand));
    RunResult link =
        testsupport::run_command(dir, "ln -s '" + library->file("b20lib") + "' b20lib");
    EXPECT_EQ(link.status, 0) << link.err;
    return run_job(dir, job_of(job));
}

// Chains A and B of 12 residues each (1-12 and 13-24), nothing else, and
// every residue's atoms in one chain.
void expect_two_dodecamer_chains(const ScratchDir& dir, const std::string& model) {
    std::map<char, std::set<int>> chains;
    for (const PdbAtom& a : read_atoms(dir, model)) chains[a.chain].insert(a.resno);
    std::set<int> a, b;
    for (int r = 1; r <= 12; ++r) a.insert(r);
    for (int r = 13; r <= 24; ++r) b.insert(r);
    EXPECT_EQ(chains.size(), 2u) << model;
    EXPECT_EQ(chains['A'], a) << model;
    EXPECT_EQ(chains['B'], b) << model;
}

// The widest bond tolerance of the search's report lines "Base" I4 ":  Sugar
// solutions:" I9 or ":  Backbone solutions:" I6, then the tolerance F8.2 (columns 37-44).
double widest_bond_tolerance(const ScratchDir& dir) {
    double widest = 0.0;
    for (const std::string& l : lines_of(dir.read("data.add"))) {
        if (l.rfind("Base", 0) != 0 || l.size() < 44) continue;
        if (l.find("Sugar solutions:") == std::string::npos &&
            l.find("Backbone solutions:") == std::string::npos)
            continue;
        if (l.find("connected") != std::string::npos) continue;
        widest = std::max(widest, std::stod(l.substr(36, 8)));
    }
    EXPECT_GT(widest, 0.0) << "no tolerance listed";
    return widest;
}

// Every sugar ring of a searched model closed at its template lengths within
// the widest bond tolerance the search relaxed to, and every O3'-P link of a
// strand at 1.60 A.
void expect_searched_geometry(const ScratchDir& dir, const std::string& model) {
    SCOPED_TRACE(model);
    const bbcheck::Model m = bbcheck::read_model(dir, model);
    const double tol = widest_bond_tolerance(dir) + 0.005;
    for (int r = 1; r <= 24; ++r) bbcheck::expect_ring_closed(m, r, tol);
    for (int r = 1; r <= 23; ++r) {
        if (r == 12) continue;
        EXPECT_NEAR(dist(bbcheck::atom(m, r, " O3'"), bbcheck::atom(m, r + 1, " P  ")), 1.60, 0.01)
            << "O3' " << r << " - P " << r + 1;
    }
}

// One row in one mode against the unedited file's job of that mode.
void check_row(const Row& row, const JobSettings& job, const ScratchDir& plain) {
    const Lines bna = crystal::lines("1bna.pdb");
    ScratchDir dir;
    RunResult r = run_row(dir, row.edit(bna), job);
    EXPECT_EQ(r.status, row.outcome.status) << r.err;
    if (row.outcome.status != 0) {
        EXPECT_EQ(r.err, "severe (" + std::to_string(row.outcome.status) + "): " +
                             row.outcome.message + ", unit " + std::to_string(row.outcome.unit) +
                             ", file " + full(dir, row.outcome.file) + "\n");
        // A refused file stops the run before any output is made: nothing blocks the rerun.
        EXPECT_EQ(outputs_of(dir), std::set<std::string>{});
        return;
    }
    EXPECT_EQ(r.err, "");
    // What the unedited file gives, file by file.
    EXPECT_EQ(outputs_of(dir), outputs_of(plain));
    for (const std::string& f : outputs_of(plain))
        if (dir.exists(f)) {
            EXPECT_EQ(dir.read(f), plain.read(f)) << f;
        }
    const bool given = job.flgivn == 1;
    const Lines models = given ? Lines{"data001lig.pdb"} : Lines{"data001.pdb", "data002.pdb"};
    for (const std::string& m : models) {
        ASSERT_TRUE(dir.exists(m)) << m;
        expect_two_dodecamer_chains(dir, m);
        if (!given) expect_searched_geometry(dir, m);
    }
}

TEST_F(TembrilCrystalEdits, EachEditIsReadSoundlyOrRefusedClearly) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    const Lines bna = crystal::lines("1bna.pdb");
    JobSettings given_job;
    given_job.flgivn = 1;
    ScratchDir plain_search, plain_given;
    ASSERT_EQ(run_row(plain_search, bna, {}).status, 0);
    ASSERT_EQ(run_row(plain_given, bna, given_job).status, 0);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.label);
        {
            SCOPED_TRACE(row.search.flgivn == 1 ? "given" : "searched");
            check_row(row, row.search, row.search.flgivn == 1 ? plain_given : plain_search);
        }
        // The given-structure job of the row's file (rows that change the
        // job itself run only as they set it).
        if (row.search.flgivn == 0 && row.search.flchem == 0) {
            SCOPED_TRACE("given");
            JobSettings j = row.search;
            j.flgivn = 1;
            check_row(row, j, plain_given);
        }
    }
    // A residue the readers know no base of (a modified nucleotide, letter
    // '-') is read for a given structure but has no anchor atoms for a search.
    const Row modified = {"residue 5 renamed XYZ", residue_5_renamed, {}, refused(3, "in.pdb")};
    SCOPED_TRACE(modified.label);
    check_row(modified, modified.search, plain_search);
    ScratchDir given;
    RunResult r = run_row(given, residue_5_renamed(bna), given_job);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_two_dodecamer_chains(given, "data001lig.pdb");
}

// A four-atom ligand on residue 9 (C1 on C3', C2, C3, O1), searched over the
// torsions of C2 and C3 (mode -1) and kept only where O1 comes within 4.5 A of a
// phosphorus: the kept conformers carry their accepted numbers, with gaps, and
// each is a chain of its own in the model, searched or given.
Lines conformer_ligand() {
    auto atom = [](const char* n, int b, int a, int t, double bl, double ba, double tor) {
        return X(6) + n + I(b, 6) + I(a, 6) + I(t, 6) + F(bl, 8, 2) + F(ba, 8, 2) + F(tor, 8, 2);
    };
    return {I(4, 6) + X(1) + "LIG " + I(0, 2) + X(6) + " C3'" + " C4'" + " C5'",
            atom(" C1 ", 3, 2, 1, 1.5, 109.5, 180.0), atom(" C2 ", 4, 3, 2, 1.5, 109.5, 60.0),
            atom(" C3 ", 5, 4, 3, 1.5, 109.5, 60.0), atom(" O1 ", 6, 5, 4, 1.4, 109.5, 180.0)};
}

// The ligand line (A20,I4,I2,...) of mode -1 and its block: counts 4I3, two
// variables I3,3I4,2I2 (the second with one dependent torsion I3,I4), a target
// line I3,F5.1, a kept atom I3 and a contact line A4,10I4 (any residue).
Lines conformer_block() {
    return {A("lig.in", 20) + I(9, 4) + I(-1, 2) + F(0.5, 5, 2) + I(1, 3) + I(1, 3) + I(1, 3) +
                F(0, 7, 1) + F(0, 7, 1) + F(0, 7, 1) + I(0, 2) + I(0, 2),
            I(2, 3) + I(1, 3) + I(1, 3) + I(1, 3),
            I(5, 3) + I(0, 4) + I(330, 4) + I(30, 4) + I(0, 2) + I(0, 2),
            I(6, 3) + I(0, 4) + I(300, 4) + I(60, 4) + I(1, 2) + I(0, 2),
            I(7, 3) + I(120, 4),
            I(7, 3) + F(4.5, 5, 1),
            I(4, 3),
            " P  " + I(0, 4) + I(0, 4) + I(0, 4) + I(0, 4) + I(0, 4) + I(0, 4) + I(0, 4) + I(0, 4) +
                I(0, 4) + I(0, 4)};
}

TEST_F(TembrilCrystalEdits, EveryKeptConformerIsAChainOfItsOwn) {
    SKIP_WITHOUT_CRYSTAL_FILES();
    for (int flgivn : {0, 1}) {
        SCOPED_TRACE(flgivn == 1 ? "given" : "searched");
        JobSettings job;
        job.flgivn = flgivn;
        job.ligand = conformer_ligand();
        ScratchDir dir;
        dir.write("in.pdb", crystal::text(crystal::lines("1bna.pdb")));
        dir.write("lig.in", crlf(job.ligand));
        ASSERT_EQ(
            testsupport::run_command(dir, "ln -s '" + library->file("b20lib") + "' b20lib").status,
            0);
        Lines data = job_of(job);
        data.pop_back();  // the mode 0 ligand line of job_of
        const int models = flgivn == 1 ? 1 : 2;
        for (int m = 0; m < models; ++m) append(data, conformer_block());
        RunResult r = run_job(dir, data);
        ASSERT_EQ(r.status, 0) << r.err;

        // The accepted numbers of the kept conformers, model by model: each
        // "target ligand" line follows the listing line of its conformation.
        std::vector<std::vector<int>> kept;
        int previous = 0;
        for (const std::string& l : lines_of(dir.read("data.add"))) {
            if (l.rfind("total conformations:", 0) == 0) kept.emplace_back();
            if (l.size() > 62 && l.substr(50, 7) == " ligand")
                previous = std::stoi(l.substr(57, 6));
            if (l.find(" target ligand ") != std::string::npos) kept.back().push_back(previous);
        }
        ASSERT_EQ(kept.size(), static_cast<size_t>(models));
        for (int m = 1; m <= models; ++m) {
            SCOPED_TRACE(m);
            const std::vector<int>& numbers = kept[static_cast<size_t>(m - 1)];
            ASSERT_GE(numbers.size(), 2u);
            EXPECT_GT(numbers.back() - numbers.front() + 1, static_cast<int>(numbers.size()))
                << "the kept conformers' numbers have no gap";
            // The model's ligand chains: one per kept conformer, four atoms of
            // one residue number each, in the listed order.
            const std::string file =
                flgivn == 1 ? "data001lig.pdb" : "data00" + std::to_string(m) + ".pdb";
            std::vector<std::vector<PdbAtom>> chains(1);
            for (const std::string& l : lines_of(dir.read(file))) {
                if (l == "TER") {
                    chains.emplace_back();
                } else if (l.rfind("ATOM", 0) == 0) {
                    PdbAtom a;
                    a.residue = l.substr(17, 4);
                    a.chain = l[21];
                    a.resno = std::stoi(l.substr(22, 4));
                    chains.back().push_back(a);
                }
            }
            std::vector<int> residues;
            for (const auto& c : chains) {
                if (c.empty() || c.front().residue != "LIG ") continue;
                EXPECT_EQ(c.size(), 4u);
                for (const PdbAtom& a : c) {
                    EXPECT_EQ(a.resno, c.front().resno);
                    EXPECT_EQ(a.chain, c.front().chain);
                }
                residues.push_back(c.front().resno);
            }
            EXPECT_EQ(residues, numbers);
        }
    }
}

}  // namespace
