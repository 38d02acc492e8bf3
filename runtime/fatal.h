// The error stop shared by every program: one exception type that carries the
// message number and the complete message text. Library code only throws;
// a program's entry (run_program) prints the single line and exits with the number.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// Message numbers of the error stop.
enum MessageNumber : int {
    kOverwriteExisting = 10,  // an output that must not exist does
    kEndOfFile = 24,          // a record expected past the end of a file
    kFileNotFound = 29,       // an input that must exist does not
    kCannotCreate = 30,       // an output that cannot be made (no such folder, no permission)
    kInputConversion = 64,    // a character that cannot belong to a number
    kBoundsExceeded = 161,    // an index outside a table's capacity
    kMathDomain = 162,        // square root or arc cosine outside its domain
};

class FatalError : public std::runtime_error {
  public:
    FatalError(int number, const std::string& text);
    int number() const { return number_; }
    // The text after "severe (N): ".
    const std::string& text() const { return text_; }
    // The whole error line, e.g. "severe (29): file not found, unit 1, file /abs/data.in".
    std::string line() const;

  private:
    int number_;
    std::string text_;
};

// A file in the wrong state or a read failure: the message names channel and full path.
[[noreturn]] void file_error(int number, int unit, const std::string& path);
// The same with the cause after the message: "cannot create file, no such folder, unit ...".
[[noreturn]] void file_error(int number, int unit, const std::string& path,
                             const std::string& cause);
// An index outside its table's capacity.
[[noreturn]] void bounds_error();
// A square root or arc cosine argument outside its domain.
[[noreturn]] void math_domain_error();

// Full path of a file name relative to the working directory (as used in error
// lines), taken up to a zero byte in the name; an empty name gives the working
// directory with a closing "/".
std::string full_path(const std::string& name);

// Runs a program body; a FatalError prints its one line on the error output and
// its number becomes the exit status. Normal end returns the body's status.
int run_program(int (*body)());
// The same for a program that takes no arguments: given any, it prints
// "usage: " and the usage text on the error output and returns 2 without
// running the body (so no file is read or written).
int run_program(int argc, char** argv, const char* usage, int (*body)());
// Exit status of a program started with arguments it does not take.
constexpr int kUsageStatus = 2;

}  // namespace rt
