#include "modelling/ligand_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "runtime/records.h"

namespace modelling {

using nucleotide::ModellingState;
using nucleotide::Text4;

namespace {

// A point of the trial build of a ligand file.
struct TrialPoint {
    double x = 0, y = 0, z = 0;
    bool placed = false;
};

// Whether the rows of the ligand file just read place every atom at its bond
// length and angle: a trial build on a bent chain of three frame points checks
// each atom's partners as the kernel's placement does. A bond partner that
// coincides with the angle partner leaves the bond's direction undefined; an
// angle partner that coincides with the torsion partner, or three collinear
// partners (a straight linker with a torsion partner on its line), leave the
// plane undefined, which matters for an atom not placed on that line. Rows whose
// partners are not atoms placed before them are not judged.
bool ligand_rows_place_their_atoms(const ModellingState& s) {
    const geometry::Frame& f = s.frame;
    const int nat = s.bld.NAT;
    constexpr double kDegenerate = 1.0E-6;  // the kernel's squared-length threshold
    constexpr double kOffLine = 0.001;      // an atom this far off its partners' line
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    std::vector<TrialPoint> p(static_cast<size_t>(nat) + 7);
    p[4] = {-2.0, 1.4, 0.0, true};
    p[5] = {-1.5, 0.0, 0.0, true};
    p[6] = {0.0, 0.0, 0.0, true};
    for (int i = 7; i <= nat + 6; ++i) {
        const int a = f.FRMAT1(i), b = f.FRMAT2(i), c = f.FRMAT3(i);
        auto usable = [&](int k) { return k >= 4 && k < i && p[static_cast<size_t>(k)].placed; };
        if (!usable(a) || !usable(b) || !usable(c)) continue;
        const TrialPoint &A = p[static_cast<size_t>(a)], &B = p[static_cast<size_t>(b)],
                         &C = p[static_cast<size_t>(c)];
        // An atom at no distance from its bond partner stands on it, whatever
        // the other partners are.
        if (std::fabs(f.FRMBL(i)) < kOffLine) {
            p[static_cast<size_t>(i)] = {A.x, A.y, A.z, true};
            continue;
        }
        double v1[3] = {B.x - C.x, B.y - C.y, B.z - C.z};
        double v2[3] = {A.x - B.x, A.y - B.y, A.z - B.z};
        const double s1 = v1[0] * v1[0] + v1[1] * v1[1] + v1[2] * v1[2];
        const double s2 = v2[0] * v2[0] + v2[1] * v2[1] + v2[2] * v2[2];
        if (s2 < kDegenerate) return false;
        const double beta = f.FRMBA(i) * kRad, t = f.FRMTOR(i) * kRad, bl = f.FRMBL(i);
        const bool off_line = std::fabs(bl * std::sin(beta)) >= kOffLine;
        double u2[3];
        for (int k = 0; k < 3; ++k) u2[k] = v2[k] / std::sqrt(s2);
        double n[3] = {0, 0, 0}, m[3] = {0, 0, 0};
        if (s1 >= kDegenerate) {
            double u1[3];
            for (int k = 0; k < 3; ++k) u1[k] = v1[k] / std::sqrt(s1);
            const double np[3] = {u1[1] * u2[2] - u1[2] * u2[1], u1[2] * u2[0] - u1[0] * u2[2],
                                  u1[0] * u2[1] - u1[1] * u2[0]};
            const double dot = u1[0] * u2[0] + u1[1] * u2[1] + u1[2] * u2[2];
            const double sn = 1.0 - dot * dot;
            if (sn >= kDegenerate) {
                for (int k = 0; k < 3; ++k) n[k] = np[k] / std::sqrt(sn);
                m[0] = n[1] * u2[2] - n[2] * u2[1];
                m[1] = n[2] * u2[0] - n[0] * u2[2];
                m[2] = n[0] * u2[1] - n[1] * u2[0];
            } else if (off_line) {
                return false;
            }
        } else if (off_line) {
            return false;
        }
        const double cb = std::cos(beta), sb = std::sin(beta), ct = std::cos(t), st = std::sin(t);
        double x[3];
        const double xa[3] = {A.x, A.y, A.z};
        for (int k = 0; k < 3; ++k)
            x[k] = xa[k] + bl * (-cb * u2[k] + sb * ct * m[k] + sb * st * n[k]);
        p[static_cast<size_t>(i)] = {x[0], x[1], x[2], true};
    }
    return true;
}

}  // namespace

std::string ligand_file_name(const std::string& field) {
    const size_t n = field.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : field.substr(0, n + 1);
}

int read_ligand_header(ModellingState& s, rt::InputFile& file) {
    auto& b = s.bld;
    std::vector<rt::Value> h = rt::read_record(file, "I6,1X,A4,I2,6X,3A4");
    b.NAT = std::get<int>(h[0]);
    // A ligand of no atom, or of more atom lines than the ligand tables hold.
    if (b.NAT < 1 || b.NAT > nucleotide::kMaxLigandNames) file.conversion_error();
    b.MNAME = Text4(std::get<std::string>(h[1]));
    for (int k = 0; k < 3; ++k) b.HDRNAM[k] = Text4(std::get<std::string>(h[3 + k]));
    return std::get<int>(h[2]);
}

void read_ligand_atoms(ModellingState& s, rt::InputFile& file) {
    auto& f = s.frame;
    auto& b = s.bld;
    auto& m = s.mol;
    const int nat = b.NAT;
    for (int k = 1; k <= nat; ++k) {
        std::vector<rt::Value> l = rt::read_record(file, "6X,A4,3I6,3F8.2,5X,A4,2I6");
        m.LIGNAM(k) = Text4(std::get<std::string>(l[0]));
        const int row = k + 6;
        f.FRMAT1(row) = std::get<int>(l[1]) + 3;
        f.FRMAT2(row) = std::get<int>(l[2]) + 3;
        f.FRMAT3(row) = std::get<int>(l[3]) + 3;
        f.FRMBL(row) = std::get<float>(l[4]);
        f.FRMBA(row) = std::get<float>(l[5]);
        f.FRMTOR(row) = std::get<float>(l[6]);
        b.LIGRNM(k) = Text4(std::get<std::string>(l[7]));
        b.LIGRNO(k) = std::get<int>(l[8]);
        b.LIGSLT(k) = std::get<int>(l[9]);
    }
    // Rows that the kernel could only place at a wrong bond length or angle.
    if (!ligand_rows_place_their_atoms(s)) file.conversion_error();
    // Every atom line stores its atom in a slot of its molecule's block of its
    // own: a slot taken twice would lose an atom and leave another slot unset.
    std::vector<bool> taken(static_cast<size_t>(nat) + 1, false);
    for (int k = 1; k <= nat; ++k) {
        const int slot = b.LIGSLT(k) > 0 ? b.LIGSLT(k) : k;
        if (slot > nat || taken[static_cast<size_t>(slot)]) file.conversion_error();
        taken[static_cast<size_t>(slot)] = true;
    }
}

void check_frame_names(const nucleotide::ModellingState& s, rt::InputFile& file) {
    const auto& h = s.bld.HDRNAM;
    if (h[0] == h[1] || h[1] == h[2] || h[0] == h[2]) file.conversion_error();
}

int next_ligand_entry(const ModellingState& s) {
    const auto& m = s.mol;
    return m.NLIGAT > 0 ? m.MOLLIG(m.NLIGAT) + 1 : 1;
}

int residue_atom(const ModellingState& s, int residue, const Text4& name) {
    const auto& a = s.atoms;
    int found = 0;
    for (int i = 1; i <= a.NATOM; ++i)
        if (a.ATMRES(i) == residue && a.STRNAM(i) == name) found = i;
    return found;
}

}  // namespace modelling
