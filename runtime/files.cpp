#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "runtime/fatal.h"

namespace rt {

bool file_exists(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

void InputFile::open(int unit, const std::string& name) {
    close();
    // The full path is fixed at opening, so later messages name this file even
    // when the working directory has changed since.
    where_ = {unit, full_path(name)};
    name_ = name;
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        file_error(kFileNotFound, unit, name);
    f_ = std::fopen(name.c_str(), "rb");
    if (!f_) file_error(kFileNotFound, unit, name);
}

void InputFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void InputFile::rewind() {
    if (f_) std::rewind(f_);
}

InputFile::~InputFile() {
    close();
    std::free(buffer_);
}

bool InputFile::try_next_view(std::string_view& line) {
    line = std::string_view();
    if (!f_) return false;
    const ssize_t n = ::getdelim(&buffer_, &capacity_, '\n', f_);
    if (n <= 0) return false;
    std::size_t length = static_cast<std::size_t>(n);
    if (buffer_[length - 1] == '\n') --length;
    // A line ended by CR LF: the CR belongs to the line end, never to a field.
    if (length > 0 && buffer_[length - 1] == '\r') --length;
    line = std::string_view(buffer_, length);
    return true;
}

std::string_view InputFile::next_view() {
    std::string_view line;
    if (!try_next_view(line)) end_of_file_error();
    return line;
}

bool InputFile::try_next_line(std::string& line) {
    std::string_view view;
    const bool read = try_next_view(view);
    line.assign(view);
    return read;
}

void OutputFile::open(int unit, const std::string& name, Mode mode) {
    close();
    unit_ = unit;
    name_ = name;
    if (mode == Mode::CreateNew) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) file_error(kOverwriteExisting, unit, name);
        f_ = ::fdopen(fd, "wb");
        if (!f_) {
            ::close(fd);
            file_error(kOverwriteExisting, unit, name);
        }
    } else if (mode == Mode::Replace) {
        f_ = std::fopen(name.c_str(), "wb");
        if (!f_) file_error(kFileNotFound, unit, name);
    } else {
        if (!file_exists(name)) file_error(kFileNotFound, unit, name);
        f_ = std::fopen(name.c_str(), "ab");
        if (!f_) file_error(kFileNotFound, unit, name);
    }
}

void OutputFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void OutputFile::flush() {
    if (f_) std::fflush(f_);
}

void OutputFile::line(const std::string& text) {
    if (!f_) return;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        std::fwrite(text.data() + start, 1, (nl == std::string::npos ? text.size() : nl) - start,
                    f_);
        std::fputs("\r\n", f_);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void OutputFile::record(std::string_view format, const std::vector<Value>& values) {
    for (const std::string& l : write_record(format, values)) line(l);
}

}  // namespace rt
