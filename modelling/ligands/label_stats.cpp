/*
 * Turns the accepted label orientations of a model into distance statistics between residues. The
 * main routine walks over every two labels on different residues, adds each distance and its
 * square to running sums kept in the shared state per residue pair, and then lists averages and
 * standard deviations. It reads the orientation flags and label points that the rotational fit
 * leaves behind, so it must run after the ligands are attached. With several input files the
 * results are also kept per file and in overall sums, which are listed once the last file is
 * reached.
 */
#include "modelling/ligands/label_stats.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "geometry/kernel.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

// Average and standard deviation of n values with sum S and sum of squares Q,
// in double precision. One value has no spread (0.0), and a difference that
// rounding leaves just below zero counts as none.
void statistics(double S, double Q, int n, double& avg, double& dev) {
    // The count must not be zero; both callers test it first.
    const double fn = static_cast<double>(n);
    avg = S / fn;
    if (n < 2) {
        dev = 0.0;
        return;
    }
    // The sums give the sample variance without a second pass over the values. For 1, 2 and 3, S =
    // 6, Q = 14 and n = 3, so (14 - 12) / 2 = 1 and the deviation is 1.
    const double var = (Q - S * S / fn) / (fn - 1.0);
    dev = var > 0.0 ? std::sqrt(var) : 0.0;
}

// DISTIJ takes the coordinates in pairs, x with x, y with y, z with z, and returns the distance
// through its last argument.
float label_distance(const nucleotide::Table3<float>& t, int c1, int i, int c2, int j) {
    float d;
    geometry::DISTIJ(t(c1, i, 1), t(c2, j, 1), t(c1, i, 2), t(c2, j, 2), t(c1, i, 3), t(c2, j, 3),
                     d);
    return d;
}

// Registers residue pair (r1, r2) in the sorted list; a new pair starts from zero sums.
void register_pair(ModellingState& s, int r1, int r2) {
    auto& g = s.lig;
    // Without an earlier place the pair goes to the end. With (3,7) and (5,9) listed, (3,9) passes
    // the first entry, stops at the second because 3 < 5, and is put between them.
    int at = g.NPAIRS + 1;
    for (int k = 1; k <= g.NPAIRS; ++k) {
        // A known pair keeps its sums, so that further labels on the same two residues add to one
        // statistic.
        if (g.PAIRR1(k) == r1 && g.PAIRR2(k) == r2) return;
        if (r1 < g.PAIRR1(k) || (r1 == g.PAIRR1(k) && r2 < g.PAIRR2(k))) {
            at = k;
            break;
        }
    }
    // The sums are indexed by the residue numbers themselves, not by list position, so shifting
    // the list below leaves them in place.
    g.STATN(r1, r2) = 0;
    for (int k = 1; k <= 3; ++k) g.STATS(r1, r2, k) = g.STATQ(r1, r2, k) = 0.0;
    // Shifting from the tail downwards keeps an entry from being overwritten before it is copied.
    for (int k = g.NPAIRS; k >= at; --k) {
        g.PAIRR1(k + 1) = g.PAIRR1(k);
        g.PAIRR2(k + 1) = g.PAIRR2(k);
    }
    g.PAIRR1(at) = r1;
    g.PAIRR2(at) = r2;
    g.NPAIRS += 1;
}

void orientation_pair_line(ModellingState& s, JobFiles& job, std::string& t, int c1, int i, int c2,
                           int j, const float d[3]) {
    const auto& g = s.lig;
    t.assign(rt::fmt_I(c1, 3));
    t += rt::fmt_I(i, 3);
    t += " (";
    t += rt::fmt_I(g.LABRES(c1), 3);
    t += ") - ";
    t += rt::fmt_I(c2, 3);
    t += rt::fmt_I(j, 3);
    t += " (";
    t += rt::fmt_I(g.LABRES(c2), 3);
    t += ") ";
    for (int k = 0; k < 3; ++k) t += rt::fmt_F(d[k], 7, 1);
    const int f1 = g.LABFLG(c1, i), f2 = g.LABFLG(c2, j);
    // Flag 1 adds no column. A negative flag holds a variant count, printed without its sign; when
    // only the second label has one, four blanks keep it in its own column. Flags 1 and -12 give
    // four blanks and then 12.
    if (f1 != 1) t += rt::fmt_I(std::abs(f1), 4);
    if (f1 == 1 && f2 != 1) t += rt::fmt_X(4);
    if (f2 != 1) t += rt::fmt_I(std::abs(f2), 4);
    job.list(t);
}

