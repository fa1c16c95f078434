#include <gtest/gtest.h>

#include <random>

#include "chase/do_chase.h"
#include "chase/pipeline.h"
#include "harness.h"
#include "problem/problem.h"
#include "support.h"
#include "test_support.h"

namespace {

class Differential : public ::testing::Test {};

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

// The chased tableau a certificate reads names each class after its lowest
// row. The chase as written keeps the earlier row's symbol of each pair, and
// a later pair can hand a class the symbol of a row above its lowest: here
// X->K gives rows 1 and 3 the symbol b, then Y->K makes rows 2 and 3 agree
// and row 2's bb replaces b in rows 1 and 3 alike.
TEST_F(Differential, ChasedTableauNamesAClassAfterItsLowestRow) {
    const Design design = support::designOf(inputOf({"X", "Y", "X,Y", "K"}, {"X->K", "Y->K"}));
    const Tableau chased = chaseAsWritten(design).tableau;
    Tuning fixpoint;
    fixpoint.agreementBound = false;
    const Problem problem = buildProblem(design);
    const ChaseRun run = decide(problem, fixpoint);
    ASSERT_EQ(run.decidedBy(), Stage::kFixpoint);
    ASSERT_FALSE(run.lossless());
    for (Index row = 0; row < 3; ++row) {
        EXPECT_EQ(chased.rows[static_cast<std::size_t>(row)][2], 2) << "row " << row;
        EXPECT_EQ(run.tableau().symbolOf(row, 2), 1) << "row " << row;
    }
    EXPECT_EQ(run.tableau().symbolOf(3, 2), 0);
    EXPECT_EQ(run.tableau().symbolOf(3, 0), 4);  // its own symbol
}

// Preservation's closures for one component spread only from columns that
// can lead to it: what a design needs for each to still give what Ullman's
// test as written gives.
TEST_F(Differential, PreservationClosuresBelowALevelAgree) {
    const char* const inputs[] = {
        // A,B->Y ends in the cycle of A and Y, entered from the chain C->D->B:
        // the closure of A,C for R1 must follow the chain, above A's own
        // place, to give Y (and so keep A,C->E via R1, R2).
        "A,C,Y\nY,E\nC,D\nD,B\n\nC->D\nD->B\nA,B->Y\nY->A\nY->E\nA,C->E\n",
        // A chain that misses a link: A0's closure stops short of A3, and
        // A3->A4 is lost.
        "A0,A1\nA1,A2\nA2,A4\nA3,A4\nA0,A3\n\nA0->A1\nA1->A2\nA3->A4\nA2->A4\nA0->A4\nA0->A3\n",
        // A component holding the last column: the whole closure, as before.
        "A,B\nB,C\nC,D\n\nA->B\nB->C\nC->D\nA->D\n",
    };
    for (const char* input : inputs) {
        const auto problem = differential::preservationDisagreement(input);
        EXPECT_FALSE(problem) << *problem;
    }
}

// The dependencies that need Ullman's test share one run per left side:
// left sides that only begin alike, or hold the same columns in another
// order, or none, must each be told apart or found again, also among a
// dozen others whose probes meet theirs.
TEST_F(Differential, PreservationRunsOneTestPerLeftSide) {
    std::string manyLeftSides = "A0,B0\nB0,C\n";
    std::string manyDependencies = "A0->B0\nB0->C\n";
    for (int i = 1; i < 12; ++i) {
        const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
        manyLeftSides += a + "," + b + "\n" + b + ",C\n";
        manyDependencies += a + "->" + b + "\n" + b + "->C\n" + a + "->C\n";
        if (i % 3 == 0) manyDependencies += a + ",A" + std::to_string(i - 1) + "->D\n";  // lost
    }
    const std::string inputs[] = {
        // A->C is kept via R1, R2 and A->D lost; A,B->D is kept via R3, R4,
        // and would be lost were it tested from A alone.
        "A,X\nX,C\nB,Y\nY,D\n\nA->X\nX->C\nB->Y\nY->D\nA->C\nA,B->D\nA->D\nB,A->C\n",
        // One first column, other second ones: A,B->Z kept, A,C->Z lost.
        "A,B,P\nP,Z\nA,C\n\nA,B->P\nP->Z\nA,B->Z\nA,C->Z\n",
        // Left sides of no column: what they give is in every closure, and
        // ->B,D is tested from nothing.
        "A,B\nB,C\nD\n\n->A\nA->B\nB->C\n->C\nD->C\nD->B\n->D\n->B,D\n",
        "A\nB\n\n->A\n->B\nA->B\n",
        manyLeftSides + "\n" + manyDependencies,
    };
    for (const std::string& input : inputs) {
        const auto problem = differential::preservationDisagreement(input);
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
