// Word splitting, white space and UTF-8 validation.
#include <gtest/gtest.h>

#include "startup/utf8.h"

TEST(Utf8, Placeholder) { EXPECT_TRUE(Is_valid_utf8("abc")); }
