#include "modelling/run.h"

#include "geometry/kernel.h"
#include "modelling/input/assembly.h"
#include "modelling/input/base_output.h"
#include "modelling/input/pair_params.h"
#include "modelling/input/placement.h"
#include "modelling/input/sequence.h"
#include "modelling/stages.h"
#include "nucleotide/state.h"

namespace modelling {

using nucleotide::ModellingState;

void read_title_block(JobFiles& job) {
    for (;;) {
        std::string title = rt::fmt_A(job.line(), 80);
        job.list(title);
        if (title[75] != '*') break;
    }
}

void read_control_line(ModellingState& s, JobFiles& job) {
    std::vector<rt::Value> v = job.read_echo("7I2");
    s.atoms.NSTRND = std::get<int>(v[0]);
    s.run.CTLSTR = s.atoms.NSTRND;
    s.run.FLPDB = std::get<int>(v[1]);
    s.run.FLAXIS = std::get<int>(v[2]);
    s.run.FLBB = std::get<int>(v[3]);
    s.run.FLPAIR = std::get<int>(v[4]);
    s.run.FLPREC = std::get<int>(v[5]);
    s.run.FLWIN = std::get<int>(v[6]);
}

namespace {

// The run head: the residue layout starts afresh at every pass.
void start_pass(ModellingState& s) {
    s.atoms.RESFST(1) = 1;
    s.atoms.NATOMSEQ = 0;
    s.atoms.NRES = 0;
    s.atoms.NATOM = 0;
}

// Structure input of one pass: from the description, or (PDB input) a single
// structure.
void read_structure_input(ModellingState& s, JobFiles& job) {
    if (s.run.FLPDB == 0) {
        read_sequence_block(s, job);
        read_pairing(s, job);
        read_pair_parameters(s, job);
    } else {
        // PDB input; a negative FLPDB has no name list and ends with the bounds error.
        read_pdb_pass(s, job);
    }
}

// One structure of the structure loop.
void run_structure(ModellingState& s, JobFiles& job) {
    if (s.run.FLPDB == 0) {
        job.list("");
        job.list("\"Data for Structure:\",I4", {s.run.ISTRUC});
    }
    for (;;) {
        // Window re-entry point.
        if (s.run.FLPDB == 0) {
            if (s.run.FLWIN >= 1) set_up_window(s, job);
            assemble_pairs(s, job);
        }
        place_molecules(s, job);
        if (s.run.FLBB != 0) break;
        if (!write_base_structure(s)) return;
    }
    if (s.run.FLBB != 1) return;
    backbone_setup(s, job);
    if (s.bb.FLGIVN != 1) backbone_stage(s, job);
    model_stage(s, job);
}

}  // namespace

int run_job(ModellingState& s, JobFiles& job) {
    read_title_block(job);
    read_control_line(s, job);
    s.run.IPDB = s.run.FLPDB > 0 ? 1 : 0;
    for (;;) {
        start_pass(s);
        read_structure_input(s, job);
        const int nstruc = s.pp.NSTRUC;
        for (s.run.ISTRUC = 1; s.run.ISTRUC <= nstruc; ++s.run.ISTRUC) run_structure(s, job);
        // Run tail.
        s.run.IPDB += 1;
        if (s.run.IPDB > s.run.NPDB) return 0;
    }
}

int TEMBRIL(ModellingState& s) {
    geometry::FILNUM();
    rt::InputFile data(nucleotide::LUDATA, "data.in");
    // The listing is made once the run gets past its input (at the first other
    // output file, or at the end): a job that stops on a mistake in its input
    // leaves no "data.add" behind to block the run of the mended job.
    rt::OutputFile listing(nucleotide::LULST, "data.add", rt::OutputFile::Mode::Held);
    JobFiles job(data, listing);
    int status = 0;
    try {
        status = run_job(s, job);
    } catch (const RunStop&) {
        // The listing names the base; the console names the structure.
        say_no_model(s, s.rl.STRAND, ": insufficient solutions");
        status = 0;
    }
    listing.close();
    return status;
}

}  // namespace modelling
