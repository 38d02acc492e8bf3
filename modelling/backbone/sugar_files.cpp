/*
 * Writes the sugar solutions of residue P - 1 to its solution file and, for a residue whose
 * solutions are supplied, reads them from a named file. write_sugar_file walks the cell maps
 * SGMAP1 and SGMAP2 and rebuilds STPCNT and SGPAIR on the way. given_solutions loads the counted
 * lines into the candidate arrays, lets given_repeats link them to the strand's tracts, and then
 * stores the connection solutions of kind 3 straight into the solution arrays. That order matters,
 * because given_repeats reads SOLCNT before it is lowered.
 */
#include "modelling/backbone/sugar_files.h"

#include <algorithm>
#include <string_view>

#include "geometry/kernel.h"
#include "nucleotide/solution_files.h"
#include "runtime/files.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// The given solution file's name as read (30 characters) without the blanks
// that pad it.
std::string trimmed(const std::string& name) {
    // Only trailing blanks go; a leading or inner blank stays part of the name, and a name of
    // blanks alone becomes empty.
    const size_t end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// One parsed line. The pair, step, code and link of a counted line go to CURSUG, CURV2, CURBB and
// CNDLNK, those of a connection line to SOLSUG, SOLV2, SOLLIB and SOLLNK; aux and score2 stay zero
// for the latter.
struct SolutionLine {
    float score = 0.0f;
    int pair = 0, step = 0, code = 0, link = 0, aux = 0;
    float score2 = 0.0f;
    std::string tag;
    int repeat = 0;
};

// A counted line: 5X,F7.2,2X,I4,I3,I8,2X,2I5,F7.2,1X,A6,1X,I5. A connection
// line has no integer and real in columns 37-48.
SolutionLine read_solution_line(const std::string& text, const rt::FieldOrigin& where,
                                bool counted) {
    rt::FieldCursor c(text, where);
    SolutionLine l;
    c.X(5);
    l.score = c.F(7, 2);
    c.X(2);
    l.pair = c.I(4);
    l.step = c.I(3);
    l.code = c.I(8);
    c.X(2);
    l.link = c.I(5);
    if (counted) {
        l.aux = c.I(5);
        l.score2 = c.F(7, 2);
    } else {
        // Skips the 5 + 7 columns of aux and score2, so that the tag starts at column 50 in both
        // kinds of line.
        c.X(12);
    }
    c.X(1);
    l.tag = c.A(6);
    c.X(1);
    l.repeat = c.I(5);
    return l;
}

// A "repcon" line of a residue of base kind 3, noted under the residue after it.
void note_repeat_connection(ModellingState& s, int P, int n, int repeat) {
    auto& rl = s.rl;
    rl.RCNCNT(P) += 1;
    const int c = rl.RCNCNT(P);
    rl.RCNREP(P, c) = repeat;
    // A repeat number of zero or less still takes a slot, so RCNSOL(P, c) has a meaning only where
    // RCNREP(P, c) is positive.
    if (repeat > 0) rl.RCNSOL(P, c) = n;
}

// given_repeats sets pair_only at the strand's last step, where its own link test also compares
// the torsion pair alone.
bool same_conformer(const ModellingState& s, int r1, int n1, int r2, int n2, bool pair_only) {
    const auto& sol = s.sol;
    if (sol.SOLSUG(r1, n1) != sol.SOLSUG(r2, n2)) return false;
    return pair_only ||
           (sol.SOLV2(r1, n1) == sol.SOLV2(r2, n2) && sol.SOLLIB(r1, n1) == sol.SOLLIB(r2, n2));
}

// Given solutions that repeat their link open or continue repeat tracts.
void given_repeats(ModellingState& s, int P) {
    auto& sol = s.sol;
    auto& trk = s.trk;
    auto& rl = s.rl;
    const int FIRST = s.run.FIRST, LAST = s.run.LAST;
    const int r = P - 1, q = P - 2;
    const bool last = P == LAST + 1;
    const int st = rl.STRAND;
    const int t0 = trk.STRTRK(st);
    // Runs over every counted candidate, repeats included. Residue r is still in the candidate
    // arrays here, while q is already in the solution arrays.
    for (int n = 1; n <= sol.SOLCNT(r); ++n) {
        const int j = sol.CNDLNK(n);
        if (j < 1 || j > sol.SOLCNT(q)) continue;
        if (sol.CURSUG(n) != sol.SOLSUG(q, j)) continue;
        if (!last && (sol.CURV2(n) != sol.SOLV2(q, j) || sol.CURBB(n) != sol.SOLLIB(q, j)))
            continue;
        int found = 0;
        // This strand's tracts are numbered NTRACT + 1 to t0, and P - 3 lies in the strand only
        // from P = FIRST + 3 on.
        if (P > FIRST + 2 && t0 > rl.NTRACT) {
            for (int t = rl.NTRACT + 1; t <= t0; ++t) {
                if (trk.TRKLST(t) != q) continue;
                // A given residue (kind 3) holds its connection solutions and
                // those its tracts' 5' extensions gave it after its counted ones.
                const int K = rl.TRKSOL(P - 3, t);
                const int held = s.seq.BASKND(P - 3) == 3
                                     ? std::max(sol.SOLCNT(P - 3), rl.TOTSOL(P - 3))
                                     : sol.SOLCNT(P - 3);
                if (K < 1 || K > held) continue;
                // A tract is recognised by the conformer it holds at P - 3, not by whether j is
                // its solution at q. The loop runs on, so the highest matching t wins.
                if (same_conformer(s, P - 3, K, q, j, last)) found = t;
            }
        }
        if (found > 0) {
            // Once TRKLST is r, later candidates pass this tract over; a second one with the same
            // conformer needs another matching tract or, before the last step, opens its own.
            trk.TRKLST(found) = r;
            rl.TRKSOL(r, found) = n;
        } else if (!last) {
            // A new tract spans two residues at once: with P = 7 it gets TRKFST 5 and TRKLST 6,
            // with solution j at 5 and n at 6.
            trk.STRTRK(st) += 1;
            const int t = trk.STRTRK(st);
            trk.TRKFST(t) = q;
            rl.TRKSOL(q, t) = j;
            trk.TRKLST(t) = r;
            rl.TRKSOL(r, t) = n;
            rl.TRKOPN(t) = 0;
        }
    }
}

}  // namespace

