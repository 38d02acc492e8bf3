#include "modelling/data_in.h"

namespace modelling {

std::vector<rt::Value> JobFiles::read_echo(std::string_view format) {
    std::vector<rt::Value> v = read(format);
    listing_.record(format, v);
    return v;
}

}  // namespace modelling
