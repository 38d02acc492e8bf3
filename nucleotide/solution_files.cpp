/*
 * Reads, edits and writes the text files that hold one base's backbone solutions. The negative
 * modes of SOLFIL build a new file straight from the tables; the edits load the header and lines
 * into memory, change them as fixed-width records and rewrite the file. Modes that append take the
 * new solution from table row SOLCNT(B), so the tables must be updated before the call. Edits cut
 * lines by column, so the widths used for writing and cutting must agree.
 */
#include "nucleotide/solution_files.h"

#include <string>
#include <vector>

#include "runtime/files.h"
#include "runtime/records.h"

namespace nucleotide {

namespace {

// Sum of a solution line's parts: 36 columns of table values, 12 of auxiliary or repeat values, an
// 8-column tag and a 5-column number.
constexpr int kLineWidth = 61;

std::string file_name(const ModellingState& s, int K, int B, int NSTRUC) {
    // The NSTRUC argument decides here, while output_number looks at the state's own count; K is
    // used only in this branch.
    if (NSTRUC > 1) return "solbb" + geometry::NUMSTR(K) + geometry::NUMSTR(B) + ".dat";
    const int pass = output_number(s);
    if (pass == 0) return "solbb" + geometry::NUMSTR(B) + ".dat";
    return "solbb" + geometry::NUMSTR(pass) + geometry::NUMSTR(B) + ".dat";
}

std::string header_start(int B, int ns) {
    return "Base" + rt::fmt_I(B, 4) + ":  Backbone solutions: " + rt::fmt_I(ns, 5);
}

std::string connection_header(int B, int ns) {
    return header_start(B, ns) + "  connected to next sugar";
}

// Columns 1-36 of solution j of base B.
std::string solution_start(const Solutions& t, int B, int j) {
    // The widths 5+7+2+4+3+8+2+5 add up to 36; changing one of them shifts the columns that modes
    // 3, 4 and 5 cut at.
    return rt::fmt_I(j, 5) + rt::fmt_F(t.SOLSCR(B, j), 7, 2) + "  " + rt::fmt_I(t.SOLSUG(B, j), 4) +
           rt::fmt_I(t.SOLV2(B, j), 3) + rt::fmt_I(t.SOLLIB(B, j), 8) + "  " +
           rt::fmt_I(t.SOLLNK(B, j), 5);
}

// A line as a fixed 61-column record: cut or padded with blanks.
std::string record(const std::string& line) {
    // Lines are written without trailing blanks and may come back short. Padding lets cols take
    // any column range, since substr throws when its start lies past the end.
    std::string r = line.substr(0, kLineWidth);
    r.resize(kLineWidth, ' ');
    return r;
}

std::string trimmed(std::string text) {
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// Columns first..last (1-based) of a 61-column record.
std::string cols(const std::string& rec, int first, int last) {
    return rec.substr(first - 1, last - first + 1);
}

// The file's header and its solution lines 1..n, as read.
struct Contents {
    std::string header;
    std::vector<std::string> lines;  // 61-column records
};

Contents read_file(const std::string& name, int n) {
    // An n of 0 or -1, from a base with one or no solution, passes this check and reads just the
    // header.
    if (n > kMaxSolutions) rt::bounds_error();
    Contents c;
    rt::InputFile in(LUSOL, name);
    c.header = in.next_line();
    if (n > 0) c.lines.reserve(n);
    for (int j = 1; j <= n; ++j) c.lines.push_back(record(in.next_line()));
    in.close();
    return c;
}

void write_file(const std::string& name, const std::string& header,
                const std::vector<std::string>& lines) {
    rt::OutputFile out(LUSOL, name, rt::OutputFile::Mode::Replace);
    out.line(header);
    for (const std::string& l : lines) out.line(trimmed(l));
    out.close();
}

void check_line_number(int isol) {
    // The limit is the table capacity, not the base's count, so each mode must cope with an ISOL
    // beyond the lines it has read.
    if (isol < 1 || isol > kMaxSolutions) rt::bounds_error();
}

}  // namespace

int output_number(const ModellingState& s) {
    if (s.pp.NSTRUC > 1) return s.run.ISTRUC;
    if (s.run.IPDB >= 1 && s.run.NPDB > 1) return s.run.IPDB;
    return 0;
}

void SOLFIL(ModellingState& s, int MODE, int SUB, int ISOL, int IREP, float VAL, int K, int B,
            int NSTRUC) {
    const std::string name = file_name(s, K, B, NSTRUC);
    if (MODE == 0) return;
    const Solutions& t = s.sol;
    const int ns = t.SOLCNT(B);

    if (MODE < 0) {
        rt::OutputFile out(LUSOL, name, rt::OutputFile::Mode::CreateNew);
        if (MODE == -1) {
            out.line(connection_header(B, ns));
            for (int j = 1; j <= ns; ++j) {
                // The auxiliary values come from candidate row j, so candidates 1..ns must still
                // stand in solution order.
                out.line(solution_start(t, B, j) + rt::fmt_I(t.CNDAUX(j), 5) +
                         rt::fmt_F(t.CNDSC2(j), 7, 2));
            }
        } else if (MODE == -2) {
            const BackboneSettings& bb = s.bb;
            out.line(header_start(B, ns) + rt::fmt_X(3) + rt::fmt_F(bb.TOLBB(3), 5, 2) + " " +
                     rt::fmt_F(bb.TOLBB(4), 5, 1) + " " + rt::fmt_F(bb.TOLBB(5), 5, 1));
            for (int j = 1; j <= ns; ++j) {
                // The 13 blanks replace the angle step, backbone code and gap (3+8+2), which keeps
                // the link in columns 32-36.
                out.line(rt::fmt_I(j, 5) + rt::fmt_F(t.SOLSCR(B, j), 7, 2) + "  " +
                         rt::fmt_I(t.SOLSUG(B, j), 4) + rt::fmt_X(13) +
                         rt::fmt_I(t.SOLLNK(B, j), 5));
            }
        }
        out.close();
        return;
    }

    switch (MODE) {
        case 1: {
            Contents c = read_file(name, ns - 1);
            const std::string start = solution_start(t, B, ns) + rt::fmt_X(12);
            if (SUB == 1) c.lines.push_back(start + "(intcon)");
            if (SUB == 2) c.lines.push_back(start + "(repcon)" + rt::fmt_I(IREP, 5));
            if (SUB == 3) c.lines.push_back(start + "(repcon)");
            write_file(name, c.header, c.lines);
            break;
        }
        case 2: {
            Contents c = read_file(name, ns - 1);
            c.lines.push_back(solution_start(t, B, ns) + rt::fmt_X(5) + rt::fmt_F(VAL, 7, 2) +
                              "(repeat)");
            write_file(name, connection_header(B, ns), c.lines);
            break;
        }
        case 3: {
            check_line_number(ISOL);
            Contents c = read_file(name, ns);
            // A tag choice other than 1, 2 or 3 leaves every line as it was.
            if (SUB >= 1 && SUB <= 3) {
                for (int j = 1; j <= ns; ++j) {
                    std::string& l = c.lines[j - 1];
                    if (j == ISOL) {
                        // 48 kept columns, 8 of tag and 5 of number make the full 61; an earlier
                        // tag and its number are replaced together.
                        l = cols(l, 1, 48) + "(repcon)" + (SUB == 3 ? "" : rt::fmt_I(IREP, 5));
                    } else if (SUB == 2) {
                        l = cols(l, 1, 56);
                    }
                }
            }
            write_file(name, c.header, c.lines);
            break;
        }
        case 4: {
            check_line_number(ISOL);
            Contents c = read_file(name, ns - 1);
            // When ISOL is ns itself, that line was not read and is the one appended below, so
            // there is nothing to clear.
            if (ISOL <= ns - 1) c.lines[ISOL - 1] = cols(c.lines[ISOL - 1], 1, 56);
            c.lines.push_back(solution_start(t, B, ns) + rt::fmt_X(12) + "(repcon)" +
                              rt::fmt_I(IREP, 5));
            write_file(name, c.header, c.lines);
            break;
        }
        case 5: {
            check_line_number(ISOL);
            Contents c = read_file(name, ns);
            if (ISOL <= ns) {
                std::string& l = c.lines[ISOL - 1];
                // The score sits in columns 6-12 and the link in 32-36; the pieces 5+7+19+5+25
                // rebuild a 61-column line.
                l = cols(l, 1, 5) + rt::fmt_F(VAL, 7, 2) + cols(l, 13, 31) + rt::fmt_I(IREP, 5) +
                    cols(l, 37, 61);
            }
            write_file(name, c.header, c.lines);
            break;
        }
        default: {
            // Other edit modes only require the file to exist.
            rt::InputFile in(LUSOL, name);
            in.close();
            break;
        }
    }
}

}  // namespace nucleotide
