// Records of a distance-model job composed field by field for the velmoth and
// end-to-end tests: atom lines, label points, "datap.in" lines, range lines, and the
// text forms of the generated scripts.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/records.h"
#include "support/record_fields.h"

namespace velmothtest {

// Whether octave-cli is on the path (the tests that run the scripts skip without it).
inline bool octave_available() {
    return std::system("command -v octave-cli >/dev/null 2>&1") == 0;
}

// octave-cli running "run1.m" of the working folder with the Octave layer on its path.
inline std::string octave_command() {
    return "octave-cli --no-gui --norc --quiet --path '" + std::string(NM_SOURCE_DIR) +
           "/optimisation_scripts/octave' run1.m";
}

using testsupport::fields::A;
using testsupport::fields::F;
using testsupport::fields::I;

// Atom line (A4,7X,A5,A4,2X,I4,4X,3F8.3).
inline std::string atom(const std::string& name, const std::string& residue, int number, double x,
                        double y, double z, const std::string& record = "ATOM") {
    return A(record, 4) + rt::fmt_X(7) + A(name, 5) + A(residue, 4) + rt::fmt_X(2) + I(number, 4) +
           rt::fmt_X(4) + F(x, 8, 3) + F(y, 8, 3) + F(z, 8, 3);
}
// A label point: atom name "  N  ", residue name " NOX", the point index as residue number.
inline std::string label(int index, double x, double y, double z) {
    return atom("  N  ", " NOX", index, x, y, z);
}

// "datap.in": header (I3,3I2), restraint (I4,I4,F6.1,F6.3), limit (A4,I5,4X,A4,I5,4X,I4,I4).
inline std::string header(int nseg, int label_flag, int pair_flag, int limits_flag) {
    return I(nseg, 3) + I(label_flag, 2) + I(pair_flag, 2) + I(limits_flag, 2);
}
inline std::string restraint(int a, int b, double d, double t) {
    return I(a, 4) + I(b, 4) + F(d, 6, 1) + F(t, 6, 3);
}
inline std::string limit(const std::string& n1, int r1, const std::string& n2, int r2, int lo,
                         int hi) {
    return A(n1, 4) + I(r1, 5) + rt::fmt_X(4) + A(n2, 4) + I(r2, 5) + rt::fmt_X(4) + I(lo, 4) +
           I(hi, 4);
}
// Range count line (I3) and range line (4I6).
inline std::string range(int p1, int p2, int p3, int p4) {
    return I(p1, 6) + I(p2, 6) + I(p3, 6) + I(p4, 6);
}

inline std::string segment_name(int s) {
    std::string n = std::to_string(s);
    return "points" + std::string(3 - n.size(), '0') + n + "-in.pdb";
}

inline std::string lf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// ---- script text forms -------------------------------------------------------------
// Variable indices of point number p: 3p-2, 3p-1, 3p, each I2.
inline std::string pair_body(int pa, int pb, double d2) {
    auto x = [](int p, int k) { return I(3 * p - 3 + k, 2); };
    return "(x(" + x(pa, 1) + ")-x(" + x(pb, 1) + "))^2 + (x(" + x(pa, 2) + ")-x(" + x(pb, 2) +
           "))^2 + (x(" + x(pa, 3) + ")-x(" + x(pb, 3) + "))^2 - " + F(d2, 8, 3);
}
inline std::string fixed_body(int pb, double fx, double fy, double fz, double d2) {
    auto x = [](int p, int k) { return I(3 * p - 3 + k, 2); };
    return "((x(" + x(pb, 1) + ")-" + F(fx, 8, 3) + "))^2 + ((x(" + x(pb, 2) + ")-" + F(fy, 8, 3) +
           "))^2 + ((x(" + x(pb, 3) + ")-" + F(fz, 8, 3) + "))^2 - " + F(d2, 8, 3);
}
// Upper and lower constraint lines; `fixed` selects the blank before "=" of the lower line.
inline std::string upper(int n, const std::string& body, double up) {
    return "c" + std::to_string(n) + " = " + body + "-" + F(up, 8, 3) + ";";
}
inline std::string lower(int n, const std::string& body, double low, bool fixed) {
    return "c" + std::to_string(n) + (fixed ? " = -1*(" : "= -1*(") + body + "+" + F(low, 8, 3) +
           ");";
}
// fprintf line of the driver script writing `text` (no quote, percent or backslash in it).
inline std::string printed(const std::string& text) {
    return "fprintf(fID,'" + text + "\\n');";
}
// Point line (I10,3F10.3,I10).
inline std::string point_line(int index, double x, double y, double z, int seg) {
    return I(index, 10) + F(x, 10, 3) + F(y, 10, 3) + F(z, 10, 3) + I(seg, 10);
}

// "run1.m" for N points, with the given point lines, sequence lines (100 characters
// each, already doubled where needed), strand.in lines and information values.
inline std::vector<std::string> driver_script(int n, const std::vector<std::string>& points,
                                              const std::vector<std::string>& sequences,
                                              const std::vector<std::string>& strand, int nseg,
                                              int moving) {
    const std::string start =
        n <= 9 ? "   InitialGuess=[];    for iii=1:" + I(n, 1) +
                     "    InitialGuess=[InitialGuess,-0.5*xxx, 2*yyy, -zzz];     end"
               : "   InitialGuess=[];    for iii=1:" + I(n, 2) +
                     "    InitialGuess=[InitialGuess,-xxx, yyy, -zzz];     end";
    std::vector<std::string> s = {
        "min_search=-100;",
        "step_search=50;",
        "max_search=100;",
        "SOLUTIONS=[];",
        "row2=1;",
        "for xxx = min_search:step_search:max_search",
        " for yyy = min_search:step_search:max_search",
        "  for zzz = min_search:step_search:max_search",
        start,
        "%   x0 = zeros(1,24);",
        "%x0(1)=10;",
        "%opts = optimset('fmincon');",
        "%opts = optimset( opts, 'TolX', 1e-3 );",
        "   options = optimoptions('fmincon','Algorithm', 'interior-point','TolFun',1e-12, "
        "'MaxFunEvals',100000,'TolX',1e-12,'MaxIter',2000);",
        // Only results with a positive exit flag join the solutions.
        "   [SOLUTION,fval,exitflag]=fmincon('objfun',InitialGuess,[],[],[],[],[],[],"
        "'constraint',options)",
        "   if exitflag > 0",
        "   if ~isempty(SOLUTIONS)",
        "    dummy=ones(length(SOLUTIONS(:,1)),1)*SOLUTION;",
        "    differences=(abs(dummy-SOLUTIONS));",
        "    for row=1:length(SOLUTIONS(:,1))",
        "     replicas(row)=all(differences(row,:)<0.5);",
        "    end",
        "    if ~(any(replicas))",
        "     SOLUTIONS=[SOLUTIONS;SOLUTION];",
        "     row2=row2+1;",
        "    end",
        "   else",
        "   SOLUTIONS=SOLUTION;",
        "   end",
        "   end",
        "  end",
        " end",
        "end",
        "SOLUTIONS=round(SOLUTIONS*100)/100;",
        "fID = fopen('matlab.res', 'wt');",
    };
    for (const auto& p : points) s.push_back(printed(p));
    for (const char* l : {"fprintf(fID,'SOLUTIONS\\n');", "sz = size(SOLUTIONS);", "sz = sz(1);",
                          "for i = 1:sz", " fprintf(fID, '%16.10f ', SOLUTIONS(i,:));",
                          " fprintf(fID, '\\n')", "end", "fprintf(fID,'SEQUENCES\\n');"}) {
        s.push_back(l);
    }
    for (const auto& q : sequences) s.push_back(printed(q));
    s.push_back("fprintf(fID,'RANGES\\n');");
    for (const auto& r : strand) s.push_back(printed(r));
    s.push_back("fprintf(fID,'INFORMATION\\n');");
    s.push_back(printed(I(nseg, 5) + I(moving, 5) + I(0, 5)));
    s.push_back("fclose(fID);");
    return s;
}

}  // namespace velmothtest