std::string sugar_file_name(const ModellingState& s, int r) {
    std::string name = "solsg";
    const int n = nucleotide::output_number(s);
    if (n != 0) name += geometry::NUMSTR(n);
    name += geometry::NUMSTR(r);
    return name + ".dat";
}

void write_sugar_file(ModellingState& s, int P) {
    const auto& b = s.bb;
    const auto& rl = s.rl;
    auto& sol = s.sol;
    const int r = P - 1;
    rt::OutputFile file(nucleotide::LUSOL, sugar_file_name(s, r));
    file.record("\"Base\",I4,\": Sugar solutions\",I5,F7.2,2F6.1,F5.1",
                {r, s.run.NSOLS, b.TOLSUG(3), b.TOLSUG(4), b.TOLSUG(5), b.CLD});
    if (P < s.run.LAST + 1) {
        const bool strand_start = P == s.run.FIRST + 1;
        std::string text;
        for (int k = 1; k <= b.N56; ++k) {
            for (int a = 1; a <= b.N7; ++a) {
                // Reset on the first pair, ahead of the empty-cell test, so that a step whose
                // first cell is empty also starts from zero.
                if (k == 1) s.rl.STPCNT(a) = 0;
                const int m1 = sol.SGMAP1(k, a);
                if (m1 <= 0) continue;
                s.rl.STPCNT(a) += 1;
                s.rl.SGPAIR(s.rl.STPCNT(a), a) = k;
                // The 5'-end search puts at most one sugar in a cell, so one line holds it with
                // its score; later cells need a range line and score lines.
                if (strand_start) {
                    file.line(rt::fmt_I(m1, 5) + rt::fmt_I(k, 5) + rt::fmt_I(a, 5) +
                              rt::fmt_F(rl.SGSCR(m1), 7, 2));
                    continue;
                }
                const int m2 = sol.SGMAP2(k, a);
                file.line(rt::fmt_I(m1, 5) + " -" + rt::fmt_I(m2, 4) + "  " + rt::fmt_I(k, 5) +
                          rt::fmt_I(a, 5));
                text.clear();
                for (int m = m1; m <= m2; ++m) {
                    text += rt::fmt_F(rl.SGSCR(m), 6, 2);
                    // Breaks after each 100 scores and at the cell's end: 250 entries give lines
                    // of 100, 100 and 50, and exactly 100 give one line with no empty one after
                    // it.
                    if ((m - m1 + 1) % 100 == 0 || m == m2) {
                        file.line(text);
                        text.clear();
                    }
                }
            }
        }
    } else {
        // The last step's sugars already stand in SOLSUG and SOLSCR, so the maps are not walked
        // and STPCNT and SGPAIR keep their values.
        for (int n = 1; n <= s.run.NSOLS; ++n)
            file.line(rt::fmt_I(n, 5) + rt::fmt_I(sol.SOLSUG(r, n), 5) + rt::fmt_X(5) +
                      rt::fmt_F(sol.SOLSCR(r, n), 7, 2));
    }
    file.close();
}

