#include <gtest/gtest.h>

#include <random>

#include "harness.h"
#include "test_support.h"

namespace {

class Differential : public CleanState {};

TEST_F(Differential, EverySmallInputAgrees) {
    long checked = 0;
    differential::forEachSmallInput(3, 2, [&](const std::string& input) {
        ++checked;
        const auto problem = differential::disagreement(input);
        EXPECT_FALSE(problem) << *problem;
        return !problem;
    });
    EXPECT_GT(checked, 10000);
}

TEST_F(Differential, SeededRandomInputsAgree) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 3000; ++i) {
        const std::string input =
            i % 3 == 2 ? differential::randomLargerInput(random) : differential::randomInput(random);
        const auto problem = differential::disagreement(input);
        ASSERT_FALSE(problem) << "random input " << i << ": " << *problem;
    }
}

}  // namespace
