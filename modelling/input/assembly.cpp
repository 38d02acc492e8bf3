/*
 * Builds a structure pair by pair. Each base starts in the standard pair frame, is turned and
 * shifted there, takes its pair's step, and with FLAXIS 0 or 2 is then carried into a frame
 * chained from earlier pairs. The carrying works by internal coordinates: points are measured
 * against the reference points REFFRM and placed again from another three-point frame, which moves
 * them rigidly. Pairs must be taken in rising order, because accumulated twist and rise, STPFRM
 * and AXFRM pass from one pair to the next. STPVAL is working state, loaded for each pair and
 * changed while its rows are built.
 */
#include "modelling/input/assembly.h"

#include <cmath>

#include "geometry/kernel.h"
#include "modelling/input/pair_params.h"
#include "modelling/points.h"
#include "nucleotide/bases.h"
#include "nucleotide/moves.h"
#include "nucleotide/ramps.h"
#include "nucleotide/saved_state.h"
#include "nucleotide/triplets.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Coordinates of structure atom a.
Point atom(const ModellingState& s, int a) {
    return {s.atoms.STRXYZ(a, 1), s.atoms.STRXYZ(a, 2), s.atoms.STRXYZ(a, 3)};
}
Point ref(const ModellingState& s, int p) {
    return {s.builder.REFFRM(p, 1), s.builder.REFFRM(p, 2), s.builder.REFFRM(p, 3)};
}
// Row p lies at distance bl from a1, with angle ba at a1 towards a2 and torsion tor over a1, a2
// and a3. The three must have coordinates by the time COORD places the row.
void set_row(geometry::Frame& f, int p, float bl, float ba, float tor, int a1, int a2, int a3) {
    f.FRMBL(p) = bl;
    f.FRMBA(p) = ba;
    f.FRMTOR(p) = tor;
    f.FRMAT1(p) = a1;
    f.FRMAT2(p) = a2;
    f.FRMAT3(p) = a3;
}

// Frame positions first..first+2 := a three-point frame table (point, coordinate).
void frame_from(geometry::Frame& f, int first, const rt::Table2<float>& t) {
    for (int p = 1; p <= 3; ++p) f.set_xyz(first + p - 1, t(p, 1), t(p, 2), t(p, 3));
}
void table_from_frame(rt::Table2<float>& t, const geometry::Frame& f, int first) {
    for (int p = 1; p <= 3; ++p)
        for (int k = 1; k <= 3; ++k) t(p, k) = f.xyz(first + p - 1, k);
}
// Takes the scratch points, structure atoms 4..6, as rows 1..3 of the table.
void table_from_atoms(rt::Table2<float>& t, const ModellingState& s) {
    for (int p = 1; p <= 3; ++p)
        for (int k = 1; k <= 3; ++k) t(p, k) = s.atoms.STRXYZ(3 + p, k);
}

// True when no row after R holds a base, so the work due once per pair is done at its last base.
// With bases in rows 1 and 2 only, R = 1 gives false and R = 2 gives true. Row R itself is not
// tested: the caller has already left on an empty row.
bool last_built_row(const ModellingState& s, int J, int R) {
    const auto& tb = s.pp.PAIRTB;
    switch (R) {
        case 4:
            return true;
        case 3:
            return tb(J, 4) == 0;
        case 2:
            return tb(J, 3) == 0 && tb(J, 4) == 0;
        case 1:
            return tb(J, 2) == 0 && tb(J, 3) == 0 && tb(J, 4) == 0;
        default:
            return false;
    }
}

