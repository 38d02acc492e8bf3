// Points in space and the measures between them, for routines that build frame
// rows from coordinates held in different tables, and the torsion of four frame
// positions.
#pragma once

#include "geometry/kernel.h"

namespace modelling {

struct Point {
    float x, y, z;
};

inline float distance(const Point& a, const Point& b) {
    float d = 0.0f;
    geometry::DISTIJ(a.x, b.x, a.y, b.y, a.z, b.z, d);
    return d;
}

// Bond angle at b between a and c, in degrees.
inline float angle(const Point& a, const Point& b, const Point& c) {
    float t = 0.0f;
    geometry::ANGLE(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, t);
    return t;
}

// Torsion a-b-c-d, in degrees.
inline float torsion(const Point& a, const Point& b, const Point& c, const Point& d) {
    float t = 0.0f;
    geometry::CONFOR(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z, t);
    return t;
}

// Torsion of four frame positions, in degrees.
inline float frame_torsion(const geometry::Frame& f, int p1, int p2, int p3, int p4) {
    float tau = 0.0f;
    geometry::CONFOR(f.xyz(p1, 1), f.xyz(p1, 2), f.xyz(p1, 3), f.xyz(p2, 1), f.xyz(p2, 2),
                     f.xyz(p2, 3), f.xyz(p3, 1), f.xyz(p3, 2), f.xyz(p3, 3), f.xyz(p4, 1),
                     f.xyz(p4, 2), f.xyz(p4, 3), tau);
    return tau;
}

}  // namespace modelling
