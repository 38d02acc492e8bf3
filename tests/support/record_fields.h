// Short names for the record fields the tests compose expected lines from:
// I(v, w), F(v, w, d), A(s, w) and X(n) as the run time writes them.
#pragma once

#include <string>

#include "runtime/records.h"

namespace testsupport::fields {

inline std::string I(long long v, int w) {
    return rt::fmt_I(v, w);
}
inline std::string F(double v, int w, int d) {
    return rt::fmt_F(v, w, d);
}
inline std::string A(const std::string& s, int w) {
    return rt::fmt_A(s, w);
}
inline std::string X(int n) {
    return rt::fmt_X(n);
}

}  // namespace testsupport::fields
