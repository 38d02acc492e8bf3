// Checks of what tembril's backbone search decided, read from its output
// files: the sugar rings of a model, the model's torsions against the chain
// listed for it in "data.add", and the links of the connection file
// "srtcnnct.dat".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tembril_helpers.h"

namespace bbcheck {

using tembriltest::I;
using tembriltest::PdbAtom;
using tembriltest::ScratchDir;

// Residues of a model by number, atoms by name.
using Model = std::map<int, std::map<std::string, PdbAtom>>;

inline Model read_model(const ScratchDir& dir, const std::string& name) {
    Model m;
    for (const PdbAtom& a : tembriltest::read_atoms(dir, name)) m[a.resno][a.name] = a;
    return m;
}

inline const PdbAtom& atom(const Model& m, int res, const std::string& name) {
    static const PdbAtom none;
    if (!m.count(res) || !m.at(res).count(name)) {
        ADD_FAILURE() << "no atom " << name << " in residue " << res;
        return none;
    }
    return m.at(res).at(name);
}

// Every bond of residue res's sugar ring at its template length (C1'-C2',
// C2'-C3', C3'-C4' 1.525, C4'-O1', O1'-C1' 1.42) within tol.
inline void expect_ring_closed(const Model& m, int res, double tol = 0.1) {
    struct Bond {
        const char *a, *b;
        double length;
    };
    const Bond ring[] = {{" C1'", " C2'", 1.525},
                         {" C2'", " C3'", 1.525},
                         {" C3'", " C4'", 1.525},
                         {" C4'", " O1'", 1.42},
                         {" O1'", " C1'", 1.42}};
    for (const Bond& b : ring)
        EXPECT_NEAR(tembriltest::dist(atom(m, res, b.a), atom(m, res, b.b)), b.length, tol)
            << "residue " << res << b.a << "-" << b.b;
}

// The torsion a-b-c-d in degrees, -180..180.
inline double torsion(const PdbAtom& a, const PdbAtom& b, const PdbAtom& c, const PdbAtom& d) {
    const double b1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double b2[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double b3[3] = {d.x - c.x, d.y - c.y, d.z - c.z};
    auto cross = [](const double* u, const double* v, double* w) {
        w[0] = u[1] * v[2] - u[2] * v[1];
        w[1] = u[2] * v[0] - u[0] * v[2];
        w[2] = u[0] * v[1] - u[1] * v[0];
    };
    double n1[3], n2[3];
    cross(b1, b2, n1);
    cross(b2, b3, n2);
    const double len2 = std::sqrt(b2[0] * b2[0] + b2[1] * b2[1] + b2[2] * b2[2]);
    const double y = len2 * (b1[0] * n2[0] + b1[1] * n2[1] + b1[2] * n2[2]);
    const double x = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    return std::atan2(y, x) * 180.0 / M_PI;
}

// The rows of the chain listed as "Strand" I3 "    Solution" I4: per residue
// the torsions (chi) .. (gam) that the row gives (I3, then F6.1 fields; the
// last residue lists only (chi) and (v1)).
inline std::map<int, std::vector<double>> listed_chain(const std::vector<std::string>& listing,
                                                       int strand, int k) {
    std::map<int, std::vector<double>> rows;
    const std::string head = "Strand" + I(strand, 3) + "    Solution" + I(k, 4);
    size_t i = 0;
    while (i < listing.size() && listing[i].rfind(head, 0) != 0) ++i;
    if (i == listing.size()) {
        ADD_FAILURE() << "no chain " << head;
        return rows;
    }
    for (i += 2; i < listing.size() && listing[i].size() > 51 && listing[i][0] == ' '; ++i) {
        const std::string& l = listing[i];
        std::vector<double> t;
        for (int f = 0; f < 8; ++f) {
            const std::string field = l.substr(3 + 6 * f, 6);
            if (field.find_first_not_of(' ') == std::string::npos) break;
            t.push_back(std::stod(field));
        }
        rows[std::stoi(l.substr(0, 3))] = t;
    }
    return rows;
}

// The model's torsions of every listed residue against the listed values: a
// model built on another solution than the listed one differs here. The
// frame's torsions: (chi) anchor-N-C1'-C2' (C8 and N9 of a purine, C6 and N1
// of a pyrimidine), (v1) N-C1'-C2'-C3', (v2) C1'-C2'-C3'-O3', then along the
// backbone to the next residue's P, O5', C5', C4' and O1'.
inline void expect_model_torsions(const Model& m, const std::map<int, std::vector<double>>& rows) {
    ASSERT_FALSE(rows.empty());
    for (const auto& [res, t] : rows) {
        const bool purine = m.count(res) && m.at(res).count(" N9 ");
        const PdbAtom& anchor = atom(m, res, purine ? " C8 " : " C6 ");
        const PdbAtom& n = atom(m, res, purine ? " N9 " : " N1 ");
        std::vector<double> model = {
            torsion(anchor, n, atom(m, res, " C1'"), atom(m, res, " C2'")),
            torsion(n, atom(m, res, " C1'"), atom(m, res, " C2'"), atom(m, res, " C3'"))};
        if (t.size() == 8) {
            const PdbAtom* chain[] = {
                &atom(m, res, " C1'"),     &atom(m, res, " C2'"),     &atom(m, res, " C3'"),
                &atom(m, res, " O3'"),     &atom(m, res + 1, " P  "), &atom(m, res + 1, " O5'"),
                &atom(m, res + 1, " C5'"), &atom(m, res + 1, " C4'"), &atom(m, res + 1, " O1'")};
            for (int j = 0; j < 6; ++j)
                model.push_back(torsion(*chain[j], *chain[j + 1], *chain[j + 2], *chain[j + 3]));
        }
        ASSERT_EQ(model.size(), t.size()) << "residue " << res;
        for (size_t j = 0; j < t.size(); ++j) {
            const double d = std::remainder(model[j] - t[j], 360.0);
            EXPECT_LT(std::fabs(d), 0.5) << "residue " << res << " torsion " << j + 1 << ": model "
                                         << model[j] << ", listed " << t[j];
        }
    }
}

// The solutions of a base in the connection file: the line "base" I4 I6
// (the count), then per group of ten solutions the row of their numbers, the
// row of their scores and, for a base after the strand's first, the row of
// their links (10I7, 10F7.2, 10I7).
struct Connections {
    int count = 0;
    std::vector<int> links;
};

inline Connections connections(const std::vector<std::string>& file, int base,
                               bool with_links = true) {
    Connections c;
    const std::string head = "base" + I(base, 4);
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i].rfind(head, 0) != 0) continue;
        c.count = std::stoi(file[i].substr(8, 6));
        if (!with_links) return c;
        for (int g = 0; 10 * g < c.count; ++g) {
            const size_t row = i + 3 + 3 * static_cast<size_t>(g);
            if (row >= file.size()) break;
            for (size_t p = 0; p + 7 <= file[row].size(); p += 7)
                c.links.push_back(std::stoi(file[row].substr(p, 7)));
        }
        return c;
    }
    ADD_FAILURE() << "no " << head << " in the connection file";
    return c;
}

// Every link of bases first+1..last names a solution of the base before.
inline void expect_links_valid(const std::vector<std::string>& file, int first, int last) {
    for (int b = first + 1; b <= last; ++b) {
        const Connections before = connections(file, b - 1, false), here = connections(file, b);
        EXPECT_EQ(static_cast<int>(here.links.size()), here.count) << "base " << b;
        for (int l : here.links) {
            EXPECT_GE(l, 1) << "base " << b;
            EXPECT_LE(l, before.count) << "base " << b;
        }
    }
}

}  // namespace bbcheck
