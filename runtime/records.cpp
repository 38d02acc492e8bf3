/*
 * Converts numbers and text to and from fixed-column fields, and whole records by format strings.
 * For output, write_record has FormatParser turn the format into a flat list of edits, then walks
 * it, appending what fmt_I, fmt_F and fmt_A return to the last line so far. For input, read_edits
 * walks the same kind of list while a FieldCursor slices the line and parse_I and parse_F convert
 * the slices. Unreadable fields and the end of a source go to file_error with the channel and path
 * of a FieldOrigin; a bad format or a value of the wrong type throws std::invalid_argument.
 * StringSource keeps its position between reads, so successive read_record calls take successive
 * records.
 */
#include "runtime/records.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "runtime/fatal.h"

namespace rt {

// ---- output fields -----------------------------------------------------------

std::string fmt_I(long long value, int w) {
    // A width of zero or less gives empty text, not asterisks, and keeps a negative w from
    // becoming a huge unsigned length below.
    if (w <= 0) return std::string();
    std::string s = std::to_string(value);
    // The minus sign counts as a column: -123 fits I4 but gives *** in I3.
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
}

namespace {
// True when |v| lies exactly half-way between two multiples of 10^-d: then
// |v| * 2^(d+1) is an odd integer (a tie needs a dyadic value with exactly d+1
// decimals, the last one a 5).
bool exact_tie(double v, int d) {
    if (d > 60) return false;
    // 0.125 with d = 2 gives 0.125 * 8 = 1, odd, so it is a tie between 0.12 and 0.13. Scaling by
    // a power of two is exact here, so no rounding can fake a tie. If a huge value overflows to
    // infinity, fmod gives NaN and the answer is false.
    const double y = std::ldexp(std::fabs(v), d + 1);
    return y == std::floor(y) && std::fmod(y, 2.0) == 1.0;
}
}  // namespace

// The digits are made first and fitted to the width afterwards. A tie is nudged one double away
// from zero beforehand, so 0.125 with d = 2 comes out as 0.13, where plain correct rounding would
// give the even 0.12.
std::string fmt_F(double value, int w, int d) {
    if (w <= 0) return std::string();
    if (d < 0) d = 0;
    // Infinities and NaN have no decimal digits, so they fill the field with asterisks before any
    // digit handling.
    if (!std::isfinite(value)) return std::string(w, '*');
    // Rounded to d decimals, half-way cases away from zero: the exact text of a
    // value just beyond the tie.
    if (exact_tie(value, d)) value = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    // The correctly rounded decimals, as printf's %.*f writes them.
    char buf[400];
    const char* b = buf;
    const char* e = buf;
    std::string wide;
    if (d <= 60) {
        // The largest double has 309 digits before the point; with a sign, the point and at most
        // 60 decimals that is 371 characters, so the buffer holds any value on this branch.
        const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, d);
        e = r.ptr;
    } else {
        // The first call only measures the text, since more than 60 decimals may not fit the fixed
        // buffer. The second call's size + 1 covers the terminating null, which lands on the
        // string's own terminator.
        const int n = std::snprintf(nullptr, 0, "%.*f", d, value);
        wide.assign(static_cast<size_t>(n), '\0');
        std::snprintf(wide.data(), wide.size() + 1, "%.*f", d, value);
        b = wide.data();
        e = b + wide.size();
    }
    // A value that rounds to zero carries no minus sign.
    if (*b == '-') {
        // With d = 2, -0.004 is printed as -0.00: the scan passes the zeros and the point, reaches
        // the end, and the sign is skipped. Any other digit stops it and the sign stays. This must
        // come before the sign is read for the width count.
        const char* q = b + 1;
        while (q < e && (*q == '0' || *q == '.')) ++q;
        if (q == e) ++b;
    }
    const bool negative = *b == '-';
    // With d = 0 the point follows the digits.
    std::size_t len = static_cast<std::size_t>(e - b) + (d == 0 ? 1 : 0);
    // The zero before the decimal point is dropped when only that makes it fit.
    bool drop_zero = false;
    // For -0.25 with d = 2 the text is five characters. In a field of four it becomes -.25; in a
    // field of three even that is too long and asterisks follow. The offsets step over the sign to
    // find the zero and its point.
    if (static_cast<int>(len) > w && d > 0 && b[negative ? 1 : 0] == '0' &&
        b[negative ? 2 : 1] == '.') {
        drop_zero = true;
        --len;
    }
    if (static_cast<int>(len) > w) return std::string(w, '*');
    std::string s(static_cast<std::size_t>(w) - len, ' ');
    s.reserve(static_cast<std::size_t>(w));
    if (drop_zero) {
        if (negative) s += '-';
        s.append(b + (negative ? 2 : 1), e);
    } else {
        s.append(b, e);
    }
    // The conversion writes no point when d is 0, so it is added here, in the column already
    // counted in len: 3 in F4.0 gives two blanks and "3.".
    if (d == 0) s += '.';
    return s;
}

