// velmoth, third phase: the driver script "run1.m". It minimises from a grid of
// 125 starts, keeps every distinct solution whose exit flag is positive, rounds
// the solutions to hundredths and writes the result file "matlab.res".
#include <string>
#include <vector>

#include "optimisation_scripts/velmoth.h"

namespace optimisation_scripts {

namespace dm = distance_model;

int optimisation_points(const VelmothState& st) {
    const int label = st.label_flag, pair = st.pair_flag, limits = st.limits_flag;
    if (label == 1 && pair == 1 && limits == 0) return st.moving_labels;
    if (label == 1 && pair == 1 && limits == 1) return st.moving_labels + st.moving_limit_atoms;
    if (label == 0 && pair == 0 && limits == 1) return st.moving_limit_atoms;
    return -1;
}

std::string initial_guess_line(int n) {
    if (n >= 0 && n <= 9) {
        return "   InitialGuess=[];    for iii=1:" + rt::fmt_I(n, 1) +
               "    InitialGuess=[InitialGuess,-0.5*xxx, 2*yyy, -zzz];     end";
    }
    if (n >= 10 && n <= 99) {
        return "   InitialGuess=[];    for iii=1:" + rt::fmt_I(n, 2) +
               "    InitialGuess=[InitialGuess,-xxx, yyy, -zzz];     end";
    }
    rt::bounds_error();  // no start line: the driver could not run
}

std::string print_line(const std::string& text) {
    std::string s = "fprintf(fID,'";
    for (char ch : text) {
        if (ch == '\'' || ch == '%' || ch == '\\') s += ch;
        s += ch;
    }
    return s + "\\n');";
}

std::vector<std::string> build_driver_script(const VelmothState& st, rt::RecordSource& strand) {
    const int n = optimisation_points(st);
    if (n < 0) rt::bounds_error();  // a mode without a start line
    std::vector<std::string> s{
        "min_search=-100;",
        "step_search=50;",
        "max_search=100;",
        "SOLUTIONS=[];",
        "row2=1;",
        "for xxx = min_search:step_search:max_search",
        " for yyy = min_search:step_search:max_search",
        "  for zzz = min_search:step_search:max_search",
        initial_guess_line(n),
        "%   x0 = zeros(1,24);",
        "%x0(1)=10;",
        "%opts = optimset('fmincon');",
        "%opts = optimset( opts, 'TolX', 1e-3 );",
        "   options = optimoptions('fmincon','Algorithm', 'interior-point','TolFun',1e-12, "
        "'MaxFunEvals',100000,'TolX',1e-12,'MaxIter',2000);",
        // A start that ends without a positive exit flag gives no solution.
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

    // One point line per moving label point, in point-number order.
    for (int seg = 2; seg <= st.nseg; ++seg) {
        for (int k = 1; k <= st.label_count(seg); ++k) {
            const int index = st.label_list(k, seg);
            const LabelPosition& p = st.label_position(index);
            s.push_back(print_line(rt::fmt_I(index, 10) + rt::fmt_F(p.x, 10, 3) +
                                   rt::fmt_F(p.y, 10, 3) + rt::fmt_F(p.z, 10, 3) +
                                   rt::fmt_I(p.seg, 10)));
        }
    }

    for (const char* line : {"fprintf(fID,'SOLUTIONS\\n');", "sz = size(SOLUTIONS);", "sz = sz(1);",
                             "for i = 1:sz", " fprintf(fID, '%16.10f ', SOLUTIONS(i,:));",
                             " fprintf(fID, '\\n')", "end", "fprintf(fID,'SEQUENCES\\n');"}) {
        s.push_back(line);
    }

    // Sequence lines 1..2 x segment count; a line "datap.in" does not hold is blank.
    for (int k = 1; k <= 2 * st.nseg; ++k) {
        const std::string text =
            k <= st.sequence_count ? st.sequence(k).str() : std::string(kSequenceWidth, ' ');
        s.push_back(print_line(text));
    }

    s.push_back("fprintf(fID,'RANGES\\n');");
    const int count = dm::read_range_count(strand.next_line(), strand.origin());
    s.push_back(print_line(dm::write_range_count(count)));
    for (int i = 1; i <= count; ++i) {
        if (i > kMaxRangeLines) rt::bounds_error();
        const dm::RangeLine r = dm::read_range_line(strand.next_line(), strand.origin(), 4);
        s.push_back(print_line(dm::write_range_line(r)));
    }

    s.push_back("fprintf(fID,'INFORMATION\\n');");
    // The third value, the limit-check flag, is always 0.
    s.push_back(
        print_line(rt::fmt_I(st.nseg, 5) + rt::fmt_I(st.moving_labels, 5) + rt::fmt_I(0, 5)));
    s.push_back("fclose(fID);");
    return s;
}

}  // namespace optimisation_scripts
