// velmoth, second phase: the objective script "objfun.m" and the constraint script
// "constraint.m": the restraint section, then (limits flag 1) the limit, coupling
// and limit-pair sections, the constraint vector line and "ceq=[];".
#include <string>
#include <utility>
#include <vector>

#include "geometry/kernel.h"
#include "optimisation_scripts/velmoth.h"

namespace optimisation_scripts {

namespace dm = distance_model;

// ---- text forms ----------------------------------------------------------------

std::string fit_I(long long value, int w) {
    std::string s = rt::fmt_I(value, w);
    if (s.find('*') != std::string::npos) rt::bounds_error();
    return s;
}

std::string fit_F(double value, int w, int d) {
    std::string s = rt::fmt_F(value, w, d);
    if (s.find('*') != std::string::npos) rt::bounds_error();
    return s;
}

namespace {

// Variable index k (1..3) of point number p: x(3p-2), x(3p-1), x(3p).
std::string var(int p, int k) {
    return fit_I(3LL * p - 3 + k, 2);
}

std::string F83(float v) {
    return fit_F(v, 8, 3);
}

}  // namespace

std::string term_body(const Term& t) {
    std::string s;
    if (t.fixed_end) {
        s = "((x(" + var(t.b, 1) + ")-" + F83(t.FX) + "))^2 + ((x(" + var(t.b, 2) + ")-" +
            F83(t.FY) + "))^2 + ((x(" + var(t.b, 3) + ")-" + F83(t.FZ) + "))^2 - ";
    } else {
        s = "(x(" + var(t.a, 1) + ")-x(" + var(t.b, 1) + "))^2 + (x(" + var(t.a, 2) + ")-x(" +
            var(t.b, 2) + "))^2 + (x(" + var(t.a, 3) + ")-x(" + var(t.b, 3) + "))^2 - ";
    }
    return s + F83(t.D2);
}

std::string objective_line(const Term& t, bool last) {
    return term_body(t) + (last ? ";" : " + ...");
}

std::string constraint_name(int n, int max_columns) {
    int w = 0;
    if (n >= 1 && n <= 9) {
        w = 1;
    } else if (n >= 10 && n <= 99) {
        w = 2;
    } else if (n >= 100 && n <= 999 && max_columns >= 3) {
        w = 3;
    } else {
        rt::bounds_error();  // would print as asterisks
    }
    return "c" + rt::fmt_I(n, w);
}

std::string upper_line(const Term& t, int n, int max_columns) {
    return constraint_name(n, max_columns) + " = " + term_body(t) + "-" + F83(t.UP) + ";";
}

std::string lower_line(const Term& t, int n, int max_columns) {
    // The moving-pair form has no blank between the number and "=".
    const char* head = t.fixed_end ? " = -1*(" : "= -1*(";
    return constraint_name(n, max_columns) + head + term_body(t) + "+" + F83(t.LOW) + ");";
}

std::vector<std::string> constraint_vector_lines(int nc) {
    std::vector<std::string> texts{"c=[c1"};
    for (int n = 2; n <= nc; ++n) {
        if (n > 999) rt::bounds_error();  // no constraint name beyond 999
        texts.push_back(";c" + std::to_string(n));
    }
    texts.push_back("];");
    std::vector<std::string> lines;
    std::string current = " ";
    bool empty = true;
    for (const std::string& t : texts) {
        if (!empty && current.size() + t.size() > static_cast<size_t>(kVectorLineWidth)) {
            lines.push_back(current);
            current = " ";
        }
        current += t;
        empty = false;
    }
    lines.push_back(current);
    return lines;
}

// ---- positions read from the segment files ---------------------------------------

namespace {

struct Position {
    float x = 0, y = 0, z = 0;
    bool found = false;
};

void take(Position& p, const dm::AtomLine& a) {
    p.x = a.x;
    p.y = a.y;
    p.z = a.z;
    p.found = true;
}

// The last label point (residue name " NOX") with the given point index in a segment.
Position label_point(const VelmothState& st, int s, int index) {
    Position p;
    const dm::AtomTable& t = st.segment(s);
    for (int k = 1; k <= t.count; ++k) {
        if (dm::has_label_residue(t(k)) && t(k).resnum == index) take(p, t(k));
    }
    return p;
}

// The last line of a segment with the residue number and the five-character atom name.
Position named_atom(const VelmothState& st, int s, int resnum, const rt::Text<5>& atom) {
    Position p;
    const dm::AtomTable& t = st.segment(s);
    for (int k = 1; k <= t.count; ++k) {
        if (t(k).resnum == resnum && t(k).atom == atom) take(p, t(k));
    }
    return p;
}

// A position the scripts need must be in its file; otherwise nothing sound can be written.
Position required(const Position& p) {
    if (!p.found) rt::bounds_error();
    return p;
}

// Atom name field of a limit atom: its NAME and one blank.
rt::Text<5> limit_atom_field(const rt::Text4& name) {
    return rt::Text<5>(name.str() + " ");
}

float distance(const Position& p, const Position& q) {
    float d = 0;
    geometry::DISTIJ(p.x, q.x, p.y, q.y, p.z, q.z, d);
    return d;
}

// D2, UP and LOW of a restraint between two segments, in double precision.
void window(float D, float T, Term& t) {
    const double d = D;
    const double tol = T;
    const double d2 = d * d;
    t.D2 = static_cast<float>(d2);
    t.UP = static_cast<float>((d + tol) * (d + tol) - d2);
    t.LOW = static_cast<float>(d2 - (d - tol) * (d - tol));
}

// Values of a pair held at its file distance.
void rigid(float D, Term& t) {
    t.D2 = D * D;
    t.UP = 1.0f;
    t.LOW = 1.0f;
}

struct Writer {
    ConstraintScripts& out;
    std::vector<Term> terms;  // objective terms in order

