/*
 * Checks one right-aligned integer field, 42 in four columns.
 */
#include <gtest/gtest.h>

#include "runtime/records.h"

TEST(RecordsSmoke, IntegerField) { EXPECT_EQ(rt::fmt_I(42, 4), "  42"); }
