#include "modelling/backbone/backbone_setup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "modelling/stages.h"
#include "nucleotide/acceptance.h"
#include "nucleotide/grid_code.h"
#include "nucleotide/molecules.h"
#include "nucleotide/sequence_pass.h"
#include "nucleotide/setters.h"
#include "nucleotide/templates.h"
#include "runtime/console.h"
#include "runtime/fatal.h"
#include "runtime/files.h"
#include "runtime/parallel.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

constexpr const char* kInputLine1 = "A3,5I4";
constexpr const char* kInputLine2 = "2I3,F5.2,F5.1,F5.2,F5.1,1X,7I2";

// Both backbone input records as the values of their layouts.
std::vector<rt::Value> input_line1(const ModellingState& s) {
    const auto& b = s.bb;
    return {b.BBLIB.str(), b.NOUT, b.MINSG, b.MINBB, b.NKEEP, b.MINTRL};
}

std::vector<rt::Value> input_line2(const ModellingState& s) {
    const auto& b = s.bb;
    return {b.GRDSTP(1), b.GRDSTP(2), b.TOLSUG(1), b.TOLSUG(2),  b.TOLBB(1), b.TOLBB(2), b.FLADJ,
            b.FLKIND,    b.FLMOL,     b.FLCLSH,    s.mol.NLIGND, b.FLGIVN,   b.FLCHEM};
}

// Reads n one-column fields (80 a line, one line at least) starting at
// residue `first`: the base kinds (digits) or the chemistry letters.
template <class Store>
void read_columns(JobFiles& job, int first, int n, Store store) {
    int done = 0;
    do {
        rt::FieldCursor line(job.line(), job.data().origin());
        const int count = std::min(80, n - done);
        for (int i = 0; i < count; ++i) store(first + done + i, line);
        done += count;
    } while (done < n);
}

// Writes n one-column values, 80 a line (one line at least, empty for n = 0).
template <class Show>
void list_columns(JobFiles& job, int first, int n, Show show) {
    int done = 0;
    do {
        std::string text;
        const int count = std::min(80, n - done);
        for (int i = 0; i < count; ++i) text += show(first + done + i);
        job.list(text);
        done += count;
    } while (done < n);
}

}  // namespace

void read_backbone_input(ModellingState& s, JobFiles& job) {
    auto& b = s.bb;
    if (s.run.IPDB > 1) return;
    if (s.run.ISTRUC == 1) {
        std::vector<rt::Value> v = job.read(kInputLine1);
        b.BBLIB = std::get<std::string>(v[0]);
        b.NOUT = std::get<int>(v[1]);
        b.MINSG = std::get<int>(v[2]);
        b.MINBB = std::get<int>(v[3]);
        b.NKEEP = std::get<int>(v[4]);
        b.MINTRL = std::get<int>(v[5]);
        v = job.read(kInputLine2);
        b.GRDSTP(1) = std::get<int>(v[0]);
        b.GRDSTP(2) = std::get<int>(v[1]);
        b.TOLSUG(1) = std::get<float>(v[2]);
        b.TOLSUG(2) = std::get<float>(v[3]);
        b.TOLBB(1) = std::get<float>(v[4]);
        b.TOLBB(2) = std::get<float>(v[5]);
        b.FLADJ = std::get<int>(v[6]);
        b.FLKIND = std::get<int>(v[7]);
        b.FLMOL = std::get<int>(v[8]);
        b.FLMOLI = b.FLMOL;
        b.FLCLSH = std::get<int>(v[9]);
        s.mol.NLIGND = std::get<int>(v[10]);
        b.FLGIVN = std::get<int>(v[11]);
        b.FLCHEM = std::get<int>(v[12]);
        // The sugar grid steps must each divide a turn into at least one point.
        for (int k = 1; k <= 2; ++k) nucleotide::grid_count(b.GRDSTP(k), job.data().origin());
        // A structure is searched (0) or given (1): any other value would
        // search and then write no model at all.
        if (b.FLGIVN < 0 || b.FLGIVN > 1) job.data().conversion_error();
        // The repeat-tract walk keeps NKEEP candidates per base: with none kept
        // no walk could ever reach the next tract. Given structures search
        // nothing and never walk.
        if (b.NKEEP < 1 && b.FLGIVN != 1) job.data().conversion_error();
        // Only DNA (0), RNA (1) and per-residue chemistry (2) have templates.
        if (b.FLCHEM < 0 || b.FLCHEM > 2) job.data().conversion_error();
    }
    job.list("");
    job.list("Backbone Input:");
    job.list(kInputLine1, input_line1(s));
    job.list(kInputLine2, input_line2(s));
}

