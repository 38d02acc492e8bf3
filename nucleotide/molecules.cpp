/*
 * Reads added-molecule atoms from fixed-column text into the table behind the ligand atoms, and
 * sets one conformer variable at a time in the internal-coordinate frame. The two jobs share only
 * the modelling state passed in.
 */
#include "nucleotide/molecules.h"

#include <string>
#include <string_view>

#include "runtime/files.h"

namespace nucleotide {

namespace {

// Columns first..first+width-1 (1-based) of a line, short lines padded with blanks.
std::string_view columns(const std::string& line, int first, int width, std::string& pad) {
    // The view points into line or pad, so it holds only until either changes. Columns 47-54 of a
    // 50-character line need 54, so four blanks are added.
    const std::size_t need = static_cast<std::size_t>(first - 1 + width);
    if (line.size() >= need) return std::string_view(line).substr(first - 1, width);
    pad = line;
    pad.resize(need, ' ');
    return std::string_view(pad).substr(first - 1, width);
}

}  // namespace

void GETMOL(ModellingState& s, bool required) {
    AddedMolecules& m = s.mol;
    // Restarting at NLIGAT makes a repeated call overwrite earlier added atoms instead of
    // appending to them.
    m.NMOL = m.NLIGAT;
    if (!required && !rt::file_exists("mol.in")) return;
    rt::InputFile in(LUMOL, "mol.in");
    std::string line, pad;
    while (in.try_next_line(line)) {
        const std::string_view record = columns(line, 1, 4, pad);
        if (record != "ATOM" && record != "HETA") continue;
        // Copied, because the coordinate reads below may refill pad.
        const std::string name(columns(line, 13, 4, pad));
        const float x = rt::parse_F(columns(line, 31, 8, pad), 3, in.origin());
        const float y = rt::parse_F(columns(line, 39, 8, pad), 3, in.origin());
        const float z = rt::parse_F(columns(line, 47, 8, pad), 3, in.origin());
        const int n = m.NMOL + 1;
        m.MOLNAM(n) = Text4(name);
        m.MOLXYZ(n, 1) = x;
        m.MOLXYZ(n, 2) = y;
        m.MOLXYZ(n, 3) = z;
        m.NMOL = n;
    }
    in.close();
}

void GETVAR(ModellingState& s, int MODE, int IVAL, int& V) {
    if (MODE == 1) {
        ConformerVariables& c = s.cnf;
        geometry::Frame& f = s.frame;
        const int r = c.CNFATM(V) + 3;
        switch (c.CNFTYP(V)) {
            case 0:
                f.FRMTOR(r) = static_cast<float>(IVAL);
                break;
            case 1: {
                float a = static_cast<float>(IVAL);
                // IVAL is whole, so only 0 and 180 are shifted; -1 or 181 passes unchanged.
                if (a > -0.1f && a < 0.1f) a = 0.1f;
                if (a > 179.9f && a < 180.1f) a = 179.9f;
                f.FRMBA(r) = a;
                break;
            }
            case 2:
                f.FRMBL(r) = static_cast<float>(IVAL) / 10.0f;
                break;
            default:
                break;
        }
        const int n = c.CNFNDP(V);
        // Runs after the switch so dependents follow a new torsion: 60 with offset 120 gives 180,
        // with no wrap at 360.
        for (int i = 1; i <= n; ++i) {
            f.FRMTOR(c.CNFDEP(V, i) + 3) = static_cast<float>(c.CNFOFF(V, i)) + f.FRMTOR(r);
        }
    }
    if (V < 10) V = V + 1;
}

}  // namespace nucleotide
