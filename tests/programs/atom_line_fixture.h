// Atom lines of segment and arm files for the program tests, in the layout the
// distance-model programs read and write (A4,7X,A5,A4,2X,I4,4X,3F8.3).
#pragma once

#include <cstdio>
#include <string>

namespace programtest {

struct AtomLine {
    std::string rec, atom, res;
    int num;
    double x, y, z;
};

// The line of atom a with the residue number `num`.
inline std::string atom_text(const AtomLine& a, int num) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%-4.4s%7s%-5.5s%-4.4s%2s%4d%4s%8.3f%8.3f%8.3f", a.rec.c_str(),
                  "", a.atom.c_str(), a.res.c_str(), "", num, "", a.x, a.y, a.z);
    return buf;
}

}  // namespace programtest
