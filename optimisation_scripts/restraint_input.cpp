// velmoth, first phase: "datap.in", the segment of every restraint and limit end,
// the label and limit-atom lists, the point numbers and the generated pairs.
#include <algorithm>
#include <string>

#include "optimisation_scripts/velmoth.h"
#include "runtime/files.h"

namespace optimisation_scripts {

namespace dm = distance_model;

const dm::AtomTable& VelmothState::segment(int s) const {
    if (s < 1 || s > dm::kMaxSegments) rt::bounds_error();
    return segment_atoms[static_cast<size_t>(s - 1)];
}

dm::AtomTable& VelmothState::segment(int s) {
    if (s < 1 || s > dm::kMaxSegments) rt::bounds_error();
    return segment_atoms[static_cast<size_t>(s - 1)];
}

void load_segments(VelmothState& st) {
    if (st.segments_loaded) return;
    for (int s = 1; s <= st.nseg; ++s) {
        dm::AtomTable& table = st.segment(s);  // a 21st segment is the bounds error
        dm::read_atom_file(dm::channel::segment, dm::segment_file_name(s), table);
    }
    st.segments_loaded = true;
}

void find_segments(const VelmothState& st, int first, int second, int& seg_first, int& seg_second) {
    for (int s = 1; s <= st.nseg; ++s) {
        const dm::AtomTable& table = st.segment(s);
        for (int k = 1; k <= table.count; ++k) {
            const int m = table(k).resnum;
            if (m == first) {
                seg_first = s;
            } else if (m == second) {
                seg_second = s;
            }
        }
    }
}

namespace {

bool starts_with(const std::string& line, const char* key) {
    return line.compare(0, 6, key) == 0;
}

// Sorts entries 1..n of column s of a list and removes repeats; returns the new count.
int sort_unique(rt::Table2<int>& list, int s, int n) {
    if (n <= 0) return 0;
    (void)list(n, s);  // the last entry checks the range; a column is contiguous
    int* first = &list(1, s);
    std::sort(first, first + n);
    return static_cast<int>(std::unique(first, first + n) - first);
}

void append(rt::Table2<int>& list, rt::Table<int>& count, int s, int value) {
    const int n = count(s) + 1;
    list(n, s) = value;
    count(s) = n;
}

void read_header(VelmothState& st, rt::InputFile& in) {
    rt::FieldCursor c(in.next_line(), in.origin());
    st.nseg = c.I(3);
    st.label_flag = c.I(2);
    st.pair_flag = c.I(2);
    st.limits_flag = c.I(2);
}

Restraint read_restraint(rt::InputFile& in) {
    rt::FieldCursor c(in.next_line(), in.origin());
    Restraint r{};
    r.A = c.I(4);
    r.B = c.I(4);
    r.D = c.F(6, 1);
    r.T = c.F(6, 3);
    return r;
}

DistanceLimit read_limit(rt::InputFile& in) {
    rt::FieldCursor c(in.next_line(), in.origin());
    DistanceLimit l{};
    l.NAME1.assign(c.A(4).c_str(), 4);
    l.RES1 = c.I(5);
    c.X(4);
    l.NAME2.assign(c.A(4).c_str(), 4);
    l.RES2 = c.I(5);
    c.X(4);
    l.LO = c.I(4);
    l.HI = c.I(4);
    return l;
}

}  // namespace

void read_restraint_input(VelmothState& st) {
    rt::InputFile in(dm::channel::datap_in, dm::kDatapFile);

    // The last "LIMITS" line (L) and the last "SEQUEN" line (S).
    int nlines = 0;
    int L = 0;
    int S = 0;
    std::string line;
    while (in.try_next_line(line)) {
        ++nlines;
        if (starts_with(line, "LIMITS")) L = nlines;
        if (starts_with(line, "SEQUEN")) S = nlines;
    }
    in.rewind();

    read_header(st, in);

    // Restraint lines 2..L-1, each end found in the segment files.
    for (int i = 1; i <= L - 2; ++i) {
        Restraint r = read_restraint(in);
        load_segments(st);
        find_segments(st, r.A, r.B, r.segA, r.segB);
        st.restraints(i) = r;
        st.given_restraints = i;
    }
    st.restraint_count = st.given_restraints;
    // A restraint end that no segment file holds.
    for (int i = 1; i <= st.given_restraints; ++i) {
        if (st.restraints(i).segA == 0 || st.restraints(i).segB == 0) rt::bounds_error();
    }

    // Label lists of the moving segments, in restraint order.
    for (int i = 1; i <= st.given_restraints; ++i) {
        const Restraint& r = st.restraints(i);
        for (int s = 2; s <= st.nseg; ++s) {
            if (r.segA == s) append(st.label_list, st.label_count, s, r.A);
            if (r.segB == s) append(st.label_list, st.label_count, s, r.B);
        }
    }

    // The "LIMITS" line, then the limit lines.
    in.next_line();
    for (int i = 1; i <= S - L - 1; ++i) {
        DistanceLimit l = read_limit(in);
        load_segments(st);
        find_segments(st, l.RES1, l.RES2, l.seg1, l.seg2);
        st.limits(i) = l;
        st.limit_count = i;
    }
    for (int i = 1; i <= st.limit_count; ++i) {
        const DistanceLimit& l = st.limits(i);
        for (int s = 1; s <= st.nseg; ++s) {
            if (l.seg1 == s) append(st.limit_list, st.limit_atom_count, s, l.RES1);
            if (l.seg2 == s) append(st.limit_list, st.limit_atom_count, s, l.RES2);
        }
        st.limit_atom_name(l.RES1) = l.NAME1;
        st.limit_atom_name(l.RES2) = l.NAME2;
    }

    // The "SEQUEN" line, then every remaining line as a sequence line.
    in.next_line();
    for (int k = 1; k <= nlines - S; ++k) {
        const std::string text = in.next_line();
        st.sequence(k).assign(text.c_str(), std::min<size_t>(text.size(), kSequenceWidth));
        st.sequence_count = k;
    }

    // Distinct, ascending lists.
    for (int s = 1; s <= st.nseg; ++s) {
        st.label_count(s) = sort_unique(st.label_list, s, st.label_count(s));
        st.limit_atom_count(s) = sort_unique(st.limit_list, s, st.limit_atom_count(s));
    }

    // Point numbers: the moving label points, then the moving limit atoms.
    int p = 0;
    for (int s = 2; s <= st.nseg; ++s) {
        for (int k = 1; k <= st.label_count(s); ++k)
            st.label_point_number(st.label_list(k, s)) = ++p;
    }
    st.moving_labels = p;
    for (int s = 2; s <= st.nseg; ++s) {
        for (int k = 1; k <= st.limit_atom_count(s); ++k) {
            st.limit_point_number(st.limit_list(k, s)) = ++p;
        }
    }
    st.moving_limit_atoms = p - st.moving_labels;

    // Generated pair restraints: every two label points of one moving segment.
    int n = st.given_restraints;
    for (int s = 2; s <= st.nseg; ++s) {
        for (int j = 1; j <= st.label_count(s); ++j) {
            for (int m = j + 1; m <= st.label_count(s); ++m) {
                Restraint r{};
                r.A = st.label_list(j, s);
                r.B = st.label_list(m, s);
                r.segA = s;
                r.segB = s;
                st.restraints(++n) = r;
                st.restraint_count = n;
            }
        }
    }
}

}  // namespace optimisation_scripts
