/*
 * Places a third base against its partner by overwriting up to four values of the current frame:
 * bond, angle and torsion at position 4 and the angle at position 5. TRPLET sets the torsion from
 * the partner row, then takes the other three from a fixed special case, the built-in tables or
 * the caller's numbers, according to the mode. The values must go in after the base is built,
 * which fills the frame, and before its atoms are placed.
 */
#include "nucleotide/triplets.h"

namespace nucleotide {
namespace {

struct Anchor {
    float bond, angle, anchor_angle;  // FRMBL(4), FRMBA(4), FRMBA(5)
};

bool in(char c, const char* set) {
    for (; *set; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// The built-in anchor values by type, third-base letter b and partner letter p.
// Returns false for a combination the tables do not list. The partner letter is
// read only once b has matched a listed third base.
template <class PartnerLetter>
bool builtin_anchor(int type, char b, PartnerLetter partner, Anchor& out) {
    // Applies to the third base alone: a partner 'H' is in none of the lists below, so the lookup
    // then fails.
    if (b == 'H') b = 'C';  // N3-protonated cytosine counts as C as a third base
    if (!in(b, "GATC")) return false;
    const char p = partner();
    auto set = [&](float bl, float ba, float ba5) {
        out = {bl, ba, ba5};
        return true;
    };
    if (type == 0) {
        switch (b) {
            case 'G':
                if (p == 'G') return set(7.5f, 170.0f, 20.0f);
                if (p == 'T') return set(8.0f, 160.0f, 30.0f);
                if (in(p, "AC")) return set(9.5f, 170.0f, 20.0f);
                return false;
            case 'A':
                if (p == 'C') return set(7.0f, 170.0f, 20.0f);
                if (in(p, "TGA")) return set(8.0f, 170.0f, 20.0f);
                return false;
            case 'T':
                if (in(p, "GAT")) return set(6.0f, 150.0f, 150.0f);
                if (p == 'C') return set(7.2f, 160.0f, 80.0f);
                return false;
            case 'C':
                if (p == 'G') return set(6.0f, 150.0f, 150.0f);
                if (in(p, "TAC")) return set(8.5f, 150.0f, 150.0f);
                return false;
        }
        return false;
    }
    if (type == 1) {
        switch (b) {
            case 'G':
                if (p == 'G') return set(5.5f, 150.0f, 260.0f);
                if (in(p, "TAC")) return set(7.0f, 150.0f, 260.0f);
                return false;
            case 'A':
                if (in(p, "AG")) return set(5.5f, 170.0f, 240.0f);
                if (in(p, "TC")) return set(7.0f, 150.0f, 260.0f);
                return false;
            case 'T':
                if (in(p, "AT")) return set(6.0f, 150.0f, 270.0f);
                if (p == 'G') return set(5.2f, 160.0f, 230.0f);
                if (p == 'C') return set(8.0f, 150.0f, 185.0f);
                return false;
            case 'C':
                if (in(p, "GA")) return set(5.5f, 170.0f, 240.0f);
                if (in(p, "TC")) return set(8.0f, 150.0f, 185.0f);
                return false;
        }
        return false;
    }
    return false;
}

void write(ModellingState& s, const Anchor& a) {
    s.frame.FRMBL(4) = a.bond;
    s.frame.FRMBA(4) = a.angle;
    s.frame.FRMBA(5) = a.anchor_angle;
}

}  // namespace

void TRPLET(ModellingState& s, int J) {
    PairParameters& pp = s.pp;
    const int partner_row = pp.TRPINT(J, 1);
    const int type = pp.TRPINT(J, 2);
    // A reference into the table, so a fall back to 0 persists and a later call for J goes
    // straight to the built-in tables.
    int& mode = pp.TRPINT(J, 3);

    // The third base stands on its partner's side, as rows 1 and 2 do.
    if (partner_row == 1) s.frame.FRMTOR(4) = 0.0f;
    if (partner_row == 2) s.frame.FRMTOR(4) = 180.0f;

    // Letters are read when called, so mode 1 never looks them up.
    auto third = [&]() { return s.seq.SEQLET(pp.PAIRTB(J, 3))[0]; };
    auto partner = [&]() { return s.seq.SEQLET(pp.PAIRTB(J, partner_row))[0]; };

    if (mode == 2) {
        if (type == 0) {
            mode = 0;
        } else if (type == 1) {
            const char b = third();
            const char p = partner();
            // Tests the raw letters. A match leaves mode at 2, so neither branch below overwrites
            // these values.
            if ((b == 'G' && p == 'G') || (b == 'A' && p == 'A')) {
                write(s, {5.5f, 160.0f, 240.0f});
            } else {
                // Continues into the table lookup in this same call: type 1 with third base A and
                // partner G ends with 5.5, 170, 240.
                mode = 0;
            }
        }
    }

    if (mode == 0) {
        Anchor a{};
        // With another type or an unlisted letter pair nothing is written, and the frame keeps its
        // bond and angles; the torsion set above stays.
        if ((type == 0 || type == 1) && builtin_anchor(type, third(), partner, a)) write(s, a);
    } else if (mode == 1) {
        write(s, {pp.TRPREA(J, 1), pp.TRPREA(J, 2), pp.TRPREA(J, 3)});
    }
}

}  // namespace nucleotide