std::string six_values(const double avg[3], const double dev[3], int gap) {
    std::string t;
    for (int k = 0; k < 3; ++k) t += rt::fmt_F(avg[k], 7, 1);
    t += rt::fmt_X(gap);
    for (int k = 0; k < 3; ++k) t += rt::fmt_F(dev[k], 7, 1);
    return t;
}

// The summary of all input files, written at the last one.
void file_summary(ModellingState& s, JobFiles& job) {
    auto& g = s.lig;
    // The overall values come from the pooled sums of all distances, not from the averages of the
    // files, so a file with more distances weighs more.
    if (g.OVRCNT > 0)
        for (int k = 1; k <= 3; ++k) {
            double avg, dev;
            statistics(g.OVRSUM(k), g.OVRSQ(k), g.OVRCNT, avg, dev);
            g.OVRAVG(k) = avg;
            g.OVRDEV(k) = dev;
        }
    job.list("");
    job.list("summary of data");
    job.list(rt::fmt_X(8) + "averages" + rt::fmt_X(14) + "standard dev." + rt::fmt_X(8) + "total");
    job.list(rt::fmt_X(4) + "NN     OO     NO" + rt::fmt_X(8) + "NN     OO     NO" + rt::fmt_X(5) +
             "distances" + rt::fmt_X(5) + "structure");
    for (int i = 1; i <= s.run.NPDB; ++i) {
        const double avg[3] = {g.FILAVG(i, 1), g.FILAVG(i, 2), g.FILAVG(i, 3)};
        const double dev[3] = {g.FILDEV(i, 1), g.FILDEV(i, 2), g.FILDEV(i, 3)};
        job.list(six_values(avg, dev, 2) + rt::fmt_X(6) + rt::fmt_I(g.FILCNT(i), 5) + rt::fmt_X(5) +
                 rt::fmt_A(s.run.PDBLST(i).str(), 20));
    }
    const double avg[3] = {g.OVRAVG(1), g.OVRAVG(2), g.OVRAVG(3)};
    const double dev[3] = {g.OVRDEV(1), g.OVRDEV(2), g.OVRDEV(3)};
    job.list("");
    job.list(six_values(avg, dev, 2) + rt::fmt_X(6) + rt::fmt_I(g.OVRCNT, 5) + rt::fmt_X(5) +
             "overall");
}

}  // namespace

