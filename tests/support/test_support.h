// Shared helpers of the tests: scratch folders, running a program binary in one,
// and reading files back.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// A fresh temporary folder, removed when the object goes.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    // The files of the folder, sorted.
    std::vector<std::string> files() const;

  private:
    std::string path_;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Path of a program binary of the build ("tembril", "lusmara", ...).
std::string program_path(const std::string& name);
// Runs a program with the folder as working directory.
RunResult run_in(const ScratchDir& dir, const std::string& program);
// Runs a shell command line in the folder.
RunResult run_command(const ScratchDir& dir, const std::string& command);

// Lines of a text, split at LF with a CR before it removed.
std::vector<std::string> lines_of(const std::string& text);
// Joins lines with CR LF after each (the form the programs write).
std::string crlf(const std::vector<std::string>& lines);

// Runs the body with the working directory set to the folder (for library tests
// of routines that open files by name), restoring it afterwards.
class InDir {
  public:
    explicit InDir(const ScratchDir& dir);
    ~InDir();

  private:
    std::string old_;
};

}  // namespace testsupport
