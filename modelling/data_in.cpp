/*
 * Turns records into values by a layout string; the echo is written from those values, not from
 * the input text.
 */
#include "modelling/data_in.h"

namespace modelling {

std::vector<rt::Value> JobFiles::read_echo(std::string_view format) {
    std::vector<rt::Value> v = read(format);
    listing_.record(format, v);
    return v;
}

bool JobFiles::try_read(std::string_view format, std::vector<rt::Value>& values) {
    std::string line;
    // At the end of the file `values` keeps its old content.
    if (!data_.try_next_line(line)) return false;
    values = rt::read_fields(line, format, data_.origin());
    return true;
}

}  // namespace modelling
