// Program entry.
#include "runtime/fatal.h"

namespace {
int body() { return 0; }
}  // namespace

int main() { return rt::run_program(body); }
