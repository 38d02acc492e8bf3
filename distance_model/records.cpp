// Records shared by the distance-model programs.
#include "distance_model/records.h"

#include "geometry/kernel.h"

namespace distance_model {

AtomLine read_atom_line(std::string_view line, const rt::FieldOrigin& where) {
    rt::FieldCursor c(line, where);
    AtomLine a{};
    a.record.assign(c.A(4).c_str(), 4);
    c.X(7);
    a.atom.assign(c.A(5).c_str(), 5);
    a.residue.assign(c.A(4).c_str(), 4);
    c.X(2);
    a.resnum = c.I(4);
    c.X(4);
    a.x = c.F(8, 3);
    a.y = c.F(8, 3);
    a.z = c.F(8, 3);
    return a;
}

// Coordinates come from the arguments and not from a, so a template atom can be written at a
// placed position without altering its table entry. The widths add up to the 54 reserved columns:
// 4+7+5+4+2+4+4+24.
std::string write_atom_line(const AtomLine& a, float x, float y, float z) {
    std::string s;
    s.reserve(kAtomLineWidth);
    s += a.record.str();
    s += rt::fmt_X(7);
    s += a.atom.str();
    s += a.residue.str();
    s += rt::fmt_X(2);
    s += rt::fmt_I(a.resnum, 4);
    s += rt::fmt_X(4);
    s += rt::fmt_F(x, 8, 3);
    s += rt::fmt_F(y, 8, 3);
    s += rt::fmt_F(z, 8, 3);
    return s;
}

std::string write_atom_line(const AtomLine& a) {
    return write_atom_line(a, a.x, a.y, a.z);
}

bool is_label_point(const AtomLine& a) {
    return a.atom == kLabelAtomName && a.residue == kLabelResidueName;
}

bool has_label_residue(const AtomLine& a) {
    return a.residue == kLabelResidueName;
}

std::string label_point_line(int point_index, float x, float y, float z) {
    // The literal fills columns 1-20, with N in column 14, so its atom and residue fields match
    // the label names exactly. The six-column index ends in column 26 like the residue number of
    // an atom line, so for indices up to 9999 read_atom_line gets the same number back.
    std::string s = "ATOM         N   NOX";
    s += rt::fmt_I(point_index, 6);
    s += rt::fmt_X(4);
    s += rt::fmt_F(x, 8, 3);
    s += rt::fmt_F(y, 8, 3);
    s += rt::fmt_F(z, 8, 3);
    return s;
}

void read_atom_lines(rt::RecordSource& source, AtomTable& table) {
    table.clear();
    std::string text;
    while (source.try_next_line(text)) table.append(read_atom_line(text, source.origin()));
}

void read_atom_file(int unit, const std::string& name, AtomTable& table) {
    rt::InputFile in(unit, name);
    read_atom_lines(in, table);
}

std::string segment_file_name(int segment) {
    return "points" + geometry::NUMSTR(segment) + "-in.pdb";
}

std::string arm_file_name(int segment) {
    // Tighter than the 1..999 of NUMSTR, because the leading digit is dropped below: 107 and 7
    // would otherwise share a name. Segment 7 becomes "007", then "07", giving "arm07.pdb".
    if (segment < 1 || segment > kMaxSegments) rt::bounds_error();
    return "arm" + geometry::NUMSTR(segment).substr(1) + ".pdb";
}

std::string frame_file_name(int solution) {
    return "frame_" + geometry::NUMSTR(solution) + ".pdb";
}

int read_range_count(std::string_view text, const rt::FieldOrigin& where) {
    rt::FieldCursor c(text, where);
    return c.I(3);
}

std::string write_range_count(int count) {
    return rt::fmt_I(count, 3);
}

RangeLine read_range_line(std::string_view text, const rt::FieldOrigin& where, int fields) {
    rt::FieldCursor c(text, where);
    RangeLine r{};
    r.P1 = c.I(6);
    r.P2 = c.I(6);
    r.P3 = c.I(6);
    r.P4 = c.I(6);
    // With fields at 4 the loop does not run; with 5 it consumes one more integer field.
    for (int k = 5; k <= fields; ++k) c.I(6);  // read and not kept
    return r;
}

std::string write_range_line(const RangeLine& r) {
    return rt::fmt_I(r.P1, 6) + rt::fmt_I(r.P2, 6) + rt::fmt_I(r.P3, 6) + rt::fmt_I(r.P4, 6);
}

void read_ranges(rt::RecordSource& source, RangeTable& table, int fields) {
    table.count = 0;
    const int n = read_range_count(source.next_line(), source.origin());
    // A count of zero or less reads no range line and leaves the table empty.
    for (int i = 1; i <= n; ++i) {
        const RangeLine r = read_range_line(source.next_line(), source.origin(), fields);
        table.line(i) = r;  // the 21st range line is the bounds error
        // Raised only after the entry is stored, so count covers just the filled entries if a
        // later line stops the read.
        table.count = i;
    }
}

}  // namespace distance_model
