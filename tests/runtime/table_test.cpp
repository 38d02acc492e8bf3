// Program-wide tables: 1-based, every index checked (0 and capacity + 1 are the
// bounds error), zero at the start, storage only where touched; fixed texts.
#include "runtime/table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "runtime/fatal.h"
#include "support/fatal_errors.h"

namespace {

using testsupport::error_number;

// error_number gives 0 when the body raises nothing, so 161 means a bounds error and 0 an accepted
// access.
TEST(Table, OneBasedWithBoundsAtZeroAndCapacityPlusOne) {
    rt::Table<int> t(10);
    EXPECT_EQ(t.capacity(), 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(t(i), 0) << "tables start zeroed";
    t(1) = 11;
    t(10) = 20;
    // raw() is the storage counted from 0, so t(1) is raw()[0] and t(10) is raw()[9].
    EXPECT_EQ(t.raw()[0], 11);
    EXPECT_EQ(t.raw()[9], 20);
    const rt::Table<int>& c = t;
    EXPECT_EQ(c(10), 20);
    for (int bad : {0, -1, 11, 1000000}) EXPECT_EQ(error_number([&] { (void)t(bad); }), 161) << bad;
    EXPECT_EQ(error_number([&] { (void)c(11); }), 161);
    EXPECT_EQ(error_number([&] { t.check_range(1, 11); }), 161);
    EXPECT_EQ(error_number([&] { t.check_range(0, 5); }), 161);
    EXPECT_EQ(error_number([&] { t.check_range(1, 10); }), 0);
    // Both ends lie beyond the capacity of 10, but the first is greater than the last, so no
    // element is meant and nothing is raised.
    EXPECT_EQ(error_number([&] { t.check_range(12, 11); }), 0) << "an empty range checks nothing";
}

TEST(Table, EmptyTableHasNoValidIndex) {
    rt::Table<float> t(0);
    EXPECT_EQ(error_number([&] { (void)t(1); }), 161);
    rt::Table<float> u;
    EXPECT_EQ(error_number([&] { (void)u(1); }), 161);
}

TEST(Table2, BoundsOnEachIndexAndFirstIndexFastest) {
    rt::Table2<int> t(3, 4);
    EXPECT_EQ(t.rows(), 3);
    EXPECT_EQ(t.cols(), 4);
    t(1, 1) = 1;
    t(2, 1) = 2;
    t(1, 2) = 3;
    t(3, 4) = 4;
    EXPECT_EQ(t.raw()[0], 1);
    EXPECT_EQ(t.raw()[1], 2);  // (2, 1) next to (1, 1)
    EXPECT_EQ(t.raw()[3], 3);  // (1, 2) after a whole column of 3
    EXPECT_EQ(t.raw()[11], 4);
    // Each index has to be checked by itself: (4, 1) would give the offset 3 + 0 * 3 = 3, which is
    // inside the 12 elements but belongs to (1, 2).
    const int bad[][2] = {{0, 1}, {4, 1}, {1, 0}, {1, 5}, {0, 0}, {4, 5}};
    for (const auto& b : bad) EXPECT_EQ(error_number([&] { (void)t(b[0], b[1]); }), 161);
}

// The offset is (i - 1) * 4 + (j - 1), so (3, 4) is 8 + 3 = 11. Only the storage order changes;
// rows, columns and the accepted indices are those of the default order.
TEST(Table2, SecondIndexFastestKeepsARowTogether) {
    rt::Table2<int, rt::Order::SecondFastest> t(3, 4);
    EXPECT_EQ(t.rows(), 3);
    EXPECT_EQ(t.cols(), 4);
    t(1, 1) = 1;
    t(1, 2) = 2;
    t(2, 1) = 3;
    t(3, 4) = 4;
    EXPECT_EQ(t.raw()[0], 1);
    EXPECT_EQ(t.raw()[1], 2);  // (1, 2) next to (1, 1)
    EXPECT_EQ(t.raw()[4], 3);  // (2, 1) after a whole row of 4
    EXPECT_EQ(t.raw()[11], 4);
    const int bad[][2] = {{0, 1}, {4, 1}, {1, 0}, {1, 5}, {0, 0}, {4, 5}};
    for (const auto& b : bad) EXPECT_EQ(error_number([&] { (void)t(b[0], b[1]); }), 161);
}

TEST(Table3, BoundsOnEachIndexAndFirstIndexFastest) {
    rt::Table3<int> t(2, 3, 4);
    EXPECT_EQ(t.dim1(), 2);
    EXPECT_EQ(t.dim2(), 3);
    EXPECT_EQ(t.dim3(), 4);
    t(2, 3, 4) = 7;
    t(2, 1, 1) = 5;
    t(1, 2, 1) = 6;
    t(1, 1, 2) = 8;
    EXPECT_EQ(t(2, 3, 4), 7);
    // The offset is (i - 1) + 2 * (j - 1) + 6 * (k - 1): (1, 1, 2) gives 6 and (2, 3, 4) gives 1 +
    // 4 + 18 = 23, the last element.
    int* all = &t(1, 1, 1);
    EXPECT_EQ(all[1], 5);
    EXPECT_EQ(all[2], 6);
    EXPECT_EQ(all[6], 8);
    EXPECT_EQ(all[23], 7);
    const int bad[][3] = {{0, 1, 1}, {3, 1, 1}, {1, 0, 1}, {1, 4, 1}, {1, 1, 0}, {1, 1, 5}};
    for (const auto& b : bad) EXPECT_EQ(error_number([&] { (void)t(b[0], b[1], b[2]); }), 161);
}

TEST(Table, ClearAndMove) {
    rt::Table<int> t(1000000);  // mapped
    rt::Table<int> s(100);      // from the heap
    t(500000) = 3;
    s(100) = 4;
    t.clear();
    s.clear();
    EXPECT_EQ(t(500000), 0);
    EXPECT_EQ(s(100), 0);
    t(7) = 9;
    rt::Table<int> moved(std::move(t));
    EXPECT_EQ(moved(7), 9);
    EXPECT_EQ(moved.capacity(), 1000000);
    EXPECT_EQ(t.capacity(), 0);  // NOLINT: the moved-from table has no valid index
    EXPECT_EQ(error_number([&] { (void)t(7); }), 161);
    // Move assignment onto a table that already has elements: b takes over the dimensions too,
    // since (3, 100000) is far outside its former 2 by 2.
    rt::Table2<float> a(3, 100000), b(2, 2);
    a(3, 100000) = 1.5f;
    b = std::move(a);
    EXPECT_FLOAT_EQ(b(3, 100000), 1.5f);
}

// Resident pages of this process (second field of /proc/self/statm).
long resident_pages() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    // resident starts at -1 and is set back to it after an incomplete scan, so a failure cannot
    // pass for a page count.
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = -1;
    std::fclose(f);
    return resident;
}

TEST(Table, CapacityCostsNoMemoryUntilTouched) {
    if (resident_pages() < 0) GTEST_SKIP() << "no /proc/self/statm";
    const long page = ::sysconf(_SC_PAGESIZE);
    // Pages per megabyte, 256 with pages of 4096 bytes; the readings below are in pages as well.
    const long mb = 1024 * 1024 / page;
    const long before = resident_pages();
    rt::Table<int> big(10000000);  // 40 MB of capacity
    rt::Table2<float> big2(3, 5000000);
    const long declared = resident_pages();
    big(1) = 1;
    big(10000000) = 2;
    big2(3, 5000000) = 3.0f;
    const long touched = resident_pages();
    EXPECT_LT(declared - before, 2 * mb) << "declaring 100 MB of tables made them resident";
    EXPECT_LT(touched - before, 2 * mb) << "touching three entries made whole tables resident";
    // 1024 ints are 4096 bytes, so the stride writes into each page of the table and about 38 MB
    // must appear. Without this, the small growth above could just mean a broken reading.
    for (int i = 1; i <= 10000000; i += 1024) big(i) = i;  // every page
    EXPECT_GT(resident_pages() - before, 30 * mb) << "the measure itself does not work";
}

TEST(Text, StartsAsZeroBytesWhereverMade) {
    static_assert(std::is_trivially_copyable_v<rt::Text4>);
    rt::Text4 local;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(local[i], '\0');
    EXPECT_EQ(local.str(), std::string(4, '\0'));
    rt::Table<rt::Text4> names(5);
    EXPECT_EQ(names(5).str(), std::string(4, '\0'));
    EXPECT_FALSE(names(5) == "    ") << "never written is not blank";
    rt::Text4 braced{};
    EXPECT_TRUE(braced == local);
}

TEST(Text, AssignPadsWithBlanksOrCuts) {
    // Comparing with a plain text does not pad that text: " P" is stored as " P  " and equals only
    // the full four characters.
    rt::Text4 t(" P");
    EXPECT_EQ(t.str(), " P  ");
    EXPECT_TRUE(t == " P  ");
    EXPECT_FALSE(t == " P");
    t.assign(" C1'X");
    EXPECT_EQ(t.str(), " C1'");
    t = rt::Text4(std::string("SG1 "));
    EXPECT_TRUE(t == "SG1 ");
    // Characters count from 0, unlike table indices.
    EXPECT_EQ(t[2], '1');
    t[3] = '2';
    EXPECT_TRUE(t == rt::Text4("SG12"));
    rt::Text<1> one("AB");
    EXPECT_EQ(one.str(), "A");
    rt::Text<35> title("x");
    EXPECT_EQ(title.str(), "x" + std::string(34, ' '));
}

}  // namespace