void read_backbone_summary(ModellingState& s, JobFiles& job) {
    auto& seq = s.seq;
    int first = 1;
    for (int st = 1; st <= s.atoms.NSTRND; ++st) {
        const int n = s.atoms.STRLEN(st);
        if (s.bb.FLKIND == 1)
            read_columns(job, first, n,
                         [&](int r, rt::FieldCursor& line) { seq.BASKND(r) = line.I(1); });
        if (st == 1) job.list("backbone summary");
        list_columns(job, first, n, [&](int r) { return rt::fmt_I(seq.BASKND(r), 1); });
        if (s.bb.FLCHEM == 2) {
            // Only DNA, RNA and 2'-O-methyl residues have templates and names.
            read_columns(job, first, n, [&](int r, rt::FieldCursor& line) {
                const std::string letter = line.A(1);
                if (letter != "D" && letter != "R" && letter != "M") job.data().conversion_error();
                seq.BBCHEM(r) = letter;
            });
            list_columns(job, first, n, [&](int r) { return seq.BBCHEM(r).str(); });
        }
        first += n;
    }
    job.list(" ");
}

// The columns of a line of eight entries (I2, I4, I4) that follow another
// column of the same field at least k places before them (k = 1, 2, 3).
constexpr unsigned __int128 columns_after(int k) {
    unsigned __int128 m = 0;
    constexpr int offset[10] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3};
    for (int c = 0; c < 80; ++c)
        if (offset[c % 10] >= k) m |= static_cast<unsigned __int128>(1) << c;
    return m;
}

// The eight entries of a line of at least 80 columns whose fields hold only
// digits, after blanks if any: each field's value by the places of its
// digits, as the field rules read it. False for any other line, which is then
// read field by field.
bool eight_plain_entries(const char* p, int bond[8], int angle[8], int torsion[8]) {
    unsigned __int128 digits = 0, blanks = 0;
#if defined(__SSE2__)
    for (int k = 0; k < 5; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
        const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
        digits |= static_cast<unsigned __int128>(static_cast<unsigned>(_mm_movemask_epi8(digit)))
                  << (16 * k);
        blanks |= static_cast<unsigned __int128>(static_cast<unsigned>(_mm_movemask_epi8(blank)))
                  << (16 * k);
    }
#else
    for (int c = 0; c < 80; ++c) {
        const unsigned d = static_cast<unsigned char>(p[c]) - unsigned{'0'};
        digits |= static_cast<unsigned __int128>(d < 10) << c;
        blanks |= static_cast<unsigned __int128>(p[c] == ' ') << c;
    }
#endif
    constexpr unsigned __int128 all = (static_cast<unsigned __int128>(1) << 80) - 1;
    if ((digits | blanks) != all) return false;
    // A blank after a digit of its field closes the digits up: not by places.
    constexpr unsigned __int128 after1 = columns_after(1), after2 = columns_after(2),
                                after3 = columns_after(3);
    const unsigned __int128 behind_digit =
        ((digits << 1) & after1) | ((digits << 2) & after2) | ((digits << 3) & after3);
    if (behind_digit & blanks) return false;
        // A blank is 0 at its place ('0' and ' ' both end in four zero bits).
#if defined(__SSE2__)
    // The values of the 40 column pairs (every field starts at an even
    // column): 10 times the first digit plus the second, eight at a time.
    alignas(16) std::int16_t pair[40];
    const __m128i low4 = _mm_set1_epi8(0x0f), tens = _mm_set1_epi32(0x0001000a);
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 5; ++k) {
        const __m128i v =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), low4);
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), tens);
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), tens);
        _mm_store_si128(reinterpret_cast<__m128i*>(pair + 8 * k), _mm_packs_epi32(lo, hi));
    }
    for (int i = 0; i < 8; ++i) {
        const std::int16_t* c = pair + 5 * i;
        bond[i] = c[0];
        angle[i] = c[1] * 100 + c[2];
        torsion[i] = c[3] * 100 + c[4];
    }
