// The road of one script, and the repeat markers' worked example.
#include <gtest/gtest.h>

#include "run_glorp.h"

namespace {

class Road : public testing::TestWithParam<Script_case> {};

TEST_P(Road, Runs) { Expect_case(GetParam()); }

// Each of x, a, b, c, d prints its own name.
const std::string worked_example =
    "_shyan_ x = x _shyan_ a = a _shyan_ b = b _shyan_ c = c _shyan_ d = d\n"
    "owo x _Glorp_ owo a _Glorp_ owo b _Qo_ owo c _Qo_ owo d\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, Road,
    testing::Values(
        Script_case{"twelve_words", "_yan_ n = 5 uwu n (Number:) n * 2 owo n", "21\n", "Number:42\n", 0},
        Script_case{"worked_example", worked_example, "",
                    "x\na\nb\n33333333333333\nb\nc\n33333333333333\na\nb\n33333333333333\nb\nc\nd\n", 0}),
    Name_of());

}  // namespace
