// Reading the result file.
#include "result_tools/result_file.h"

#include "runtime/fatal.h"

namespace result_tools {

const std::string& FileLines::operator()(int n) const {
    if (n < 1 || n > count()) rt::file_error(rt::kEndOfFile, where.unit, where.path);
    return text[static_cast<size_t>(n - 1)];
}

void read_file_lines(rt::InputFile& in, FileLines& lines) {
    lines.where = in.origin();
    lines.text.clear();
    std::string t;
    while (in.try_next_line(t)) lines.text.push_back(t);
}

int last_key_line(const FileLines& lines, std::string_view key) {
    int found = 0;
    for (int n = 1; n <= lines.count(); ++n) {
        const std::string& t = lines.text[static_cast<size_t>(n - 1)];
        bool same = true;
        // Columns past the end of a short line count as blanks, so "RANGES" matches the key
        // "RANGES   " but "RANGES 12" does not.
        for (size_t i = 0; i < key.size() && same; ++i)
            same = (i < t.size() ? t[i] : ' ') == key[i];
        // No early exit: a later match replaces an earlier one.
        if (same) found = n;
    }
    return found;
}

PointLine read_point_line(std::string_view text, const rt::FieldOrigin& where) {
    // The cursor moves on with each call, so the calls must follow the column order: index in
    // columns 1-10, x from 11, segment from 41.
    rt::FieldCursor c(text, where);
    PointLine p{};
    p.index = c.I(10);
    p.x = c.F(10, 3);
    p.y = c.F(10, 3);
    p.z = c.F(10, 3);
    p.segment = c.I(10);
    return p;
}

std::string write_point_line(const PointLine& p) {
    return rt::fmt_I(p.index, 10) + rt::fmt_F(p.x, 10, 3) + rt::fmt_F(p.y, 10, 3) +
           rt::fmt_F(p.z, 10, 3) + rt::fmt_I(p.segment, 10);
}

}  // namespace result_tools
