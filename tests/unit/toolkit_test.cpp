#include <gtest/gtest.h>
#include "text/toolkit.h"
TEST(Toolkit, Smoke) { EXPECT_EQ(replaceES(" A , B\t"), "A,B"); }
