/*
 * Sets ligands down on a model whose pair frames and parameters are already stored, and collects
 * their atoms in one table. For each entry, frame points 4..6 are fixed first, from a moved pair
 * frame or from named atoms; COORD then builds the ligand rows on them, and the positions are
 * copied out behind those of earlier entries. The moves work on the structure's own first atoms,
 * so the whole loop runs between the two CHLD7C calls.
 */
#include "modelling/input/placement.h"

#include <cmath>
#include <cstring>

#include "modelling/input/assembly.h"
#include "modelling/ligand_files.h"
#include "nucleotide/moves.h"
#include "nucleotide/saved_state.h"
#include "runtime/files.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// The frame of pair IREF moved by the placement values: the molecule frame, in
// frame positions 4..6.
void placement_frame(ModellingState& s, JobFiles& job, int IREF) {
    auto& f = s.frame;
    auto& pp = s.pp;
    const auto& pv = s.bld.PLCVAL;
    for (int p = 1; p <= 3; ++p)
        f.set_xyz(p, s.bld.PAIRFR(IREF, p, 1), s.bld.PAIRFR(IREF, p, 2), s.bld.PAIRFR(IREF, p, 3));
    std::vector<rt::Value> saved;
    saved.reserve(6);
    // Value 2, the shift along z, is listed before value 1, the turn about z; step_move takes them
    // in the same order.
    saved.emplace_back(pp.PARSAV(IREF, 2));
    saved.emplace_back(pp.PARSAV(IREF, 1));
    for (int k = 3; k <= 6; ++k) saved.emplace_back(pp.PARSAV(IREF, k));
    job.list("6F7.2", saved);
    job.list("6F7.2", saved);
    nucleotide::SETCOO(s, 2);
    nucleotide::SETCOO(s, 3);
    const float tw = pp.PARSAV(IREF, 1), ri = pp.PARSAV(IREF, 2);
    const float p3 = pp.PARSAV(IREF, 3), p4 = pp.PARSAV(IREF, 4);
    const float p5 = pp.PARSAV(IREF, 5), p6 = pp.PARSAV(IREF, 6);
    if (pp.PAXMOD(IREF) == 1) {
        nucleotide::step_move(s, 4, 6, ri, tw, p3, p4, p5, p6);
    } else if (pp.PAXMOD(IREF) == 0) {
        // The turn by tw is taken back before the rotations by p6 and p5 and applied again after
        // them. Rotations do not commute, so reordering these calls gives another frame.
        nucleotide::ROTATZ(s, 4, 6, tw);
        nucleotide::TRANXY(s, 4, 6, p3, p4, tw);
        nucleotide::ROTATZ(s, 4, 6, -tw);
        nucleotide::ROTATY(s, 4, 6, p6);
        nucleotide::ROTATX(s, 4, 6, p5);
        nucleotide::ROTATZ(s, 4, 6, tw);
        nucleotide::TRANSZ(s, 4, 6, ri);
    }
    if (s.run.FLAXIS == 1) {
        for (int p = 4; p <= 6; ++p)
            f.set_xyz(p, s.atoms.STRXYZ(p, 1), s.atoms.STRXYZ(p, 2), s.atoms.STRXYZ(p, 3));
    } else {
        capture_scratch_points(s);
        f.COORD(4, 6);
    }
    nucleotide::SETCOO(s, 2);
    nucleotide::SETCOO(s, 3);
    nucleotide::step_move(s, 4, 6, pv(1), pv(2), pv(3), pv(4), pv(5), pv(6));
    capture_scratch_points(s);
    // The moved points become the base 1..3 before COORD works out 4..6 again; the other way
    // round, 4..6 would still rest on the pair's unmoved frame.
    for (int p = 1; p <= 3; ++p) f.set_xyz(p, f.xyz(p + 3, 1), f.xyz(p + 3, 2), f.xyz(p + 3, 3));
    f.COORD(4, 6);
}

bool is_purine_letter(char c) {
    // strchr also matches the terminating null, so without the test on c an empty letter would
    // count as found.
    return c && std::strchr("agpIAG", c);
}
bool is_pyrimidine_letter(char c) {
    return c && std::strchr("SoOZBMHUTC", c);
}

