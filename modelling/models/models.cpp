#include "modelling/models/models.h"

#include "geometry/kernel.h"
#include "modelling/points.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/pdb_write.h"
#include "nucleotide/saved_state.h"
#include "nucleotide/setters.h"
#include "nucleotide/solution_files.h"
#include "nucleotide/templates.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// The sugar and backbone chemistry a residue is built with: 'D', 'R' or 'M'.
// FLCHEM 0 builds DNA, 1 RNA, 2 the residue's own letter; a letter without
// templates of its own (or a chemistry flag outside 0..2) is built as DNA, so
// that no residue takes the frame rows of an earlier one.
char template_chemistry(const ModellingState& s, int P) {
    if (s.bb.FLCHEM == 1) return 'R';
    if (s.bb.FLCHEM == 2) {
        const char c = s.seq.BBCHEM(P)[0];
        if (c == 'R' || c == 'M') return c;
    }
    return 'D';
}

// One model being assembled: the counters that run over its residues.
struct Assembly {
    ModellingState& s;
    int R = 0;     // model residue number
    int NFRM = 0;  // last frame position of the template in use
    int FIRST = 0, LAST = 0;

    // Appends an atom of residue P to the buffer; NUCNAM renames it from source
    // atom i (mode 1: structure atom, 2: frame position).
    void append_atom(float x, float y, float z, const nucleotide::Text4& name, int i, int P,
                     int mode) {
        auto& a = s.atoms;
        auto& b = s.asmb;
        a.NATOM += 1;
        const int n = a.NATOM;
        b.ASMX(n) = x;
        b.ASMY(n) = y;
        b.ASMZ(n) = z;
        b.ASMNAM(n) = name;
        nucleotide::NUCNAM(s, i, 0, P, FIRST, LAST, mode);
        a.ATMRES(n) = R;
    }

    // Appends frame position i to the buffer as an atom of residue P.
    void append_frame_atom(int i, int P) {
        const geometry::Frame& f = s.frame;
        append_atom(f.xyz(i, 1), f.xyz(i, 2), f.xyz(i, 3), f.FRMNAM(i), i, P, 2);
    }

    // Appends the frame positions lo..hi of segment `seg` in position order.
    void append_segment(int lo, int hi, const char* seg, int P) {
        for (int i = lo; i <= hi; ++i)
            if (s.frame.FRMSEG(i) == seg) append_frame_atom(i, P);
    }

    void base_atoms(int P) {
        const auto& a = s.atoms;
        const int lo = a.RESFST(P), hi = a.RESLST(P);
        for (int i = lo; i <= hi; ++i)
            append_atom(a.STRXYZ(i, 1), a.STRXYZ(i, 2), a.STRXYZ(i, 3), a.STRNAM(i), i, P, 1);
    }

    // T5..T12 of residue P and its torsion-table row.
    void torsions(int P, int j) {
        geometry::Frame& f = s.frame;
        const int kind = s.seq.BASKND(P);
        if (kind == 1) {
            nucleotide::GTBDNA(s);
        } else if (kind == 4) {
            nucleotide::GTADNA(s);
        } else {
            nucleotide::GT56TA(s, P, j);
            // A strand's last residue keeps T7..T12 of the residue before (the 3'
            // end replaces them); a residue that is the whole strand takes its
            // own, whose (v2) places its C4'.
            if (P < LAST || FIRST == LAST) nucleotide::GT712T(s, P, j);
        }
        auto& t = s.trk;
        for (int k = 5; k <= 12; ++k) t.TORTAB(P, k - 4) = f.FRMTOR(k);
        t.TORSCR(P) = s.sol.SOLSCR(P, j);
        t.TORSOL(P) = j;
    }