// The axis change after pair J: a new axis frame in frame positions 4..6 and the
// tip of its z axis in position 7, with the listing lines.
void axis_change(ModellingState& s, JobFiles& job, int J) {
    auto& pp = s.pp;
    auto& f = s.frame;
    auto& v = s.bld.STPVAL;
    const int U = pp.PAXUNI(J);
    // A positive U restarts from pair U: its starting frame replaces positions 1..3 and its saved
    // step replaces the current one. Otherwise the change builds on pair J, whose frame and step
    // are still in place.
    if (U > 0) {
        for (int p = 1; p <= 3; ++p)
            f.set_xyz(p, s.bld.PAIRFR(U, p, 1), s.bld.PAIRFR(U, p, 2), s.bld.PAIRFR(U, p, 3));
        // PARSAV holds twist before rise while STPVAL holds rise before twist, hence the crossed
        // indices.
        v(1) = pp.PARSAV(U, 2);
        v(2) = pp.PARSAV(U, 1);
        for (int k = 3; k <= 6; ++k) v(k) = pp.PARSAV(U, k);
    }
    nucleotide::SETCOO(s, 3);
    // The change is added to the step, so the new axis frame includes the pair's own move as well
    // as PAXVEC.
    for (int k = 1; k <= 6; ++k) v(k) = v(k) + pp.PAXVEC(J, k);
    nucleotide::step_move(s, 4, 6, v(1), v(2), v(3), v(4), v(5), v(6));
    capture_scratch_points(s);
    f.COORD(4, 6);
    // One unit from position 4 and square to the line from 4 to 5; the torsion of 90 turns it out
    // of the plane of 4, 5 and 6.
    set_row(f, 7, 1.0f, 90.0f, 90.0f, 4, 5, 6);
    f.COORD(7, 7);
    std::vector<rt::Value> origin;
    origin.reserve(4);
    for (int k = 1; k <= 3; ++k) origin.emplace_back(f.xyz(4, k));
    if (U == 0) {
        job.list("\" axis change\",32X,\"new axis\",1X,3F7.1", origin);
    } else if (U > 0) {
        std::vector<rt::Value> unit;
        unit.reserve(4);
        unit.emplace_back(U);
        for (int k = 1; k <= 3; ++k) unit.emplace_back(f.xyz(4, k));
        job.list("\" axis change based on unit\",I4,15X,\"new axis\",1X,3F7.1", unit);
    }
    std::vector<rt::Value> vec;
    vec.reserve(9);
    for (int k = 1; k <= 6; ++k) vec.emplace_back(pp.PAXVEC(J, k));
    for (int k = 1; k <= 3; ++k) vec.emplace_back(f.xyz(7, k));
    job.list("6F7.2,4X,\"vector\",1X,3F7.1", vec);
}

