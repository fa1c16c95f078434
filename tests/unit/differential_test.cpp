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

// Inputs that the random ones reach only rarely, each of which a broken
// fixpoint once got wrong.
TEST_F(Differential, KnownHardInputsAgree) {
    const char* const inputs[] = {
        // A row that gets "a" must take its whole shared class along, or the
        // step log misses the merge of the class's other rows.
        "A5\nA0,A0,A1\nA5,A4\nA4,A5,A2\nA2,A2,A3\nA3,A4\nA2,A1\nA0\nA1,A2\nA4,A4\n\nA1->A5\nA0->A3\n"
        "A4,A2->A1\nA1,A1->A1\nA2,A4->A1\nA1,A5->A3\nA2->A0\nA0,A4->A4\n",
        // Lossless only through a shared symbol: the first two rows share one
        // in B and swap C and D through it.
        "A,C\nA,D\nB,C,D\n\nA->B\nB->C\nB->D\nC,D->B\n",
    };
    for (const char* input : inputs) {
        const auto problem = differential::disagreement(input);
        EXPECT_FALSE(problem) << *problem;
    }
}

TEST_F(Differential, SeededRandomInputsAgree) {
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 3000; ++i) {
        const std::string input = i % 10 == 5  ? differential::randomSharedInput(random)
                                  : i % 3 == 2 ? differential::randomLargerInput(random)
                                               : differential::randomInput(random);
        const auto problem = differential::disagreement(input);
        ASSERT_FALSE(problem) << "random input " << i << ": " << *problem;
    }
}

}  // namespace
