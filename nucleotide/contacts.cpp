#include "nucleotide/contacts.h"

#include <cmath>

namespace nucleotide {

namespace {

// Contact radius of an element letter; false for a letter without one.
bool contact_radius(char el, float& r) {
    switch (el) {
        case 'H':
            r = 1.0f;
            return true;
        case 'C':
            r = 1.7f;
            return true;
        case 'N':
            r = 1.625f;
            return true;
        case 'O':
            r = 1.49f;
            return true;
        case 'S':
            r = 1.782f;
            return true;
        case 'P':
            r = 1.871f;
            return true;
        case 'B':
            r = 1.978f;
            return true;
        case 'r':
            r = 1.978f;
            return true;  // bromine ("Br5 ")
        default:
            return false;
    }
}

// Pair parameters by atomic number (1..100): R* in angstrom and well depth.
struct PairParameters100 {
    float rstar[100] = {};
    float depth[100] = {};
    constexpr void set(int z, float r, float e) {
        rstar[z - 1] = r;
        depth[z - 1] = e;
    }
    constexpr PairParameters100() {
        set(1, 0.6f, 0.0157f);    // H
        set(6, 1.908f, 0.086f);   // C
        set(7, 1.824f, 0.17f);    // N
        set(8, 1.6612f, 0.21f);   // O
        set(9, 0.0f, 0.0f);       // F
        set(15, 1.6612f, 0.21f);  // P
        set(17, 1.6612f, 0.21f);  // Cl
        set(78, 0.0f, 0.0f);      // Pt
    }
};
constexpr PairParameters100 kPair{};

constexpr int kHydrogen = 1, kCarbon = 6, kNitrogen = 7, kOxygen = 8, kFluorine = 9,
              kPhosphorus = 15, kChlorine = 17, kBromine = 35, kPlatinum = 78;

// Type of an atom name by its element letter; unknown letters keep `type`. A
// ligand name may also be fluorine, chlorine (" Cl") or platinum (" Pt"); a
// structure name is read as carbon or phosphorus there and keeps `type` on F.
void atom_type(const Text4& name, int& type, bool ligand) {
    switch (name[1]) {
        case 'H':
            type = kHydrogen;
            break;
        case 'C':
            type = ligand && name[2] == 'l' ? kChlorine : kCarbon;
            break;
        case 'N':
            type = kNitrogen;
            break;
        case 'O':
            type = kOxygen;
            break;
        case 'F':
            if (ligand) type = kFluorine;
            break;
        case 'P':
            type = ligand && name[2] == 't' ? kPlatinum : kPhosphorus;
            break;
        case 'S':
            type = kOxygen;
            break;  // sulphur (" S4 " of a thio base too) takes the oxygen parameters
        case 'r':
            type = kBromine;
            break;  // "Br5 " of 5-bromocytosine, and bromine of a ligand
        default:
            break;
    }
}

inline void check_type(int t) {
    if (t < 1 || t > 100) rt::bounds_error();
}

}  // namespace

void VDWRAD(ModellingState& s, char EL1, char EL2, float& D, float& F) {
    if (F < 0.0001f) F = 0.75f;
    contact_radius(EL1, s.cvdw.RADEL1);
    contact_radius(EL2, s.cvdw.RADEL2);
    D = (s.cvdw.RADEL2 + s.cvdw.RADEL1) * F;
}

void CLCVDW(ModellingState& s, float R, int I, int J, float& E) {
    if (I < 1 || I > 10000) rt::bounds_error();
    atom_type(s.mol.LIGNAM(I), s.cvdw.TYPLIG, true);
    atom_type(s.atoms.STRNAM(J), s.cvdw.TYPSTR, false);
    const int ti = s.cvdw.TYPLIG, tj = s.cvdw.TYPSTR;
    check_type(ti);
    check_type(tj);
    const float rm = kPair.rstar[ti - 1] + kPair.rstar[tj - 1];
    const float eps = std::sqrt(kPair.depth[ti - 1] * kPair.depth[tj - 1]);
    const float rm6 = rm * rm * rm * rm * rm * rm;
    const float a = rm6 * rm6 * eps;
    const float b = 2.0f * eps * rm6;
    const float r6 = R * R * R * R * R * R;
    const float r12 = r6 * r6;
    E = (a / r12 + E) - b / r6;
}

}  // namespace nucleotide