bool given_solutions(ModellingState& s, JobFiles& job, int P) {
    auto& b = s.bb;
    auto& sol = s.sol;
    auto& rl = s.rl;
    const int r = P - 1;
    job.list("\"Base\",I4,\":  Sugar solutions:\",I9,F8.2,2F6.1,F5.1",
             {r, s.run.NSOLS, b.TOLSUG(3), b.TOLSUG(4), b.TOLSUG(5), b.CLD});
    const int kind = s.seq.BASKND(r);
    // Other kinds leave before job.line() is called, so no file name is asked of the job for them.
    if (kind != 2 && kind != 3) return false;
    rl.GIVSOL(r) = 1;
    const std::string name30 = rt::fmt_A(job.line(), 30);
    rt::InputFile file(nucleotide::LUSOL, trimmed(name30));
    {
        rt::FieldCursor head(file.next_line(), file.origin());
        head.X(30);
        sol.SOLCNT(r) = head.I(6);
    }
    rl.NRPGIV = 0;
    rl.RCNCNT(P) = 0;
    const int counted = sol.SOLCNT(r);
    for (int n = 1; n <= counted; ++n) {
        // Checked before the entry is stored, so a count above kMaxCandidates is caught at the
        // first entry without room.
        if (n > nucleotide::kMaxCandidates) rt::bounds_error();
        const SolutionLine l = read_solution_line(file.next_line(), file.origin(), true);
        sol.CNDSCR(n) = l.score;
        sol.CURSUG(n) = l.pair;
        sol.CURV2(n) = l.step;
        sol.CURBB(n) = l.code;
        sol.CNDLNK(n) = l.link;
        sol.CNDAUX(n) = l.aux;
        sol.CNDSC2(n) = l.score2;
        if (l.tag == "repeat") rl.NRPGIV += 1;
        if (l.tag == "repcon" && kind == 3) note_repeat_connection(s, P, n, l.repeat);
    }
    job.list("\"Base\",I4,\":  Backbone solutions:\",I6,2X,\"from \",A30",
             {r, counted - rl.NRPGIV, name30});
    if (rl.NRPGIV > 0) job.list("11X,\"Repeat solutions:\",2X,I6", {rl.NRPGIV});
    if (kind == 2) job.list(" ");
    // The strand's first residue has no residue before it to repeat.
    if (P > s.run.FIRST + 1) given_repeats(s, P);
    const bool last = P == s.run.LAST + 1;
    if (last) {
        // No later step turns the candidates of the strand's last residue into
        // solutions: the given ones are its solutions at once.
        for (int n = 1; n <= counted; ++n) {
            sol.SOLSCR(r, n) = sol.CNDSCR(n);
            sol.SOLLNK(r, n) = sol.CNDLNK(n);
            sol.SOLSUG(r, n) = sol.CURSUG(n);
            sol.SOLV2(r, n) = sol.CURV2(n);
            sol.SOLLIB(r, n) = sol.CURBB(n);
        }
    }
    if (kind == 3) {
        int c0 = 0;
        std::string text;
        while (file.try_next_line(text)) {
            // Connection solutions are numbered on from the counted ones: after 40 counted lines
            // the first is 41.
            const int n = counted + c0 + 1;
            const SolutionLine l = read_solution_line(text, file.origin(), false);
            sol.SOLSCR(r, n) = l.score;
            sol.SOLSUG(r, n) = l.pair;
            sol.SOLV2(r, n) = l.step;
            sol.SOLLIB(r, n) = l.code;
            sol.SOLLNK(r, n) = l.link;
            if (l.tag == "repcon") note_repeat_connection(s, P, n, l.repeat);
            ++c0;
        }
        if (c0 > 0) job.list("11X,\"Connection solutions:\",I4", {c0});
        rl.TOTSOL(r) = counted + c0;
        job.list(" ");
    }
    file.close();
    // sugar_search calls ADJESG and searches again only while RLXSG is 1, so a given residue
    // leaves that open to the step after it.
    rl.RLXSG = 1;
    // Lowered only after given_repeats has used the full count. With 40 counted lines, 4 of them
    // tagged "repeat", and 3 connection lines, SOLCNT becomes 36 while TOTSOL is 43; on the last
    // step SOLCNT stays 40.
    if (!last) sol.SOLCNT(r) = counted - rl.NRPGIV;
    return true;
}

}  // namespace modelling
