/*
 * Tabulates, for every combination of five backbone torsions on a regular grid, where the chain's
 * last atom ends up relative to the sugar, and writes the table as fixed-column text. The grid is
 * checked first with grid_fault; library_entries then builds the chain atom by atom from the
 * template's bonds and angles and reduces each end point to a distance, an angle and a torsion in
 * tenths. No torsions are stored with an entry: its position in the vector identifies them, so
 * generation and write_library must keep the same nesting order.
 */
#include "tools/backbone_library.h"

#include <cmath>
#include <memory>

#include "nucleotide/state.h"
#include "nucleotide/templates.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "runtime/records.h"

namespace tools {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr int kMaxEntries = 10000000;  // capacity of tembril's library tables
constexpr int kLibraryUnit = 3;        // the channel tembril reads libraries on

struct V3 {
    double x = 0, y = 0, z = 0;
};
V3 sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must have a length above zero; a zero vector divides by zero and gives NaN
// coordinates.
V3 unit(V3 a) {
    const double n = std::sqrt(dot(a, a));
    return {a.x / n, a.y / n, a.z / n};
}

// One frame row: bond length and bond angle of the template, the three
// reference positions (bond, angle and torsion partner).
struct Row {
    // The angle is in degrees. The three references index the position array and must be placed
    // before this row is used.
    double bond, angle;
    int ref1, ref2, ref3;
};

// The point bonded to ref1 at `bond`, with the angle ref2-ref1-point and the
// torsion ref3-ref2-ref1-point (chemical sign convention), in double precision.
V3 place(const V3 pos[], const Row& r, double torsion) {
    // Builds local axes at ref1: bc along the ref2-ref1 bond, n normal to the reference plane, m
    // in that plane towards ref3's side. Torsion 0 therefore puts the point on ref3's side and 180
    // opposite. The references must not lie on one line, or n has no direction.
    const V3 c = pos[r.ref1], b = pos[r.ref2], a = pos[r.ref3];
    const V3 bc = unit(sub(c, b));
    const V3 n = unit(cross(sub(b, a), bc));
    const V3 m = cross(n, bc);
    // The minus sign is there because the angle is measured back towards ref2: at 120 degrees the
    // cosine is -0.5, so the point lies half a bond beyond ref1.
    const double x = -r.bond * std::cos(r.angle * kRad);
    const double y = r.bond * std::sin(r.angle * kRad) * std::cos(torsion * kRad);
    const double z = r.bond * std::sin(r.angle * kRad) * std::sin(torsion * kRad);
    return {c.x + x * bc.x + y * m.x + z * n.x, c.y + x * bc.y + y * m.y + z * n.y,
            c.z + x * bc.z + y * m.z + z * n.z};
}

double angle_at(V3 a, V3 b, V3 c) {
    const V3 u = unit(sub(a, b)), v = unit(sub(c, b));
    // Rounding can carry the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN, hence the clamp.
    return std::acos(std::max(-1.0, std::min(1.0, dot(u, v)))) / kRad;
}

// Signed torsion in degrees from -180 to 180, with the same sign convention as place. The normals
// need no scaling, since their lengths cancel in atan2.
double torsion_of(V3 a, V3 b, V3 c, V3 d) {
    const V3 b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
    const V3 n1 = cross(b1, b2), n2 = cross(b2, b3);
    return std::atan2(dot(cross(n1, n2), unit(b2)), dot(n1, n2)) / kRad;
}

// Rows 4..12 of the default sugar-backbone frame template, as BBFRAM loads them.
std::array<Row, 13> template_rows() {
    // BBFRAM has to fill the state before the frame is read. The rows are copied out, so the state
    // can go at return; slots 0 to 3 stay zero.
    auto s = std::make_unique<nucleotide::ModellingState>();
    nucleotide::BBFRAM(*s);
    std::array<Row, 13> rows{};
    const geometry::Frame& f = s->frame;
    for (int p = 4; p <= 12; ++p)
        rows[static_cast<size_t>(p)] = {f.FRMBL(p), f.FRMBA(p), f.FRMAT1(p), f.FRMAT2(p),
                                        f.FRMAT3(p)};
    return rows;
}

int tenths(double v) {
    return static_cast<int>(std::lround(v * 10.0));
}

// Shortest way round the circle, between 0 and 180: for 350 and 10 the remainder is 340, which
// becomes 20.
double circular_gap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

long long LibraryGrid::entries() const {
    // The product is taken in 64 bits because fine grids overflow an int: five torsions of 360
    // values each give about 6 x 10^12.
    long long n = 1;
    for (int k = 0; k < 5; ++k) n *= count(k);
    return n;
}

// All five torsions must lie within the window, its edge included; one outside is enough to reject
// the combination.
bool Family::holds(const std::array<double, 5>& torsions) const {
    for (size_t k = 0; k < 5; ++k)
        if (circular_gap(torsions[k], centre[k]) > window) return false;
    return true;
}

Family b_family() {
    return {{73.7, 255.3, 297.2, 171.5, 297.4}, 45.0};
}

Family a_family() {
    return {{98.9, 279.9, 290.4, 171.5, 306.0}, 45.0};
}

// Returns the first fault found, or nothing for a usable grid. Each step is checked before it is
// divided by or the entries are counted, so a zero step is reported instead of causing a division
// by zero.
std::optional<std::string> grid_fault(const LibraryGrid& grid) {
    auto divides = [](int step) { return step >= 1 && step <= 360 && 360 % step == 0; };
    if (!divides(grid.v2_step)) return "the (v2) step must divide 360";
    if (360 / grid.v2_step > 36) return "the (v2) step gives more than 36 angle steps";
    for (int k = 0; k < 5; ++k) {
        if (!divides(grid.steps[static_cast<size_t>(k)]))
            return "every backbone grid step must divide 360";
        const int off = grid.offsets[static_cast<size_t>(k)];
        if (off < 0 || off > 359) return "every offset must lie in 0..359";
    }
    if (grid.entries() > kMaxEntries) return "more than 10,000,000 entries";
    return std::nullopt;
}

std::vector<LibraryEntry> library_entries(const LibraryGrid& grid,
                                          const std::optional<Family>& family) {
    const std::array<Row, 13> rows = template_rows();
    // Anchors 1-3 and the sugar atoms 4-6 only fix C1', C2', C3' among
    // themselves (C2'-C3' at the template's angle); any torsions serve.
    V3 pos[13];
    pos[1] = {-1.0, 1.0, 0.0};
    pos[2] = {-1.0, 0.0, 0.0};
    pos[3] = {0.0, 0.0, 0.0};
    Row r4 = rows[4];
    r4.angle = 120.0;
    pos[4] = place(pos, r4, 180.0);
    pos[5] = place(pos, rows[5], 300.0);
    pos[6] = place(pos, rows[6], 150.0);
    pos[7] = place(pos, rows[7], 180.0);  // (v2) = 180
    const V3 c1 = pos[4], c2 = pos[5], c3 = pos[6];

    std::vector<LibraryEntry> out;
    out.reserve(static_cast<size_t>(grid.entries()));
    std::array<double, 5> t{};
    // Positions 8..12 take T8..T12, one nesting level each, (gam) innermost.
    for (int d1 = 0; d1 < grid.count(0); ++d1) {
        t[0] = grid.torsion(0, d1);
        // Each level moves only its own atom and leaves those of the outer levels standing, so an
        // inner step does not rebuild the chain.
        pos[8] = place(pos, rows[8], t[0]);
        for (int d2 = 0; d2 < grid.count(1); ++d2) {
            t[1] = grid.torsion(1, d2);
            pos[9] = place(pos, rows[9], t[1]);
            for (int d3 = 0; d3 < grid.count(2); ++d3) {
                t[2] = grid.torsion(2, d3);
                pos[10] = place(pos, rows[10], t[2]);
                for (int d4 = 0; d4 < grid.count(3); ++d4) {
                    t[3] = grid.torsion(3, d4);
                    pos[11] = place(pos, rows[11], t[3]);
                    for (int d5 = 0; d5 < grid.count(4); ++d5) {
                        t[4] = grid.torsion(4, d5);
                        if (family && !family->holds(t)) {
                            // A rejected combination still takes its slot; skipping it would shift
                            // the later entries onto the wrong torsions.
                            out.push_back(kNeverCloses);
                            continue;
                        }
                        // The entry describes this last atom as seen from the sugar: its distance
                        // from C3', the angle at C3' from C2', and the torsion about C3'-C2' to
                        // C1'.
                        const V3 o1 = place(pos, rows[12], t[4]);
                        const V3 r = sub(o1, c3);
                        double tor = torsion_of(o1, c3, c2, c1);
                        if (tor < 0.0) tor += 360.0;
                        LibraryEntry e{tenths(std::sqrt(dot(r, r))), tenths(angle_at(c2, c3, o1)),
                                       tenths(tor)};
                        // Rounding can reach a full turn: 359.96 becomes 3600 tenths, which is
                        // stored as 0 to keep torsions within 0 to 3599.
                        if (e.torsion == 3600) e.torsion = 0;
                        out.push_back(e);
                    }
                }
            }
        }
    }
    return out;
}

void write_library(const std::string& path, const LibraryGrid& grid,
                   const std::vector<LibraryEntry>& entries) {
    const int nlibt = static_cast<int>(entries.size());
    const int blocks = grid.count(0);
    // One block holds the entries of one value of the first torsion, the outermost loop. The
    // vector must be the full grid, as the division drops any remainder.
    const int per = nlibt / blocks;
    std::string head = rt::fmt_I(nlibt, 10) + rt::fmt_I(grid.v2_step, 3);
    for (int k = 0; k < 5; ++k) head += rt::fmt_I(grid.steps[static_cast<size_t>(k)], 3);
    for (int k = 0; k < 5; ++k) head += rt::fmt_I(grid.offsets[static_cast<size_t>(k)], 3);
    rt::OutputFile file(kLibraryUnit, path);
    file.line(head);
    std::string line;
    for (int b = 0; b < blocks; ++b) {
        file.line("block " + std::to_string(b + 1));
        for (int i = 0; i < per; ++i) {
            const LibraryEntry& e = entries[static_cast<size_t>(b) * per + i];
            line += rt::fmt_I(e.bond, 2) + rt::fmt_I(e.angle, 4) + rt::fmt_I(e.torsion, 4);
            // Eight entries of ten columns fill an 80-column line. A block's last line may be
            // shorter, so no line runs into the next block: 81 entries give ten full lines and one
            // of a single entry.
            if (i % 8 == 7 || i == per - 1) {
                file.line(line);
                line.clear();
            }
        }
    }
    file.close();
}

}  // namespace tools
