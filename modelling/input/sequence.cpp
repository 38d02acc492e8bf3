#include "modelling/input/sequence.h"

#include "nucleotide/sequence_pass.h"

namespace modelling {

using nucleotide::ModellingState;

void lay_out_residue(ModellingState& s, int i) {
    auto& a = s.atoms;
    if (i > 1) a.RESFST(i) = a.RESLST(i - 1) + 1;
    nucleotide::ATMTOT(s, i, s.run.FLPDB, a.NATOMSEQ);
    a.RESLST(i) = a.NATOMSEQ;
    const int first = a.RESFST(i), last = a.RESLST(i);
    a.ATMRES.check_range(first, last);
    for (int k = first; k <= last; ++k) a.ATMRES.raw()[k - 1] = i;
}

namespace {

// A mistake in the sequence block or the pairing table: the input conversion
// error on "data.in".
[[noreturn]] void sequence_error(JobFiles& job) {
    job.data().conversion_error();
}

}  // namespace

void read_sequence_block(ModellingState& s, JobFiles& job) {
    auto& a = s.atoms;
    auto& q = s.seq;
    // Searched backbones need the atoms of every base: a letter that no base
    // builder knows would leave its residue without atoms.
    const bool every_letter_built = s.run.FLPDB == 0 && s.run.FLBB == 1;
    int p = 0;  // sequence position counter
    for (int st = 1; st <= a.NSTRND; ++st) {
        a.STRLEN(st) = 0;
        for (;;) {
            const std::string line = rt::fmt_A(job.line(), 76);
            job.list(line);
            for (int i = 1; i <= 76; ++i)
                q.SEQLET(p + i) = nucleotide::Text1(line.substr(i - 1, 1));
            bool continued = false;
            bool ended = false;
            for (int i = p + 1; i <= p + 76; ++i) {
                const char c = q.SEQLET(i)[0];
                if (c == ' ' || c == '*') {
                    a.STRLEN(st) += i - p - 1;
                    p = i - 1;
                    if (c == '*') continued = true;
                    ended = true;
                    break;
                }
                const int before = a.NATOMSEQ;
                lay_out_residue(s, i);
                if (every_letter_built && a.NATOMSEQ == before) sequence_error(job);
            }
            if (continued) continue;
            // A line holds at most 75 letters, then a blank or the "*" that
            // continues the strand on the next line: letters in all 76 columns
            // would run on past what is read of the line.
            if (!ended) sequence_error(job);
            break;
        }
    }
    a.NRES = p;
    if (s.run.FLWIN >= 1)
        for (int r = 1; r <= a.NRES; ++r) q.SAVSEQ(r) = q.SEQLET(r);
}

namespace {

// Every base of every pair must be a residue of the sequence: a count line that
// asks for more pairs than the strands hold (a strand too short, a letter
// missing) names positions past the last residue.
void check_pairs_name_residues(const ModellingState& s, JobFiles& job) {
    const auto& pp = s.pp;
    const int rows = s.run.FLPAIR == 1 ? 4 : 2;
    for (int j = 1; j <= pp.NBP; ++j)
        for (int r = 1; r <= rows; ++r)
            if (pp.PAIRTB(j, r) > s.atoms.NRES) sequence_error(job);
}

}  // namespace

void read_pairing(ModellingState& s, JobFiles& job) {
    auto& pp = s.pp;
    std::vector<rt::Value> c = job.read("3I4");
    pp.NBP = std::get<int>(c[0]);
    pp.NSTRUC = std::get<int>(c[1]);
    pp.NLIG = std::get<int>(c[2]);

    s.bld.NGRP = 1;
    for (int g = 1; g <= 100; ++g)
        if (25 * g < pp.NBP && pp.NBP <= 25 * g + 25) s.bld.NGRP = g + 1;

    if (s.run.FLPAIR == 2) {
        s.bld.ROWS = 2;
        for (int j = 1; j <= pp.NBP; ++j) {
            pp.PAIRTB(j, 1) = j;
            pp.PAIRTB(j, 2) = 2 * pp.NBP - j + 1;
        }
        check_pairs_name_residues(s, job);
        return;
    }
    s.bld.ROWS = s.run.FLPAIR == 1 ? 4 : 2;
    for (int g = 1; g <= s.bld.NGRP; ++g)
        for (int r = 1; r <= s.bld.ROWS; ++r) {
            std::vector<rt::Value> v = job.read("25I3");
            for (int i = 1; i <= 25; ++i) pp.PAIRTB(25 * g - 25 + i, r) = std::get<int>(v[i - 1]);
        }
    check_pairs_name_residues(s, job);
}

}  // namespace modelling
