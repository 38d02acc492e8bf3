#include "nucleotide/ramps.h"

#include <variant>

namespace nucleotide {

void INPDAT(ModellingState&, rt::RecordSource& data, int J, Table2<float>& RMPSTA,
            Table2<float>& RMPNXT, Table2<int>& RMPEND, Table2<float>& RMPSTP, Table2<int>& RMPIDX,
            int NSTRUC, int& K, Table2<int>& PRMVAR) {
    const int flag = PRMVAR(J, K);
    if (flag == 1) {
        const std::vector<rt::Value> values = rt::read_record(data, "11F7.2");
        for (int i = 1; i <= 11; ++i) RMPSTA(J, i) = std::get<float>(values[i - 1]);
        const std::vector<rt::Value> ends = rt::read_record(data, "7X,10I7");
        for (int i = 1; i <= 10; ++i) RMPEND(J, i) = std::get<int>(ends[i - 1]);

        int used = 0;
        for (int i = 1; i <= 10; ++i) {
            if (RMPEND(J, i) == NSTRUC) used = i;  // the last such end wins
            RMPNXT(J, i) = RMPSTA(J, i + 1);
            const int length = i == 1 ? RMPEND(J, 1) : RMPEND(J, i) - RMPEND(J, i - 1);
            // A segment of no length is never evaluated.
            RMPSTP(J, i) =
                length == 0 ? 0.0f : (RMPNXT(J, i) - RMPSTA(J, i)) / static_cast<float>(length);
        }
        // Without an end at the last structure no segment covers the series.
        if (used == 0) data.conversion_error();
        RMPIDX(J, K) = used;
    } else if (flag == 0) {
        RMPIDX(J, K) = 0;
        for (int i = 1; i <= 10; ++i) {
            RMPSTA(J, i) = 0.0f;
            RMPEND(J, i) = 0;
            RMPNXT(J, i) = 0.0f;
            RMPSTP(J, i) = 0.0f;
        }
    } else {
        // A variation flag is 0 or 1.
        data.conversion_error();
    }
    ++K;
}

void GNHLPR(ModellingState&, int S, int J, const Table2<float>& RMPSTA, const Table2<int>& RMPEND,
            const Table2<float>& RMPSTP, const Table2<int>& RMPIDX, float& VALUE, int& IC,
            const Table2<int>& PRMVAR) {
    if (PRMVAR(J, IC) == 0) {
        VALUE = 0.0f;
        ++IC;
        return;
    }
    const int used = RMPIDX(J, IC);
    int m = 0;
    for (int i = 1; i <= used; ++i) {
        if (S <= RMPEND(J, i)) {
            m = i;
            break;
        }
    }
    // A structure past the last segment has no value on the ramp.
    if (m == 0) rt::bounds_error();
    const int d = m == 1 ? S : S - RMPEND(J, m - 1);
    VALUE = RMPSTA(J, m) + static_cast<float>(d) * RMPSTP(J, m);
    ++IC;
}

}  // namespace nucleotide
