/*
 * Lays out one window of a long duplex, then writes the finished structure and moves the window
 * on. FLWIN links the two steps: it selects the letters, names the file and tells the caller
 * whether to build again.
 */
#include "modelling/input/base_output.h"

#include "geometry/kernel.h"
#include "modelling/input/sequence.h"
#include "nucleotide/pdb_write.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Letters first..last of SEQLET, 80 a line.
void list_letters(ModellingState& s, JobFiles& job, int first, int last) {
    std::string line;
    for (int i = first; i <= last; ++i) {
        line += s.seq.SEQLET(i)[0];
        if (line.size() == 80) {
            job.list(line);
            line.clear();
        }
    }
    // A full last line has already been written, so 80 letters give one line; an empty range still
    // gives a blank one.
    if (!line.empty() || last < first) job.list(line);
}

}  // namespace

void set_up_window(ModellingState& s, JobFiles& job) {
    auto& q = s.seq;
    auto& a = s.atoms;
    const int nbp = s.pp.NBP, win = s.run.FLWIN;
    for (int P = 1; P <= nbp; ++P) {
        q.SEQLET(P) = q.SAVSEQ(win + P - 1);
        // The second strand runs the other way, so its window moves down as the first moves up.
        // With 40 residues and NBP 10, FLWIN 1 takes 1..10 and 31..40, and FLWIN 2 takes 2..11 and
        // 30..39.
        q.SEQLET(nbp + P) = q.SAVSEQ(a.NRES - nbp - win + P + 1);
    }
    list_letters(s, job, 1, nbp);
    list_letters(s, job, nbp + 1, 2 * nbp);
    a.RESFST(1) = 1;
    a.NATOM = 0;
    a.NATOMSEQ = 0;
    for (int st = 1; st <= a.NSTRND; ++st) {
        a.STRLEN(st) = nbp;
        for (int P = (st - 1) * nbp + 1; P <= st * nbp; ++P) lay_out_residue(s, P);
    }
}

std::string structure_file_name(const ModellingState& s) {
    // A series takes precedence over a window when both are set.
    if (s.pp.NSTRUC > 1) return "data" + geometry::NUMSTR(s.run.ISTRUC) + ".pdb";
    if (s.run.FLWIN >= 1) return "data" + geometry::NUMSTR(s.run.FLWIN) + ".pdb";
    return "data.pdb";
}

bool write_base_structure(ModellingState& s) {
    auto& a = s.atoms;
    auto& m = s.mol;
    if (s.pp.NLIG > 0) {
        for (int i = 1; i <= m.NLIGAT; ++i) {
            // Raises NATOM for good, so a second call without a new layout would append the
            // molecules again.
            a.NATOM += 1;
            for (int k = 1; k <= 3; ++k) a.STRXYZ(a.NATOM, k) = m.MOLXYZ(i, k);
            a.STRNAM(a.NATOM) = m.MOLNAM(i);
            a.STRRES(a.NATOM) = m.MOLRES(i);
            a.ATMRES(a.NATOM) = m.MOLRNO(i);
            a.ATMLIG(a.NATOM) = m.MOLLIG(i);
        }
    }
    {
        rt::OutputFile out(nucleotide::LUSTR, structure_file_name(s));
        nucleotide::WRTPDB(s, out);
    }
    // The window moves on while its last base stays within the first strand. A
    // structure read from a PDB file has no window copy and is written once.
    if (s.run.FLPDB == 0 && s.run.FLWIN >= 1 && a.NRES / 2 - s.run.FLWIN >= s.pp.NBP) {
        // Raised only after writing, because the file name carries FLWIN. With 40 residues and NBP
        // 10 the last start is 11, which covers 11..20.
        s.run.FLWIN += 1;
        return true;
    }
    return false;
}

}  // namespace modelling