void label_statistics(ModellingState& s, JobFiles& job) {
    auto& g = s.lig;
    if (g.NLABEL <= 0) return;
    // The table flag is taken from the last ligand line alone.
    const bool table = g.LTABLE(s.mol.NLIGND) == 1;
    if (table) {
        job.list("");
        job.list("nitroxide - nitroxide distances(A)");
        job.list("  nox (base) -   nox (base)" + rt::fmt_X(5) + "N-N    O-O  mNO-mNO");
    }
    // The list is rebuilt for each model; register_pair clears the sums of a pair when it enters
    // the list.
    g.NPAIRS = 0;
    std::string t;
    for (int c1 = 1; c1 < g.NLABEL; ++c1) {
        // Starting at c1 + 1 takes each two labels once and never a label with itself.
        for (int c2 = c1 + 1; c2 <= g.NLABEL; ++c2) {
            int r1 = g.LABRES(c1), r2 = g.LABRES(c2);
            if (r1 == r2) continue;
            // Ordering the residues lets labels on 9 and 4 share the entry (4,9) with labels on 4
            // and 9. The labels c1 and c2 keep their order for the table.
            if (r1 > r2) std::swap(r1, r2);
            // Registration comes before the flags are looked at, so a pair whose orientations were
            // all rejected still appears, with count zero.
            register_pair(s, r1, r2);
            const int n1 = g.LABNOR(c1), n2 = g.LABNOR(c2);
            for (int i = 1; i <= n1; ++i) {
                // Zero marks a rejected orientation; negative flags, from a refined fit, count
                // like flag 1.
                if (g.LABFLG(c1, i) == 0) continue;
                for (int j = 1; j <= n2; ++j) {
                    if (g.LABFLG(c2, j) == 0) continue;
                    const float d[3] = {label_distance(g.LABN1, c1, i, c2, j),
                                        label_distance(g.LABO1, c1, i, c2, j),
                                        label_distance(g.LABMID, c1, i, c2, j)};
                    if (table) orientation_pair_line(s, job, t, c1, i, c2, j, d);
                    g.STATN(r1, r2) += 1;
                    for (int k = 1; k <= 3; ++k) {
                        // The value is widened before squaring, so that the sums are formed in
                        // double precision.
                        const double x = d[k - 1];
                        g.STATS(r1, r2, k) += x;
                        g.STATQ(r1, r2, k) += x * x;
                    }
                }
            }
        }
    }
    const bool several = g.NPAIRS > 1;
    const bool summary = s.run.NPDB > 1;
    for (int p = 1; p <= g.NPAIRS; ++p) {
        const int r1 = g.PAIRR1(p), r2 = g.PAIRR2(p);
        const int n = g.STATN(r1, r2);
        // These zeros stand when the pair has no distance, and go into the file's entry as they
        // are.
        double avg[3] = {0.0, 0.0, 0.0}, dev[3] = {0.0, 0.0, 0.0};
        if (n == 0) {
            if (several) {
                job.list(rt::fmt_I(r1, 5) + rt::fmt_X(2) + rt::fmt_I(r2, 5) + rt::fmt_X(8) +
                         "no nitroxide - nitroxide distances");
            } else {
                job.list("");
                job.list("no nitroxide - nitroxide distances");
            }
        } else {
            for (int k = 1; k <= 3; ++k)
                statistics(g.STATS(r1, r2, k), g.STATQ(r1, r2, k), n, avg[k - 1], dev[k - 1]);
            if (several) {
                if (p == 1) {
                    job.list("");
                    job.list(
                        "  nuc1 - nuc2    dN-N   dO-O  dNO-NO    SDN-N  SDO-O  SDNO-NO   Tot d");
                }
                job.list(rt::fmt_I(r1, 5) + rt::fmt_X(2) + rt::fmt_I(r2, 5) + rt::fmt_X(2) +
                         six_values(avg, dev, 2) + rt::fmt_X(5) + rt::fmt_I(n, 5));
            } else {
                std::string a = rt::fmt_X(8) + "average distance   =";
                std::string d = rt::fmt_X(8) + "standard deviation =";
                for (int k = 0; k < 3; ++k) {
                    a += rt::fmt_F(avg[k], 7, 1);
                    d += rt::fmt_F(dev[k], 7, 1);
                }
                job.list("");
                job.list(rt::fmt_X(31) + "dN-N   dO-O  dNO-NO    (dist pairs)");
                job.list(a);
                job.list(d + rt::fmt_X(5) + "(" + rt::fmt_I(n, 7) + ")");
            }
        }
        if (summary) {
            const int f = s.run.IPDB;
            for (int k = 1; k <= 3; ++k) {
                g.FILAVG(f, k) = avg[k - 1];
                g.FILDEV(f, k) = dev[k - 1];
                // Raw sums are carried over, since averages and deviations of files could not be
                // combined without their counts.
                g.OVRSUM(k) += g.STATS(r1, r2, k);
                g.OVRSQ(k) += g.STATQ(r1, r2, k);
            }
            g.FILCNT(f) = n;
            g.OVRCNT += n;
            if (f == s.run.NPDB) file_summary(s, job);
        }
    }
}

}  // namespace modelling
