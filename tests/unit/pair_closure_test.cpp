#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "chase/pair_closure.h"
#include "chase/pipeline.h"
#include "explain/certificate.h"
#include "harness.h"
#include "problem/problem.h"
#include "support.h"

namespace {

using support::designOf;

class PairClosureTest : public ::testing::Test {};

// A,B and B,D agree on B, so by B->C they share a symbol in C and by C->D
// agree on D, where B,D holds "a"; then A,B and A,C,D agree on A and D, so
// on B and then C. No row holds "a" on both sides of B->C or of A,D->B,
// and only A,C,D holds C: "a" cells alone give nothing.
const std::string kTwoRowsShare = "A,B\nA,C,D\nB,D\n\nC->D\nA,D->B\nB->C\n";

// The same past the quick closure's threshold of rows: A,Xi and A->Xi for
// 70 columns more, which "a" cells alone give A,B, and nothing else.
std::string twoRowsSharePastThreshold() {
    std::string components = "A,B\nA,C,D\nB,D\n";
    std::string dependencies = "C->D\nA,D->B\nB->C\n";
    for (int i = 0; i < 70; ++i) {
        components += "A,X" + std::to_string(i) + "\n";
        dependencies += "A->X" + std::to_string(i) + "\n";
    }
    return components + "\n" + dependencies;
}

Tuning closureFirst() {
    Tuning tuning;
    tuning.closure = ClosureFirst::kAlways;
    return tuning;
}

TEST_F(PairClosureTest, FillsARowThroughSymbolsTwoRowsShareAndLeavesTheRestToTheFixpoint) {
    Tuning cutOff = closureFirst();
    cutOff.rowPairsBudget = 1;
    Tuning off = closureFirst();
    off.rowPairs = false;
    const struct {
        const char* name;
        std::string input;
        Tuning tuning;
        bool lossless;
        Stage stage;
    } cases[] = {
        {"two rows share a symbol", kTwoRowsShare, closureFirst(), true, Stage::kRowPairs},
        {"two rows share a symbol, the tool's own way", twoRowsSharePastThreshold(), {}, true,
         Stage::kRowPairs},
        {"cut off by its budget", kTwoRowsShare, cutOff, true, Stage::kFixpoint},
        {"not tried", kTwoRowsShare, off, true, Stage::kFixpoint},
        // A,C takes B from A,B, and D only from C,D by B,C->D, once C,D
        // holds "a" in B: C,D and B,D agree on D, so by D->A share a symbol
        // in A, and so by A->B C,D takes B,D's "a" in B. That takes three
        // rows: no pair shows it.
        {"three rows share a symbol", "A,B\nA,C\nB,D\nC,D\n\nD->A\nA->B\nB,C->D\n", closureFirst(), true,
         Stage::kFixpoint},
        // Lossy: every row tried fails, and the fixpoint decides. A,B and
        // B,C agree on B and so on D, A,B gaining no column of B,C; B,C and
        // C,D agree on C and so on A, B,C gaining no column of C,D.
        {"no row fills", "A,B\nB,C\nC,D\n\nB->D\nC->A\n", closureFirst(), false, Stage::kFixpoint},
    };
    for (const auto& c : cases) {
        const auto wrong = differential::disagreement(c.input);
        EXPECT_FALSE(wrong) << c.name << ": " << *wrong;
        const Problem problem = buildProblem(designOf(c.input));
        Tuning tuning = c.tuning;
        tuning.agreementBound = false;
        tuning.superkeys = false;
        const ChaseRun run = decide(problem, tuning);
        EXPECT_EQ(run.lossless(), c.lossless) << c.name;
        EXPECT_EQ(run.decidedBy(), c.stage) << c.name;
    }
}

// The steps it logs are the proof lossless-explain gives, which the checker
// that trusts no engine replays.
TEST_F(PairClosureTest, ItsStepsProveTheVerdict) {
    const Problem problem = buildProblem(designOf(twoRowsSharePastThreshold()));
    const Certificate certificate = certify(problem);
    ASSERT_TRUE(certificate.lossless);
    EXPECT_EQ(certificate.run->decidedBy(), Stage::kRowPairs);
    const auto wrong = support::explainAndCheck(twoRowsSharePastThreshold());
    EXPECT_FALSE(wrong) << *wrong;
}

// Its work stays within its budget even where no row it closes looks at
// another: the superkey H,G1,G2,G3, H,Yi for every i, and G1,G2,G3 with two
// Y columns in every other component, with H,G1,G2,G3->Y.. and
// Y0,Y1,Y2,Y3->G1,G2,G3. No two rows hold a left side together, so nothing
// is ever queued but the superkey itself, while each row closed costs the
// rows of its columns: about twelve times the input in all, where the
// budget is eight times it (closing the superkey takes about four).
TEST_F(PairClosureTest, StopsAtItsBudgetWhenNoRowIsLookedAt) {
    const int n = 200;
    // The superkey first: closing it looks at itself, which holds more than
    // three columns of S; none of the rows after it looks at any.
    std::string components = "H,G1,G2,G3\n";
    std::string all;
    for (int i = 0; i < n; ++i) {
        const std::string y = "Y" + std::to_string(i);
        components += "H," + y + "\n";
        all += (i ? "," : "") + y;
    }
    for (int step = 1; step <= 2; ++step)
        for (int j = 0; j < n; ++j)
            components += "G1,G2,G3,Y" + std::to_string(j) + ",Y" + std::to_string((j + step) % n) + "\n";
    const Problem problem =
        buildProblem(designOf(components + "\nH,G1,G2,G3->" + all + "\nY0,Y1,Y2,Y3->G1,G2,G3\n"));
    const Lists byLeft = dependenciesByLeftColumn(problem);
    EXPECT_EQ(closeOverRowPairs(problem, byLeft, 8 * problem.size(), nullptr).outcome, Outcome::kOverBudget);
    // With room for all of it, every row is closed and none fills.
    EXPECT_EQ(closeOverRowPairs(problem, byLeft, UINT64_MAX, nullptr).outcome, Outcome::kUndecided);
}

}  // namespace
