// Fixed-column records: Iw, Fw.d, Aw, nX, '/', quoted literals and repeat counts,
// read and written by the rules every program of the system shares.
//
// Reading: an all-blank numeric field reads 0; blanks inside a number are ignored;
// a real without a decimal point takes its last d digits as decimals; a short line
// reads as if padded with blanks; a character that cannot belong to a number (a
// tab included: it is one column, not the blanks it shows as) is the input
// conversion error (64) naming the channel and the file.
// Writing: numbers right-justified and rounded to d decimals; too wide gives w
// asterisks. A value that rounds to zero is written without a minus sign, and the
// zero before the decimal point of |x| < 1 is kept when the field has room for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

// ---- single fields, output -------------------------------------------------
std::string fmt_I(long long value, int w);
std::string fmt_F(double value, int w, int d);
std::string fmt_A(std::string_view text, int w);  // w characters: cut or blank-padded on the right
inline std::string fmt_X(int n) {
    return std::string(n > 0 ? n : 0, ' ');
}

// ---- single fields, input --------------------------------------------------
// Where a field cannot be converted, these throw the input conversion error of
// the given channel and file.
struct FieldOrigin {
    int unit = 0;
    std::string path;
};
int parse_I(std::string_view field, const FieldOrigin& where);
float parse_F(std::string_view field, int d, const FieldOrigin& where);
// True when the field holds a valid (possibly blank) integer / real.
bool valid_I(std::string_view field);
bool valid_F(std::string_view field);

// Reads consecutive fields of one line from left to right; a short line reads
// as padded with blanks.
class FieldCursor {
  public:
    // The cursor keeps its own copy of the line, so it may be built from a temporary.
    FieldCursor(std::string_view line, FieldOrigin where) : line_(line), where_(std::move(where)) {}
    int I(int w);
    float F(int w, int d);
    std::string A(int w);
    // The rest of the line from the cursor on (an A field without a width).
    std::string rest();
    void X(int n) { pos_ += n > 0 ? n : 0; }
    int column() const { return pos_ + 1; }  // next column to read, 1-based
    void seek(int column) { pos_ = column > 1 ? column - 1 : 0; }

  private:
    std::string_view take(int w);
    std::string line_;
    FieldOrigin where_;
    int pos_ = 0;
};

// Reads consecutive fields of a line that outlives it, like FieldCursor but
// without a copy of the line or the origin: for files of many fixed-format
// lines. A field of digits and blanks that lies wholly on the line is
// converted here; any other field goes to parse_I, with its value or its
// error.
class FieldView {
  public:
    FieldView(std::string_view line, const FieldOrigin& where) : line_(line), where_(where) {}
    int I(int w) { return parse_I(take(w), where_); }
    // An I field of a width fixed at compile time (up to nine columns),
    // converted without a branch per character.
    template <int W>
    int I() {
        static_assert(W > 0 && W <= 9, "up to nine digits fit an int");
        if (pos_ + W <= line_.size()) {
            const char* p = line_.data() + pos_;
            pos_ += W;
            int v = 0;
            if (plain_digits(p, v, std::make_integer_sequence<int, W>{})) return v;
            return parse_I(std::string_view(p, W), where_);
        }
        return parse_I(take(W), where_);
    }
    void X(int n) { pos_ += n > 0 ? n : 0; }

  private:
    // The value of the digits at p[K...], blanks ignored; false when another
    // character is among them.
    template <int... K>
    static bool plain_digits(const char* p, int& v, std::integer_sequence<int, K...>) {
        bool other = false;
        (digit_step(p[K], v, other), ...);
        return !other;
    }
    static void digit_step(char c, int& v, bool& other) {
        const unsigned d = static_cast<unsigned char>(c) - unsigned{'0'};
        const bool digit = d < 10;
        other |= !digit && c != ' ';
        v = digit ? v * 10 + static_cast<int>(d) : v;
    }
    std::string_view take(int w) {
        if (w < 0) w = 0;
        std::string_view f;
        if (pos_ < line_.size()) f = line_.substr(pos_, static_cast<std::size_t>(w));
        pos_ += static_cast<std::size_t>(w);
        return f;
    }
    std::string_view line_;
    const FieldOrigin& where_;
    std::size_t pos_ = 0;
};

// ---- format strings ----------------------------------------------------------
// "6F7.2,2I2", "(A3,5I4)", "/,6F7.2,I4", "3X,3I2,F5.2,2F7.2", "2(6F7.2)",
// "\"Base\",I4": parsed once into a flat list of edit descriptors.
struct Edit {
    enum Kind { I, F, A, X, Slash, Literal };
    Edit(Kind k, int width = 0) : kind(k), w(width) {}
    Kind kind;
    int w = 0;
    int d = 0;
    std::string literal;
};
std::vector<Edit> parse_format(std::string_view format);

using Value = std::variant<int, float, std::string>;

// Writes values by a format. Returns the lines (without line ends); '/' starts a
// new line. Running out of values ends the record at the next data edit.
std::vector<std::string> write_record(std::string_view format, const std::vector<Value>& values);
// Convenience for a single-line record.
std::string write_line(std::string_view format, const std::vector<Value>& values);

// A source of input lines (a file on a channel, or text in a test). Line ends
// CR LF and LF are both accepted; no CR reaches a field.
class RecordSource {
  public:
    virtual ~RecordSource() = default;
    // The next line; the end of the source is the end-of-file error (24).
    std::string next_line();
    // The next line, or false at the end of the source (for reads that end a loop).
    virtual bool try_next_line(std::string& line) = 0;
    virtual const FieldOrigin& origin() const = 0;
    [[noreturn]] void end_of_file_error() const;
    [[noreturn]] void conversion_error() const;
};

// Lines held in memory, for routines tested apart from the files.
class StringSource : public RecordSource {
  public:
    explicit StringSource(std::string_view text, int unit = 1, std::string path = "data.in");
    bool try_next_line(std::string& line) override;
    const FieldOrigin& origin() const override { return where_; }

  private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    FieldOrigin where_;
};

// Reads one record by a format: one line per '/' plus one; values in the order of
// the data edits (I -> int, F -> float, A -> string).
std::vector<Value> read_record(RecordSource& source, std::string_view format);
// The same on lines already read (the record's first line given).
std::vector<Value> read_fields(std::string_view line, std::string_view format,
                               const FieldOrigin& where);

}  // namespace rt
