// The input files of a program job as a table of name -> content, with the
// small edits the error tables make of a valid job.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace jobfiles {

using Files = std::map<std::string, std::string>;

// The job with one file added or replaced.
inline Files with(Files f, const std::string& name, const std::string& content) {
    f[name] = content;
    return f;
}

// The job without one of its files.
inline Files without(Files f, const std::string& name) {
    f.erase(name);
    return f;
}

// A file of the source tree (e.g. "examples/backbone/data.in"), read whole; the
// test fails when it is missing or empty.
inline std::string source_file(const std::string& relative) {
    std::ifstream in(std::string(NM_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_FALSE(s.str().empty()) << relative;
    return s.str();
}

}  // namespace jobfiles
