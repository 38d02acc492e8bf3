// The error a test body stops with: the run time's FatalError it raised, or its
// number (0 and "no error" when the body returns).
#pragma once

#include "runtime/fatal.h"

namespace testsupport {

template <class Body>
rt::FatalError error_of(Body body) {
    try {
        body();
    } catch (const rt::FatalError& e) {
        return e;
    }
    return rt::FatalError(0, "no error");
}

template <class Body>
int error_number(Body body) {
    return error_of(body).number();
}

}  // namespace testsupport
