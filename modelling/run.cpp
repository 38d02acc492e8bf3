#include "modelling/run.h"

#include "geometry/kernel.h"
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
    s.run.FLPDB = std::get<int>(v[1]);
    s.run.FLAXIS = std::get<int>(v[2]);
    s.run.FLBB = std::get<int>(v[3]);
    s.run.FLPAIR = std::get<int>(v[4]);
    s.run.FLPREC = std::get<int>(v[5]);
    s.run.FLWIN = std::get<int>(v[6]);
}

namespace {

// One structure of the structure loop. The phases of the input, building,
// backbone and model stages hang on the steps below.
void run_structure(ModellingState& s, JobFiles& job) {
    if (s.run.FLPDB == 0) {
        job.list("");
        job.list("\"Data for Structure:\",I4", {s.run.ISTRUC});
    }
    // Ligand entries and molecule placement start from the structure's own atoms.
    s.atoms.NATOM = s.atoms.NATOMSEQ;
    s.mol.NLIGAT = 0;
}

}  // namespace

int run_job(ModellingState& s, JobFiles& job) {
    read_title_block(job);
    read_control_line(s, job);
    s.run.IPDB = s.run.FLPDB > 0 ? 1 : 0;
    for (;;) {
        // Run head.
        s.atoms.RESFST(1) = 1;
        s.atoms.NATOMSEQ = 0;
        s.atoms.NRES = 0;
        s.atoms.NATOM = 0;
        if (s.run.FLPDB > 0) s.pp.NSTRUC = 1;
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
    rt::OutputFile listing(nucleotide::LULST, "data.add");
    JobFiles job(data, listing);
    return run_job(s, job);
}

}  // namespace modelling