// Pads after cutting, so the result has exactly w characters: "AB" with w = 4 gains two blanks on
// the right.
std::string fmt_A(std::string_view text, int w) {
    std::string s(text.substr(0, w));
    s.resize(w, ' ');
    return s;
}

// ---- input fields ------------------------------------------------------------

namespace {

// Blanks are dropped wherever they stand, so "1 2" becomes 12 and an all-blank field becomes empty
// text. Null characters are treated the same way.
std::string strip_blanks(std::string_view field) {
    std::string s;
    s.reserve(field.size());
    for (char c : field)
        if (c != ' ' && c != '\0') s += c;
    return s;
}

// A tab is not a blank: it stands for several columns in an editor but is one
// column of a fixed-column record, so a field that holds one is unreadable.

// Integer text: [sign] digits. Returns false when not of that form.
bool integer_text(const std::string& s, long long& out) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
        // The clamp also keeps the next step, v * 10 + 9, far inside a long long, however many
        // digits follow. It lies beyond the int range, so a clamped value still fails the range
        // test in parse_I.
        if (v > 10000000000LL) v = 10000000000LL;  // saturate; range is checked by the caller
    }
    out = neg ? -v : v;
    return true;
}

// Real text: [sign] digits [. digits] [(E|D|e|d)[sign]digits | sign digits].
// Builds the decimal text for strtof, applying the implied decimals.
bool real_text(const std::string& s, int d, std::string& normal) {
    size_t i = 0;
    std::string sign;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') sign = "-";
        ++i;
    }
    std::string intpart, frac;
    bool point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            (point ? frac : intpart) += c;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    long long exponent = 0;
    // The mantissa loop stopped early, so what remains must be an exponent. A second decimal point
    // stops it too and is refused below.
    if (i < s.size()) {
        // An exponent needs a mantissa with at least one digit.
        if (intpart.empty() && frac.empty()) return false;
        char c = s[i];
        // The letter is optional when a sign is present: "12+3" means 12e3. D is accepted here but
        // the text is rebuilt with e, which strtof understands.
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            ++i;
        else if (c != '+' && c != '-')
            return false;
        std::string rest = s.substr(i);
        // An exponent mark with no digits after it counts as exponent 0, so "12E" reads as 12.
        if (rest.empty() || rest == "+" || rest == "-") {
            exponent = 0;
        } else if (!integer_text(rest, exponent)) {
            return false;
        }
    }
    if (intpart.empty() && frac.empty()) {
        // Blank, a lone sign or a lone point: read as 0 like a blank field.
        normal = "0";
        return true;
    }
    // Implied decimals apply alongside a written exponent: "1234E1" with d = 2 has exponent 1 - 2
    // = -1 and reads as 123.4.
    if (!point) exponent -= d;
    normal = sign + (intpart.empty() ? "0" : intpart) + "." + (frac.empty() ? "0" : frac) + "e" +
             std::to_string(exponent);
    return true;
}

[[noreturn]] void conversion(const FieldOrigin& where) {
    file_error(kInputConversion, where.unit, where.path);
}

}  // namespace

// Tests the form only; the int range is checked in parse_I.
bool valid_I(std::string_view field) {
    long long v;
    return integer_text(strip_blanks(field), v);
}

// The count of decimals shifts the value but never decides whether the text is well formed, so 0
// serves here.
bool valid_F(std::string_view field) {
    std::string n;
    return real_text(strip_blanks(field), 0, n);
}

