#include "nucleotide/pdb_read.h"

#include <algorithm>
#include <vector>

#include "nucleotide/hydrogens.h"
#include "nucleotide/sequence_pass.h"
#include "nucleotide/setters.h"
#include "runtime/fatal.h"
#include "runtime/files.h"

namespace nucleotide {
namespace {

struct NameRow {
    const char* residue;
    const char* names[14];
};

constexpr NameRow kBaseNames[] = {
    {"ADE ",
     {"DA5", "DA3", " A5", "A5 ", " A3", "A3 ", " DA", "DA ", "  A", "A  ", "ADE", "RA3", "RA5",
      "RA "}},
    {"GUA ",
     {"DG5", "DG3", " G5", "G5 ", " G3", "G3 ", " DG", "DG ", "  G", "G  ", "GUA", "RG3", "RG5",
      "RG "}},
    {"THY ", {"DT5", "DT3", " T5", "T5 ", " T3", "T3 ", " DT", "DT ", "  T", "T  ", "THY"}},
    {"CYT ",
     {"DC5", "DC3", " C5", "C5 ", " C3", "C3 ", " DC", "DC ", "  C", "C  ", "CYT", "RC3", "RC5",
      "RC "}},
    {"URA ", {"RU3", "RU5", "RU ", "  U", "U  ", "URA"}},
    {"INO ", {"INO"}},
    {"2AP ", {"2AP"}},
    {"7DG ", {"7DG"}},
    {"7DA ", {"7DA"}},
    {"3HC ", {"3HC"}},
    {"5MC ", {"5MC", "5CM"}},
    {"5BC ", {"5BC"}},
    {"ZEB ", {"ZEB"}},
    {"ZOH ", {"ZOH"}},
    {"ZBS ", {"ZBS"}},
};

// Atom names of the file and the names the structure keeps for them.
constexpr const char* kAtomRenames[][2] = {
    {"1H2 ", " H21"}, {"2H2 ", " H22"}, {"1H4 ", " H41"}, {"2H4 ", " H42"},
    {"1H6 ", " H61"}, {"2H6 ", " H62"}, {" C5M", " C7 "}, {" C5A", " C7 "},
    {"1H5M", " H71"}, {"2H5M", " H72"}, {"3H5M", " H73"},
};

bool is_atom_record(const std::string& line) {
    return line.compare(0, 4, "ATOM") == 0 || line.compare(0, 4, "HETA") == 0;
}

// The backbone atom's name as the input backbone list keeps it.
std::string normalised_backbone_name(std::string name) {
    if (name == " O1P" || name == " OP1") return " OA ";
    if (name == " O2P" || name == " OP2") return " OB ";
    if (name[2] == '*') name[2] = '\'';
    if (name[3] == '*') name[3] = '\'';
    return name;
}

// Frame positions 4..19 that received a read heavy atom since the last
// completion; a hydrogen is kept only when all three of its references did.
struct ReadPositions {
    bool at[20] = {};
    void clear() {
        for (bool& b : at) b = false;
    }
    bool has(int p) const { return p >= 0 && p < 20 && at[p]; }
};

// Completes the base whose last atom is N: places the rows of its completion
// routine and appends the placed hydrogens; moves the ranges of the residues
// behind it and the end of its own range by the number appended.
void complete_base(ModellingState& s, int& N, int P, const ReadPositions& read) {
    StructureAtoms& a = s.atoms;
    geometry::Frame& f = s.frame;
    const Text4 residue = a.STRRES(N);
    const Completion* c = completion_of(residue);
    if (c == nullptr) return;
    const int NA = N;
    c->routine(s, NA);
    f.COORD(c->L1, c->L2);
    int k = 0;
    for (int i = c->L1; i <= c->L2; ++i) {
        if (!read.has(f.FRMAT1(i)) || !read.has(f.FRMAT2(i)) || !read.has(f.FRMAT3(i))) continue;
        N += 1;
        a.STRNAM(N) = a.STRNAM(NA + 1 + (i - c->L1));
        for (int q = 1; q <= 3; ++q) a.STRXYZ(N, q) = f.xyz(i, q);
        a.STRRES(N) = residue;
        ++k;
    }
    if (k == 0) return;
    for (int r = P + 1; r <= a.NRES; ++r) {
        a.RESFST(r) += k;
        a.RESLST(r) += k;
    }
    a.RESLST(P) += k;
}

}  // namespace

Text4 base_residue_name(const std::string& name3) {
    for (const NameRow& row : kBaseNames) {
        for (const char* n : row.names) {
            if (n != nullptr && name3 == n) return Text4(row.residue);
        }
    }
    return Text4("NSB ");
}

void GETPDB(ModellingState& s, int FLPDB, int& NBASAT, const std::string& NAME) {
    const std::string path = pdb_file_name(NAME);
    StructureAtoms& a = s.atoms;
    InputBackbone& inp = s.inp;

    // The lines before the first atom record.
    int header = 0;
    {
        rt::InputFile pdb(LURPDB, path);
        std::string line;
        for (;;) {
            if (!pdb.try_next_line(line)) pdb.end_of_file_error();
            if (is_atom_record(line)) break;
            ++header;
        }
    }

    for (int r = 1; r <= kMaxPdbResidues; ++r) inp.RESRNA(r) = 0;
    inp.NINP = 0;
    int P = 1;  // the residue to be completed next
    int N = 0;  // structure atoms
    int R = 0;  // residues of this pass
    std::string last_name = "   ";
    int last_number = 0;
    ReadPositions read;
    const bool complete = FLPDB == 1;
    // The base atoms every residue of the layout must bring, taken before the
    // completion moves the ranges: a residue with one missing or extra would
    // shift every later residue's atoms.
    std::vector<int> expected(static_cast<std::size_t>(std::max(a.NRES, 0)) + 1, 0);
    for (int r = 1; r <= a.NRES; ++r) expected[r] = a.RESLST(r) - a.RESFST(r) + 1;
    int counted = 0;  // base atoms of residue R
    // The searches and the models anchor every recognised base on three of
    // its atoms: a residue whose names miss one (lower-case names, say) is
    // refused here as well.
    auto check_residue = [&] {
        if (R >= 1 && R <= a.NRES && (counted != expected[R] || !has_base_anchors(s, R)))
            rt::file_error(rt::kInputConversion, LURPDB, path);
    };
    BaseAtomFilter filter;
    // Residues without base atoms have nothing to complete.
    auto skip_empty = [&] {
        while (P <= a.NRES && a.RESLST(P) < a.RESFST(P)) ++P;
    };
    if (complete) skip_empty();

    const std::vector<PdbLine> plan = pdb_line_plan(path);
    rt::InputFile pdb(LURPDB, path);
    std::string line;
    for (int i = 0; i < header; ++i) pdb.next_line();
    for (std::size_t at = static_cast<std::size_t>(header); pdb.try_next_line(line); ++at) {
        // Of an ensemble only the first model is read.
        if (at < plan.size() && plan[at] == PdbLine::kBeyondFirstModel) break;
        // Every record is read by the full layout before it is looked at.
        rt::FieldCursor in(line, pdb.origin());
        const std::string record = in.A(4);
        in.X(8);
        std::string atom = in.A(4);
        in.X(1);
        const std::string name3 = in.A(3);
        in.X(2);
        const int number = in.I(4);
        in.X(4);
        const float x = in.F(8, 3);
        const float y = in.F(8, 3);
        const float z = in.F(8, 3);
        if (record != "ATOM" && record != "HETA") continue;
        if (atom == "    ") continue;
        // Waters, ions and ligands.
        if (at < plan.size() && plan[at] != PdbLine::kActedOn) continue;
        // A record cut before the end of its z field would read as coordinates
        // it does not hold.
        if (line.size() < 54) rt::file_error(rt::kInputConversion, LURPDB, path);

        // The first atom record always opens a residue, as in the sequence pass.
        if (R == 0 || number != last_number || name3 != last_name) {
            check_residue();
            ++R;
            counted = 0;
            filter.new_residue();
        }
        last_number = number;
        last_name = name3;

        if (is_backbone_atom(atom)) {
            atom = normalised_backbone_name(atom);
            if (atom == " O2'" || atom == "O2' ") inp.RESRNA(R) = 1;
            const int k = inp.NINP + 1;
            inp.INPNAM(k) = Text4(atom);
            inp.INPRES(k) = Text4(name3 + " ");
            inp.INPRNO(k) = R;
            inp.INPX(k) = x;
            inp.INPY(k) = y;
            inp.INPZ(k) = z;
            inp.NINP = k;
            continue;
        }
        if (!filter.keeps(atom, line.size() > 16 ? line[16] : ' ', FLPDB)) continue;
        ++counted;

        N += 1;
        a.STRNAM(N) = Text4(atom);
        a.STRXYZ(N, 1) = x;
        a.STRXYZ(N, 2) = y;
        a.STRXYZ(N, 3) = z;
        a.STRRES(N) = base_residue_name(name3);
        for (const auto& rename : kAtomRenames) {
            if (a.STRNAM(N) == rename[0]) {
                a.STRNAM(N) = Text4(rename[1]);
                break;
            }
        }

        if (!complete) continue;
        const int position = read_base_position(a.STRRES(N), a.STRNAM(N));
        if (position > 0) {
            s.frame.set_xyz(position, x, y, z);
            read.at[position] = true;
        }
        if (P <= a.NRES && N == a.RESLST(P)) {
            complete_base(s, N, P, read);
            read.clear();
            P += 1;
            skip_empty();
        }
    }
    check_residue();
    // A residue of the layout that the file does not hold has no base atoms.
    for (int r = R + 1; r <= a.NRES; ++r)
        if (expected[r] != 0) rt::file_error(rt::kInputConversion, LURPDB, path);
    NBASAT = N;
}

}  // namespace nucleotide