    // The interior frame of residue P's chemistry: BBFRAM and the extras.
    void load_interior(int P, char chem) {
        if (s.bb.FLCHEM == 2 && chem == s.seq.BBCHEM(P)[0]) {
            nucleotide::BBTYPE(s, P, NFRM, 1);
        } else {
            NFRM = chem == 'R' ? 22 : chem == 'M' ? 25 : 21;
        }
        nucleotide::BBFRAM(s);
        if (chem == 'R')
            nucleotide::BBIRNA(s);
        else if (chem == 'M')
            nucleotide::BBIMEO(s);
        else
            nucleotide::BBIDNA(s);
    }

    // The 5'-terminal rows after the interior template (after "2HO'" or the methyl
    // group of RNA and 2'-O-methyl, which the first residue keeps). Returns the
    // first of the eight positions.
    int five_prime_end() {
        geometry::Frame& f = s.frame;
        const int first = NFRM + 1;
        nucleotide::load_5end_rows(s, first);
        nucleotide::set_5end_ring_torsions(s, first);
        f.COORD(first, first + 1);
        const float V = frame_torsion(f, 6, first + 1, first, 4);  // C3'-C4'-O1'-C1'
        nucleotide::set_5end_c5_torsions(s, V, first);
        f.COORD(first + 2, first + 7);
        NFRM = first + 7;
        return first;
    }

    // The 3'-terminal rows from position 7; Q is measured on the C4' at `c4`
    // (a frame position, or 0 for the one saved from the residue before).
    void three_prime_end(int P, char chem, int c4) {
        geometry::Frame& f = s.frame;
        if (s.bb.FLCHEM == 2 && chem == s.seq.BBCHEM(P)[0]) {
            nucleotide::BBTYPE(s, P, NFRM, 2);
        } else {
            NFRM = chem == 'R' ? 13 : chem == 'M' ? 16 : 12;
        }
        if (chem == 'R')
            nucleotide::BB3RNA(s);
        else if (chem == 'M')
            nucleotide::BB3MEO(s);
        else
            nucleotide::BB3DNA(s);
        f.COORD(4, 6);
        float c[3];
        if (c4 == 0) {
            for (int k = 0; k < 3; ++k) c[k] = s.builder.SAVXYZ(4, k + 1);
        } else {
            for (int k = 0; k < 3; ++k) c[k] = f.xyz(c4, k + 1);
        }
        float Q = 0.0f;  // C4'-C3'-C2'-C1'
        geometry::CONFOR(c[0], c[1], c[2], f.xyz(6, 1), f.xyz(6, 2), f.xyz(6, 3), f.xyz(5, 1),
                         f.xyz(5, 2), f.xyz(5, 3), f.xyz(4, 1), f.xyz(4, 2), f.xyz(4, 3), Q);
        nucleotide::BB3TOR(s, Q);
        f.COORD(7, NFRM);
    }

    // A strand of one residue is a whole nucleoside: C1', C2', C3' first, then the
    // 5'-terminal rows (its ring oxygen, C4', C5', O5'), then the 3'-terminal rows
    // measured on its own C4'; " H3T" stays the strand's last atom.
    void lone_residue(int P, char chem) {
        geometry::Frame& f = s.frame;
        f.COORD(4, 6);
        const int first = five_prime_end();
        // The 3'-end rows from 7 leave the 5'-terminal block (22 on) in place.
        three_prime_end(P, chem, first + 1);
        append_segment(4, NFRM - 1, "SG1 ", P);
        append_segment(first, first + 7, "SG1 ", P);
        append_segment(NFRM, NFRM, "SG1 ", P);
    }

    void residue(int strand, int P, int k) {
        geometry::Frame& f = s.frame;
        R += 1;
        base_atoms(P);
        // The phosphate side of P, placed in the frame of residue P - 1.
        if (P > FIRST) append_segment(4, NFRM, "SG2 ", P);
        const int j = s.trk.CHNSOL(strand, P, k);
        torsions(P, j);
        nucleotide::GTBSAT(s, P);
        const char chem = template_chemistry(s, P);
        load_interior(P, chem);
        f.FRMTOR(4) = 180.0f;
        nucleotide::ADDHYD(s);
        nucleotide::GTANG4(s, P);
        if (FIRST == LAST) {
            lone_residue(P, chem);
            return;
        }
        if (P < LAST) f.COORD(4, NFRM);
        if (P == FIRST) five_prime_end();
        // The C4' of the last residue, placed with this one.
        if (P == LAST - 1) nucleotide::COOMOV(s, 11, 11, 1, -7, 2);
        if (P == LAST) three_prime_end(P, chem, 0);
        append_segment(4, NFRM, "SG1 ", P);
    }
};

