#include "nucleotide/pdb_write.h"

#include <cstring>
#include <string>

#include "runtime/records.h"

namespace nucleotide {
namespace {

// A text field as written: a never-written (zero) byte goes out as a blank.
std::string field(const Text4& t) {
    std::string out = t.str();
    for (char& c : out) {
        if (c == '\0') c = ' ';
    }
    return out;
}

// The chain letter of chain number c; numbers above 26 take the letters again.
char chain_letter(int c) {
    if (c < 1) return ' ';
    return CHNLET[(c - 1) % 26];
}

// One ATOM record: "ATOM   ", I4, 1X, A4, 1X, A4, A1, I4, 4X, 3F8.3.
void write_atom(ModellingState& s, rt::OutputFile& out, int i, int chain) {
    std::string line = "ATOM   ";
    line += rt::fmt_I(i, 4);
    line += ' ';
    line += field(s.atoms.STRNAM(i));
    line += ' ';
    line += field(s.atoms.STRRES(i));
    line += chain_letter(chain);
    line += rt::fmt_I(s.atoms.ATMRES(i), 4);
    line += "    ";
    for (int k = 1; k <= 3; ++k) line += rt::fmt_F(s.atoms.STRXYZ(i, k), 8, 3);
    out.line(line);
}

void model_rule(ModellingState& s, rt::OutputFile& out) {
    const StructureAtoms& a = s.atoms;
    const int natom = a.NATOM;
    int c = 1;
    for (int i = 1; i <= natom; ++i) {
        write_atom(s, out, i, c);
        if (a.STRNAM(i) == " H3T") {
            out.line("TER");
            ++c;
        }
        if (c > a.NSTRND) {
            const int next = i < natom ? a.ATMLIG(i + 1) : 0;
            if (next == a.ATMLIG(i) + 1) {
                out.line("TER");
                ++c;
                // Ligand entries reuse the letters after the strands' letters.
                if (c == 27) c = a.NSTRND + 1;
            }
        }
    }
}

void given_rule(ModellingState& s, rt::OutputFile& out) {
    const StructureAtoms& a = s.atoms;
    const int natom = a.NATOM;
    auto strand_length = [&](int c) { return c <= a.NSTRND ? a.STRLEN(c) : 0; };
    int c = 1;
    int end = strand_length(1);  // L: the residue number that ends the current chain
    for (int i = 1; i <= natom; ++i) {
        write_atom(s, out, i, c);
        // Behind the strands every ligand entry (a molecule, a single build, a
        // fitted orientation or a kept conformer) is closed where the next atom
        // belongs to another entry: block sizes alone would leave conformers and
        // orientations unclosed.
        if (end == 0) {
            const int next = i < natom ? a.ATMLIG(i + 1) : 0;
            if (next != a.ATMLIG(i)) {
                out.line("TER");
                ++c;
                // As in the model rule, the letters after the strands' letters again.
                if (c == 27) c = a.NSTRND + 1;
            }
        }
        const int next = i < natom ? a.ATMRES(i + 1) : 0;
        if (a.ATMRES(i) == end && next != end) {
            out.line("TER");
            ++c;
            const int len = strand_length(c);
            end = len == 0 ? 0 : end + len;
        }
    }
}

bool starts_with(const std::string& s, const char* p) {
    return s.compare(0, 2, p) == 0;
}

}  // namespace

void WRTPDB(ModellingState& s, rt::OutputFile& out) {
    if (s.bb.FLGIVN == 0) {
        model_rule(s, out);
    } else if (s.bb.FLGIVN == 1) {
        given_rule(s, out);
    }
}

void NUCNAM(ModellingState& s, int IA, int IB, int P, int FIRST, int LAST, int MODE) {
    if (MODE < 1 || MODE > 4) return;

    // 1. The source name.
    Text4 source{};
    switch (MODE) {
        case 1:
            source = s.atoms.STRRES(IA);
            break;
        case 2:
            source = s.atoms.STRRES(s.atoms.RESFST(P));
            break;
        case 3:
            source = s.inp.INPRES(IA);
            break;
        case 4:
            source = s.kept.KPTRES(IA);
            break;
    }
    const std::string src = source.str();

    // 2. The chemistry letter: D, R, M, L or X (a letter without names of its own
    // takes the X names).
    char chem = 'D';
    if (MODE <= 2) {
        if (s.bb.FLCHEM == 0) {
            chem = 'D';
        } else if (s.bb.FLCHEM == 1) {
            chem = 'R';
        } else {
            chem = s.seq.BBCHEM(P)[0];
            if (std::strchr("DRMLX", chem) == nullptr || chem == '\0') chem = 'X';
        }
    } else {
        chem = s.inp.RESRNA(P) == 1 ? 'R' : 'D';
    }

    // 3. The name.
    std::string name = std::string(1, chem) + "X  ";
    struct BaseName {
        const char* source;
        char letter;
    };
    static constexpr BaseName kBases[] = {
        {"ADE ", 'A'}, {"GUA ", 'G'}, {"CYT ", 'C'}, {"THY ", 'T'}, {"URA ", 'U'}};
    bool matched = false;
    for (const BaseName& b : kBases) {
        if (src == b.source) {
            name[1] = b.letter;
            matched = true;
        }
    }
    if (!matched && src == "5MC " && chem == 'D') {
        name = "5MC ";
        matched = true;
    }
    if (!matched && MODE >= 3) {
        for (const char* base : {"A", "C", "G", "T", "U"}) {
            const std::string prefixed = std::string(1, chem) + base;
            const std::string one_letter = std::string("  ") + base + " ";
            if (starts_with(src, prefixed.c_str()) || src == one_letter) {
                name[1] = base[0];
                matched = true;
                break;
            }
        }
    }

    // 4. Terminal marks in characters 3-4.
    if (P == FIRST) name.replace(2, 2, "5 ");
    if (P == LAST) name.replace(2, 2, "3 ");

    // 5. Store.
    if (MODE <= 2) {
        s.asmb.ASMRES(s.atoms.NATOM) = Text4(name);
    } else {
        s.atoms.STRRES(IB) = Text4(name);
    }
}

}  // namespace nucleotide
