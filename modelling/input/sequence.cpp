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

void read_sequence_block(ModellingState& s, JobFiles& job) {
    auto& a = s.atoms;
    auto& q = s.seq;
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
                lay_out_residue(s, i);
            }
            if (continued) continue;
            if (!ended) {
                // A line of 76 letters has no terminator: its letters are counted
                // and the strand ends with them, so that the next strand does not
                // overwrite residues already laid out.
                a.STRLEN(st) += 76;
                p += 76;
            }
            break;
        }
    }
    a.NRES = p;
    if (s.run.FLWIN >= 1)
        for (int r = 1; r <= a.NRES; ++r) q.SAVSEQ(r) = q.SEQLET(r);
}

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
        return;
    }
    s.bld.ROWS = s.run.FLPAIR == 1 ? 4 : 2;
    for (int g = 1; g <= s.bld.NGRP; ++g)
        for (int r = 1; r <= s.bld.ROWS; ++r) {
            std::vector<rt::Value> v = job.read("25I3");
            for (int i = 1; i <= 25; ++i) pp.PAIRTB(25 * g - 25 + i, r) = std::get<int>(v[i - 1]);
        }
}

}  // namespace modelling