    void constraints(const Term& t, int max_columns) {
        const int n = out.constraint_count;
        out.constraint.push_back(upper_line(t, n + 1, max_columns));
        out.constraint.push_back(lower_line(t, n + 2, max_columns));
        out.constraint_count = n + 2;
    }
};

void restraint_section(VelmothState& st, Writer& w) {
    const int n = st.pair_flag == 0 ? st.given_restraints : st.restraint_count;
    for (int i = 1; i <= n; ++i) {
        Restraint r = st.restraints(i);
        if (r.A < 1 || r.A > kMaxPointIndex || r.B < 1 || r.B > kMaxPointIndex) rt::bounds_error();
        if (r.A == r.B) rt::bounds_error();  // a point restrained to itself
        if (i <= st.given_restraints && r.T == 0.0f) r.T = 0.01f;
        if (r.segB == 1) {
            std::swap(r.A, r.B);
            std::swap(r.segA, r.segB);
        }
        // Both ends fixed: nothing of it can move, so it has no place in the scripts.
        if (r.segA == 1 && r.segB == 1) continue;

        // The label points of both ends, from the file of the first end, then the second.
        Position pa, pb;
        for (int s : {r.segA, r.segB}) {
            const Position qa = label_point(st, s, r.A);
            const Position qb = label_point(st, s, r.B);
            if (qa.found) pa = qa;
            if (qb.found) pb = qb;
        }
        required(pa);
        required(pb);
        st.label_position(r.A) = LabelPosition{pa.x, pa.y, pa.z, r.segA};
        st.label_position(r.B) = LabelPosition{pb.x, pb.y, pb.z, r.segB};

        if (r.D == 0.0f) r.D = distance(pa, pb);

        Term t;
        t.a = st.label_point_number(r.A);
        t.b = st.label_point_number(r.B);
        if (r.segA == 1) {
            const Position f = required(label_point(st, 1, r.A));
            t.fixed_end = true;
            t.FX = f.x;
            t.FY = f.y;
            t.FZ = f.z;
        }
        if (r.segA == r.segB) {
            rigid(r.D, t);  // two label points of one rigid segment
        } else {
            window(r.D, r.T, t);
        }
        w.terms.push_back(t);
        w.constraints(t, 2);
    }
}

bool limits_only(const VelmothState& st) {
    return st.label_flag == 0 && st.pair_flag == 0 && st.limits_flag == 1;
}

// Point number of a limit atom as the scripts use it (0 in the fixed segment).
int limit_point(const VelmothState& st, int resnum) {
    int p = st.limit_point_number(resnum);
    if (p > 0 && limits_only(st)) p -= st.moving_labels;
    return p;
}

const rt::Text<5> kFixedLimitAtom("  N1 ");

void limit_section(VelmothState& st, Writer& w) {
    for (int i = 1; i <= st.limit_count; ++i) {
        DistanceLimit l = st.limits(i);
        if (l.seg1 == 0 || l.seg2 == 0) rt::bounds_error();  // an end in no segment file
        if (l.RES1 < 1 || l.RES1 > kMaxLimitResidue || l.RES2 < 1 || l.RES2 > kMaxLimitResidue) {
            rt::bounds_error();
        }
        if (l.seg2 == 1) {
            std::swap(l.NAME1, l.NAME2);
            std::swap(l.RES1, l.RES2);
            std::swap(l.seg1, l.seg2);
        }
        if (l.seg1 == 1 && l.seg2 == 1) continue;  // both ends fixed

        Term t;
        t.a = limit_point(st, l.RES1);
        t.b = limit_point(st, l.RES2);
        if (l.seg1 == 1) {
            // The fixed end is the N1 atom of its residue, whatever NAME the line gives.
            const Position f = required(named_atom(st, 1, l.RES1, kFixedLimitAtom));
            t.fixed_end = true;
            t.FX = f.x;
            t.FY = f.y;
            t.FZ = f.z;
        }
        const long long mid = (static_cast<long long>(l.LO) + l.HI) / 2;
        const long long d2 = mid * mid;
        t.D2 = static_cast<float>(d2);
        t.UP = static_cast<float>(static_cast<long long>(l.HI) * l.HI - d2);
        t.LOW = static_cast<float>(d2 - static_cast<long long>(l.LO) * l.LO);
        if (limits_only(st)) w.terms.push_back(t);
        w.constraints(t, 2);
    }
}

void coupling_section(VelmothState& st, Writer& w) {
    for (int s = 2; s <= st.nseg; ++s) {
        for (int j = 1; j <= st.label_count(s); ++j) {
            const int index = st.label_list(j, s);
            for (int m = 1; m <= st.limit_atom_count(s); ++m) {
                const int res = st.limit_list(m, s);
                const Position p = required(label_point(st, s, index));
                const Position q =
                    required(named_atom(st, s, res, limit_atom_field(st.limit_atom_name(res))));
                Term t;
                t.a = st.label_point_number(index);
                t.b = limit_point(st, res);
                rigid(distance(p, q), t);
                w.constraints(t, 3);
            }
        }
    }
}

void limit_pair_section(VelmothState& st, Writer& w) {
    for (int s = 2; s <= st.nseg; ++s) {
        for (int j = 1; j <= st.limit_atom_count(s); ++j) {
            const int rj = st.limit_list(j, s);
            for (int m = j + 1; m <= st.limit_atom_count(s); ++m) {
                const int rm = st.limit_list(m, s);
                const Position p =
                    required(named_atom(st, s, rj, limit_atom_field(st.limit_atom_name(rj))));
                const Position q =
                    required(named_atom(st, s, rm, limit_atom_field(st.limit_atom_name(rm))));
                Term t;
                t.a = limit_point(st, rj);
                t.b = limit_point(st, rm);
                rigid(distance(p, q), t);
                if (limits_only(st)) w.terms.push_back(t);
                w.constraints(t, 3);
            }
        }
    }
}

}  // namespace

ConstraintScripts build_constraint_scripts(VelmothState& st) {
    ConstraintScripts out;
    out.constraint.push_back("function [c,ceq]=constraint(x)");
    out.objective.push_back("function f=objfun(x)");
    out.objective.push_back("f = ...");
    Writer w{out, {}};

    if (st.label_flag == 1) restraint_section(st, w);
    if (st.limits_flag == 1) {
        limit_section(st, w);
        if (st.label_flag == 1) coupling_section(st, w);
        limit_pair_section(st, w);
    }

    // A script without an objective term or without a constraint cannot run.
    if (w.terms.empty() || out.constraint_count == 0) rt::bounds_error();
    for (size_t k = 0; k < w.terms.size(); ++k) {
        out.objective.push_back(objective_line(w.terms[k], k + 1 == w.terms.size()));
    }

    for (const std::string& line : constraint_vector_lines(out.constraint_count)) {
        out.constraint.push_back(line);
    }
    out.constraint.push_back("ceq=[];");
    return out;
}

}  // namespace optimisation_scripts
