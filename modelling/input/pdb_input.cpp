#include "geometry/kernel.h"
#include "modelling/input/sequence.h"
#include "modelling/stages.h"
#include "nucleotide/pdb_read.h"
#include "nucleotide/sequence_pass.h"
#include "runtime/fatal.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

constexpr int kNameWidth = 35;
constexpr int kLettersPerLine = 75;

// The PDB name line and the name list of the first pass: the names given in
// "data.in", or "data" + number + ".pdb" for files 2.. of a negative count.
void read_pdb_names(ModellingState& s, JobFiles& job) {
    auto& run = s.run;
    std::vector<rt::Value> v = job.read("A35,I4");
    run.PDBNAM = nucleotide::Text35(std::get<std::string>(v[0]));
    run.NPDB = std::get<int>(v[1]);
    run.PDBLST(1) = run.PDBNAM;
    if (run.NPDB > 1) {
        for (int i = 2; i <= run.NPDB; ++i) {
            nucleotide::Text35& slot = run.PDBLST(i);  // capacity first, then the line
            slot = nucleotide::Text35(std::get<std::string>(job.read("A35")[0]));
        }
    }
    if (run.NPDB < 0) {
        const int n = -run.NPDB;
        for (int i = 2; i <= n; ++i) {
            const std::string name = "data" + geometry::NUMSTR(i) + ".pdb";
            run.PDBLST(i) = nucleotide::Text35(rt::fmt_A(name, kNameWidth));
        }
        run.NPDB = n;
    }
}

// The letters of residues first..first+count-1, 75 a line; an empty strand gives
// an empty line.
void list_strand_letters(ModellingState& s, JobFiles& job, int first, int count) {
    if (count <= 0) {
        job.list("");
        return;
    }
    std::string line;
    for (int i = 0; i < count; ++i) {
        line += s.seq.SEQLET(first + i)[0];
        if (static_cast<int>(line.size()) == kLettersPerLine) {
            job.list(line);
            line.clear();
        }
    }
    if (!line.empty()) job.list(line);
}

}  // namespace

void read_pdb_pass(ModellingState& s, JobFiles& job) {
    auto& run = s.run;
    auto& a = s.atoms;
    if (run.IPDB == 1) {
        read_pdb_names(s, job);
    } else {
        run.PDBNAM = run.PDBLST(run.IPDB);
    }
    const std::string name = run.PDBNAM.str();
    // Every pass starts from the control line's strand count with no strand of an
    // earlier file: a file whose last chain is not closed by TER replaces the
    // count, and its lengths must not reach the next file's layout.
    a.NSTRND = run.CTLSTR;
    for (int st = 1; st <= nucleotide::kMaxStrands; ++st) a.STRLEN(st) = 0;
    nucleotide::GTSQPD(s, name, run.FLPDB);

    int r = 0;
    for (int st = 1; st <= a.NSTRND; ++st) {
        for (int k = 1; k <= a.STRLEN(st); ++k) {
            r += 1;
            lay_out_residue(s, r);
        }
    }
    a.NRES = r;

    // The atoms are read (and every residue's base atoms checked against its
    // layout) before the pass lists anything.
    nucleotide::GETPDB(s, run.FLPDB, a.NATOMSEQ, name);
    // The strands of the layout are the file's chains: a file of more or fewer
    // chains than the control line gives is refused before anything is listed
    // (after the atom pass, whose own errors, a file without atom records
    // among them, come first).
    if (a.PDBCHN != a.NSTRND)
        rt::file_error(rt::kInputConversion, nucleotide::LURPDB, nucleotide::pdb_file_name(name));
    // The inserted hydrogens moved the ranges: number the atoms by the final ones.
    if (run.FLPDB == 1) {
        for (int p = 1; p <= a.NRES; ++p) {
            for (int i = a.RESFST(p); i <= a.RESLST(p); ++i) a.ATMRES(i) = p;
        }
    }

    if (run.IPDB == 1) {
        int first = 1;
        for (int st = 1; st <= a.NSTRND; ++st) {
            list_strand_letters(s, job, first, a.STRLEN(st));
            first += a.STRLEN(st);
        }
    }
    job.list(rt::fmt_A(name, kNameWidth));
    for (int i = 2; i <= run.NPDB; ++i) job.list(rt::fmt_A(run.PDBLST(i).str(), kNameWidth));
    s.pp.NSTRUC = 1;
}

}  // namespace modelling
