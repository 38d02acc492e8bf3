#include "modelling/ligands/conformer_search.h"

#include <string>

#include "geometry/kernel.h"
#include "modelling/ligand_files.h"
#include "nucleotide/contacts.h"
#include "nucleotide/molecules.h"

namespace modelling {

using nucleotide::ModellingState;

namespace {

constexpr int kVariables = nucleotide::kMaxConformerVariables;

// Verdicts of one conformation.
enum Verdict : int { kNoTarget = -1, kFree = 0, kInternal = 1, kModel = 2, kMolecule = 3 };

// The scan of one ligand line: its counts and the state of the conformation at hand.
struct Scan {
    Scan(ModellingState& state, JobFiles& files, int line) : s(state), job(files), l(line) {}
    ModellingState& s;
    JobFiles& job;
    int l;
    int ntarg = 0;  // target lines
    int nkeep = 0;  // kept-atom lines
    int ncont = 0;  // contact lines
    long long NTRIED = 0;
    int NACCPT = 0;
    int NBOND = 0;
    int values[kVariables] = {};
    std::string text;  // the listing line, reused
};

float distance_to(const geometry::Frame& f, int p, float x, float y, float z) {
    float d;
    geometry::DISTIJ(f.xyz(p, 1), x, f.xyz(p, 2), y, f.xyz(p, 3), z, d);
    return d;
}

bool is_hydrogen(const nucleotide::Text4& name) {
    return name[1] == 'H';
}

// Whether two atoms of the ligand itself, hydrogens apart, stand closer than 1 A.
bool internal_clash(const ModellingState& s) {
    const auto& f = s.frame;
    const auto& m = s.mol;
    const int nat = s.bld.NAT;
    for (int i = 1; i <= nat; ++i) {
        if (is_hydrogen(m.LIGNAM(i))) continue;
        for (int j = i + 1; j <= nat; ++j) {
            if (is_hydrogen(m.LIGNAM(j))) continue;
            if (distance_to(f, i + 6, f.xyz(j + 6, 1), f.xyz(j + 6, 2), f.xyz(j + 6, 3)) < 1.0f)
                return true;
        }
    }
    return false;
}

// Whether a ligand atom, hydrogens apart, stands closer than 1 A to an atom of
// the added molecules' copy.
bool molecule_clash(const ModellingState& s) {
    const auto& f = s.frame;
    const auto& g = s.lig;
    const int nat = s.bld.NAT;
    for (int i = 1; i <= nat; ++i) {
        if (is_hydrogen(s.mol.LIGNAM(i))) continue;
        for (int k = 1; k <= g.NMCP; ++k)
            if (distance_to(f, i + 6, g.MCPXYZ(k, 1), g.MCPXYZ(k, 2), g.MCPXYZ(k, 3)) < 1.0f)
                return true;
    }
    return false;
}

// The last target contact the scan of the model found: target line, distance
// and residue.
struct TargetContact {
    bool found = false;
    int line = 0, residue = 0;
    float distance = 0.0f;
};

// The ligand against the model: kModel when an atom stands closer than 1 A to
// a model atom (the scan stops after the ligand atom that clashed), and every
// target contact met on the way.
int model_scan(const Scan& sc, TargetContact& contact) {
    const ModellingState& s = sc.s;
    const auto& f = s.frame;
    const auto& a = s.atoms;
    const auto& g = s.lig;
    const int nat = s.bld.NAT;
    int flag = kFree;
    for (int i = 1; i <= nat && flag == kFree; ++i) {
        for (int k = 1; k <= a.NATOM; ++k) {
            const float d = distance_to(f, i + 6, a.STRXYZ(k, 1), a.STRXYZ(k, 2), a.STRXYZ(k, 3));
            if (d < 1.0f) flag = kModel;
            for (int t = 1; t <= sc.ntarg; ++t) {
                if (!(d < g.TGTDST(t)) || g.TGTATM(t) != i + 3) continue;
                for (int c = 1; c <= sc.ncont; ++c) {
                    if (!(g.CTNAM(c) == a.STRNAM(k))) continue;
                    bool listed = g.CTRES(c, 1) <= 0;
                    for (int r = 1; r <= 10 && !listed; ++r) listed = a.ATMRES(k) == g.CTRES(c, r);
                    if (listed) contact = {true, t, a.ATMRES(k), d};
                }
            }
        }
    }
    return flag;
}

// Contact energy against the model; the first ligand atom, bonded to the
// model, is left out.
float contact_energy(ModellingState& s) {
    const auto& f = s.frame;
    const auto& a = s.atoms;
    float E = 0.0f;
    for (int i = 2; i <= s.bld.NAT; ++i)
        for (int k = 1; k <= a.NATOM; ++k) {
            const float d = distance_to(f, i + 6, a.STRXYZ(k, 1), a.STRXYZ(k, 2), a.STRXYZ(k, 3));
            nucleotide::CLCVDW(s, d, i, k, E);
        }
    return E;
}

// The conformation's listing line (counted as accepted when free), then with
// target lines its contact line; a free conformation without a target
// contact becomes kNoTarget.
int list_conformation(Scan& sc, int flag, float E, const TargetContact& contact) {
    std::string& t = sc.text;
    t.assign(rt::fmt_I(sc.NTRIED, 10));
    for (int v = 0; v < kVariables; ++v) t += rt::fmt_I(sc.values[v], 4);
    switch (flag) {
        case kFree:
            sc.NACCPT += 1;
            t += " ligand";
            t += rt::fmt_I(sc.NACCPT, 6);
            t += rt::fmt_F(E, 8, 1);
            break;
        case kInternal:
            t += " internal clash";
            break;
        case kModel:
            t += " clash with DNA";
            break;
        default:
            t += " clash with mol";
            break;
    }
    sc.job.list(t);
    if (sc.ntarg <= 0) return flag;
    if (!contact.found) return kNoTarget;
    t.assign("ligand-DNA bond");
    t += rt::fmt_I(contact.line, 8);
    t += rt::fmt_F(contact.distance, 7, 2);
    t += rt::fmt_I(contact.residue, 4);
    if (flag == kFree) {
        sc.NBOND += 1;
        t += " target ligand ";
        t += rt::fmt_I(sc.NBOND, 4);
    }
    sc.job.list(t);
    return flag;
}

// An accepted conformation's atoms behind the added molecules, and the
// position of its kept atom.
void keep_conformer(Scan& sc) {
    ModellingState& s = sc.s;
    const auto& f = s.frame;
    auto& m = s.mol;
    auto& g = s.lig;
    const int keep = sc.nkeep > 0 ? g.KEEPAT(1) : 0;
    // The residue number is the accepted count of the listing, which may leave
    // gaps; the entry follows the molecule stored last, without a gap.
    const int entry = next_ligand_entry(s);
    int kept = 0;
    for (int k = 1; k <= s.bld.NAT; ++k) {
        const int n = m.NLIGAT + 1;
        for (int c = 1; c <= 3; ++c) m.MOLXYZ(n, c) = f.xyz(k + 6, c);
        m.MOLNAM(n) = m.LIGNAM(k);
        m.MOLRES(n) = s.bld.MNAME;
        m.MOLRNO(n) = sc.NACCPT;
        m.MOLLIG(n) = entry;
        m.NLIGAT = n;
        if (k == keep) kept = n;
    }
    if (sc.nkeep > 0) {
        const int p = g.NKPOS(sc.l) + 1;
        for (int c = 1; c <= 3; ++c) g.KEPXYZ(sc.l, p, c) = m.MOLXYZ(kept, c);
        g.NKPOS(sc.l) = p;
    }
}

// One conformation, the ligand's frame rows set by the loops: its clash tests
// in turn (the ligand itself, the added molecules, the model with the target
// contacts), its contact energy, its listing, and when accepted its atoms.
void conformation(Scan& sc) {
    ModellingState& s = sc.s;
    sc.NTRIED += 1;
    s.frame.COORD(7, s.bld.NAT + 6);
    int flag = internal_clash(s) ? kInternal : kFree;
    if (s.bb.FLMOL == 1 && flag == kFree && molecule_clash(s)) flag = kMolecule;
    TargetContact contact;
    if (flag == kFree) flag = model_scan(sc, contact);
    const float E = flag == kFree ? contact_energy(s) : 0.0f;
    flag = list_conformation(sc, flag, E, contact);
    if (flag == kFree) keep_conformer(sc);
}

// Passes of variable v's loop: (end - begin + step) / step, truncating.
int passes(const ModellingState& s, int v) {
    const auto& c = s.cnf;
    return (c.CNFEND(v) - c.CNFBEG(v) + c.CNFSTP(v)) / c.CNFSTP(v);
}

// The loop of variable v and every loop inside it.
void scan_loop(Scan& sc, int v) {
    ModellingState& s = sc.s;
    const int n = passes(s, v);
    for (int p = 0; p < n; ++p) {
        const int value = s.cnf.CNFBEG(v) + p * s.cnf.CNFSTP(v);
        sc.values[v - 1] = value;
        int V = v;
        nucleotide::GETVAR(s, 1, value, V);
        if (v == kVariables)
            conformation(sc);
        else
            scan_loop(sc, v + 1);
    }
}

// The listed total stops growing at this magnitude: far beyond what its I9 field
// shows (it prints as asterisks), and ten factors of at most 11000 values each
// stay within a 64-bit product on the way.
constexpr long long kTotalLimit = 1000000000000LL;

// A count of the block above 10 leaves no room in its table.
void check_count(int n) {
    if (n > 10) rt::bounds_error();
}

}  // namespace

void search_conformers(ModellingState& s, JobFiles& job, int l) {
    auto& c = s.cnf;
    auto& g = s.lig;
    const int nat = s.bld.NAT;
    std::vector<rt::Value> counts = job.read_echo("4I3");
    const int ncvar = std::get<int>(counts[0]);
    Scan sc(s, job, l);
    sc.ntarg = std::get<int>(counts[1]);
    sc.nkeep = std::get<int>(counts[2]);
    sc.ncont = std::get<int>(counts[3]);
    check_count(ncvar);
    check_count(sc.ntarg);
    check_count(sc.nkeep);
    check_count(sc.ncont);

    // Variables not read change a frame row past the ligand, once.
    for (int v = 1; v <= kVariables; ++v) {
        c.CNFATM(v) = nat + 4;
        c.CNFTYP(v) = 0;
        c.CNFBEG(v) = 1;
        c.CNFEND(v) = 1;
        c.CNFSTP(v) = 1;
        c.CNFNDP(v) = 0;
    }
    long long total = 1;
    for (int v = 1; v <= ncvar; ++v) {
        std::vector<rt::Value> r = job.read_echo("I3,3I4,2I2");
        c.CNFATM(v) = std::get<int>(r[0]);
        c.CNFBEG(v) = std::get<int>(r[1]);
        c.CNFEND(v) = std::get<int>(r[2]);
        c.CNFSTP(v) = std::get<int>(r[3]);
        c.CNFNDP(v) = std::get<int>(r[4]);
        c.CNFTYP(v) = std::get<int>(r[5]);
        // A step of 0 gives no count of values: the block cannot be used.
        if (c.CNFSTP(v) == 0) job.data().conversion_error();
        if (c.CNFNDP(v) > nucleotide::kMaxDependentTorsions) rt::bounds_error();
        for (int i = 1; i <= c.CNFNDP(v); ++i) {
            std::vector<rt::Value> d = job.read_echo("I3,I4");
            c.CNFDEP(v, i) = std::get<int>(d[0]);
            c.CNFOFF(v, i) = std::get<int>(d[1]);
        }
        total *= (c.CNFEND(v) - c.CNFBEG(v)) / c.CNFSTP(v) + 1;
        if (total > kTotalLimit) total = kTotalLimit;
        if (total < -kTotalLimit) total = -kTotalLimit;
    }
    job.list(std::string("total conformations:") + rt::fmt_I(total, 9));
    for (int t = 1; t <= sc.ntarg; ++t) {
        std::vector<rt::Value> r = job.read_echo("I3,F5.1");
        g.TGTATM(t) = std::get<int>(r[0]);
        g.TGTDST(t) = std::get<float>(r[1]);
    }
    for (int k = 1; k <= sc.nkeep; ++k) g.KEEPAT(k) = std::get<int>(job.read_echo("I3")[0]);
    // The kept atom must be one of the ligand's atom lines.
    if (sc.nkeep > 0 && (g.KEEPAT(1) < 1 || g.KEEPAT(1) > nat)) job.data().conversion_error();
    for (int k = 1; k <= sc.ncont; ++k) {
        std::vector<rt::Value> r = job.read_echo("A4,10I4");
        g.CTNAM(k) = nucleotide::Text4(std::get<std::string>(r[0]));
        for (int i = 1; i <= 10; ++i) g.CTRES(k, i) = std::get<int>(r[i]);
    }
    scan_loop(sc, 1);
}

bool pass_over_conformer_block(JobFiles& job) {
    std::vector<rt::Value> v;
    if (!job.try_read("4I3", v)) return false;
    const int ncvar = std::get<int>(v[0]), ntarg = std::get<int>(v[1]);
    const int nkeep = std::get<int>(v[2]), ncont = std::get<int>(v[3]);
    for (int k = 1; k <= ncvar; ++k) {
        if (!job.try_read("I3,3I4,2I2", v)) return false;
        const int ndp = std::get<int>(v[4]);
        for (int i = 1; i <= ndp; ++i)
            if (!job.try_read("I3,I4", v)) return false;
    }
    for (int t = 1; t <= ntarg; ++t)
        if (!job.try_read("I3,F5.1", v)) return false;
    for (int k = 1; k <= nkeep; ++k)
        if (!job.try_read("I3", v)) return false;
    for (int k = 1; k <= ncont; ++k)
        if (!job.try_read("A4,10I4", v)) return false;
    return true;
}

void kept_position_summary(ModellingState& s, JobFiles& job) {
    auto& g = s.lig;
    const int nl = s.mol.NLIGND;
    for (int l1 = 1; l1 < nl; ++l1) {
        for (int l2 = l1 + 1; l2 <= nl; ++l2) {
            const int n1 = g.NKPOS(l1), n2 = g.NKPOS(l2);
            if (n1 <= 0 || n2 <= 0) continue;
            job.list("4I5", {l1, l2, n1, n2});
            float sum = 0.0f;
            for (int i = 1; i <= n1; ++i)
                for (int j = 1; j <= n2; ++j) {
                    float d;
                    geometry::DISTIJ(g.KEPXYZ(l1, i, 1), g.KEPXYZ(l2, j, 1), g.KEPXYZ(l1, i, 2),
                                     g.KEPXYZ(l2, j, 2), g.KEPXYZ(l1, i, 3), g.KEPXYZ(l2, j, 3), d);
                    job.list("4I5,F7.1", {l1, l2, i, j, d});
                    sum += d;
                }
            job.list("2I5,10X,F7.1", {l1, l2, sum / static_cast<float>(n1 * n2)});
        }
    }
}

}  // namespace modelling
