// corvinet: result reading, rigid placement and model scoring.
#include "result_tools/corvinet.h"

#include <cmath>

#include "runtime/fatal.h"

namespace result_tools {

using distance_model::AtomLine;
using distance_model::AtomTable;
namespace channel = distance_model::channel;

// Turns the solved guide points of a result file into placed copies of the segment files, one
// model per solution, and counts clashes and broken distance limits in each. CORVINET drives the
// phases, which hand data on only through CorvinetState, so their order matters: point lines give
// the moving list, solution rows are stored through that list, and the segment atoms are then
// measured against their guide points. build_model reuses those measurements for each solution,
// rebuilding the atoms of segments 2 and up while segment 1 keeps its file coordinates. The tables
// are indexed from 1 and sized here once.
CorvinetState::CorvinetState()
    : frame(geometry::kDistanceModelSettings),
      moving(kMaxMovingPoints),
      segment_of(kMaxPointIndex),
      END(distance_model::kMaxSegments),
      solved(kMaxSolvedIndex, distance_model::kMaxSegments, kMaxSolutions),
      seg(distance_model::kMaxSegments),
      internal(distance_model::kAtomLinesPerFile, distance_model::kMaxSegments),
      placed(distance_model::kAtomLinesPerFile, distance_model::kMaxSegments),
      guide(3, distance_model::kMaxSegments),
      limit(kMaxLimits) {}

AtomTable& CorvinetState::segment(int g) {
    // The vector is indexed from 0 without a check of its own, so the range test has to come
    // before the subtraction: segment 1 is element 0.
    if (g < 1 || g > distance_model::kMaxSegments) rt::bounds_error();
    return seg[static_cast<size_t>(g - 1)];
}

const AtomTable& CorvinetState::segment(int g) const {
    if (g < 1 || g > distance_model::kMaxSegments) rt::bounds_error();
    return seg[static_cast<size_t>(g - 1)];
}

namespace {

// "mm.txt" layout (I5,13X,F8.3,9X,F8.3,9X,F8.3,9X,I4).
std::string mm_line(const PointLine& p) {
    // The widths must stay in step with read_mm_line, which takes the same 73 columns apart again:
    // 5+13+8+9+8+9+8+9+4.
    return rt::fmt_I(p.index, 5) + rt::fmt_X(13) + rt::fmt_F(p.x, 8, 3) + rt::fmt_X(9) +
           rt::fmt_F(p.y, 8, 3) + rt::fmt_X(9) + rt::fmt_F(p.z, 8, 3) + rt::fmt_X(9) +
           rt::fmt_I(p.segment, 4);
}

PointLine read_mm_line(std::string_view text, const rt::FieldOrigin& where) {
    rt::FieldCursor c(text, where);
    PointLine p{};
    p.index = c.I(5);
    c.X(13);
    p.x = c.F(8, 3);
    c.X(9);
    p.y = c.F(8, 3);
    c.X(9);
    p.z = c.F(8, 3);
    c.X(9);
    p.segment = c.I(4);
    return p;
}

Vec3 xyz_of(const AtomLine& a) {
    return {a.x, a.y, a.z};
}

}  // namespace

void read_result_file(CorvinetState& st, rt::InputFile& res) {
    read_file_lines(res, st.result);
    res.close();
    const FileLines& r = st.result;
    st.S = last_key_line(r, kSolutionsKey);
    st.Q = last_key_line(r, kSequencesKey);

    // Point lines 1..S-1, for "mm.txt".
    st.mm_text.clear();
    int n = 1;
    for (int k = 1; k <= st.S - 1; ++k, ++n) {
        if (k > kMaxPointLines) rt::bounds_error();
        st.mm_text.push_back(mm_line(read_point_line(r(n), r.where)));
    }

    // The "SOLUTIONS" line is passed over; the rows up to the "SEQUENCES" line are
    // copied whole, padded to at least 1000 columns, for "mm1.txt".
    st.mm1_text.clear();
    // The point loop leaves n on line S, so this one step puts it on the first solution row.
    ++n;
    for (int k = 1; k <= st.Q - st.S - 1; ++k, ++n) {
        std::string row = r(n);
        // Only short rows are resized; a longer row keeps its full length, because resize would
        // otherwise cut values off.
        if (static_cast<int>(row.size()) < kMinRowColumns) row.resize(kMinRowColumns, ' ');
        st.mm1_text.push_back(std::move(row));
    }

    // The information line is the last line of the file.
    rt::FieldCursor c(r(r.count()), r.where);
    // Three fields of five columns: "    3    8    1" gives 3 segments, 8 moving points and limit
    // checking switched on.
    st.NSEG = c.I(5);
    st.NMOVE = c.I(5);
    st.limit_flag = c.I(5);
}

void read_limits(CorvinetState& st, rt::RecordSource& datap) {
    std::vector<std::string> lines;
    std::string t;
    int L = 0;
    while (datap.try_next_line(t)) {
        lines.push_back(t);
        if (t.compare(0, 6, "LIMITS") == 0) L = static_cast<int>(lines.size());
    }
    st.nlimit = 0;
    for (size_t n = static_cast<size_t>(L); n < lines.size(); ++n) {
        rt::FieldCursor c(lines[n], datap.origin());
        DistanceLimit lim{};
        lim.name1.assign(c.A(5).c_str(), 5);
        lim.res1 = c.I(4);
        c.I(4);  // read and not used
        lim.name2.assign(c.A(5).c_str(), 5);
        lim.res2 = c.I(4);
        c.I(4);  // read and not used
        lim.lo = c.I(4);
        lim.hi = c.I(4);
        // The entry is stored before the count goes up, so nlimit never covers a slot that was not
        // filled.
        st.limit(st.nlimit + 1) = lim;  // the 51st limit is the bounds error
        ++st.nlimit;
    }
}

void read_limits_file(CorvinetState& st) {
    rt::InputFile datap(channel::datap_in, distance_model::kDatapFile);
    read_limits(st, datap);
}

void read_points_back(CorvinetState& st) {
    // A value the copy cannot hold (asterisks) is a fault of the result file.
    const rt::FieldOrigin& mm = st.result.where;
    int C = 1;
    int n = 0;
    st.nmoving = 0;
    for (const std::string& t : st.mm_text) {
        const PointLine p = read_mm_line(t, mm);
        ++n;
        // Relies on point lines grouped by ascending segment. With 5 lines of segment 1, 4 of
        // segment 2 and 3 of segment 3, END becomes 5, 9 and 12; the last value is set after the
        // loop because no higher segment follows to trigger it.
        if (p.segment > C) {
            st.END(C) = n - 1;
            C = p.segment;
        }
        if (p.segment > 1) {
            // Points of segment 1 are fixed and stay out of the list. The list order is the order
            // in which the solution rows give their coordinates, so it must not be sorted.
            st.moving(st.nmoving + 1) = p.index;
            ++st.nmoving;
            st.segment_of(p.index) = p.segment;
        }
    }
    st.END(C) = n;
}

void read_rows_back(CorvinetState& st) {
    // Each row is matched to entries 1 to NMOVE of the moving list; a larger NMOVE would read
    // entries that were never filled.
    if (st.NMOVE > st.nmoving) rt::bounds_error();
    const rt::FieldOrigin& mm1 = st.result.where;
    const int nvalues = 3 * st.NMOVE;
    int s = 0;
    for (const std::string& t : st.mm1_text) {
        ++s;
        if (s > kMaxSolutions) rt::bounds_error();
        // Value k: F8.2 in columns 17k-16 to 17k-9, then nine columns skipped.
        rt::FieldCursor c(t, mm1);
        for (int v = 1; v <= nvalues; ++v) {
            const float value = c.F(8, 2);
            c.X(9);
            // Values come in x, y, z triples per moving point. Value 5 gives m = 2 and k = 2, the
            // y of the second moving point, read from columns 69 to 76.
            const int m = (v - 1) / 3 + 1;
            const int k = v - 3 * (m - 1);
            const int index = st.moving(m);
            Vec3& q = st.solved(index, st.segment_of(index), s);
            (k == 1 ? q.x : k == 2 ? q.y : q.z) = value;
        }
    }
    st.nsolution = s;
}

void read_segments(CorvinetState& st) {
    for (int g = 1; g <= st.NSEG; ++g) {
        rt::InputFile in(channel::segment, distance_model::segment_file_name(g));
        distance_model::read_atom_lines(in, st.segment(g));
    }
}

void prepare_placement(CorvinetState& st) {
    for (int g = 2; g <= st.NSEG; ++g) {
        // Number of moving points that belong to segments before g. END also counts the lines of
        // segment 1, which the moving list leaves out, so END(1) is subtracted: with END = 5, 9,
        // 12 segment 3 starts after 4 entries and its guide points are entries 5, 6 and 7.
        const int off = g == 2 ? 0 : st.END(g - 1) - st.END(1);
        // The three guide points must be solved moving points of this segment.
        for (int k = 1; k <= 3; ++k) {
            const int m = off + k;
            // Only the first NMOVE entries received solved positions, so a guide point beyond them
            // would have no target to be placed on.
            if (m < 1 || m > st.NMOVE || m > st.nmoving) rt::bounds_error();
            const int index = st.moving(m);
            if (st.segment_of(index) != g) rt::bounds_error();
            st.guide(k, g) = index;
        }
        // Their label points must be in the segment's own file; a later match wins.
        const AtomTable& atoms = st.segment(g);
        Vec3 P[3]{};
        bool found[3] = {false, false, false};
        for (int i = 1; i <= atoms.count; ++i) {
            const AtomLine& a = atoms(i);
            if (!distance_model::is_label_point(a)) continue;
            for (int k = 0; k < 3; ++k) {
                if (a.resnum == st.guide(k + 1, g)) {
                    P[k] = xyz_of(a);
                    found[k] = true;
                    // An atom serves one guide point only. If two guide points share an index, the
                    // later one is never found and the run ends in the bounds error below.
                    break;
                }
            }
        }
        if (!found[0] || !found[1] || !found[2]) rt::bounds_error();
        // Every atom measured against P1, P2, P3 once; each model places it again
        // against its solved Q1, Q2, Q3.
        for (int i = 1; i <= atoms.count; ++i) {
            const AtomLine& a = atoms(i);
            Vec3& m = st.internal(i, g);
            // The x, y and z of this entry hold distance, angle and torsion, not coordinates;
            // build_model reads them back in that order.
            geometry::DISTIJ(P[2].x, a.x, P[2].y, a.y, P[2].z, a.z, m.x);
            geometry::ANGLE(P[1].x, P[1].y, P[1].z, P[2].x, P[2].y, P[2].z, a.x, a.y, a.z, m.y);
            geometry::CONFOR(P[0].x, P[0].y, P[0].z, P[1].x, P[1].y, P[1].z, P[2].x, P[2].y, P[2].z,
                             a.x, a.y, a.z, m.z);
        }
    }
}

// Segments before g must already be placed for the same solution, which the ascending loop in
// build_model ensures. Looking only at lower segments counts each pair once, and label residues
// are left out on both sides.
int clash_scan(const CorvinetState& st, int g, int j, const Vec3& a) {
    if (distance_model::has_label_residue(st.segment(g)(j))) return 0;
    int count = 0;
    for (int k = 1; k <= g - 1; ++k) {
        const AtomTable& atoms = st.segment(k);
        for (int i = 1; i <= atoms.count; ++i) {
            const AtomLine& other = atoms(i);
            const Vec3 b = k == 1 ? xyz_of(other) : st.placed(i, k);
            // Far apart along one axis: no need to measure.
            if (std::fabs(a.x - b.x) >= 1.01f || std::fabs(a.y - b.y) >= 1.01f ||
                std::fabs(a.z - b.z) >= 1.01f)
                continue;
            if (distance_model::has_label_residue(other)) continue;
            float d;
            geometry::DISTIJ(a.x, b.x, a.y, b.y, a.z, b.z, d);
            if (d < kClashDistance) ++count;
        }
    }
    return count;
}

// Needs the placed coordinates of all segments, so build_model calls it after its placing loop.
// Ends are matched by atom name and residue number across all segments, and a later match replaces
// an earlier one.
int limit_check(CorvinetState& st) {
    for (int g = 1; g <= st.NSEG; ++g) {
        const AtomTable& atoms = st.segment(g);
        for (int i = 1; i <= atoms.count; ++i) {
            const AtomLine& a = atoms(i);
            for (int l = 1; l <= st.nlimit; ++l) {
                DistanceLimit& lim = st.limit(l);
                const bool end1 = a.atom == lim.name1 && a.resnum == lim.res1;
                const bool end2 = a.atom == lim.name2 && a.resnum == lim.res2;
                if (!end1 && !end2) continue;
                const Vec3 p = g == 1 ? xyz_of(a) : st.placed(i, g);
                if (end1) lim.E1 = p;
                if (end2) lim.E2 = p;
            }
        }
    }
    int violated = 0;
    for (int l = 1; l <= st.nlimit; ++l) {
        const DistanceLimit& lim = st.limit(l);
        float d;
        geometry::DISTIJ(lim.E1.x, lim.E2.x, lim.E1.y, lim.E2.y, lim.E1.z, lim.E2.z, d);
        // The bounds themselves are allowed: for limits 2 to 5, a distance of 5.0 passes and 5.2
        // counts as violated.
        if (d < static_cast<float>(lim.lo) || d > static_cast<float>(lim.hi)) ++violated;
    }
    return violated;
}

// The real column is a constant 0.000. Solution 7 with 3 clashes and 1 violated limit gives "ref",
// then 7, 0.000, 3 and 1, right-aligned in widths 6, 8, 8 and 8.
std::string score_line(int solution, int clashes, int violated) {
    return "ref" + rt::fmt_I(solution, 6) + rt::fmt_F(0.0, 8, 3) + rt::fmt_I(clashes, 8) +
           rt::fmt_I(violated, 8);
}

void build_model(CorvinetState& st, int s, rt::OutputFile& rms) {
    st.clashes = 0;
    st.violated = 0;
    rt::OutputFile out(channel::frame, distance_model::frame_file_name(s));
    const AtomTable& first = st.segment(1);
    for (int i = 1; i <= first.count; ++i) out.line(distance_model::write_atom_line(first(i)));

    geometry::Frame& f = st.frame;
    // Position 4 is built from position 3 by distance, position 2 by angle and position 1 by
    // torsion, the same references prepare_placement measured against. Changing one side alone
    // would misplace the atoms.
    f.FRMAT1(4) = 3;
    f.FRMAT2(4) = 2;
    f.FRMAT3(4) = 1;
    for (int g = 2; g <= st.NSEG; ++g) {
        for (int k = 1; k <= 3; ++k) {
            const Vec3& q = st.solved(st.guide(k, g), g, s);
            f.set_xyz(k, q.x, q.y, q.z);
        }
        const AtomTable& atoms = st.segment(g);
        for (int i = 1; i <= atoms.count; ++i) {
            const Vec3& m = st.internal(i, g);
            f.FRMBL(4) = m.x;
            f.FRMBA(4) = m.y;
            f.FRMTOR(4) = m.z;
            f.COORD(4, 4);
            const Vec3 p{f.xyz(4, 1), f.xyz(4, 2), f.xyz(4, 3)};
            // Stored before clash_scan runs for later segments, which read it from here; the next
            // solution overwrites it.
            st.placed(i, g) = p;
            out.line(distance_model::write_atom_line(atoms(i), p.x, p.y, p.z));
            st.clashes += clash_scan(st, g, i, p);
        }
    }
    if (st.limit_flag == 1) st.violated = limit_check(st);
    rms.line(score_line(s, st.clashes, st.violated));
}

// Must run after read_rows_back, which sets the number of solutions and so the frame names to
// test, and before the first output is opened.
void check_outputs_absent(const CorvinetState& st) {
    auto absent = [](int unit, const std::string& name) {
        if (rt::file_exists(name)) rt::file_error(rt::kOverwriteExisting, unit, name);
    };
    absent(channel::rms_out, "rms.out");
    absent(channel::mm_txt, "mm.txt");
    absent(channel::mm1_txt, "mm1.txt");
    // The name of a solution past the last frame number is the bounds error.
    for (int s = 1; s <= st.nsolution; ++s)
        absent(channel::frame, distance_model::frame_file_name(s));
}

void write_copies(const CorvinetState& st) {
    rt::OutputFile mm(channel::mm_txt, "mm.txt");
    for (const std::string& line : st.mm_text) mm.line(line);
    mm.close();
    rt::OutputFile mm1(channel::mm1_txt, "mm1.txt");
    for (const std::string& line : st.mm1_text) mm1.line(line);
}

int CORVINET(CorvinetState& st) {
    // Every input is read and checked first, and no output may exist yet: a run
    // that stops on a mistake writes nothing that would block the next run.
    {
        rt::InputFile res(channel::matlab_res, distance_model::kResultFile);
        read_result_file(st, res);
    }
    // Depends on the information line read just above; with another flag value no limits are
    // loaded and build_model reports 0 violations.
    if (st.limit_flag == 1) read_limits_file(st);
    read_points_back(st);
    read_rows_back(st);
    read_segments(st);
    prepare_placement(st);
    check_outputs_absent(st);

    // Opened once and shared by all models, so the score lines stand in solution order.
    rt::OutputFile rms(channel::rms_out, "rms.out");
    write_copies(st);
    for (int s = 1; s <= st.nsolution; ++s) build_model(st, s, rms);
    rms.close();
    return 0;
}

int run_corvinet() {
    // The state is kept on the heap rather than the stack and is released when the run returns.
    auto st = std::make_unique<CorvinetState>();
    return CORVINET(*st);
}

}  // namespace result_tools
