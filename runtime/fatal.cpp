/*
 * Turns a failure anywhere in a program into one error line and an exit status. The error
 * functions build the message and throw it as a FatalError; run_program runs the body, catches
 * that exception at the top and prints it. Because the stop is an exception, the body's local
 * objects, open files among them, are destroyed before the line is printed.
 */
#include "runtime/fatal.h"

#include <cstdio>
#include <filesystem>

namespace rt {

namespace {
const char* message_format(int number) {
    switch (number) {
        case kOverwriteExisting:
            return "cannot overwrite existing file";
        case kEndOfFile:
            return "end-of-file during read";
        case kFileNotFound:
            return "file not found";
        case kCannotCreate:
            return "cannot create file";
        case kInputConversion:
            return "input conversion error";
        default:
            return "input/output error";
    }
}
}  // namespace

// The base class holds the whole line, prefix included, and text_ only the part after it, so
// what() and line() agree.
FatalError::FatalError(int number, const std::string& text)
    : std::runtime_error("severe (" + std::to_string(number) + "): " + text),
      number_(number),
      text_(text) {}

std::string FatalError::line() const {
    return what();
}

// The path is worked out from the text alone and need not exist. In folder /w, "a/../b.in" gives
// "/w/b.in"; symbolic links are not followed.
std::string full_path(const std::string& name) {
    // The name as the file system takes it: up to a zero byte, if any.
    const std::string used = name.substr(0, name.find('\0'));
    std::error_code ec;
    if (used.empty()) {
        // No file has an empty name; the message still names the folder looked in.
        const std::filesystem::path here = std::filesystem::current_path(ec);
        // With no working directory to be had, the name is returned as given: building an error
        // message must not raise a second error.
        if (ec) return used;
        std::string folder = here.lexically_normal().string();
        if (folder.empty() || folder.back() != '/') folder += '/';
        return folder;
    }
    std::filesystem::path p = std::filesystem::absolute(used, ec);
    if (ec) return used;
    return p.lexically_normal().string();
}

void file_error(int number, int unit, const std::string& path) {
    throw FatalError(number, std::string(message_format(number)) + ", unit " +
                                 std::to_string(unit) + ", file " + full_path(path));
}

void file_error(int number, int unit, const std::string& path, const std::string& cause) {
    throw FatalError(number, std::string(message_format(number)) + ", " + cause + ", unit " +
                                 std::to_string(unit) + ", file " + full_path(path));
}

void bounds_error() {
    throw FatalError(kBoundsExceeded, "Program Exception - array bounds exceeded");
}

void math_domain_error() {
    throw FatalError(kMathDomain,
                     "Program Exception - square root or arc cosine argument out of domain");
}

// Only FatalError is caught here; an exception of another type passes through to the caller.
int run_program(int (*body)()) {
    int status = 0;
    try {
        status = body();
    } catch (const FatalError& e) {
        // Whatever was written stays: every open output is flushed, nothing removed.
        std::fflush(nullptr);
        std::fprintf(stderr, "%s\n", e.line().c_str());
        std::fflush(stderr);
        // The numbers in use go up to 162 and so fit the 8 bits that a POSIX exit status keeps.
        return e.number();
    }
    std::fflush(nullptr);
    return status;
}

int run_program(int argc, char** argv, const char* usage, int (*body)()) {
    (void)argv;
    // argv[0] is the program's own name, so a count of 1 means no arguments.
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s\n", usage);
        std::fflush(stderr);
        return kUsageStatus;
    }
    return run_program(body);
}

}  // namespace rt