// Accumulates in a long long so that the sign can be applied before the int range is tested, which
// lets -2147483648 through. A field with no digits leaves v at 0.
int parse_I(std::string_view field, const FieldOrigin& where) {
    // One pass over the field by the rules of integer_text on the field
    // without its blanks: a sign before the first digit, then digits only.
    bool neg = false;
    bool begun = false;
    long long v = 0;
    for (const char c : field) {
        if (c == ' ' || c == '\0') continue;
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            if (v > 10000000000LL) v = 10000000000LL;  // saturate; the range is checked below
        } else if ((c == '+' || c == '-') && !begun) {
            neg = c == '-';
        } else {
            conversion(where);
        }
        // Set by a sign as well as by a digit, so "--5" and "5-" are errors. Blanks skip this
        // line, so "- 5" still reads as -5.
        begun = true;
    }
    if (neg) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) conversion(where);
    return static_cast<int>(v);
}

float parse_F(std::string_view field, int d, const FieldOrigin& where) {
    std::string n;
    if (!real_text(strip_blanks(field), d, n)) conversion(where);
    const float v = std::strtof(n.c_str(), nullptr);
    // A value beyond the range of a real cannot be held: the field is unreadable.
    if (!std::isfinite(v)) conversion(where);
    return v;
}

// Returns what the line still has of the next w columns, possibly nothing. The position moves by
// the full width even past the end, so later fields keep their columns: on "12345" at offset 3 a
// width of 4 yields "45", and the next numeric field is empty and reads 0.
std::string_view FieldCursor::take(int w) {
    if (w < 0) w = 0;
    std::string_view f;
    if (pos_ >= 0 && pos_ < static_cast<int>(line_.size()))
        f = std::string_view(line_).substr(pos_, w);
    pos_ += w;
    return f;
}

int FieldCursor::I(int w) {
    return parse_I(take(w), where_);
}
float FieldCursor::F(int w, int d) {
    return parse_F(take(w), d, where_);
}
// fmt_A pads again what a short line cut off, so the text has w characters wherever the line ends.
std::string FieldCursor::A(int w) {
    return fmt_A(take(w), w);
}
std::string FieldCursor::rest() {
    const int w = pos_ < static_cast<int>(line_.size()) ? static_cast<int>(line_.size()) - pos_ : 0;
    return std::string(take(w));
}

// ---- format strings ------------------------------------------------------------

namespace {

// A recursive descent over the format text, with pos_ shared by the nested calls. Groups are
// expanded by their repeat count while parsing, so users of the list see no brackets. reversion()
// has its meaning only after parse_all has run.
class FormatParser {
  public:
    explicit FormatParser(std::string_view f) : f_(f) {}

    // Where writing goes on when values remain at the end of the format: the
    // last bracketed group of the outer list (with its repeat count), else the start.
    size_t reversion() const { return reversion_; }

    std::vector<Edit> parse_all() {
        std::vector<Edit> out;
        skip_space();
        bool outer = false;
        if (peek() == '(') {
            // Outer brackets around the whole format.
            size_t close = matching(pos_);
            // The first bracket is an outer one only if its partner ends the format. "(A3,5I4)" is
            // unwrapped, while "(I2),(I3)" is parsed as two groups, which matters for reversion.
            if (close == f_.size() - 1 || trailing_blank(close + 1)) {
                outer = true;
                ++pos_;
            }
        }
        out = parse_list(outer ? ')' : '\0', true);
        return out;
    }

  private:
    bool trailing_blank(size_t from) const {
        for (size_t i = from; i < f_.size(); ++i)
            if (f_[i] != ' ') return false;
        return true;
    }
    size_t matching(size_t open) const {
        int depth = 0;
        for (size_t i = open; i < f_.size(); ++i) {
            if (f_[i] == '(') ++depth;
            if (f_[i] == ')' && --depth == 0) return i;
        }
        throw std::invalid_argument("unbalanced format: " + std::string(f_));
    }
    char peek() const { return pos_ < f_.size() ? f_[pos_] : '\0'; }
    void skip_space() {
        while (pos_ < f_.size() && f_[pos_] == ' ') ++pos_;
    }
    int number() {
        int n = 0;
        bool any = false;
        while (pos_ < f_.size() && std::isdigit(static_cast<unsigned char>(f_[pos_]))) {
            n = n * 10 + (f_[pos_++] - '0');
            any = true;
        }
        // -1 tells a missing number from a written 0: a missing repeat count becomes 1, while a
        // repeat count of 0 before a group or a data edit leaves it out.
        return any ? n : -1;
    }