// Carries the base NA..NB of row R of pair J from the standard pair frame into
// the frame in which the pair belongs, keeps the step frames, and makes the axis
// change after the pair's last row.
void step_frame_row(ModellingState& s, JobFiles& job, int J, int R, int NA, int NB) {
    auto& pp = s.pp;
    auto& b = s.bld;
    auto& f = s.frame;
    auto& v = b.STPVAL;
    // Structure atoms 1..7 serve as scratch points from here on, so the real ones are saved first
    // and put back before either return.
    nucleotide::CHLD7C(s, 1);
    nucleotide::SETCOO(s, 2);
    nucleotide::SETCOO(s, 3);
    if (pp.PAXMOD(J) == 0) {
        nucleotide::step_move(s, 4, 6, v(1), v(2), v(3), v(4), v(5), v(6));
    } else if (pp.PAXMOD(J) == 1) {
        // On a running axis the scratch points take the accumulated rise and twist, because v(1)
        // and v(2) were zeroed once build_row had added them.
        nucleotide::step_move(s, 4, 6, pp.RISACC, pp.TWACC, v(3), v(4), v(5), v(6));
    } else {
        nucleotide::ROTATY(s, 4, 6, v(6));
        nucleotide::ROTATX(s, 4, 6, v(5));
    }
    // Pair 1 already stands in the reference frame, so its atoms are not carried; this branch only
    // gives the chain its first frames.
    if (J == 1) {
        if (pp.PAXMOD(1) == 0) {
            table_from_atoms(b.STPFRM, s);
            table_from_atoms(b.AXFRM, s);
        } else if (pp.PAXMOD(1) == 1) {
            for (int p = 1; p <= 3; ++p)
                for (int k = 1; k <= 3; ++k) {
                    b.STPFRM(p, k) = s.builder.REFFRM(p, k);
                    b.AXFRM(p, k) = s.builder.REFFRM(p, k);
                }
        }
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 3; ++k) b.PAIRFR(1, p, k) = s.builder.REFFRM(p, k);
        nucleotide::CHLD7C(s, 2);
        return;
    }
    capture_scratch_points(s);
    // The base atoms as frame rows against the moved origin (atom 4) and the
    // reference points. They use frame rows 8 onwards, clear of the frames in
    // positions 1..7, and a base atom among structure atoms 1..7 is read from
    // (and written back to) the save of those atoms.
    const Point a4 = atom(s, 4), p2 = ref(s, 2), p3 = ref(s, 3);
    auto& sav = s.builder.SAV7XY;
    const int row0 = 8;
    for (int I = NA; I <= NB; ++I) {
        const Point a = I <= 7 ? Point{sav(I, 1), sav(I, 2), sav(I, 3)} : atom(s, I);
        set_row(f, row0 + I - NA, distance(a, a4), angle(a, a4, p3), torsion(a, a4, p3, p2), 4, 3,
                2);
    }
    // Between two axis-mode pairs with no change after the first, the accumulated move counts from
    // the start of the axis, so AXFRM is the base. With a twist of 36 at each of three pairs, pair
    // 3 is placed 108 from AXFRM; starting from STPFRM would count the earlier steps twice.
    const bool in_axis_frame = pp.PAXCHG(J - 1) == 0 && pp.PAXMOD(J) == 1 && pp.PAXMOD(J - 1) == 1;
    frame_from(f, 1, in_axis_frame ? b.AXFRM : b.STPFRM);
    // Positions 4..6 come before the base rows, which hang on positions 4, 3 and 2.
    f.COORD(4, 6);
    if (NB >= NA) f.COORD(row0, row0 + NB - NA);
    for (int I = NA; I <= NB; ++I) {
        const int k = row0 + I - NA;
        for (int c = 1; c <= 3; ++c) {
            s.atoms.STRXYZ(I, c) = f.xyz(k, c);
            if (I <= 7) sav(I, c) = f.xyz(k, c);
        }
    }
    if (last_built_row(s, J, R)) {
        // Positions 1..3 still hold the frame this pair was placed from. It is kept so that a
        // later axis change can start from this pair.
        for (int p = 1; p <= 3; ++p)
            for (int k = 1; k <= 3; ++k) b.PAIRFR(J, p, k) = f.xyz(p, k);
        // Puts the accumulated values back into the step before it is saved and before axis_change
        // adds to it.
        if (pp.PAXMOD(J) == 1) {
            v(2) = pp.TWACC;
            v(1) = pp.RISACC;
        }
        nucleotide::SAVPAR(s, J, v(2), v(1), v(3), v(4), v(5), v(6));
        if (pp.PAXCHG(J) == 1) axis_change(s, job, J);
        // After an axis change positions 4..6 hold the new axis frame, so this copy must follow
        // it; the next pair starts from there.
        table_from_frame(b.STPFRM, f, 4);
        if (pp.PAXCHG(J) == 1 || pp.PAXMOD(J) == 0) table_from_frame(b.AXFRM, f, 4);
        if (pp.PAXCHG(J) == 1) {
            // The new axis frame already contains the move so far, so accumulation begins again at
            // zero.
            pp.TWACC = 0.0f;
            pp.RISACC = 0.0f;
        }
    }
    nucleotide::CHLD7C(s, 2);
}

