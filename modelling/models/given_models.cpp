#include "modelling/models/given_models.h"

#include <initializer_list>

#include "geometry/kernel.h"
#include "modelling/models/models.h"
#include "modelling/points.h"
#include "nucleotide/pdb_write.h"
#include "nucleotide/saved_state.h"
#include "nucleotide/templates.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// The frame position (1..8) of a read sugar point, 0 for any other atom.
int sugar_point(const rt::Text4& name) {
    static constexpr const char* kPoints[] = {" O5'", " C5'", " C4'", " O4'", " O1'",
                                              " C1'", " C2'", " C3'", " O2'"};
    static constexpr int kPosition[] = {1, 2, 3, 4, 4, 5, 6, 7, 8};
    for (int k = 0; k < 9; ++k)
        if (name == kPoints[k]) return kPosition[k];
    return 0;
}

// One bit per sugar point (frame positions 1-8).
constexpr int bits(std::initializer_list<int> points) {
    int m = 0;
    for (int p : points) m |= 1 << p;
    return m;
}

// The sugar hydrogens of residue P on the sugar points in frame positions 1-8,
// appended behind model atom N (whose residue name and number they take). Each
// hydrogen is built when the points it is placed on and the points of the
// torsion it takes were read for P (`seen`, one bit per point); the others are
// left out, so that no hydrogen stands on a point of another residue.
void sugar_hydrogens(ModellingState& s, int P, int& N, int seen) {
    geometry::Frame& f = s.frame;
    auto& T = f.FRMTOR;
    const bool rna = s.inp.RESRNA(P) == 1;
    // Per frame position 9..15 ("1H5'", "2H5'", " H4'", " H1'", "1H2'", "2H2'"
    // or "2HO'", " H3'"): the points it needs.
    const int needs[7] = {bits({1, 2, 3, 4}),   bits({1, 2, 3, 4}),
                          bits({2, 3, 4, 5}),   bits({4, 5, 6, 7}),
                          bits({3, 5, 6, 7}),   rna ? bits({6, 7, 8}) : bits({3, 5, 6, 7}),
                          bits({2, 3, 4, 6, 7})};
    auto has = [&](int i) { return (seen & needs[i - 9]) == needs[i - 9]; };
    if (has(9)) {
        const float A = frame_torsion(f, 1, 2, 3, 4);  // O5'-C5'-C4'-O4'
        T(9) = A + 120.0f;
        T(10) = A - 120.0f;
    }
    if (has(11)) T(11) = frame_torsion(f, 2, 3, 4, 5) + 120.0f;  // C5'-C4'-O4'-C1'
    if (has(12)) T(12) = frame_torsion(f, 4, 5, 6, 7) - 120.0f;  // O4'-C1'-C2'-C3'
    if (has(13)) {
        const float D = frame_torsion(f, 5, 6, 7, 3);  // C1'-C2'-C3'-C4'
        if (rna) {
            T(13) = D + 120.0f;
        } else {
            T(13) = D - 120.0f;
            T(14) = D + 120.0f;
        }
    }
    if (rna) T(14) = 180.0f;
    if (has(15)) T(15) = frame_torsion(f, 6, 7, 3, 2) - 120.0f;  // C2'-C3'-C4'-C5'
    if (rna)
        nucleotide::BBPROR(s);
    else
        nucleotide::BBPROD(s);
    auto& a = s.atoms;
    const rt::Text4 res = a.STRRES(N);
    const int rno = a.ATMRES(N);
    for (int i = 9; i <= 15; ++i) {
        if (!has(i)) continue;
        f.COORD(i, i);
        N += 1;
        a.STRXYZ(N, 1) = f.xyz(i, 1);
        a.STRXYZ(N, 2) = f.xyz(i, 2);
        a.STRXYZ(N, 3) = f.xyz(i, 3);
        a.STRNAM(N) = f.FRMNAM(i);
        a.STRRES(N) = res;
        a.ATMRES(N) = rno;
        a.ATMLIG(N) = 0;
    }
}

}  // namespace

std::string given_model_file_name(int IPDB) {
    if (IPDB == 0) return "data001.pdb";
    return "data" + geometry::NUMSTR(IPDB) + "lig.pdb";
}

void open_given_model_file(const ModellingState& s, rt::OutputFile& model_file) {
    const int IPDB = s.run.IPDB;
    model_file.open(nucleotide::LUSTR, given_model_file_name(IPDB),
                    IPDB == 0 ? rt::OutputFile::Mode::Replace : rt::OutputFile::Mode::CreateNew);
}

void given_structure_model(ModellingState& s) {
    auto& a = s.atoms;
    const auto& in = s.inp;
    const auto& c = s.kept;
    geometry::Frame& f = s.frame;
    keep_structure(s);
    int N = 0, R = 0, unused = 0;
    nucleotide::MKZERO(s, N, R, unused);
    const bool hydrogens = s.run.FLPDB == 1;
    const int nstrnd = a.NSTRND;
    const int ninp = in.NINP;
    int FIRST = 0, LAST = 0;
    for (int strand = 1; strand <= nstrnd; ++strand) {
        FIRST = LAST + 1;
        LAST = FIRST + a.STRLEN(strand) - 1;
        for (int P = FIRST; P <= LAST; ++P) {
            // Sugar and backbone atoms of P in file order.
            int seen = 0;  // one bit per sugar point read for P
            for (int K = 1; K <= ninp; ++K) {
                if (in.INPRNO(K) != P) continue;
                N += 1;
                a.STRXYZ(N, 1) = in.INPX(K);
                a.STRXYZ(N, 2) = in.INPY(K);
                a.STRXYZ(N, 3) = in.INPZ(K);
                a.STRNAM(N) = in.INPNAM(K);
                a.ATMRES(N) = in.INPRNO(K);
                a.ATMLIG(N) = 0;
                nucleotide::NUCNAM(s, K, N, P, FIRST, LAST, 3);
                if (!hydrogens) continue;
                const int point = sugar_point(in.INPNAM(K));
                if (point == 0) continue;
                f.set_xyz(point, in.INPX(K), in.INPY(K), in.INPZ(K));
                seen |= 1 << point;
            }
            if (hydrogens && seen != 0) sugar_hydrogens(s, P, N, seen);
            // Base atoms from the kept copy.
            R += 1;
            for (int K = a.RESFST(P); K <= a.RESLST(P); ++K) {
                N += 1;
                for (int k = 1; k <= 3; ++k) a.STRXYZ(N, k) = c.KPTXYZ(K, k);
                a.STRNAM(N) = c.KPTNAM(K);
                a.ATMRES(N) = R;
                a.ATMLIG(N) = 0;
                nucleotide::NUCNAM(s, K, N, P, FIRST, LAST, 4);
            }
        }
    }
    a.NATOM = N;
}

}  // namespace modelling
