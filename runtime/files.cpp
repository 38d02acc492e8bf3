/*
 * Reads text files by line or in one piece, and writes files whose creation can be put off. Input
 * lines pass through one growing buffer and lose their line ends. An output file either writes
 * straight to its stream or, when held, gathers its lines in memory and sits in a shared list.
 * Opening any output that is not held first creates the waiting files; closing a held file takes
 * it off the list and creates it, unless an exception is ending the run. Failures to open or
 * create a file are thrown as FatalError.
 */
#include "runtime/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <vector>

#include "runtime/fatal.h"

namespace rt {

namespace {

// The held output files still waiting to be created.
std::mutex held_mutex;
// A static inside the function is built on first use, so the list exists even for a file opened
// during static initialization.
std::vector<OutputFile*>& held_files() {
    static std::vector<OutputFile*> files;
    return files;
}

// A new file that could not be made: error 10 when it exists, else error 30
// with the cause.
[[noreturn]] void create_error(int error, int unit, const std::string& name) {
    // Both file_error overloads never return, so no case runs on into the next.
    switch (error) {
        case EEXIST:
            file_error(kOverwriteExisting, unit, name);
        case ENOENT:
        case ENOTDIR:
            file_error(kCannotCreate, unit, name, "no such folder");
        case EACCES:
        case EPERM:
        case EROFS:
            file_error(kCannotCreate, unit, name, "permission denied");
        case EISDIR:
            file_error(kCannotCreate, unit, name, "a folder of that name exists");
        default:
            file_error(kCannotCreate, unit, name);
    }
}

std::FILE* create_new(int unit, const std::string& name) {
    // O_EXCL makes the test for an existing file and the creation a single step, so a file that
    // appears between an earlier check and this call is still not overwritten.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) create_error(errno, unit, name);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(fd);
        create_error(error, unit, name);
    }
    return f;
}

}  // namespace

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
    // A folder has to be ruled out here: fopen can open one for reading on Linux, and the failure
    // would then show only at the first read.
    if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        file_error(kFileNotFound, unit, name);
    f_ = std::fopen(name.c_str(), "rb");
    if (!f_) file_error(kFileNotFound, unit, name);
}

void InputFile::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    if (mapped_) ::munmap(mapped_, mapped_size_);
    mapped_ = nullptr;
    mapped_size_ = 0;
    rest_.clear();
    rest_.shrink_to_fit();
}

void InputFile::rewind() {
    if (f_) std::rewind(f_);
}

InputFile::~InputFile() {
    // The line buffer is not released by close(), so it serves again when the object opens another
    // file; only the destructor frees it.
    close();
    std::free(buffer_);
}

bool InputFile::try_next_view(std::string_view& line) {
    line = std::string_view();
    if (!f_) return false;
    // getdelim returns -1 at the end of the file, but a last line without a line end is still
    // delivered. An empty line has n = 1 and gives an empty view with true, which keeps it
    // distinct from the end.
    const ssize_t n = ::getdelim(&buffer_, &capacity_, '\n', f_);
    if (n <= 0) return false;
    std::size_t length = static_cast<std::size_t>(n);
    // "AB\r\n" gives n = 4; dropping LF and then CR leaves length 2.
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

std::string_view InputFile::rest() {
    if (!f_) return {};
    // A regular file is mapped (its pages then come from the file cache as
    // they are read); anything else is read to its end.
    const off_t at = ::ftello(f_);
    struct stat st;
    // ftello gives the position after the lines handed out, not after the bytes stdio has read
    // ahead. An existing mapping is not replaced, since close() can unmap only the one it
    // remembers.
    if (at >= 0 && ::fstat(::fileno(f_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > at &&
        !mapped_) {
        const std::size_t size = static_cast<std::size_t>(st.st_size);
        // A mapping must begin at a multiple of the page size, so the whole file is mapped and the
        // bytes already read are skipped in the view: at = 120 of 1000 gives a view of 880 bytes.
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, ::fileno(f_), 0);
        if (p != MAP_FAILED) {
            mapped_ = p;
            mapped_size_ = size;
            // The mapping does not move the stream, so it is set to the end by hand; line reads
            // then find nothing left.
            std::fseek(f_, 0, SEEK_END);
            return std::string_view(static_cast<const char*>(p) + at, size - static_cast<std::size_t>(at));
        }
    }
    rest_.clear();
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, f_)) > 0;) rest_.append(block, n);
    return rest_;
}

