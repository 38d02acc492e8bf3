/*
 * Places a ligand on its target residue by scanning a grid of three torsions and keeping the
 * orientations that do not clash. The entry routine sets up the grid from the ligand line, then
 * hands each torsion triple to one routine that builds the coordinates, tests them against the
 * structure and the molecule copy, and may rescue a clash by hydrophobic contact or by averaging
 * refined variants. Accepted orientations are appended to the added molecule table, and their
 * flags and label points are kept for the distance statistics. The frame torsions are shared by
 * all steps, so whoever varies them must put them back.
 */
#include "modelling/ligands/rotational_fit.h"

#include <cstdlib>
#include <string>

#include "geometry/kernel.h"
#include "modelling/ligand_files.h"
#include "nucleotide/contacts.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Clash kinds of one orientation.
enum Clash : int { kNone = 0, kWithModel = 1, kWithMolecule = 2 };

// Means that no residue is being passed over; a residue number of ordinary size cannot equal it.
constexpr int kNoResidue = -2147483647;

// Carries what stays fixed during one ligand line together with the running orientation number.
// The scale is held by reference, so a change made to it during the contact tests reaches the kept
// ligand line.
struct Fit {
    Fit(ModellingState& state, JobFiles& files, int line, float& radius_scale)
        : s(state), job(files), l(line), scale(radius_scale) {}
    ModellingState& s;
    JobFiles& job;
    int l;
    float& scale;
    int c = 0;          // label number
    int n = 0;          // orientation number
    int count[3] = {};  // grid values per torsion
    // Grid spacing in degrees, positive even where the step count was given as negative.
    float step[3] = {};
    bool refine[3] = {};
    bool any_refine = false;
    int N1 = 0, C3 = 0, C4 = 0;  // ligand atoms by name (last match), 0 none
    std::string text;
};

// Brings a grid angle back by one turn at most: 270 becomes -90. The margin of 0.01 keeps an angle
// of 180 from turning into -180 through rounding.
float wrapped(float t) {
    return t > 180.01f ? t - 360.0f : t;
}

// Ligand atom j is frame point j + 6, because the first six points hold the attachment frame;
// callers pass p in that form.
float pair_distance(const geometry::Frame& f, int p, float x, float y, float z) {
    float d;
    geometry::DISTIJ(f.xyz(p, 1), x, f.xyz(p, 2), y, f.xyz(p, 3), z, d);
    return d;
}

// The listing line of an orientation: label, orientation, the three torsions, text.
void orientation_line(Fit& fit, const char* what) {
    // The text is replaced here and not listed, so that callers can append a number first.
    const auto& f = fit.s.frame;
    std::string& t = fit.text;
    t.assign(rt::fmt_I(fit.c, 5));
    t += rt::fmt_I(fit.n, 5);
    for (int k = 7; k <= 9; ++k) t += rt::fmt_F(f.FRMTOR(k), 7, 1);
    t += what;
}

// Whether the built ligand comes closer than the contact distance to any
// structure atom but the bonded one, or to any atom of the molecule copy.
bool variant_clashes(Fit& fit) {
    ModellingState& s = fit.s;
    const auto& f = s.frame;
    const auto& a = s.atoms;
    const auto& g = s.lig;
    const auto& m = s.mol;
    const int nat = s.bld.NAT;
    float D;
    for (int k = 1; k <= a.NATOM; ++k) {
        // The bonded atom lies at bond length from the ligand and would count as a clash in every
        // variant.
        if (k == g.LIGBND) continue;
        for (int j = 1; j <= nat; ++j) {
            // The second character of the four-character atom name selects the contact distance,
            // as N does in " N1 ".
            nucleotide::VDWRAD(s, a.STRNAM(k)[1], m.LIGNAM(j)[1], D, fit.scale);
            if (pair_distance(f, j + 6, a.STRXYZ(k, 1), a.STRXYZ(k, 2), a.STRXYZ(k, 3)) < D)
                return true;
        }
    }
    if (s.bb.FLMOL != 1) return false;
    for (int i = 1; i <= g.NMCP; ++i) {
        for (int j = 1; j <= nat; ++j) {
            nucleotide::VDWRAD(s, g.MCPNAM(i)[1], m.LIGNAM(j)[1], D, fit.scale);
            if (pair_distance(f, j + 6, g.MCPXYZ(i, 1), g.MCPXYZ(i, 2), g.MCPXYZ(i, 3)) < D)
                return true;
        }
    }
    return false;
}

