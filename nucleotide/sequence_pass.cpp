#include "nucleotide/sequence_pass.h"

#include <cstring>

#include "nucleotide/pdb_read.h"
#include "runtime/files.h"

namespace nucleotide {
namespace {

// Residue names (three characters, blanks included) and their letters.
struct NameLetter {
    const char* names[11];
    char letter;
};

constexpr NameLetter kResidueNames[] = {
    {{" DA", "  A", " A ", "A  ", "RA3", "RA5", "RA ", "DA3", "DA5", "ADE", "DA "}, 'A'},
    {{" DT", "  T", " T ", "T  ", "RT3", "RT5", "RT ", "DT3", "DT5", "THY", "DT "}, 'T'},
    {{" DG", "  G", " G ", "G  ", "RG3", "RG5", "RG ", "DG3", "DG5", "GUA", "DG "}, 'G'},
    {{" DC", "  C", " C ", "C  ", "RC3", "RC5", "RC ", "DC3", "DC5", "CYT", "DC "}, 'C'},
    {{" DU", "  U", " U ", "U  ", "RU3", "RU5", "RU ", "DU3", "DU5", "URA", "DU "}, 'U'},
    {{"5MC", "5CM"}, 'M'},
};

char letter_of(const std::string& name3) {
    for (const NameLetter& row : kResidueNames) {
        for (const char* n : row.names) {
            if (n != nullptr && name3 == n) return row.letter;
        }
    }
    return '-';
}

// Columns first..first+width-1 of a line (1-based), padded with blanks.
std::string columns(const std::string& line, int first, int width) {
    std::string out(width, ' ');
    for (int i = 0; i < width; ++i) {
        const std::size_t at = static_cast<std::size_t>(first - 1 + i);
        if (at < line.size()) out[i] = line[at];
    }
    return out;
}

}  // namespace

std::string pdb_file_name(const std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '\0')) --end;
    return name.substr(0, end);
}