// Builds the base of row R of pair J and moves it to its place.
void build_row(ModellingState& s, JobFiles& job, int J, int R) {
    auto& pp = s.pp;
    auto& a = s.atoms;
    auto& v = s.bld.STPVAL;
    nucleotide::SETCOO(s, 1);
    const int p = pp.PAIRTB(J, R);
    // A zero entry means the pair has no base in this row.
    if (p == 0) return;
    const int NA = a.RESFST(p), NB = a.RESLST(p);
    // In-pair displacement; the bases of rows 3 and 4 stand where their anchoring
    // puts them and take none.
    float DR = 0.0f, DS = 0.0f, DZ = 0.0f;
    if (R == 1) {
        DR = pair_parameter(s, J, 12);
        DS = pair_parameter(s, J, 10);
        DZ = pair_parameter(s, J, 11);
    } else if (R == 2) {
        DR = pair_parameter(s, J, 18);
        DS = pair_parameter(s, J, 16);
        DZ = pair_parameter(s, J, 17);
    }
    // A null result skips the placing below, but the later turns and moves still act on atoms
    // NA..NB.
    const nucleotide::BaseKind* kind = nucleotide::build_base(s, s.seq.SEQLET(p)[0], R, NA, NB);
    if (kind) {
        s.bld.BASTRN = nucleotide::in_plane_turn(*kind, R);
        a.STRRES(NA) = nucleotide::Text4(kind->residue);
        if (R == 3) nucleotide::TRPLET(s, J);
        s.frame.COORD(4, a.NATOM);
        // Read from the state only after TRPLET has run, so a turn changed there would be the one
        // used.
        const float th = s.bld.BASTRN;
        const float c = std::cos(th), sn = std::sin(th);
        const nucleotide::Text4 res = a.STRRES(NA);
        for (int I = NA; I <= NB; ++I) {
            // Frame positions 1..3 are kept for the reference, so the base begins at 4: with NA =
            // 21, atom 23 is read from position 6.
            const int k = 4 + (I - NA);
            a.STRRES(I) = res;
            a.ATMLIG(I) = 0;
            const float x = s.frame.xyz(k, 1), y = s.frame.xyz(k, 2);
            // Turns the base about z and leaves its height alone: at a quarter turn the point (1,
            // 0) goes to (0, 1).
            a.STRXYZ(I, 1) = x * c - y * sn;
            a.STRXYZ(I, 2) = x * sn + y * c;
            a.STRXYZ(I, 3) = s.frame.xyz(k, 3);
        }
    }
    nucleotide::ROTBAS(s, NA, NB, R, J);
    // Step transform.
    if (pp.PAXMOD(J) == 1) {
        nucleotide::ROTATY(s, NA, NB, v(6));
        nucleotide::ROTATX(s, NA, NB, v(5));
        pp.TWACC += v(2);
        nucleotide::ROTATZ(s, NA, NB, pp.TWACC);
        nucleotide::TRANXY(s, NA, NB, DR, DS, pp.TWACC);
        nucleotide::TRANXY(s, NA, NB, v(3), v(4), pp.TWACC);
        // Zeroed so that the pair's other rows do not add the step again: with a twist of 36, row
        // 1 raises TWACC by 36 and row 2 by 0, and both bases get the same turn. The rise is
        // treated likewise below.
        v(2) = 0.0f;
        nucleotide::TRANSZ(s, NA, NB, DZ);
        pp.RISACC += v(1);
        nucleotide::TRANSZ(s, NA, NB, pp.RISACC);
        v(1) = 0.0f;
    } else if (pp.PAXMOD(J) == 0) {
        // The shifts come before the tilt here and so are tilted with the base. The twist is
        // undone before the tilts and applied again after them, so that they act about the
        // untwisted axes.
        pp.TWACC = 0.0f;
        pp.RISACC = 0.0f;
        nucleotide::ROTATZ(s, NA, NB, v(2));
        nucleotide::TRANXY(s, NA, NB, DR, DS, v(2));
        nucleotide::TRANXY(s, NA, NB, v(3), v(4), v(2));
        nucleotide::ROTATZ(s, NA, NB, -v(2));
        nucleotide::ROTATY(s, NA, NB, v(6));
        nucleotide::ROTATX(s, NA, NB, v(5));
        nucleotide::ROTATZ(s, NA, NB, v(2));
        nucleotide::TRANSZ(s, NA, NB, DZ);
        nucleotide::TRANSZ(s, NA, NB, v(1));
    }
    // With a single axis for the whole structure no frames are chained, and the accumulated twist
    // and rise are saved directly.
    if (s.run.FLAXIS == 1)
        nucleotide::SAVPAR(s, J, pp.TWACC, pp.RISACC, v(3), v(4), v(5), v(6));
    else if (s.run.FLAXIS == 0 || s.run.FLAXIS == 2)
        step_frame_row(s, job, J, R, NA, NB);
}

}  // namespace