// Points 18 and 19 follow the second torsion at 120 degrees to either side, so the three must be
// set together. For 60 they become -60 and 180.
void set_second_torsion(geometry::Frame& f, float t8) {
    f.FRMTOR(8) = t8;
    f.FRMTOR(18) = t8 - 120.0f;
    f.FRMTOR(19) = t8 + 120.0f;
}

// The refined fit of a clashing orientation: the torsions whose step count is
// negative vary by tenths of their grid step; the clash-free variants are
// averaged into the ligand's coordinates. Returns the variant count.
int refined_fit(Fit& fit) {
    ModellingState& s = fit.s;
    auto& f = s.frame;
    auto& g = s.lig;
    const int nat = s.bld.NAT;
    // Each variant is offset from these grid angles, not from the variant before it.
    const float saved[3] = {f.FRMTOR(7), f.FRMTOR(8), f.FRMTOR(9)};
    int m = 0;
    for (int j = 1; j <= nat; ++j)
        for (int c = 1; c <= 3; ++c) g.FITSUM(j, c) = 0.0f;
    // Offsets of -2 to 2 tenths of a step: with 12 grid values the step is 30 degrees and a
    // refined torsion varies by -6, -3, 0, 3 and 6. A torsion that is not refined still runs
    // through its five passes with the same angle, which multiplies the count but does not shift
    // the average.
    for (int d1 = -2; d1 <= 2; ++d1)
        for (int d2 = -2; d2 <= 2; ++d2)
            for (int d3 = -2; d3 <= 2; ++d3) {
                const int d[3] = {d1, d2, d3};
                for (int k = 0; k < 3; ++k) {
                    if (!fit.refine[k]) continue;
                    const float t = static_cast<float>(d[k]) * fit.step[k] / 10.0f + saved[k];
                    if (k == 1)
                        set_second_torsion(f, t);
                    else
                        f.FRMTOR(7 + k) = t;
                }
                f.COORD(7, nat + 6);
                if (variant_clashes(fit)) continue;
                m += 1;
                for (int j = 1; j <= nat; ++j)
                    for (int c = 1; c <= 3; ++c) g.FITSUM(j, c) += f.xyz(j + 6, c);
            }
    // Without a variant there is nothing to divide by; the frame then holds the last variant
    // tried, and the caller rejects the orientation.
    if (m > 0) {
        const float fm = static_cast<float>(m);
        for (int j = 1; j <= nat; ++j)
            for (int c = 1; c <= 3; ++c) f.xyz(j + 6, c) = g.FITSUM(j, c) / fm;
    }
    // The scan sets the outer torsions only when their own loop advances, so the grid angles must
    // be restored or the following orientations would start from shifted ones.
    f.FRMTOR(7) = saved[0];
    set_second_torsion(f, saved[1]);
    f.FRMTOR(9) = saved[2];
    return m;
}

