// The public crystal structures the end-to-end tests read from the shared data
// folder (NM_DATA_DIR): 1bna.pdb, a B-DNA dodecamer of two TER-closed chains,
// and 1rna.pdb, an A-RNA duplex with its waters after the last TER. They are
// read in place and changed line by line in memory, never copied into the
// repository.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

// Skips the running test when the crystal files are not at hand.
#define SKIP_WITHOUT_CRYSTAL_FILES()                             \
    if (!crystal::available())                                   \
    GTEST_SKIP() << "crystal files not found in " << NM_DATA_DIR \
                 << " (configure with -DNM_DATA_DIR=<folder>)"

namespace crystal {

inline std::string path_of(const std::string& name) {
    return std::string(NM_DATA_DIR) + "/" + name;
}

// Whether the shared data folder holds the crystal files (a checkout without it
// skips the tests that read them).
inline bool available() {
    return std::ifstream(path_of("1bna.pdb")).good() && std::ifstream(path_of("1rna.pdb")).good();
}

// The lines of a crystal file (line ends dropped); a missing file fails the test.
inline std::vector<std::string> lines(const std::string& name) {
    const std::string path = path_of(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "crystal structure " << path
                      << " not found (configure with -DNM_DATA_DIR=<folder>)";
        return {};
    }
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

inline bool is_atom(const std::string& l) {
    return l.rfind("ATOM", 0) == 0 || l.rfind("HETATM", 0) == 0;
}

// Index of the atom record of residue number `resno` (columns 23-26) and atom
// name `name` (columns 13-16); fails the test when there is none.
inline std::size_t find_atom(const std::vector<std::string>& l, int resno,
                             const std::string& name) {
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (!is_atom(l[i]) || l[i].size() < 26) continue;
        if (l[i].substr(12, 4) == name && std::stoi(l[i].substr(22, 4)) == resno) return i;
    }
    ADD_FAILURE() << "no atom " << name << " in residue " << resno;
    return 0;
}

// Index of the last record of residue `resno`.
inline std::size_t last_of_residue(const std::vector<std::string>& l, int resno) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (is_atom(l[i]) && l[i].size() >= 26 && std::stoi(l[i].substr(22, 4)) == resno) at = i;
    }
    return at;
}

inline std::string text(const std::vector<std::string>& l) {
    return testsupport::crlf(l);
}

}  // namespace crystal
