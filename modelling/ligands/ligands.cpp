#include "modelling/ligands/ligands.h"

#include <cmath>
#include <string>
#include <vector>

#include "geometry/kernel.h"
#include "modelling/ligand_files.h"
#include "modelling/ligands/conformer_search.h"
#include "modelling/ligands/rotational_fit.h"
#include "nucleotide/molecules.h"

namespace modelling {

using nucleotide::ModellingState;
using nucleotide::Text4;

namespace {

constexpr const char* kLigandLine = "A20,I4,I2,F5.2,3I3,3F7.1,2I2";
// Lines before the last one of a model are listed without the table flag.
constexpr const char* kLigandLineShort = "A20,I4,I2,F5.2,3I3,3F7.1,I2";

// Reads ligand line l from "data.in" into the kept copy.
void read_ligand_line(ModellingState& s, JobFiles& job, int l) {
    auto& g = s.lig;
    std::vector<rt::Value> v = job.read(kLigandLine);
    g.MOLFIL(l) = rt::Text<20>(std::get<std::string>(v[0]));
    g.LTRES(l) = std::get<int>(v[1]);
    g.LMODE(l) = std::get<int>(v[2]);
    g.LSCALE(l) = std::get<float>(v[3]);
    for (int k = 1; k <= 3; ++k) g.LSTEP(l, k) = std::get<int>(v[3 + k]);
    for (int k = 1; k <= 3; ++k) g.LANG(l, k) = std::get<float>(v[6 + k]);
    g.LPRINT(l) = std::get<int>(v[10]);
    g.LTABLE(l) = std::get<int>(v[11]);
}

void echo_ligand_line(ModellingState& s, JobFiles& job, int l) {
    const auto& g = s.lig;
    std::vector<rt::Value> v;
    v.reserve(12);
    v.emplace_back(g.MOLFIL(l).str());
    v.emplace_back(g.LTRES(l));
    v.emplace_back(g.LMODE(l));
    v.emplace_back(g.LSCALE(l));
    for (int k = 1; k <= 3; ++k) v.emplace_back(g.LSTEP(l, k));
    for (int k = 1; k <= 3; ++k) v.emplace_back(g.LANG(l, k));
    v.emplace_back(g.LPRINT(l));
    if (l != s.mol.NLIGND) {
        job.list(kLigandLineShort, v);
        return;
    }
    v.emplace_back(g.LTABLE(l));
    job.list(kLigandLine, v);
}

// The structure atom of residue `residue` named `name`; a name the residue lacks
// leaves no atom to use, the bounds error.
int required_atom(const ModellingState& s, int residue, const Text4& name) {
    const int k = residue_atom(s, residue, name);
    if (k == 0) rt::bounds_error();
    return k;
}

void frame_point(ModellingState& s, int p, int atom) {
    const auto& a = s.atoms;
    s.frame.set_xyz(p, a.STRXYZ(atom, 1), a.STRXYZ(atom, 2), a.STRXYZ(atom, 3));
}

// One attachment record: the named atom of the target residue is replaced by the
// ligand's anchor atom, placed against three other atoms of the residue.
void apply_attachment(ModellingState& s, rt::InputFile& file, int residue) {
    auto& f = s.frame;
    auto& a = s.atoms;
    auto& g = s.lig;
    std::vector<rt::Value> r = rt::read_record(file, "6X,A4,3I6,3F8.2,4A4,3I2");
    const Text4 attnam(std::get<std::string>(r[0]));
    int ref[4];
    for (int k = 0; k < 4; ++k)
        ref[k] = required_atom(s, residue, Text4(std::get<std::string>(r[7 + k])));
    const int D = ref[0], C = ref[1], B = ref[2], A = ref[3];
    frame_point(s, 1, A);
    frame_point(s, 2, B);
    frame_point(s, 3, C);
    frame_point(s, 4, D);
    f.FRMAT1(4) = std::get<int>(r[1]);
    f.FRMAT2(4) = std::get<int>(r[2]);
    f.FRMAT3(4) = std::get<int>(r[3]);
    f.FRMBL(4) = std::get<float>(r[4]);
    f.FRMBA(4) = std::get<float>(r[5]);
    f.FRMTOR(4) = std::get<float>(r[6]);
    auto X = [&](int k, int c) { return a.STRXYZ(k, c); };
    if (std::get<int>(r[11]) == 1)
        geometry::DISTIJ(X(D, 1), X(C, 1), X(D, 2), X(C, 2), X(D, 3), X(C, 3), f.FRMBL(4));
    if (std::get<int>(r[12]) == 1)
        geometry::ANGLE(X(D, 1), X(D, 2), X(D, 3), X(C, 1), X(C, 2), X(C, 3), X(B, 1), X(B, 2),
                        X(B, 3), f.FRMBA(4));
    if (std::get<int>(r[13]) == 1)
        geometry::CONFOR(X(D, 1), X(D, 2), X(D, 3), X(C, 1), X(C, 2), X(C, 3), X(B, 1), X(B, 2),
                         X(B, 3), X(A, 1), X(A, 2), X(A, 3), f.FRMTOR(4));
    f.COORD(4, 4);
    const int n = g.NRPLC + 1;
    g.RPLIDX(n) = D;
    for (int k = 1; k <= 3; ++k) g.RPLXYZ(n, k) = a.STRXYZ(D, k);
    g.RPLNAM(n) = a.STRNAM(D);
    g.NRPLC = n;
    for (int k = 1; k <= 3; ++k) a.STRXYZ(D, k) = f.xyz(4, k);
    a.STRNAM(D) = attnam;
}

// Mode 0: the ligand built once as its file describes it, stored as one block
// behind the entries already in the added molecule table.
void single_build(ModellingState& s, int l) {
    auto& f = s.frame;
    auto& m = s.mol;
    auto& b = s.bld;
    auto& g = s.lig;
    const int nat = b.NAT;
    f.COORD(7, nat + 6);
    const int base = m.NLIGAT;
    const int number = s.pp.NLIG + g.ILIG;
    const int entry = next_ligand_entry(s);
    const bool own_names = b.MNAME == "MUL ";
    for (int k = 1; k <= nat; ++k) {
        const int slot = b.LIGSLT(k) > 0 ? base + b.LIGSLT(k) : base + k;
        for (int c = 1; c <= 3; ++c) m.MOLXYZ(slot, c) = f.xyz(k + 6, c);
        m.MOLNAM(slot) = m.LIGNAM(k);
        m.MOLRES(slot) = own_names ? b.LIGRNM(k) : b.MNAME;
        m.MOLRNO(slot) = own_names ? b.LIGRNO(k) : number;
        m.MOLLIG(slot) = entry;
    }
    m.NLIGAT = base + nat;
    m.LIGSIZ(l) = nat;
}

// Swaps the structure atoms replaced by line l's records with their saved
// entries: the structure regains its atoms, the entries keep the anchors.
void exchange_replaced(ModellingState& s, int natt) {
    auto& a = s.atoms;
    auto& g = s.lig;
    for (int n = g.NRPLC - natt + 1; n <= g.NRPLC; ++n) {
        const int k = g.RPLIDX(n);
        for (int c = 1; c <= 3; ++c) {
            const float t = a.STRXYZ(k, c);
            a.STRXYZ(k, c) = g.RPLXYZ(n, c);
            g.RPLXYZ(n, c) = t;
        }
        const Text4 t = a.STRNAM(k);
        a.STRNAM(k) = g.RPLNAM(n);
        g.RPLNAM(n) = t;
    }
}

void process_line(ModellingState& s, JobFiles& job, int l) {
    auto& g = s.lig;
    auto& b = s.bld;
    g.ILIG = l == 1 ? 1 : g.ILIG + 1;
    g.NKPOS(l) = 0;
    if (s.run.IPDB <= 1) read_ligand_line(s, job, l);
    echo_ligand_line(s, job, l);
    const int residue = g.LTRES(l);

    rt::InputFile file(nucleotide::LUMOL, ligand_file_name(g.MOLFIL(l).str()));
    const int natt = read_ligand_header(s, file);
    check_frame_names(s, file);
    for (int n = 1; n <= natt; ++n) apply_attachment(s, file, residue);
    read_ligand_atoms(s, file);
    // Every record of the file is read: close it before "mol.in" may be opened
    // on the same channel.
    file.close();

    // The ligand's frame points on the target residue as it now stands.
    frame_point(s, 4, required_atom(s, residue, b.HDRNAM[2]));
    frame_point(s, 5, required_atom(s, residue, b.HDRNAM[1]));
    g.LIGBND = required_atom(s, residue, b.HDRNAM[0]);
    frame_point(s, 6, g.LIGBND);

    if (s.bb.FLMOL == 1 && l == 1) {
        // A "mol.in" that only the molecule entries of "data.in" (which raise
        // FLMOL) would call for may be absent: it then holds no atoms.
        nucleotide::GETMOL(s, s.bb.FLMOLI == 1);
        const auto& m = s.mol;
        for (int i = 1; i <= m.NMOL; ++i) {
            for (int c = 1; c <= 3; ++c) g.MCPXYZ(i, c) = m.MOLXYZ(i, c);
            g.MCPNAM(i) = m.MOLNAM(i);
        }
        g.NMCP = m.NMOL;
    }

    const int mode = g.LMODE(l);
    if (mode == -1) search_conformers(s, job, l);
    kept_position_summary(s, job);
    if (mode >= 1) {
        // A scale below 0.0001 becomes 0.75 at its first use, in the kept line
        // itself: later passes use and list 0.75.
        fit_ligand(s, job, l, g.LSCALE(l));
    } else if (mode == 0) {
        single_build(s, l);
    }
    exchange_replaced(s, natt);
}

}  // namespace

void pass_over_ligand_block(ModellingState& s, JobFiles& job) {
    const auto& g = s.lig;
    std::vector<rt::Value> v;
    for (int l = 1; l <= s.mol.NLIGND; ++l) {
        int mode;
        if (s.run.IPDB <= 1) {
            if (!job.try_read(kLigandLine, v)) return;
            mode = std::get<int>(v[2]);
        } else {
            // Later passes take the ligand lines from the kept copy.
            mode = g.LMODE(l);
        }
        if (mode == -1 && !pass_over_conformer_block(job)) return;
    }
}

void attach_ligands(ModellingState& s, JobFiles& job) {
    auto& g = s.lig;
    auto& m = s.mol;
    g.NRPLC = 0;
    if (m.NLIGND <= 0) return;
    // Every model of a structure starts from the structure's own added
    // molecules, not behind the ligands of the model before.
    if (s.run.ICHAIN <= 1)
        g.NLIGBS = m.NLIGAT;
    else
        m.NLIGAT = g.NLIGBS;
    job.list("");
    if (s.run.FLPDB > 0) job.list(rt::fmt_A(s.run.PDBNAM.str(), 35));
    g.NLABEL = 0;
    g.ILIG = 0;
    for (int l = 1; l <= nucleotide::kMaxLigandLines; ++l) g.NKPOS(l) = 0;
    for (int l = 1; l <= m.NLIGND; ++l) process_line(s, job, l);
    auto& a = s.atoms;
    for (int n = 1; n <= g.NRPLC; ++n) {
        const int k = g.RPLIDX(n);
        for (int c = 1; c <= 3; ++c) a.STRXYZ(k, c) = g.RPLXYZ(n, c);
        a.STRNAM(k) = g.RPLNAM(n);
    }
}

}  // namespace modelling
