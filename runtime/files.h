// Files on fixed channel numbers, opened in the state their role requires: an
// input must exist (else error 29), an output must not exist yet and is created
// exclusively (else error 10, and the existing file is never touched). Output
// lines end with CR LF; input lines may end with CR LF or LF.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "runtime/records.h"

namespace rt {

class InputFile : public RecordSource {
  public:
    InputFile() = default;
    InputFile(int unit, const std::string& name) { open(unit, name); }
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens an existing file for reading; a missing file is error 29.
    void open(int unit, const std::string& name);
    void close();
    bool is_open() const { return f_ != nullptr; }
    // Starts again from the first line (for files read twice).
    void rewind();
    bool try_next_line(std::string& line) override;
    // The next line as a view of the file's line buffer, valid until the next
    // read; false at the end of the file.
    bool try_next_view(std::string_view& line);
    // The same; the end of the file is the end-of-file error (24).
    std::string_view next_view();
    // Every byte of the file after the lines read so far, in one piece that
    // stays valid until the file is closed (for files read in parts at once);
    // the file is then at its end.
    std::string_view rest();
    const FieldOrigin& origin() const override { return where_; }
    const std::string& name() const { return name_; }

  private:
    std::FILE* f_ = nullptr;
    char* buffer_ = nullptr;  // the last line read, grown by getdelim
    std::size_t capacity_ = 0;
    void* mapped_ = nullptr;  // the file mapped for rest()
    std::size_t mapped_size_ = 0;
    std::string rest_;  // the rest read, where the file cannot be mapped
    FieldOrigin where_;
    std::string name_;
};

class OutputFile {
  public:
    // Held: like CreateNew, but only the file's absence is checked at opening;
    // its lines are held in memory, and the file is created with them as soon as
    // any other output file is opened or this one is closed. A run that ends with
    // an error before that leaves no file behind to block the next run.
    enum class Mode { CreateNew, Replace, Append, Held };
    OutputFile() = default;
    OutputFile(int unit, const std::string& name, Mode mode = Mode::CreateNew) {
        open(unit, name, mode);
    }
    // Closes the file (see close); an error in making a held file here is
    // dropped, so a program closes a held file itself where that matters.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // CreateNew: the file must not exist (error 10). Replace: created or emptied.
    // Append: the file must exist (error 29); lines go after its last line.
    // A file that cannot be made for another cause (no such folder, no
    // permission) is error 30 with the cause.
    void open(int unit, const std::string& name, Mode mode = Mode::CreateNew);
    // Closes the file; a held file is created with its lines first, unless an
    // error is ending the run.
    void close();
    bool is_open() const { return f_ != nullptr || held_; }
    void flush();
    // Writes one line followed by CR LF. Embedded '\n' separate several lines.
    void line(const std::string& text);
    OutputFile& operator<<(const std::string& text) {
        line(text);
        return *this;
    }
    // Writes a record by a format (see write_record).
    void record(std::string_view format, const std::vector<Value>& values);
    int unit() const { return unit_; }
    const std::string& name() const { return name_; }

    // Creates every held file that is still waiting, with its lines.
    static void release_held();

  private:
    void create_held();
    std::FILE* f_ = nullptr;
    int unit_ = 0;
    std::string name_;
    bool held_ = false;
    int exceptions_at_open_ = 0;  // uncaught exceptions when a held file was opened
    std::string pending_;         // the held lines with their line ends
};

bool file_exists(const std::string& name);

}  // namespace rt