    std::vector<Edit> parse_list(char end, bool outer_list) {
        std::vector<Edit> out;
        for (;;) {
            skip_space();
            char c = peek();
            // The outermost unbracketed list is called with a null character as its end, which is
            // also what peek returns past the text. Inside brackets the same null is an error,
            // caught below.
            if (c == end) {
                if (end) ++pos_;
                return out;
            }
            if (c == '\0') throw std::invalid_argument("bad format: " + std::string(f_));
            if (c == ',') {
                ++pos_;
                continue;
            }
            if (c == '/') {
                ++pos_;
                out.push_back({Edit::Slash});
                continue;
            }
            if (c == '"' || c == '\'') {
                ++pos_;
                std::string lit;
                while (pos_ < f_.size()) {
                    if (f_[pos_] == c) {
                        // A doubled quote inside a literal stands for one quote character: 'it''s'
                        // gives it's.
                        if (pos_ + 1 < f_.size() && f_[pos_ + 1] == c) {
                            lit += c;
                            pos_ += 2;
                            continue;
                        }
                        break;
                    }
                    lit += f_[pos_++];
                }
                ++pos_;
                Edit e{Edit::Literal};
                e.literal = lit;
                out.push_back(e);
                continue;
            }
            int repeat = number();
            skip_space();
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
            std::vector<Edit> item;
            if (c == '(') {
                ++pos_;
                item = parse_list(')', false);
                // Taken before the group is appended, so it is the index of the group's first edit
                // in the flat list. "I4,2(F7.2,I2)" expands to five edits and gives 1, so both
                // repeats are written again. Inner groups are parsed with outer_list false and
                // leave it alone.
                if (outer_list) reversion_ = out.size();
            } else if (c == 'X') {
                ++pos_;
                // The number before X is the count of columns, kept as the width of a single edit.
                // Resetting repeat stops it from counting twice, which would turn 3X into nine
                // columns.
                item.push_back({Edit::X, repeat < 0 ? 1 : repeat});
                repeat = 1;
            } else if (c == 'I' || c == 'F' || c == 'A') {
                ++pos_;
                Edit e{c == 'I' ? Edit::I : c == 'F' ? Edit::F : Edit::A};
                int w = number();
                // Width 0 marks an edit without a width; for A it means the whole text on output
                // and the rest of the line on input.
                e.w = w < 0 ? 0 : w;
                if (peek() == '.') {
                    ++pos_;
                    e.d = number();
                    if (e.d < 0) e.d = 0;
                }
                item.push_back(e);
            } else {
                throw std::invalid_argument("bad format: " + std::string(f_));
            }
            if (repeat < 0) repeat = 1;
            for (int r = 0; r < repeat; ++r) out.insert(out.end(), item.begin(), item.end());
        }
    }

    std::string_view f_;
    size_t pos_ = 0;
    size_t reversion_ = 0;
};

}  // namespace

std::vector<Edit> parse_format(std::string_view format) {
    return FormatParser(format).parse_all();
}

// Walks the edits and consumes one value per data edit. "A3,(I2)" with "AB", 1 and 2 writes "AB
// 1" and then " 2", because the walk resumes at the bracketed group.
std::vector<std::string> write_record(std::string_view format, const std::vector<Value>& values) {
    FormatParser parser(format);
    const std::vector<Edit> edits = parser.parse_all();
    std::vector<std::string> lines(1);
    size_t next = 0;
    // Reversion needs a data edit in the part written again, else the format ends.
    size_t again = parser.reversion();
    bool any_data = false;
    for (size_t i = again; i < edits.size(); ++i)
        if (edits[i].kind == Edit::I || edits[i].kind == Edit::F || edits[i].kind == Edit::A)
            any_data = true;
    // If the last group holds only blanks, literals or slashes, writing resumes at the start
    // instead. Each repeated pass must consume a value, or the loop would not end; with no data
    // edit anywhere the format is written once.
    if (!any_data && again > 0) {
        again = 0;
        for (const Edit& e : edits)
            if (e.kind == Edit::I || e.kind == Edit::F || e.kind == Edit::A) any_data = true;
    }
    size_t k = 0;
    for (;;) {
        if (k == edits.size()) {
            // Checked only at the end of the list, so values that run out exactly there do not
            // open another empty line.
            if (!any_data || next >= values.size()) break;
            lines.emplace_back();  // format reversion: a new line, the last group again
            k = again;
        }
        const Edit& e = edits[k++];
        // Fetched anew for each edit, since adding a line may move the strings and leave an older
        // reference dangling.
        std::string& line = lines.back();
        switch (e.kind) {
            case Edit::Literal:
                line += e.literal;
                break;
            case Edit::X:
                line += fmt_X(e.w);
                break;
            case Edit::Slash:
                lines.emplace_back();
                break;
            case Edit::I:
            case Edit::F:
            case Edit::A: {
                // Blanks and literals ahead of this edit are already on the line and stay there.
                if (next >= values.size()) return lines;
                const Value& v = values[next++];
                if (e.kind == Edit::I) {
                    if (const int* i = std::get_if<int>(&v))
                        line += fmt_I(*i, e.w);
                    else
                        throw std::invalid_argument("I edit needs an integer");
                } else if (e.kind == Edit::F) {
                    if (const float* f = std::get_if<float>(&v))
                        line += fmt_F(*f, e.w, e.d);
                    else if (const int* i = std::get_if<int>(&v))
                        line += fmt_F(*i, e.w, e.d);
                    else
                        throw std::invalid_argument("F edit needs a number");
                } else {
                    const std::string* s = std::get_if<std::string>(&v);
                    if (!s) throw std::invalid_argument("A edit needs a text");
                    line += e.w > 0 ? fmt_A(*s, e.w) : *s;
                }
                break;
            }
        }
    }
    return lines;
}