bool is_backbone_atom(std::string_view n) {
    char c[4] = {' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 4 && i < n.size(); ++i) c[i] = n[i];
    const std::string_view name(c, 4);
    // The terminal phosphate's third oxygen and the phosphate hydrogens belong
    // to the backbone as well.
    for (const char* b : {" OP2", " OP1", " O2P", " O1P", " OB ", " OA ", "P   ", " P  ", "  P ",
                          "   P", " OP3", "HOP2", "HOP3"}) {
        if (name == b) return true;
    }
    const std::string_view tail = name.substr(1, 3);
    if (tail == "H3T" || tail == "H5T") return true;
    return c[2] == '\'' || c[2] == '*' || c[3] == '\'' || c[3] == '*';
}

std::vector<PdbLine> pdb_line_plan(const std::string& NAME) {
    rt::InputFile pdb(LURPDB, pdb_file_name(NAME));
    std::vector<PdbLine> plan;
    // The residue being read: its name and number text, the lines of its atom
    // records, and whether one of them is a backbone atom.
    std::string name, number;
    std::vector<std::size_t> records;
    bool backbone = false;
    auto close_residue = [&] {
        const bool nucleotide =
            backbone || letter_of(name) != '-' || !(base_residue_name(name) == Text4("NSB "));
        if (!nucleotide)
            for (std::size_t i : records) plan[i] = PdbLine::kPassedOver;
        records.clear();
        backbone = false;
    };
    std::string line;
    bool beyond = false;  // after the first ENDMDL
    while (pdb.try_next_line(line)) {
        if (beyond) {
            plan.push_back(PdbLine::kBeyondFirstModel);
            continue;
        }
        plan.push_back(PdbLine::kActedOn);
        if (columns(line, 1, 6) == "ENDMDL") beyond = true;
        const std::string record = columns(line, 1, 4);
        if (record != "ATOM" && record != "HETA") continue;
        const std::string res = columns(line, 18, 3);
        if (is_water(res)) {
            plan.back() = PdbLine::kPassedOver;
            continue;
        }
        const std::string num = columns(line, 23, 4);
        if (records.empty() || res != name || num != number) {
            if (!records.empty()) close_residue();
            name = res;
            number = num;
        }
        records.push_back(plan.size() - 1);
        if (is_backbone_atom(columns(line, 13, 4))) backbone = true;
    }
    if (!records.empty()) close_residue();
    return plan;
}

void GTSQPD(ModellingState& s, const std::string& NAME, int FLPDB) {
    const std::vector<PdbLine> plan = pdb_line_plan(NAME);
    rt::InputFile pdb(LURPDB, pdb_file_name(NAME));
    int chain = 1;     // C
    int in_chain = 0;  // NR
    int residues = 0;  // R
    std::string last_name = "   ";
    std::string last_number = "    ";
    int base_atoms = 0;
    BaseAtomFilter filter;
    char last_chain = ' ';  // the chain identifier of the previous atom record
    auto close_chain = [&] {
        s.atoms.STRLEN(chain) = in_chain;
        ++chain;
        in_chain = 0;
    };

    std::string line;
    for (std::size_t at = 0; pdb.try_next_line(line); ++at) {
        if (at < plan.size() && plan[at] == PdbLine::kBeyondFirstModel) break;
        if (at < plan.size() && plan[at] != PdbLine::kActedOn) continue;
        const std::string record = columns(line, 1, 4);
        if (record == "TER ") {
            // A TER that closes no residue (only waters, ions or ligands since
            // the last chain was closed, or nothing) closes no chain.
            if (in_chain > 0) close_chain();
            continue;
        }
        if (record != "ATOM" && record != "HETA") continue;
        const std::string atom = columns(line, 13, 4);
        const std::string name = columns(line, 18, 3);
        const std::string number = columns(line, 23, 4);
        const char chain_id = columns(line, 22, 1)[0];
        // The first atom record always opens a residue, even with a blank name and number.
        if (residues == 0 || name != last_name || number != last_number) {
            // A residue of another chain identifier closes the chain as TER does.
            if (in_chain > 0 && chain_id != last_chain) close_chain();
            if (residues > 0 && s.seq.SEQLET(residues) == "-") s.seq.NSBATM(residues) = base_atoms;
            ++residues;
            ++in_chain;
            const char letter = letter_of(name);
            s.seq.SEQLET(residues) = Text1(std::string(1, letter));
            if (letter == '-') base_atoms = 0;
            filter.new_residue();
        }
        // Counted as the atom pass keeps them: no blank names, no second
        // location of a base atom, no base hydrogens when FLPDB 4 drops them.
        if (s.seq.SEQLET(residues) == "-" && !is_backbone_atom(atom) &&
            filter.keeps(atom, columns(line, 17, 1)[0], FLPDB))
            ++base_atoms;
        last_name = name;
        last_number = number;
        last_chain = chain_id;
    }
    // A file without residues leaves the tables as they are.
    if (residues > 0 && s.seq.SEQLET(residues) == "-") s.seq.NSBATM(residues) = base_atoms;
    // A last chain without TER has its length too; only one of two or more
    // residues sets the strand count.
    if (in_chain > 0) s.atoms.STRLEN(chain) = in_chain;
    if (in_chain > 1) s.atoms.NSTRND = chain;
    s.atoms.PDBCHN = in_chain > 0 ? chain : chain - 1;
}

bool is_water(const std::string& name3) {
    return name3 == "HOH" || name3 == "WAT" || name3 == "DOD" || name3 == "H2O";
}

void BaseAtomFilter::new_residue() {
    seen_.clear();
}

bool BaseAtomFilter::keeps(const std::string& atom, char altloc, int FLPDB) {
    if (atom == "    ") return false;
    if (FLPDB == 4 && atom.find('H') != std::string::npos) return false;
    for (const std::string& n : seen_)
        if (n == atom) return altloc == ' ';
    seen_.push_back(atom);
    return true;
}

void ATMTOT(ModellingState& s, int I, int FLPDB, int& NTOT) {
    const char letter = s.seq.SEQLET(I)[0];
    if (letter == '-') {
        NTOT += s.seq.NSBATM(I);
        return;
    }
    const bool built = FLPDB == 0 || FLPDB == 2;
    struct Count {
        char letter;
        int built, read;  // with hydrogens; heavy atoms of PDB input (0: not given)
    };
    static constexpr Count kCounts[] = {
        {'A', 14, 10}, {'G', 15, 11}, {'T', 14, 9}, {'C', 12, 8}, {'U', 11, 8}, {'M', 15, 9},
        {'I', 13, 0},  {'a', 15, 0},  {'p', 14, 0}, {'g', 16, 0}, {'H', 13, 0}, {'B', 12, 0},
        {'Z', 10, 0},  {'O', 13, 0},  {'o', 13, 0}, {'S', 11, 0},
    };
    for (const Count& c : kCounts) {
        if (c.letter == letter) {
            NTOT += built ? c.built : c.read;
            return;
        }
    }
}

}  // namespace nucleotide
