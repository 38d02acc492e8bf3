// Square root and arc cosine whose argument must lie in the function's domain:
// an argument outside it is the math-domain error stop (162), never a NaN that
// travels on through a search.
#pragma once

#include <cmath>

#include "runtime/fatal.h"

namespace rt {

inline float checked_sqrt(float x) {
    if (!(x >= 0.0f)) math_domain_error();
    return std::sqrt(x);
}

inline float checked_acos(float x) {
    if (!(x >= -1.0f && x <= 1.0f)) math_domain_error();
    return std::acos(x);
}

}  // namespace rt