#else
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    for (int i = 0; i < 8; ++i) {
        const unsigned char* c = u + 10 * i;
        auto v = [c](int j) { return static_cast<int>(c[j] & 0x0f); };
        bond[i] = v(0) * 10 + v(1);
        angle[i] = ((v(2) * 10 + v(3)) * 10 + v(4)) * 10 + v(5);
        torsion[i] = ((v(6) * 10 + v(7)) * 10 + v(8)) * 10 + v(9);
    }
#endif
    return true;
}

// The entries of the library's blocks, as read one line at a time: per block
// its separator line, then lines of eight entries (I2, I4, I4), the last one
// of the block with what is left. The file is read in byte parts on the
// workers, each part taking the lines that start in it, where its first line
// lies in the file from the line ends of the parts before it.
void read_library_entries(rt::InputFile& file, nucleotide::BackboneLibrary& lib, int blocks,
                          int per_block, std::size_t part_bytes) {
    if (blocks < 1) return;
    const long long entry_lines = per_block > 0 ? (per_block + 7LL) / 8 : 0;
    const long long block_lines = 1 + entry_lines;
    const long long lines = blocks * block_lines;
    const std::string_view text = file.rest();
    const std::size_t size = text.size();
    if (part_bytes < 1) part_bytes = 1;
    const std::size_t parts = size == 0 ? 0 : (size - 1) / part_bytes + 1;
    if (parts > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        part_bytes = (size - 1) / std::numeric_limits<int>::max() + 1;
    const int n_parts = size == 0 ? 0 : static_cast<int>((size - 1) / part_bytes + 1);
    rt::WorkerPool& pool = rt::WorkerPool::shared();
    // The line ends in every part; then the lines before each part.
    std::vector<long long> ends(static_cast<std::size_t>(n_parts) + 1, 0);
    auto part_range = [&](int k, const char*& first, const char*& last) {
        first = text.data() + static_cast<std::size_t>(k) * part_bytes;
        last = text.data() + std::min(size, static_cast<std::size_t>(k + 1) * part_bytes);
    };
    pool.run(n_parts, [&](int k, int) {
        const char *p, *last;
        part_range(k, p, last);
        long long n = 0;
        while ((p = static_cast<const char*>(
                    std::memchr(p, '\n', static_cast<std::size_t>(last - p))))) {
            ++n;
            if (++p == last) break;
        }
        ends[static_cast<std::size_t>(k) + 1] = n;
    });
    for (int k = 0; k < n_parts; ++k)
        ends[static_cast<std::size_t>(k) + 1] += ends[static_cast<std::size_t>(k)];
    const rt::FieldOrigin& where = file.origin();
    const int capacity = lib.LIBBL7.capacity();
    // Unchecked stores for lines whose entries lie within all three tables:
    // entry n at [n - 1].
    const int within = std::min({capacity, lib.LIBBA7.capacity(), lib.LIBTO7.capacity()});
    std::int16_t* const bl = lib.LIBBL7.raw();
    std::int16_t* const ba = lib.LIBBA7.raw();
    std::int16_t* const to = lib.LIBTO7.raw();
    pool.run(n_parts, [&](int k, int) {
        const char *p, *last;
        part_range(k, p, last);
        const char* const end = text.data() + size;
        // The first line that starts in the part, and its number (0-based,
        // after the header).
        long long line = ends[static_cast<std::size_t>(k)];
        if (p != text.data() && p[-1] != '\n') {
            p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(last - p)));
            if (!p) return;
            ++p;
            ++line;
        }
        for (; p < last && line < lines; ++line) {
            const char* eol =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* next = eol ? eol + 1 : end;
            std::size_t length = static_cast<std::size_t>((eol ? eol : end) - p);
            // A line ended by CR LF: the CR belongs to the line end, never to a field.
            if (length > 0 && p[length - 1] == '\r') --length;
            const long long in_block = line % block_lines;
            if (in_block > 0) {
                const long long done = (in_block - 1) * 8;
                const int count = static_cast<int>(std::min<long long>(8, per_block - done));
                long long e = line / block_lines * per_block + done;
                int bond[8], angle[8], torsion[8];
                if (count == 8 && length >= 80 && e + 8 <= within &&
                    eight_plain_entries(p, bond, angle, torsion)) {
                    const std::size_t at = static_cast<std::size_t>(e);  // entry e + 1
                    for (std::size_t i = 0; i < 8; ++i) {
                        bl[at + i] = static_cast<std::int16_t>(bond[i]);
                        ba[at + i] = static_cast<std::int16_t>(angle[i]);
                        to[at + i] = static_cast<std::int16_t>(torsion[i]);
                    }
                    p = next;
                    continue;
                }
                rt::FieldView view(std::string_view(p, length), where);
                for (int i = 0; i < count; ++i) {
                    ++e;
                    // I2 and I4 fields always fit 16 bits.
                    const int bond = view.I<2>();
                    if (e > capacity) rt::bounds_error();
                    const int at = static_cast<int>(e);
                    lib.LIBBL7(at) = static_cast<std::int16_t>(bond);
                    lib.LIBBA7(at) = static_cast<std::int16_t>(view.I<4>());
                    lib.LIBTO7(at) = static_cast<std::int16_t>(view.I<4>());
                }
            }
            p = next;
        }
    });
    // The file ends before the last line of the last block.
    const long long read = ends.back() + (size > 0 && text.back() != '\n' ? 1 : 0);
    if (read < lines) file.end_of_file_error();
}

