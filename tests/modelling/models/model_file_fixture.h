// The ATOM records of a model file as the modelling tests read them back, and
// the distances, bond angles and torsions measured on them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace testfixture {

// Turns the text of a model file into atoms that tests look up by residue number and name, then
// measures geometry on them. ModelFile parses everything in its constructor, and its lookups scan
// the atoms in file order. The free functions take the atoms found and work in double precision,
// with angles in degrees.
struct ModelAtom {
    std::string name, res;
    char chain = ' ';
    int resno = 0;
    double x = 0, y = 0, z = 0;
};

// The ATOM records of a model file, with the lines in file order.
struct ModelFile {
    std::vector<std::string> lines;
    std::vector<ModelAtom> atoms;
    explicit ModelFile(const std::string& text) : lines(testsupport::lines_of(text)) {
        // A trailing empty entry is dropped so that the last line is a real record.
        if (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (const std::string& l : lines) {
            // Other records, such as TER, stay in lines but give no atom.
            if (l.rfind("ATOM   ", 0) != 0) continue;
            ModelAtom a;
            // Fixed columns, counted from 0. Names keep their blanks, so a lookup must pass the
            // padded form, such as " C1'".
            a.name = l.substr(12, 4);
            a.res = l.substr(17, 4);
            a.chain = l[21];
            a.resno = std::stoi(l.substr(22, 4));
            a.x = std::stod(l.substr(30, 8));
            a.y = std::stod(l.substr(38, 8));
            a.z = std::stod(l.substr(46, 8));
            atoms.push_back(a);
        }
    }
    std::vector<std::string> names(int resno) const {
        std::vector<std::string> n;
        for (const ModelAtom& a : atoms)
            if (a.resno == resno) n.push_back(a.name);
        return n;
    }
    const ModelAtom& at(int resno, const std::string& name) const {
        for (const ModelAtom& a : atoms)
            if (a.resno == resno && a.name == name) return a;
        // ADD_FAILURE does not stop the test, so a reference must still be returned; the first
        // atom serves.
        ADD_FAILURE() << "no atom " << name << " in residue " << resno;
        return atoms.front();
    }
};

inline double distance(const ModelAtom& a, const ModelAtom& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

inline double angle(const ModelAtom& a, const ModelAtom& b, const ModelAtom& c) {
    const double u[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    const double v[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const double d = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double nv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // The angle at b, from the dot product of the vectors towards a and c; 0..180.
    return std::acos(d / (nu * nv)) * 180.0 / M_PI;
}

// Torsion a-b-c-d in degrees, 0..360.
inline double torsion(const ModelAtom& a, const ModelAtom& b, const ModelAtom& c,
                      const ModelAtom& d) {
    auto sub = [](const ModelAtom& p, const ModelAtom& q, double r[3]) {
        r[0] = p.x - q.x;
        r[1] = p.y - q.y;
        r[2] = p.z - q.z;
    };
    auto cross = [](const double p[3], const double q[3], double r[3]) {
        r[0] = p[1] * q[2] - p[2] * q[1];
        r[1] = p[2] * q[0] - p[0] * q[2];
        r[2] = p[0] * q[1] - p[1] * q[0];
    };
    double b1[3], b2[3], b3[3], n1[3], n2[3], m[3];
    sub(b, a, b1);
    sub(c, b, b2);
    sub(d, c, b3);
    cross(b1, b2, n1);
    cross(b2, b3, n2);
    const double nb2 = std::sqrt(b2[0] * b2[0] + b2[1] * b2[1] + b2[2] * b2[2]);
    // With a unit b2, m is as long as n1, so x and y share one scale and atan2 gets a true ratio.
    for (int k = 0; k < 3; ++k) b2[k] /= nb2;
    cross(n1, b2, m);
    const double x = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    const double y = m[0] * n2[0] + m[1] * n2[1] + m[2] * n2[2];
    // The minus sets the sense of rotation: a (1,0,0), b (0,0,0), c (0,0,1), d (0,1,1) give x 0, y
    // -1 and so +90.
    double t = std::atan2(-y, x) * 180.0 / M_PI;
    // atan2 gives -180..180; -90 becomes 270.
    if (t < 0) t += 360.0;
    return t;
}

// Difference of two torsions on the circle.
inline double torsion_gap(double a, double b) {
    // fmod removes full turns, since callers may pass sums above 360. Then 359 against 1 leaves
    // 358, which folds to 2.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

}  // namespace testfixture