// One ligand entry e.
void place_entry(ModellingState& s, JobFiles& job, int e) {
    auto& f = s.frame;
    auto& b = s.bld;
    auto& m = s.mol;
    auto& a = s.atoms;
    std::vector<rt::Value> v = job.read_echo("A20,I4,I2");
    const std::string molfil = ligand_file_name(std::get<std::string>(v[0]));
    const int IREF = std::get<int>(v[1]);
    const int MTYPE = std::get<int>(v[2]);
    // Only modes below 2 have a line of placement values; reading one for mode 2 would swallow the
    // next entry.
    if (MTYPE < 2) {
        std::vector<rt::Value> pl = job.read_echo("6F7.2");
        for (int k = 1; k <= 6; ++k) b.PLCVAL(k) = std::get<float>(pl[k - 1]);
        placement_frame(s, job, IREF);
    }

    rt::InputFile file(nucleotide::LUMOL, molfil);
    read_ligand_header(s, file);
    if (MTYPE == 2) check_frame_names(s, file);
    read_ligand_atoms(s, file);
    const int nat = b.NAT;
    if (MTYPE == 2) {
        // Frame points 4, 5, 6 on the atoms of residue IREF named by the header's
        // third, second and first name; a name the residue lacks is the bounds error.
        for (int n = 0; n < 3; ++n) {
            // Atoms 1..7 may hold scratch points of an earlier entry: their
            // coordinates are those saved at the start of the phase.
            const int at = residue_atom(s, IREF, b.HDRNAM[n]);
            if (at >= 1 && at <= 7) {
                const auto& sv = s.builder.SAV7XY;
                f.set_xyz(6 - n, sv(at, 1), sv(at, 2), sv(at, 3));
            } else {
                f.set_xyz(6 - n, a.STRXYZ(at, 1), a.STRXYZ(at, 2), a.STRXYZ(at, 3));
            }
        }
    }
    // Partner numbers 1..3 in the file are rows 4..6 here, so those points must be set before this
    // call.
    f.COORD(7, nat + 6);
    if (MTYPE == 1) {
        b.BASTRN = 0.0f;
    } else if (MTYPE == 0) {
        const char c = s.seq.SEQLET(s.pp.PAIRTB(IREF, 1))[0];
        // Radians, about 8.66 degrees; the sign depends on the kind of the pair's first base.
        if (is_purine_letter(c)) b.BASTRN = 0.1511455f;
        if (is_pyrimidine_letter(c)) b.BASTRN = -0.1511455f;
    }
    const float th = b.BASTRN;
    const float c = std::cos(th), sn = std::sin(th);
    const int base = m.NLIGAT;
    for (int k = 1; k <= nat; ++k) {
        const int slot = b.LIGSLT(k) > 0 ? base + b.LIGSLT(k) : base + k;
        float x = f.xyz(k + 6, 1), y = f.xyz(k + 6, 2);
        if (MTYPE < 2) {
            // The old x is kept because the new y needs it too.
            const float x0 = x;
            x = x0 * c - y * sn;
            y = x0 * sn + y * c;
        }
        m.MOLXYZ(slot, 1) = x;
        m.MOLXYZ(slot, 2) = y;
        m.MOLXYZ(slot, 3) = f.xyz(k + 6, 3);
        m.MOLNAM(slot) = m.LIGNAM(k);
        // For this name each atom brings its own residue name and number from the file; otherwise
        // all share the header's name and the entry number.
        if (b.MNAME == "MUL ") {
            m.MOLRES(slot) = b.LIGRNM(k);
            m.MOLRNO(slot) = b.LIGRNO(k);
        } else {
            m.MOLRES(slot) = b.MNAME;
            m.MOLRNO(slot) = e;
        }
        m.MOLLIG(slot) = e;
    }
    // Raised only after the loop, as the slots count from base. read_ligand_atoms has made sure
    // that the nat lines fill the block without gaps.
    m.NLIGAT = base + nat;
}

}  // namespace

void place_molecules(ModellingState& s, JobFiles& job) {
    // residue_atom searches atoms 1..NATOM, so this must be set before a mode 2 entry looks up its
    // names.
    s.atoms.NATOM = s.atoms.NATOMSEQ;
    s.mol.NLIGAT = 0;
    nucleotide::CHLD7C(s, 1);
    const int nlig = s.pp.NLIG;
    for (int e = 1; e <= nlig; ++e) place_entry(s, job, e);
    nucleotide::CHLD7C(s, 2);
}

}  // namespace modelling
