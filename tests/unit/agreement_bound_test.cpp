#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chase/agreement_bound.h"
#include "chase/fast_chase.h"
#include "harness.h"
#include "main/driver.h"
#include "test_support.h"

namespace {

class AgreementBoundTest : public CleanState {};

// Components Ai,Ai+1 and dependencies Ai->Ai+step, for i < n; mod n when a
// ring. extra is added to every component and every left side.
differential::Input skipping(int n, int step, bool ring, const std::string& extra = "") {
    std::string text;
    const int columns = ring ? n : n + 1;
    for (int i = 0; i < n; ++i)
        text += "A" + std::to_string(i) + ",A" + std::to_string((i + 1) % columns) + extra + "\n";
    text += "\n";
    for (int i = 0; i < n; ++i) {
        if (!ring && i + step > n) break;
        text += "A" + std::to_string(i) + extra + "->A" + std::to_string((i + step) % columns) + "\n";
    }
    return text;
}

TEST_F(AgreementBoundTest, DecidesWhereNoRowCanEndFullAndOnlyThere) {
    const struct {
        const char* name;
        differential::Input input;
        bool lossless;
        FastChasePath path;
    } cases[] = {
        // Two parts of the ring, each with its "a" rows in pairs apart.
        {"even ring skipping a component", skipping(10, 2, true), false, FastChasePath::kRowsApart},
        {"even ring skipping a component, past the quick closure's threshold", skipping(100, 2, true), false,
         FastChasePath::kRowsApart},
        // One part, every row linked to the next: lossless, so the bound
        // must leave it open.
        {"odd ring skipping a component", skipping(101, 2, true), true, FastChasePath::kPartitions},
        {"chain skipping a component", skipping(100, 2, false), false, FastChasePath::kRowsApart},
        // Every row holds B, and B leads everywhere: the bound joins every
        // row, and the fixpoint decides.
        {"chain skipping a component, a common column on every left side", skipping(100, 2, false, ",B"), false,
         FastChasePath::kPartitions},
        // The complete chain is lossless through its first row.
        {"complete chain", skipping(100, 1, false), true, FastChasePath::kClosure},
        // A dependency of no left column joins every row in its right
        // column and all it leads to; the "a" rows of A0 and A3 still part.
        {"an empty left side",
         "A0,A1\nA1,A2\nA2,A3\nA3\n\n->A1\nA1->A2\nA0->A3\nA2->A1\nA3->A0\n", false,
         FastChasePath::kRowsApart},
    };
    for (const auto& c : cases) {
        const auto wrong = differential::disagreement(c.input);
        EXPECT_FALSE(wrong) << c.name << ": " << *wrong;
        resetRunState();
        std::istringstream in(c.input);
        std::ostringstream out;
        ASSERT_EQ(copyAndJudge(in, out), RunResult::kComplete) << c.name;
        const FastChaseRun run = runFastChase();
        EXPECT_EQ(run.lossless(), c.lossless) << c.name;
        EXPECT_EQ(run.path(), c.path) << c.name;
    }
}

TEST_F(AgreementBoundTest, StaysOpenPastItsBudget) {
    std::istringstream in(skipping(200, 2, true));
    std::ostringstream out;
    ASSERT_EQ(copyAndJudge(in, out), RunResult::kComplete);
    const Problem problem = buildProblem();
    const Lists byLeft = dependenciesByLeftColumn(problem);
    const Lists byRight = dependenciesByRightColumn(problem);
    AgreementBound bound(problem, byLeft, byRight);
    EXPECT_FALSE(bound.rowsApart(50));  // not even one part of 100 columns
    EXPECT_EQ(bound.partsLookedAt(), 0u);
    EXPECT_TRUE(bound.rowsApart(defaultAgreementBudget(problem)));
    EXPECT_EQ(bound.partsLookedAt(), 1u);
    // Its cells: the even columns pair the rows 2t-1 and 2t, which hold
    // "a" together in A2t. Row 0 holds "a" in A0 and A1, and in A2 the
    // symbol of its pair with row 199, named after row 0; A2's "a" rows are
    // rows 1 and 2, and rows 3 and 4 share one named after row 3.
    EXPECT_EQ(bound.symbolOf(0, 0), 0);
    EXPECT_EQ(bound.symbolOf(0, 1), 0);
    EXPECT_EQ(bound.symbolOf(0, 2), 1);
    EXPECT_EQ(bound.symbolOf(199, 2), 1);
    EXPECT_EQ(bound.symbolOf(1, 2), 0);
    EXPECT_EQ(bound.symbolOf(4, 2), 4);
}

}  // namespace