// Builds and judges one grid orientation from the torsions now in the frame. It either returns
// early with flag 0 or stores the coordinates as they finally stand in the frame, which after a
// refined fit are the averaged ones.
void orientation(Fit& fit) {
    ModellingState& s = fit.s;
    auto& f = s.frame;
    const auto& a = s.atoms;
    auto& g = s.lig;
    auto& m = s.mol;
    const int nat = s.bld.NAT;
    const int c = fit.c;
    const bool print = g.LPRINT(fit.l) == 1;
    fit.n += 1;
    const int n = fit.n;
    // Flag and points are cleared first, so an early return leaves the orientation marked as
    // rejected.
    g.LABFLG(c, n) = 0;
    for (int k = 1; k <= 3; ++k) g.LABN1(c, n, k) = g.LABO1(c, n, k) = g.LABMID(c, n, k) = 0.0f;
    f.COORD(7, nat + 6);

    // The model: a residue is passed over once one of its atoms lies far from the label.
    int flag = kNone, severe = 0, skip = kNoResidue;
    float D;
    for (int k = 1; k <= a.NATOM; ++k) {
        // Passing over works on runs of atoms with the same residue number; the first atom of
        // another residue ends it.
        if (k == g.LIGBND || a.ATMRES(k) == skip) continue;
        skip = kNoResidue;
        for (int j = 1; j <= nat; ++j) {
            nucleotide::VDWRAD(s, a.STRNAM(k)[1], m.LIGNAM(j)[1], D, fit.scale);
            const float d = pair_distance(f, j + 6, a.STRXYZ(k, 1), a.STRXYZ(k, 2), a.STRXYZ(k, 3));
            // The loop goes on after a clash because the severe ones must be counted over the
            // model as well.
            if (d < D) flag = kWithModel;
            // Severe means closer than half the contact distance: for D = 3.0, a distance of 1.4
            // is severe and 1.6 is not.
            if (d < 0.5f * D) severe += 1;
            if (d > 20.0f) skip = a.ATMRES(k);
        }
    }
    // The molecule copy.
    if (s.bb.FLMOL == 1 && flag == kNone) {
        for (int i = 1; i <= g.NMCP && flag != kWithMolecule; ++i)
            for (int j = 1; j <= nat; ++j) {
                nucleotide::VDWRAD(s, g.MCPNAM(i)[1], m.LIGNAM(j)[1], D, fit.scale);
                if (pair_distance(f, j + 6, g.MCPXYZ(i, 1), g.MCPXYZ(i, 2), g.MCPXYZ(i, 3)) < D)
                    flag = kWithMolecule;
            }
    }
    if (flag == kNone && print) {
        orientation_line(fit, " conformer fit");
        fit.job.list(fit.text);
    }
    // Mode 2: a mild clash is accepted when the ring lies at hydrophobic contact
    // distance from a methyl carbon of the model.
    if (g.LMODE(fit.l) == 2 && flag != kNone && severe == 0 && fit.N1 && fit.C3 && fit.C4) {
        // The ring point lies halfway between N1 and the midpoint of C3 and C4. With x values 0, 2
        // and 4 it is (0 + 3) / 2 = 1.5.
        float q[3];
        for (int k = 1; k <= 3; ++k)
            q[k - 1] =
                (f.xyz(fit.N1 + 6, k) + (f.xyz(fit.C3 + 6, k) + f.xyz(fit.C4 + 6, k)) / 2.0f) /
                2.0f;
        for (int k = 1; k <= a.NATOM; ++k) {
            if (!(a.STRNAM(k) == " C5M") && !(a.STRNAM(k) == " C7 ")) continue;
            float d;
            geometry::DISTIJ(a.STRXYZ(k, 1), q[0], a.STRXYZ(k, 2), q[1], a.STRXYZ(k, 3), q[2], d);
            // The limits are widened by 0.001 so that distances of 3.0 and 7.0 still count despite
            // rounding. The loop does not stop at the first match, so each carbon in range gets
            // its own listing line.
            if (d > 2.999f && d < 7.001f) {
                if (print) {
                    orientation_line(fit, " hydrophobic contact fit");
                    fit.text += rt::fmt_F(d, 4, 1);
                    fit.job.list(fit.text);
                }
                flag = kNone;
            }
        }
    }
    int variants = 0;
    if (flag != kNone) {
        // Only an orientation that still clashes is refined; one accepted by hydrophobic contact
        // keeps its grid coordinates.
        if (fit.any_refine) variants = refined_fit(fit);
        if (print) {
            if (variants > 0) {
                orientation_line(fit, " modified fit");
                fit.text += rt::fmt_I(variants, 4);
                fit.text += " conformers";
            } else {
                orientation_line(fit, flag == kWithModel ? " clash" : " clash with ligand");
            }
            fit.job.list(fit.text);
        }
        if (variants == 0) return;
    }

    // Accepted: the orientation is its own residue of the added molecules.
    g.ILIG += 1;
    // The ligand counter advances only for accepted orientations, so rejected ones leave no gap in
    // the residue numbers.
    const int number = s.pp.NLIG + g.ILIG;
    const int entry = next_ligand_entry(s);
    for (int j = 1; j <= nat; ++j) {
        const int e = m.NLIGAT + 1;
        for (int k = 1; k <= 3; ++k) m.MOLXYZ(e, k) = f.xyz(j + 6, k);
        m.MOLNAM(e) = m.LIGNAM(j);
        m.MOLRES(e) = s.bld.MNAME;
        m.MOLRNO(e) = number;
        m.MOLLIG(e) = entry;
        m.NLIGAT = e;
        if (m.LIGNAM(j) == " N1 ")
            for (int k = 1; k <= 3; ++k) g.LABN1(c, n, k) = f.xyz(j + 6, k);
        if (m.LIGNAM(j) == " O1 ")
            for (int k = 1; k <= 3; ++k) g.LABO1(c, n, k) = f.xyz(j + 6, k);
    }
    for (int k = 1; k <= 3; ++k) g.LABMID(c, n, k) = (g.LABN1(c, n, k) + g.LABO1(c, n, k)) / 2.0f;
    // The sign tells the two kinds of acceptance apart: 1 for the grid orientation itself, -40 for
    // an average over 40 variants.
    g.LABFLG(c, n) = flag == kNone ? 1 : -variants;
}

}  // namespace

