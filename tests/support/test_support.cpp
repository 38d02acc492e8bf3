/*
 * Gives a test its own folder, runs built programs or shell commands in it and hands back exit
 * status and captured output. A ScratchDir must outlive the runs that use it, because they take
 * only its path and its destructor deletes the folder. run_in finds the binary through
 * program_path and leaves the rest to run_command, which captures output in temporary files.
 * lines_of and crlf convert between file text and lines.
 */
#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {

ScratchDir::ScratchDir() {
    std::string templ = (fs::temp_directory_path() / "nmtest-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

ScratchDir::~ScratchDir() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& content) const {
    std::ofstream f(file(name), std::ios::binary);
    f << content;
}

std::string ScratchDir::read(const std::string& name) const {
    std::ifstream f(file(name), std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + file(name));
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool ScratchDir::exists(const std::string& name) const {
    return fs::exists(file(name));
}

std::vector<std::string> ScratchDir::files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string program_path(const std::string& name) {
    for (const char* sub : {"/modelling/", "/distance_model/", "/optimisation_scripts/",
                            "/result_tools/", "/tools/"}) {
        std::string p = std::string(NM_BINARY_DIR) + sub + name;
        if (fs::exists(p)) return p;
    }
    throw std::runtime_error("program not built: " + name);
}

namespace {
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
}  // namespace

RunResult run_command(const ScratchDir& dir, const std::string& command) {
    static int counter = 0;
    // Process id and counter keep the capture files of parallel processes and successive calls
    // apart; they lie outside the folder, so files() does not list them.
    std::string tag = std::to_string(::getpid()) + "-" + std::to_string(counter++);
    std::string out = (fs::temp_directory_path() / ("nmout-" + tag)).string();
    std::string err = (fs::temp_directory_path() / ("nmerr-" + tag)).string();
    std::string cmd = "cd '" + dir.path() + "' && " + command + " >'" + out + "' 2>'" + err + "'";
    int rc = std::system(cmd.c_str());
    RunResult r;
    // WEXITSTATUS has meaning only after a normal exit; any other end is reported as -1.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

RunResult run_in(const ScratchDir& dir, const std::string& program) {
    return run_command(dir, "'" + program_path(program) + "'");
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    // A final line end adds no empty line: "a\nb" and "a\nb\n" both give two lines, and an empty
    // text gives none.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string l =
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The old directory is saved before the change, which applies to the whole process until the
// destructor undoes it.
InDir::InDir(const ScratchDir& dir) : old_(fs::current_path().string()) {
    fs::current_path(dir.path());
}

InDir::~InDir() {
    std::error_code ec;
    fs::current_path(old_, ec);
}

}  // namespace testsupport