std::string library_file_name(const ModellingState& s) {
    return s.bb.BBLIB.str() + "lib";
}

void read_backbone_library(ModellingState& s) {
    auto& b = s.bb;
    auto& lib = s.lib;
    rt::InputFile file(nucleotide::LUSOL, library_file_name(s));
    std::vector<rt::Value> head = rt::read_record(file, "I10,6I3,5I3");
    lib.NLIBT = std::get<int>(head[0]);
    for (int k = 3; k <= 8; ++k) b.GRDSTP(k) = std::get<int>(head[k - 2]);
    for (int k = 1; k <= 5; ++k) b.GRDOFF(k) = std::get<int>(head[k + 6]);
    for (int k = 3; k <= 8; ++k) nucleotide::grid_count(b.GRDSTP(k), file.origin());
    b.N5 = nucleotide::grid_count_of(s, 1);
    b.N6 = nucleotide::grid_count_of(s, 2);
    b.N56 = b.N5 * b.N6;
    b.N7 = nucleotide::grid_count_of(s, 3);
    b.NBLK = nucleotide::grid_count_of(s, 4);
    b.NPER = lib.NLIBT / b.NBLK;
    rt::ConsoleLine().text("reading backbone library").print();
    ++lib.loads;
    read_library_entries(file, lib, b.NBLK, b.NPER);
    file.close();
}

void start_strand_loop(ModellingState& s) {
    s.atoms.NATOMSEQ = s.atoms.NATOM;
    nucleotide::BBFRAM(s);
    s.frame.FRMTOR(4) = 180.0f;
    s.rl.NTRACT = 0;
    s.trk.STRTRK(1) = 0;
}

void residue_setup(ModellingState& s, int P) {
    auto& rl = s.rl;
    s.sol.SOLLNK(P, 1) = 0;
    s.seq.STDBB(P) = 0;
    rl.GIVSOL(P) = 0;
    rl.CHIMUL = 1;
    rl.CNDSRC = 0;
    rl.SGSTEP = 1;
    rl.BBSTEP = 1;
    s.bb.CLD = 2.0f;
    if (P == s.run.FIRST) rl.RLXSG = 1;
    nucleotide::SETERR(s);
    if (P <= s.run.LAST) {
        nucleotide::GTBSAT(s, P);
        nucleotide::GTANG4(s, P);
        s.frame.COORD(4, 4);
        auto& a = s.atoms;
        a.NATOM += 1;
        for (int k = 1; k <= 3; ++k) a.STRXYZ(a.NATOM, k) = s.frame.xyz(4, k);
        nucleotide::GTGLYN(s);
    }
}

void list_standard_backbone(ModellingState& s, JobFiles& job, int r) {
    const int kind = s.seq.BASKND(r);
    job.list(kind == 4 ? "\"Base\",I4,\":  A-DNA backbone\"" : "\"Base\",I4,\":  B-DNA backbone\"",
             {r});
}

