// The input files of a program job as a table of name -> content, with the
// small edits the error tables make of a valid job.
#pragma once

#include <map>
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

}  // namespace jobfiles
