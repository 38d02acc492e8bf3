// Backbone library files made from the frame template: for every combination
// of the five backbone torsions (eps), zeta, alpha, beta and (gam) on their
// grids, the position of the next nucleotide's ring oxygen " O1'" seen from
// C3', C2' and C1' of the nucleotide being solved (distance from C3', bond
// angle at C3' against C2', torsion about C3'-C2' against C1'), in tenths, for
// an O3' torsion (v2) of 180 degrees. Entry e holds the combination that
// backbone code e decodes to, so the file lists the entries in code order:
// (eps) slowest, (gam) fastest, one block per (eps) grid point.
//
// A library may be restricted to a conformational family: an entry whose five
// torsions are not all within the family's window of its centre holds a value
// that can never close (see kNeverCloses), so entry numbers stay backbone codes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Grid steps and offsets of the library header, all in whole degrees.
struct LibraryGrid {
    int v2_step = 20;                              // GRDSTP(3), the (v2) grid of the searches
    std::array<int, 5> steps{20, 20, 20, 20, 20};  // GRDSTP(4..8): (eps), zeta, alpha, beta, (gam)
    std::array<int, 5> offsets{0, 0, 0, 0, 0};     // GRDOFF(1..5)

    int count(int k) const { return 360 / steps[static_cast<size_t>(k)]; }
    // Entries of a library that covers the five grids.
    long long entries() const;
    // The torsion of grid digit d (from 0) of torsion k (0 = (eps) .. 4 = (gam)).
    int torsion(int k, int d) const {
        return steps[static_cast<size_t>(k)] * d + offsets[static_cast<size_t>(k)];
    }
};

// A conformational family: the centre of each of the five torsions, degrees,
// in the frame's own definitions, and the half-width of the window.
struct Family {
    std::array<double, 5> centre{};
    double window = 45.0;
    // True when every torsion lies within the window of its centre, measured
    // the short way round the circle (a torsion on the edge is inside).
    bool holds(const std::array<double, 5>& torsions) const;
};

// The families the bundled libraries use, measured in the frame's definitions
// of (eps) C2'-C3'-O3'-P, zeta C3'-O3'-P-O5', alpha O3'-P-O5'-C5', beta
// P-O5'-C5'-C4', (gam) O5'-C5'-C4'-O1': circular means over the steps of the
// crystal structures of a B-DNA dodecamer and of an A-RNA duplex.
Family b_family();
Family a_family();

struct LibraryEntry {
    int bond = 0;     // tenths of an angstrom, I2
    int angle = 0;    // tenths of a degree, I4
    int torsion = 0;  // tenths of a degree, I4, 0..3599
    bool operator==(const LibraryEntry&) const = default;
};

// Bond 0: the point lies on C3' itself, so the backbone closure test would need
// C3' within about 2.4 A of the next nucleotide's C1'; no backbone entry of
// such a value can close.
inline constexpr LibraryEntry kNeverCloses{0, 0, 0};

// Checks the grid (steps dividing 360 between 1 and 360, at most 36 (v2)
// steps, offsets 0..359, at most 10,000,000 entries); returns the first fault
// as a message, or nothing.
std::optional<std::string> grid_fault(const LibraryGrid& grid);

// Every entry of the library in backbone-code order; with a family, entries
// outside it take kNeverCloses.
std::vector<LibraryEntry> library_entries(const LibraryGrid& grid,
                                          const std::optional<Family>& family = std::nullopt);

// Writes the library file (created new; an existing file is the file error):
// header I10, 6I3, 5I3, then per (eps) grid point a line "block b" and the
// block's entries, eight (I2, I4, I4) a line.
void write_library(const std::string& path, const LibraryGrid& grid,
                   const std::vector<LibraryEntry>& entries);

}  // namespace tools
