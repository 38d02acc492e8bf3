// lusmara: the segment cutter.
#include "distance_model/lusmara.h"

#include <algorithm>
#include <memory>
#include <string>

#include "runtime/fatal.h"
#include "runtime/files.h"

namespace distance_model {

void write_cut_segment(const LusmaraState& st, int i) {
    const RangeLine& r = st.ranges(i);
    const int l1 = r.L1();
    const int l2 = r.L2();
    // Template residues 1..L1 become P1..P2; residues 49-L2..48 become P3..P4.
    // Lines without a template residue number (blank or TER lines, residue 0)
    // belong to neither run, however long the second-strand part.
    const int first2 = std::max(1, kStandardLastResidue + 1 - l2);
    rt::OutputFile out(channel::segment, segment_file_name(i));
    for (int k = 1; k <= st.templ.count; ++k) {
        AtomLine a = st.templ(k);
        const int m = a.resnum;
        if (m >= 1 && m <= l1) {
            a.resnum = r.P1 + m - 1;
            out.line(write_atom_line(a));
        }
        if (l2 >= 1 && m >= first2 && m <= kStandardLastResidue) {
            a.resnum = r.P3 + m - (kStandardLastResidue + 1 - l2);
            out.line(write_atom_line(a));
        }
    }
}

int LUSMARA(LusmaraState& st) {
    rt::InputFile stand(channel::stand_pdb, kStandFile);
    {
        rt::InputFile strand(channel::strand_in, kStrandFile);
        read_ranges(strand, st.ranges, 5);
    }
    read_atom_lines(stand, st.templ);
    stand.close();
    // No segment file may exist yet: the first one found stops the run before
    // any is written, so a rerun is not blocked by files of this one.
    for (int i = 1; i <= st.ranges.count; ++i) {
        const std::string name = segment_file_name(i);
        if (rt::file_exists(name)) rt::file_error(rt::kOverwriteExisting, channel::segment, name);
    }
    for (int i = 1; i <= st.ranges.count; ++i) write_cut_segment(st, i);
    return 0;
}

int run_lusmara() {
    auto st = std::make_unique<LusmaraState>();
    return LUSMARA(*st);
}

}  // namespace distance_model