bool standard_residue(ModellingState& s, JobFiles& job, int P) {
    auto& sol = s.sol;
    auto& trk = s.trk;
    auto& rl = s.rl;
    const int FIRST = s.run.FIRST;
    const int r = P - 1;
    const int kind = s.seq.BASKND(r);
    const int code = kind == 1 ? -1 : -4;
    s.seq.STDBB(r) = 1;
    sol.SOLCNT(r) = 1;
    sol.SOLSUG(r, 1) = code;
    sol.SOLV2(r, 1) = code;
    sol.SOLLIB(r, 1) = code;
    if (P == FIRST + 1) {
        sol.SOLSCR(r, 1) = 0.0f;
        list_standard_backbone(s, job, r);
        rl.RLXSG = 0;
        return true;
    }
    if (s.seq.STDBB(P - 2) == 1) {
        list_standard_backbone(s, job, r);
        sol.SOLSCR(r, 1) = 0.0f;
        sol.SOLLNK(r, 1) = 1;
        // A run of standard residues is one repeat tract; it is never open for
        // the repeat detection.
        const int st = rl.STRAND;
        if (P - 2 == FIRST || s.seq.STDBB(P - 3) != 1) {
            trk.STRTRK(st) += 1;
            const int t = trk.STRTRK(st);
            trk.TRKFST(t) = P - 2;
            rl.TRKSOL(P - 2, t) = 1;
            rl.TRKOPN(t) = 0;
        }
        const int t = trk.STRTRK(st);
        trk.TRKLST(t) = r;
        rl.TRKSOL(r, t) = 1;
        rl.RLXSG = 0;
        return true;
    }
    // Which solutions of P - 2 the standard sugar of P - 1 closes onto. A
    // standard residue that nothing connects to keeps the score 0.0.
    sol.SOLSCR(r, 1) = 0.0f;
    const int q = P - 2;
    const int seq0 = s.atoms.NATOMSEQ;
    int count = 0;
    for (int i = 1; i <= sol.SOLCNT(q); ++i) {
        sol.CNDUSE(i) = 0;
        nucleotide::GTBSAT(s, q);
        nucleotide::MKC1A4(s, seq0 + q);
        nucleotide::GT56TA(s, rl.CNDSRC, i);
        nucleotide::GT712T(s, rl.CNDSRC, i);
        s.frame.COORD(5, 12);
        nucleotide::GTBSAT(s, r);
        nucleotide::MKC1A4(s, seq0 + r);
        if (kind == 1)
            nucleotide::GTBDNA(s);
        else
            nucleotide::GTADNA(s);
        int ok = 0;
        nucleotide::C1CHIR(s, rl.CHIMUL, ok);
        if (ok != 1) continue;
        s.frame.COORD(5, 6);
        nucleotide::C4CHIR(s, rl.CHIMUL, ok);
        if (ok != 1) continue;
        nucleotide::SUGTST(s, ok);
        if (ok != 1) continue;
        nucleotide::C3CHIR(s, rl.CHIMUL, ok);
        if (ok != 1) continue;
        sol.CNDUSE(i) = 1;
        ++count;
        // The link names solution i of P - 2 for now; the compaction of P - 2
        // that follows gives it the number i keeps there.
        if (count == 1 || s.bb.TOLSUG(6) < sol.SOLSCR(r, 1)) {
            sol.SOLSCR(r, 1) = s.bb.TOLSUG(6);
            sol.SOLLNK(r, 1) = i;
        }
    }
    s.run.NSOLS = 1;
    rl.RLXSG = 0;
    return false;
}

void backbone_setup(ModellingState& s, JobFiles& job) {
    read_backbone_input(s, job);
    if (s.bb.FLGIVN == 1) return;
    // The searches build every residue on its base's three anchor atoms: a
    // residue of a PDB file whose base the readers do not know (letter '-')
    // has none, and the file is refused before anything is searched.
    if (s.run.FLPDB > 0) {
        for (int r = 1; r <= s.atoms.NRES; ++r)
            if (!nucleotide::base_is_anchored(s, r))
                rt::file_error(rt::kInputConversion, nucleotide::LURPDB,
                               nucleotide::pdb_file_name(s.run.PDBNAM.str()));
    }
    // Raised by an earlier structure's molecule entries, FLMOL asks for no file.
    if (s.bb.FLMOL == 1) nucleotide::GETMOL(s, s.bb.FLMOLI == 1);
    if (s.pp.NLIG > 0) s.bb.FLMOL = 1;
    read_backbone_summary(s, job);
    read_backbone_library(s);
    start_strand_loop(s);
}

}  // namespace modelling
