/*
 * Fills the pair tables from the per-pair blocks of the job input, pair 1 first. A lone
 * structure's block holds the values themselves; a series' block holds variation flags, an
 * axis-change table when FLAXIS is 2, then ramp data. Input is consumed record by record, so an
 * added or dropped read shifts everything after it. NBP, NSTRUC and PAIRTB must be set beforehand.
 */
#include "modelling/input/pair_params.h"

#include <cstdlib>

#include "nucleotide/ramps.h"

namespace modelling {

using nucleotide::ModellingState;

// Splits the flat index into three blocks of six: k = 9 gives PRMBS1(J, 3). The result refers into
// the table, so callers can write through it; k outside 1..18 ends in the bounds error.
float& pair_parameter(ModellingState& s, int J, int k) {
    if (k >= 1 && k <= 6) return s.pp.PRMSTP(J, k);
    if (k >= 7 && k <= 12) return s.pp.PRMBS1(J, k - 6);
    if (k >= 13 && k <= 18) return s.pp.PRMBS2(J, k - 12);
    rt::bounds_error();
}

namespace {

float real(const rt::Value& v) {
    return std::get<float>(v);
}
int integer(const rt::Value& v) {
    return std::get<int>(v);
}

void read_single(ModellingState& s, JobFiles& job, int J) {
    auto& pp = s.pp;
    job.line();  // label line
    if (s.run.FLPREC == 0 || s.run.FLPREC == 1) {
        const char* six = s.run.FLPREC == 0 ? "6F7.2" : "6F12.7";
        std::vector<rt::Value> v = job.read(std::string(six) + ",2I2");
        for (int k = 1; k <= 6; ++k) pp.PRMSTP(J, k) = real(v[k - 1]);
        pp.PAXMOD(J) = integer(v[6]);
        pp.PAXCHG(J) = integer(v[7]);
        v = job.read(six);
        for (int k = 1; k <= 6; ++k) pp.PRMBS1(J, k) = real(v[k - 1]);
        v = job.read(six);
        for (int k = 1; k <= 6; ++k) pp.PRMBS2(J, k) = real(v[k - 1]);
    }
    if (pp.PAXCHG(J) == 1) {
        // The leading slash passes over one line before the values.
        std::vector<rt::Value> v = job.read("/,6F7.2,I4");
        for (int k = 1; k <= 6; ++k) pp.PAXVEC(J, k) = real(v[k - 1]);
        pp.PAXUNI(J) = integer(v[6]);
    }
    if (pp.PAIRTB(J, 3) > 0) {
        std::vector<rt::Value> v = job.read("3X,3I2,F5.2,2F7.2");
        for (int k = 1; k <= 3; ++k) pp.TRPINT(J, k) = integer(v[k - 1]);
        for (int k = 1; k <= 3; ++k) pp.TRPREA(J, k) = real(v[k + 2]);
    }
}

void read_series(ModellingState& s, JobFiles& job, int J) {
    auto& pp = s.pp;
    std::vector<rt::Value> v = job.read("18I1");
    for (int k = 1; k <= 18; ++k) pp.PRMVAR(J, k) = integer(v[k - 1]);
    if (s.run.FLAXIS == 2) read_axis_change_table(s, job, J);
    int k = 1;
    for (int n = 1; n <= 18; ++n) {
        // Nothing in this body but the INPDAT call can move k on; n merely counts eighteen calls.
        nucleotide::Ramp& r = pp.ramp(k);
        nucleotide::INPDAT(s, job.data(), J, r.RMPSTA, r.RMPNXT, r.RMPEND, r.RMPSTP, pp.RMPIDX,
                           pp.NSTRUC, k, pp.PRMVAR);
    }
}

}  // namespace

void read_axis_change_table(ModellingState& s, JobFiles& job, int J) {
    auto& pp = s.pp;
    int iax[21] = {0};  // entries 1..20; 17..20 stay 0
    char cax[21] = {0};
    std::vector<rt::Value> v = job.read("16(I4,A1)");
    for (int k = 1; k <= 16; ++k) {
        iax[k] = integer(v[2 * k - 2]);
        cax[k] = std::get<std::string>(v[2 * k - 1])[0];
    }
    bool done = false;
    int naxis = 0;
    // A reference into the state, so an entry with neither letter keeps the mode of the entry
    // before, even across pairs.
    int& mode = s.bld.AXMODE_LETTER;
    for (int k = 1; k <= 15; ++k) {
        if (done) continue;
        bool new_axis = false;
        if (iax[k] < 0) {
            ++naxis;
            // The axis opened here belongs to row J - 1; its place is checked
            // before the axis line is read.
            pp.AXV1(J - 1, naxis);
            std::vector<rt::Value> a = job.read("4F7.2");
            pp.AXV1(J - 1, naxis) = real(a[0]);
            pp.AXV2(J - 1, naxis) = real(a[1]);
            pp.AXV3(J - 1, naxis) = real(a[2]);
            pp.AXV4(J - 1, naxis) = real(a[3]);
            new_axis = true;
            iax[k] = std::abs(iax[k]);
        }
        // An entry covers the structures up to the next entry's start. With NSTRUC 20 and entries
        // 1 l, -11 g, 0, structures 1..10 get mode 0; -11 then opens axis 1 and, the zero having
        // become 21, structures 11..20 get mode 1.
        if (iax[k + 1] == 0) {
            iax[k + 1] = pp.NSTRUC + 1;
            done = true;
        }
        if (cax[k] == 'l' || cax[k] == 'L') mode = 0;
        if (cax[k] == 'g' || cax[k] == 'G') mode = 1;
        // The next start may still carry its minus sign, which is dropped only on its own pass.
        const int last = std::abs(iax[k + 1]) - 1;
        for (int i = iax[k]; i <= last; ++i) {
            pp.AXMODE(J, i) = mode;
            if (new_axis) pp.AXNO(J - 1, i) = naxis;
        }
    }
    // Summary: pair number, two blanks, one digit per structure; a series of more
    // than 500 structures continues on further lines of the same layout.
    if (J == 1) job.list("axis change summary:");
    int i = 1;
    do {
        std::string line = rt::fmt_I(J, 3) + rt::fmt_X(2);
        for (int n = 0; n < 500 && i <= pp.NSTRUC; ++n, ++i) line += rt::fmt_I(pp.AXMODE(J, i), 1);
        job.list(line);
    } while (i <= pp.NSTRUC);
}

void read_pair_parameters(ModellingState& s, JobFiles& job) {
    const int nbp = s.pp.NBP;
    for (int J = 1; J <= nbp; ++J) {
        // Cleared first because read_single sets it only when PAXCHG is 1.
        s.pp.PAXUNI(J) = 0;
        if (s.pp.NSTRUC == 1)
            read_single(s, job, J);
        else
            read_series(s, job, J);
    }
}

}  // namespace modelling