// Rows 5 and 6 use length 1 and, for row 6, a right angle without measuring them. Atoms 4, 5 and 6
// must therefore be unit steps with a square corner at 5, which a rigid move preserves.
void capture_scratch_points(ModellingState& s) {
    auto& f = s.frame;
    const Point a4 = atom(s, 4), a5 = atom(s, 5), a6 = atom(s, 6);
    const Point p1 = ref(s, 1), p2 = ref(s, 2), p3 = ref(s, 3);
    set_row(f, 4, distance(a4, p3), angle(a4, p3, p2), torsion(a4, p3, p2, p1), 3, 2, 1);
    set_row(f, 5, 1.0f, angle(a5, a4, p3), torsion(a5, a4, p3, p2), 4, 3, 2);
    set_row(f, 6, 1.0f, 90.0f, torsion(a6, a5, a4, p3), 5, 4, 3);
}

void assemble_pairs(ModellingState& s, JobFiles& job) {
    auto& pp = s.pp;
    auto& r = s.run;
    pp.TWACC = 0.0f;
    pp.RISACC = 0.0f;
    const int nbp = pp.NBP;
    for (int J = 1; J <= nbp; ++J) {
        // FLAXIS 0 or 1 sets the mode of every pair; with 2 the pairs keep modes of their own.
        if (r.FLAXIS < 2) pp.PAXMOD(J) = r.FLAXIS;
        if (pp.NSTRUC > 1) {
            // Cleared for each structure of a series, so that an axis change from the one before
            // does not remain.
            pp.PAXCHG(J) = 0;
            if (r.FLAXIS == 2) {
                pp.PAXMOD(J) = pp.AXMODE(J, r.ISTRUC);
                const int n = pp.AXNO(J, r.ISTRUC);
                if (n >= 1) {
                    pp.PAXCHG(J) = 1;
                    pp.PAXVEC(J, 3) = pp.AXV1(J, n);
                    pp.PAXVEC(J, 4) = pp.AXV2(J, n);
                    pp.PAXVEC(J, 5) = pp.AXV3(J, n);
                    pp.PAXVEC(J, 6) = pp.AXV4(J, n);
                }
            }
            int ic = 1;
            for (int k = 1; k <= 18; ++k) {
                // The loop never advances `ic` itself but hands it to GNHLPR. `param` keeps the
                // number from before the call, so the value goes to the parameter whose ramp was
                // used.
                const int param = ic;
                nucleotide::Ramp& rp = pp.ramp(param);
                float value = 0.0f;
                nucleotide::GNHLPR(s, r.ISTRUC, J, rp.RMPSTA, rp.RMPEND, rp.RMPSTP, pp.RMPIDX,
                                   value, ic, pp.PRMVAR);
                pair_parameter(s, J, param) = value;
            }
        }
        std::vector<rt::Value> lines;
        lines.reserve(21);
        lines.emplace_back(J);
        for (int k = 1; k <= 6; ++k) lines.emplace_back(pair_parameter(s, J, k));
        lines.emplace_back(pp.PAXMOD(J));
        lines.emplace_back(pp.PAXCHG(J));
        for (int k = 7; k <= 18; ++k) lines.emplace_back(pair_parameter(s, J, k));
        job.list("I4,/,6F7.2,2I2,/,6F7.2,/,6F7.2", lines);
        // Loaded afresh for each pair, since building the rows overwrites these values.
        for (int k = 1; k <= 6; ++k) s.bld.STPVAL(k) = pair_parameter(s, J, k);
        for (int R = 1; R <= s.bld.ROWS; ++R) build_row(s, job, J, R);
    }
}

}  // namespace modelling
