// pentrow: the segment rebuilder.
#include "result_tools/pentrow.h"

#include <algorithm>
#include <memory>

#include "runtime/fatal.h"
#include "runtime/files.h"

namespace result_tools {

namespace channel = distance_model::channel;

PentrowState::PentrowState()
    : point(kMaxPointLines), resmap(kMaxArmResidue, distance_model::kMaxSegments) {}

void read_result_for_rebuild(PentrowState& st, rt::InputFile& res) {
    read_file_lines(res, st.result);
    res.close();
    const FileLines& r = st.result;
    st.S = last_key_line(r, kSolutionsKey);
    st.R = last_key_line(r, kRangesKey);

    st.npoint = 0;
    for (int n = 1; n <= st.S - 1; ++n) {
        st.point(n) = read_point_line(r(n), r.where);  // the 1001st is the bounds error
        st.npoint = n;
    }

    // The range count line follows the "RANGES" line; a file without that key has
    // no RANGES section, and reading it runs past the end of the file.
    int n = st.R == 0 ? r.count() + 1 : st.R + 1;
    const int count = distance_model::read_range_count(r(n), r.where);
    st.ranges.count = 0;
    for (int i = 1; i <= count; ++i) {
        const distance_model::RangeLine line =
            distance_model::read_range_line(r(n + i), r.where, 5);
        st.ranges.line(i) = line;  // the 21st range line is the bounds error
        st.ranges.count = i;
    }
}

void build_residue_map(PentrowState& st) {
    for (int i = 1; i <= st.ranges.count; ++i) {
        const distance_model::RangeLine& p = st.ranges(i);
        // A part with a count of 0 or less is empty.
        const int l1 = std::max(0, p.L1());
        const int l2 = std::max(0, p.L2());
        for (int k = 1; k <= kMaxArmResidue; ++k) {
            int global = 0;
            if (k <= l1)
                global = p.P1 + k - 1;
            else if (k <= l1 + l2)
                global = p.P3 + (k - l1) - 1;
            st.resmap(k, i) = global;
        }
    }
}

int global_residue(const PentrowState& st, int i, int k) {
    if (k == 0) return 0;
    return st.resmap(k, i);
}

std::vector<std::string> rebuild_segment(PentrowState& st, int i) {
    distance_model::read_atom_file(channel::arm, distance_model::arm_file_name(i), st.arm);
    std::vector<std::string> out;
    for (int n = 1; n <= st.npoint; ++n) {
        const PointLine& p = st.point(n);
        if (p.segment == i) out.push_back(distance_model::label_point_line(p.index, p.x, p.y, p.z));
    }
    for (int n = 1; n <= st.arm.count; ++n) {
        distance_model::AtomLine a = st.arm(n);
        if (a.resnum == 0) continue;
        a.resnum = global_residue(st, i, a.resnum);  // outside 0..10000: the bounds error
        out.push_back(distance_model::write_atom_line(a));
    }
    return out;
}

int PENTROW(PentrowState& st) {
    {
        rt::InputFile res(channel::matlab_res, distance_model::kResultFile);
        read_result_for_rebuild(st, res);
    }
    build_residue_map(st);
    // Every arm file is read and every segment built before the first segment
    // file is made, and none may exist: a run that stops on a mistake leaves no
    // segment file behind.
    std::vector<std::vector<std::string>> segments;
    for (int i = 1; i <= st.ranges.count; ++i) segments.push_back(rebuild_segment(st, i));
    for (int i = 1; i <= st.ranges.count; ++i) {
        const std::string name = distance_model::segment_file_name(i);
        if (rt::file_exists(name)) rt::file_error(rt::kOverwriteExisting, channel::segment, name);
    }
    for (int i = 1; i <= st.ranges.count; ++i) {
        rt::OutputFile out(channel::segment, distance_model::segment_file_name(i));
        for (const std::string& line : segments[static_cast<size_t>(i - 1)]) out.line(line);
    }
    return 0;
}

int run_pentrow() {
    auto st = std::make_unique<PentrowState>();
    return PENTROW(*st);
}

}  // namespace result_tools
