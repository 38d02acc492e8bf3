/*
 * Gathers a progress line in memory item by item and breaks it by a running length, so nothing is
 * output until print.
 */
#include "runtime/console.h"

#include "runtime/records.h"

namespace rt {

ConsoleLine& ConsoleLine::integer(long long v) {
    return add(fmt_I(v, 12));
}

ConsoleLine& ConsoleLine::add(const std::string& item) {
    // A line holding only its blank is never broken, so an overlong item leaves no empty line
    // before it.
    if (line_len_ > 1 && line_len_ + item.size() > 80) {
        out_ += "\n ";
        line_len_ = 1;
    }
    out_ += item;
    line_len_ += item.size();
    return *this;
}

void ConsoleLine::print(std::FILE* to) const {
    std::fputs(out_.c_str(), to);
    std::fputc('\n', to);
}

}  // namespace rt