std::string write_line(std::string_view format, const std::vector<Value>& values) {
    std::vector<std::string> lines = write_record(format, values);
    std::string out;
    // Line ends go between lines only; the last one gets none.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

// ---- record sources --------------------------------------------------------------

std::string RecordSource::next_line() {
    std::string line;
    // end_of_file_error does not return, so the line handed back was really read.
    if (!try_next_line(line)) end_of_file_error();
    return line;
}

void RecordSource::end_of_file_error() const {
    file_error(kEndOfFile, origin().unit, origin().path);
}

void RecordSource::conversion_error() const {
    file_error(kInputConversion, origin().unit, origin().path);
}

StringSource::StringSource(std::string_view text, int unit, std::string path)
    : where_{unit, std::move(path)} {
    size_t start = 0;
    // A final line end adds no empty line, and empty text gives no lines at all, but an empty line
    // in the middle is kept and its numeric fields read as 0.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view l =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines_.emplace_back(l);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

bool StringSource::try_next_line(std::string& line) {
    if (next_ >= lines_.size()) return false;
    line = lines_[next_++];
    return true;
}

namespace {
// Shared by both readers, which differ only in how next gets a further line. The result has one
// value per data edit, in format order.
template <class NextLine>
std::vector<Value> read_edits(const std::vector<Edit>& edits, std::string first, NextLine next,
                              const FieldOrigin& where) {
    std::vector<Value> out;
    std::string line = std::move(first);
    FieldCursor cur(line, where);
    for (const Edit& e : edits) {
        switch (e.kind) {
            case Edit::Literal:
                // On input a literal only skips its own width; the columns are not compared with
                // its text.
                cur.X(static_cast<int>(e.literal.size()));
                break;
            case Edit::X:
                cur.X(e.w);
                break;
            case Edit::Slash:
                // Whatever is left of the current line is dropped, and a new cursor starts at the
                // first column of the next one.
                line = next();
                cur = FieldCursor(line, where);
                break;
            case Edit::I:
                out.emplace_back(cur.I(e.w));
                break;
            case Edit::F:
                out.emplace_back(cur.F(e.w, e.d));
                break;
            case Edit::A:
                out.emplace_back(e.w > 0 ? cur.A(e.w) : cur.rest());
                break;
        }
    }
    return out;
}
}  // namespace

std::vector<Value> read_record(RecordSource& source, std::string_view format) {
    // Parsed before a line is taken, so a bad format throws without moving the source on.
    const std::vector<Edit> edits = parse_format(format);
    std::string first = source.next_line();
    return read_edits(
        edits, std::move(first), [&] { return source.next_line(); }, source.origin());
}

std::vector<Value> read_fields(std::string_view line, std::string_view format,
                               const FieldOrigin& where) {
    const std::vector<Edit> edits = parse_format(format);
    return read_edits(
        edits, std::string(line),
        []() -> std::string {
            // There is only the one given line, so a slash in the format is a caller's mistake,
            // not an input error.
            throw std::invalid_argument("read_fields: format spans several lines");
        },
        where);
}

}  // namespace rt