// The torsion table of strand `strand`, chain position k.
void list_torsions(ModellingState& s, JobFiles& job, int strand, int k, int FIRST, int LAST) {
    const auto& t = s.trk;
    job.list("\"Strand \",I2,\"    Solution \",I3,\"    Score \",F8.2",
             {strand, k, t.CHNSCR(strand, k)});
    job.list("4X,\"(chi) (v1)  (v2)  (eps)  zeta alpha beta (gam)\"", {});
    for (int P = FIRST; P < LAST; ++P) {
        std::vector<rt::Value> row{P};
        for (int c = 1; c <= 8; ++c) row.emplace_back(t.TORTAB(P, c));
        row.emplace_back(t.TORSCR(P));
        row.emplace_back(t.TORSOL(P));
        job.list("I3,8F6.1,3X,F7.2,I5", row);
    }
    job.list("I3,2F6.1,36X,3X,F7.2,I5",
             {LAST, t.TORTAB(LAST, 1), t.TORTAB(LAST, 2), t.TORSCR(LAST), t.TORSOL(LAST)});
}

}  // namespace

std::string model_file_name(const ModellingState& s, int ICHAIN) {
    std::string name = "data";
    const int n = nucleotide::output_number(s);
    if (n != 0) name += geometry::NUMSTR(n);
    name += geometry::NUMSTR(ICHAIN);
    return name + ".pdb";
}

void keep_structure(ModellingState& s) {
    auto& a = s.atoms;
    auto& c = s.kept;
    const int n = a.NATOMSEQ;
    for (int i = 1; i <= n; ++i) {
        for (int k = 1; k <= 3; ++k) c.KPTXYZ(i, k) = a.STRXYZ(i, k);
        c.KPTNAM(i) = a.STRNAM(i);
        c.KPTRES(i) = a.STRRES(i);
        c.KPTRNO(i) = a.ATMRES(i);
    }
}

void assemble_model(ModellingState& s, JobFiles& job) {
    auto& a = s.atoms;
    const int ICHAIN = s.run.ICHAIN;
    // The structure's own atoms stand apart before the model writes residue
    // numbers over theirs.
    keep_structure(s);
    Assembly m{s};
    int unused = 0;
    nucleotide::MKZERO(s, m.R, a.NATOM, unused);
    const int nstrnd = a.NSTRND;
    m.LAST = 0;
    for (int strand = 1; strand <= nstrnd; ++strand) {
        m.FIRST = m.LAST + 1;
        m.LAST = m.FIRST + a.STRLEN(strand) - 1;
        s.trk.MODCNT(strand) += 1;
        const int k = s.trk.MODCNT(strand);
        for (int P = m.FIRST; P <= m.LAST; ++P) m.residue(strand, P, k);
        if (strand == 1) job.list("\"Structure \",I3", {ICHAIN});
        if (m.LAST >= m.FIRST) list_torsions(s, job, strand, k, m.FIRST, m.LAST);
    }
    // The model replaces the structure's atoms.
    const auto& b = s.asmb;
    const int n = a.NATOM;
    for (int i = 1; i <= n; ++i) {
        a.STRXYZ(i, 1) = b.ASMX(i);
        a.STRXYZ(i, 2) = b.ASMY(i);
        a.STRXYZ(i, 3) = b.ASMZ(i);
        a.STRNAM(i) = b.ASMNAM(i);
        a.STRRES(i) = b.ASMRES(i);
        a.ATMLIG(i) = 0;
    }
}

}  // namespace modelling