void fit_ligand(ModellingState& s, JobFiles& job, int l, float& scale) {
    auto& f = s.frame;
    auto& g = s.lig;
    const auto& m = s.mol;
    Fit fit(s, job, l, scale);
    g.NLABEL += 1;
    fit.c = g.NLABEL;
    g.LABRES(fit.c) = g.LTRES(l);
    // The line has already advanced the counter once, and each accepted orientation advances it
    // again. Taking one back gives the first accepted orientation the number meant for this line.
    g.ILIG -= 1;
    for (int k = 0; k < 3; ++k) {
        const int st = g.LSTEP(l, k + 1);
        // The size of the step count sets the grid and its sign asks for refinement: -12 gives 12
        // values, 30 degrees apart, with refinement.
        fit.count[k] = std::abs(st);
        fit.step[k] = fit.count[k] > 0 ? 360.0f / static_cast<float>(fit.count[k]) : 0.0f;
        fit.refine[k] = st < 0;
        fit.any_refine = fit.any_refine || st < 0;
    }
    // This equals the number of orientations the loops below produce, and the statistics run up to
    // it. A zero count for one torsion makes it zero, and nothing is placed.
    g.LABNOR(fit.c) = fit.count[0] * fit.count[1] * fit.count[2];
    const int nat = s.bld.NAT;
    for (int j = 1; j <= nat; ++j) {
        if (m.LIGNAM(j) == " N1 ") fit.N1 = j;
        if (m.LIGNAM(j) == " C3 ") fit.C3 = j;
        if (m.LIGNAM(j) == " C4 ") fit.C4 = j;
    }
    // The third torsion varies fastest. With counts 2, 3 and 4, the indices 1, 2, 3 give
    // orientation 12 + 8 + 3 + 1 = 24, the last one.
    for (int k1 = 0; k1 < fit.count[0]; ++k1) {
        f.FRMTOR(7) = wrapped(static_cast<float>(k1) * fit.step[0] + g.LANG(l, 1));
        for (int k2 = 0; k2 < fit.count[1]; ++k2) {
            set_second_torsion(f, wrapped(static_cast<float>(k2) * fit.step[1] + g.LANG(l, 2)));
            for (int k3 = 0; k3 < fit.count[2]; ++k3) {
                f.FRMTOR(9) = wrapped(static_cast<float>(k3) * fit.step[2] + g.LANG(l, 3));
                orientation(fit);
            }
        }
    }
}

}  // namespace modelling