bool InputFile::try_next_line(std::string& line) {
    std::string_view view;
    const bool read = try_next_view(view);
    // The copy outlives the next read, unlike the view. At the end of the file the view is empty,
    // so line is cleared.
    line.assign(view);
    return read;
}

void OutputFile::open(int unit, const std::string& name, Mode mode) {
    close();
    unit_ = unit;
    name_ = name;
    if (mode == Mode::Held) {
        if (file_exists(name)) file_error(kOverwriteExisting, unit, name);
        held_ = true;
        // Recorded so that close() can tell an error raised since the opening from one already
        // under way.
        exceptions_at_open_ = std::uncaught_exceptions();
        pending_.clear();
        std::lock_guard<std::mutex> lock(held_mutex);
        held_files().push_back(this);
        return;
    }
    // A file held back until now comes first, so files appear in the order opened.
    release_held();
    if (mode == Mode::CreateNew) {
        f_ = create_new(unit, name);
    } else if (mode == Mode::Replace) {
        f_ = std::fopen(name.c_str(), "wb");
        if (!f_) create_error(errno, unit, name);
    } else {
        if (!file_exists(name)) file_error(kFileNotFound, unit, name);
        f_ = std::fopen(name.c_str(), "ab");
        if (!f_) file_error(kFileNotFound, unit, name);
    }
}

OutputFile::~OutputFile() {
    // An exception leaving a destructor would end the program through std::terminate.
    try {
        close();
    } catch (const FatalError&) {
    }
}

void OutputFile::release_held() {
    std::vector<OutputFile*> waiting;
    {
        std::lock_guard<std::mutex> lock(held_mutex);
        // The list is emptied under the lock and the files are made after it is released, so a
        // slow or failing creation does not hold the mutex.
        waiting.swap(held_files());
    }
    for (OutputFile* f : waiting) f->create_held();
}

void OutputFile::create_held() {
    // Cleared before the creation: if create_new throws, a later close() finds nothing held and
    // does not try again.
    held_ = false;
    f_ = create_new(unit_, name_);
    std::fwrite(pending_.data(), 1, pending_.size(), f_);
    pending_.clear();
    pending_.shrink_to_fit();
}

void OutputFile::close() {
    if (held_) {
        {
            std::lock_guard<std::mutex> lock(held_mutex);
            auto& files = held_files();
            // Taken off the list in either case, so that no pointer to a destroyed object stays
            // behind for release_held.
            files.erase(std::remove(files.begin(), files.end(), this), files.end());
        }
        // An error on its way out of the run: the file is not made.
        if (std::uncaught_exceptions() > exceptions_at_open_) {
            held_ = false;
            pending_.clear();
        } else {
            // Sets f_, which the common code below then closes.
            create_held();
        }
    }
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

void OutputFile::flush() {
    if (f_) std::fflush(f_);
}

void OutputFile::line(const std::string& text) {
    if (!f_ && !held_) return;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        if (held_) {
            pending_.append(text, start, end - start);
            pending_ += "\r\n";
        } else {
            std::fwrite(text.data() + start, 1, end - start, f_);
            std::fputs("\r\n", f_);
        }
        // The text after the last '\n' is a line too, even when empty: "a\nb" gives two lines,
        // "a\n" gives "a" and an empty line, and an empty text gives one empty line.
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void OutputFile::record(std::string_view format, const std::vector<Value>& values) {
    // One record may come back as several lines; each gets its own line end.
    for (const std::string& l : write_record(format, values)) line(l);
}

}  // namespace rt
