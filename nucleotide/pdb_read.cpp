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

namespace {

// The lines before the first atom record of the file; a file without one is
// the end-of-file error.
int header_lines(const std::string& path) {
    rt::InputFile pdb(LURPDB, path);
    std::string line;
    int header = 0;
    for (;;) {
        if (!pdb.try_next_line(line)) pdb.end_of_file_error();
        if (is_atom_record(line)) return header;
        ++header;
    }
}

// One record as the atom pass reads it: A4, 8X, A4, 1X, A3, 2X, I4, 4X, 3F8.3.
struct AtomRecord {
    std::string record, atom, name3;
    int number = 0;
    float x = 0, y = 0, z = 0;
};

AtomRecord read_atom_record(const std::string& line, const rt::FieldOrigin& origin) {
    rt::FieldCursor in(line, origin);
    AtomRecord r;
    r.record = in.A(4);
    in.X(8);
    r.atom = in.A(4);
    in.X(1);
    r.name3 = in.A(3);
    in.X(2);
    r.number = in.I(4);
    in.X(4);
    r.x = in.F(8, 3);
    r.y = in.F(8, 3);
    r.z = in.F(8, 3);
    return r;
}

// The working state of one atom pass and its steps.
class AtomPass {
  public:
    AtomPass(ModellingState& s, int FLPDB, const std::string& path)
        : s_(s), a_(s.atoms), inp_(s.inp), flpdb_(FLPDB), complete_(FLPDB == 1), path_(path) {
        for (int r = 1; r <= kMaxPdbResidues; ++r) inp_.RESRNA(r) = 0;
        inp_.NINP = 0;
        // The base atoms every residue of the layout must bring, taken before
        // the completion moves the ranges: a residue with one missing or extra
        // would shift every later residue's atoms.
        expected_.assign(static_cast<std::size_t>(std::max(a_.NRES, 0)) + 1, 0);
        for (int r = 1; r <= a_.NRES; ++r) expected_[r] = a_.RESLST(r) - a_.RESFST(r) + 1;
        if (complete_) skip_empty();
    }

    // One atom record the plan acts on (its line is at least 54 columns).
    void take(const AtomRecord& rec, char altloc) {
        // The first atom record always opens a residue, as in the sequence pass.
        if (R_ == 0 || rec.number != last_number_ || rec.name3 != last_name_) open_residue();
        last_number_ = rec.number;
        last_name_ = rec.name3;
        if (is_backbone_atom(rec.atom)) {
            keep_backbone_atom(rec);
            return;
        }
        if (!filter_.keeps(rec.atom, altloc, flpdb_)) return;
        ++counted_;
        store_base_atom(rec);
        if (complete_) complete_if_last(rec);
    }

    // The last residue's check, and every residue of the layout that the file
    // does not hold must be one without base atoms. Returns the atom count.
    int finish() {
        check_residue();
        for (int r = R_ + 1; r <= a_.NRES; ++r)
            if (expected_[r] != 0) refuse();
        return N_;
    }

    [[noreturn]] void refuse() const { rt::file_error(rt::kInputConversion, LURPDB, path_); }

  private:
    // The searches and the models anchor every recognised base on three of its
    // atoms: a residue whose names miss one (lower-case names, say) is refused
    // as one whose count does not fit its layout.
    void check_residue() const {
        if (R_ >= 1 && R_ <= a_.NRES && (counted_ != expected_[R_] || !has_base_anchors(s_, R_)))
            refuse();
    }

    void open_residue() {
        check_residue();
        ++R_;
        counted_ = 0;
        filter_.new_residue();
    }

    // Residues without base atoms have nothing to complete.
    void skip_empty() {
        while (P_ <= a_.NRES && a_.RESLST(P_) < a_.RESFST(P_)) ++P_;
    }

    void keep_backbone_atom(const AtomRecord& rec) {
        const std::string atom = normalised_backbone_name(rec.atom);
        if (atom == " O2'" || atom == "O2' ") inp_.RESRNA(R_) = 1;
        const int k = inp_.NINP + 1;
        inp_.INPNAM(k) = Text4(atom);
        inp_.INPRES(k) = Text4(rec.name3 + " ");
        inp_.INPRNO(k) = R_;
        inp_.INPX(k) = rec.x;
        inp_.INPY(k) = rec.y;
        inp_.INPZ(k) = rec.z;
        inp_.NINP = k;
    }

    void store_base_atom(const AtomRecord& rec) {
        N_ += 1;
        a_.STRNAM(N_) = Text4(rec.atom);
        a_.STRXYZ(N_, 1) = rec.x;
        a_.STRXYZ(N_, 2) = rec.y;
        a_.STRXYZ(N_, 3) = rec.z;
        a_.STRRES(N_) = base_residue_name(rec.name3);
        for (const auto& rename : kAtomRenames) {
            if (a_.STRNAM(N_) == rename[0]) {
                a_.STRNAM(N_) = Text4(rename[1]);
                break;
            }
        }
    }

    // The read heavy atom goes to its frame position; after the last base atom
    // of the residue being completed its hydrogens are placed.
    void complete_if_last(const AtomRecord& rec) {
        const int position = read_base_position(a_.STRRES(N_), a_.STRNAM(N_));
        if (position > 0) {
            s_.frame.set_xyz(position, rec.x, rec.y, rec.z);
            read_.at[position] = true;
        }
        if (P_ <= a_.NRES && N_ == a_.RESLST(P_)) {
            complete_base(s_, N_, P_, read_);
            read_.clear();
            P_ += 1;
            skip_empty();
        }
    }

    ModellingState& s_;
    StructureAtoms& a_;
    InputBackbone& inp_;
    const int flpdb_;
    const bool complete_;
    const std::string& path_;
    int P_ = 1;  // the residue to be completed next
    int N_ = 0;  // structure atoms
    int R_ = 0;  // residues of this pass
    std::string last_name_ = "   ";
    int last_number_ = 0;
    ReadPositions read_;
    std::vector<int> expected_;
    int counted_ = 0;  // base atoms of residue R
    BaseAtomFilter filter_;
};

}  // namespace

void GETPDB(ModellingState& s, int FLPDB, int& NBASAT, const std::string& NAME) {
    const std::string path = pdb_file_name(NAME);
    const int header = header_lines(path);
    AtomPass pass(s, FLPDB, path);
    const std::vector<PdbLine> plan = pdb_line_plan(path);
    rt::InputFile pdb(LURPDB, path);
    std::string line;
    for (int i = 0; i < header; ++i) pdb.next_line();
    for (std::size_t at = static_cast<std::size_t>(header); pdb.try_next_line(line); ++at) {
        const PdbLine how = at < plan.size() ? plan[at] : PdbLine::kActedOn;
        // Of an ensemble only the first model is read.
        if (how == PdbLine::kBeyondFirstModel) break;
        // Every record is read by the full layout before it is looked at.
        const AtomRecord rec = read_atom_record(line, pdb.origin());
        if (rec.record != "ATOM" && rec.record != "HETA") continue;
        if (rec.atom == "    ") continue;
        // Waters, ions and ligands.
        if (how != PdbLine::kActedOn) continue;
        // A record cut before the end of its z field would read as coordinates
        // it does not hold.
        if (line.size() < 54) pass.refuse();
        pass.take(rec, line[16]);
    }
    NBASAT = pass.finish();
}

}  // namespace nucleotide
