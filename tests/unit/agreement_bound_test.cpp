#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chase/agreement_bound.h"
#include "chase/linked_columns.h"
#include "chase/pipeline.h"
#include "harness.h"
#include "test_support.h"

namespace {

class AgreementBoundTest : public ::testing::Test {};

// Components Ai,Ai+1 and dependencies Ai->Ai+step, for i < n; mod n when a
// ring. extra is added to every component and every left side, extraLeft to
// every left side alone.
differential::Input skipping(int n, int step, bool ring, const std::string& extra = "",
                             const std::string& extraLeft = "") {
    std::string text;
    const int columns = ring ? n : n + 1;
    for (int i = 0; i < n; ++i)
        text += "A" + std::to_string(i) + ",A" + std::to_string((i + 1) % columns) + extra + "\n";
    text += "\n";
    for (int i = 0; i < n; ++i) {
        if (!ring && i + step > n) break;
        text += "A" + std::to_string(i) + extra + extraLeft + "->A" + std::to_string((i + step) % columns) + "\n";
    }
    return text;
}

TEST_F(AgreementBoundTest, DecidesWhereNoRowCanEndFullAndOnlyThere) {
    const struct {
        const char* name;
        differential::Input input;
        bool lossless;
        Stage path;
    } cases[] = {
        // Two parts of the ring, each with its "a" rows in pairs apart.
        {"even ring skipping a component", skipping(10, 2, true), false, Stage::kAgreementBound},
        {"even ring skipping a component, past the quick closure's threshold", skipping(100, 2, true), false,
         Stage::kAgreementBound},
        // One part, every row linked to the next: lossless, so the bound
        // must leave it open; the quick closure's linked columns fill a row.
        {"odd ring skipping a component", skipping(101, 2, true), true, Stage::kQuickClosure},
        // U on every left side, which only one component holds and ->U
        // gives every row: the same ring; without ->U nothing fires.
        {"odd ring skipping a component, a column every row gets on each left side",
         "U\n" + skipping(101, 2, true, "", ",U") + "->U\n", true, Stage::kQuickClosure},
        {"odd ring skipping a component, a column one row holds on each left side",
         "U\n" + skipping(101, 2, true, "", ",U"), false, Stage::kSuperkeys},
        {"chain skipping a component", skipping(100, 2, false), false, Stage::kAgreementBound},
        // A left side of two columns as well: its columns lead to A7.
        {"chain skipping a component, and a left side of two columns",
         skipping(100, 2, false) + "A0,A2->A7\n", false, Stage::kAgreementBound},
        // Every row holds B, but each left side's Ai, held by two rows, is
        // the column that leads on.
        {"chain skipping a component, a common column on every left side", skipping(100, 2, false, ",B"), false,
         Stage::kAgreementBound},
        // No two rows agree on A and C, so nothing changes; but the bound
        // follows A alone, whose "a" rows A,B and A,C it links, and A,C
        // keeps every column's "a" class: the fixpoint decides.
        {"a left side of two columns that no two rows agree on", "A,B\nC\nA,C\n\nA,C->B\n", false,
         Stage::kFixpoint},
        // The complete chain is lossless through its first row.
        {"complete chain", skipping(100, 1, false), true, Stage::kQuickClosure},
        // A dependency of no left column joins every row in its right
        // column and all it leads to; the "a" rows of A0 and A3 still part.
        {"an empty left side",
         "A0,A1\nA1,A2\nA2,A3\nA3\n\n->A1\nA1->A2\nA0->A3\nA2->A1\nA3->A0\n", false,
         Stage::kAgreementBound},
    };
    for (const auto& c : cases) {
        const auto wrong = differential::disagreement(c.input);
        EXPECT_FALSE(wrong) << c.name << ": " << *wrong;
        const Problem problem = buildProblem(designOf(c.input));
        const ChaseRun run = decide(problem);
        EXPECT_EQ(run.lossless(), c.lossless) << c.name;
        EXPECT_EQ(run.decidedBy(), c.path) << c.name;
    }
}

TEST_F(AgreementBoundTest, StaysOpenPastItsBudget) {
    const Problem problem = buildProblem(designOf(skipping(200, 2, true)));
    const Lists byRight = dependenciesByRightColumn(problem);
    AgreementBound bound(problem, dependenciesByLeftColumn(problem), byRight);
    // The rows still possible cost 200 to set out, the first part of 100
    // columns some hundreds more to join: past budgets that stop it before,
    // during, and after its search for the part's columns, it stays open.
    for (const std::uint64_t budget : {50, 250, 450}) {
        EXPECT_FALSE(bound.rowsApart(budget)) << budget;
        EXPECT_EQ(bound.partsLookedAt(), 0u) << budget;
    }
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

// A counterexample at scale reads the bound's "a" cells of every row to
// choose its rows, and then their cells in every column: both made part by
// part once, and both what symbolOf says, whichever rows are asked for.
TEST_F(AgreementBoundTest, KeepsItsCellsForTheRowsOfACounterexample) {
    const struct {
        const char* name;
        differential::Input input;
    } cases[] = {
        {"even ring skipping a component: two parts of many columns", skipping(100, 2, true)},
        {"chain skipping a component: a part for each column", skipping(130, 2, false)},
        {"a left side of two columns as well", skipping(100, 2, false) + "A0,A2->A7\n"},
        {"a common column on every left side", skipping(100, 2, false, ",B")},
        // A,C -> D goes through A alone: R1 and R2 share D's symbol.
        {"a left side of two columns links rows the chase keeps apart", "A,B\nA,B,C\nC,D\n\nA,C->D\n"},
        {"an empty left side", "A0,A1\nA1,A2\nA2,A3\nA3\n\n->A1\nA1->A2\nA0->A3\nA2->A1\nA3->A0\n"},
    };
    for (const auto& c : cases) {
        const Problem problem = buildProblem(designOf(c.input));
        ChaseRun run = decide(problem);
        ASSERT_EQ(run.decidedBy(), Stage::kAgreementBound) << c.name;
        ASSERT_TRUE(run.tableau().prepareForRows(defaultBoundCellsBudget(problem))) << c.name;
        const auto rows = static_cast<Index>(problem.rows.size());
        const auto columns = static_cast<std::size_t>(problem.columns);
        std::vector<Index> cells(columns);
        for (Index r = 0; r < rows; ++r) {
            run.tableau().distinguishedCells(r, cells.data());
            for (std::size_t col = 0; col < columns; ++col)
                EXPECT_EQ(cells[col] == 0, run.tableau().symbolOf(r, static_cast<Index>(col)) == 0)
                    << c.name << ": row " << r << ", column " << col;
        }
        // Every row; every third; the last alone.
        std::vector<std::vector<Index>> asked(3);
        for (Index r = 0; r < rows; ++r) {
            asked[0].push_back(r);
            if (r % 3 == 1) asked[1].push_back(r);
        }
        asked[2].push_back(rows - 1);
        for (const std::vector<Index>& some : asked) {
            ShownCells shown;
            ASSERT_TRUE(run.tableau().shownCells(some, shown));
            for (std::size_t i = 0; i < some.size(); ++i) {
                shown.rowInto(i, some[i] + 1, cells.data(), columns);
                for (std::size_t col = 0; col < columns; ++col) {
                    const Index symbol = run.tableau().symbolOf(some[i], static_cast<Index>(col));
                    ASSERT_EQ(cells[col], symbol) << c.name << ": row " << some[i] << " of " << some.size()
                                                  << ", column " << col;
                    ASSERT_EQ(shown.at(i, some[i] + 1, static_cast<Index>(col)), symbol) << c.name;
                }
            }
        }
    }
}

TEST_F(AgreementBoundTest, KeepsNoCellsPastItsBudget) {
    const struct {
        const char* name;
        differential::Input input;
        std::uint64_t budget;
    } cases[] = {
        {"a chain skipping a component, past its first parts", skipping(100, 2, false), 100},
        // One part, the one the bound parted the rows in: its work counts.
        {"one part, no budget at all", "A\nB\nC\n\nA->B\nB->C\nC->A\n", 0},
    };
    for (const auto& c : cases) {
        const Problem problem = buildProblem(designOf(c.input));
        ChaseRun run = decide(problem);
        ASSERT_EQ(run.decidedBy(), Stage::kAgreementBound) << c.name;
        EXPECT_FALSE(run.tableau().prepareForRows(c.budget)) << c.name;
        // Nothing kept: a row's cells come from the parts made again.
        const auto columns = static_cast<std::size_t>(problem.columns);
        std::vector<Index> cells(columns);
        std::vector<Index> made(columns);
        for (Index r = 0; r < static_cast<Index>(problem.rows.size()); r += 7) {
            run.tableau().distinguishedCells(r, cells.data());
            run.tableau().rowSymbols(r, 1, made.data());
            EXPECT_EQ(cells, made) << c.name << ": row " << r;
        }
        EXPECT_TRUE(run.tableau().prepareForRows(defaultBoundCellsBudget(problem))) << c.name;
    }
}

// The groups of linked columns: within a strongly connected part of
// one-column left sides, the columns whose "a" rows a chain of rows links.
TEST_F(AgreementBoundTest, LinksColumnsOfOnePartThroughTheirRows) {
    const struct {
        const char* name;
        differential::Input input;
        std::vector<std::vector<Index>> groups;  // columns by number of first appearance
    } cases[] = {
        {"odd ring skipping a component: one part, each row linking its two columns", skipping(7, 2, true),
         {{0, 1, 2, 3, 4, 5, 6}}},
        // The even columns and the odd ones are two parts; a row holds one
        // of each, which links nothing.
        {"even ring skipping a component", skipping(8, 2, true), {}},
        {"a cycle of one-column left sides, two of its columns apart", "A,B\nC\nD,A\n\nA->B\nB->C\nC->D\nD->A\n",
         {{0, 1, 3}}},
        // A left side of two columns is no link of the graph.
        {"a cycle through a left side of two columns", "A,B\nB,C\n\nA->B\nB,C->A\n", {}},
        // Unless every row ends with "a" in the other: ->U gives U to all.
        {"a cycle through left sides that also name a column every row gets",
         "A,B\nB,C\nC,A\nU\n\n->U\nA,U->B\nB,U->C\nC,U->A\n", {{0, 1, 2}}},
        // Two cycles, A->B->A and C->D->C, and a row holding B and C: it
        // links nothing across them.
        {"two cycles and a row across them", "A,B\nB,C\nC,D\n\nA->B\nB->A\nC->D\nD->C\n",
         {{0, 1}, {2, 3}}},
        {"no cycle", "A,B\nB,C\n\nA->B\nB->C\n", {}},
    };
    for (const auto& c : cases) {
        const auto wrong = differential::disagreement(c.input);
        EXPECT_FALSE(wrong) << c.name << ": " << *wrong;
        const Problem problem = buildProblem(designOf(c.input));
        const LinkedColumns linked = linkedColumns(problem, dependenciesByLeftColumn(problem));
        std::vector<std::vector<Index>> groups;
        for (std::size_t g = 0; g < linked.groups.size(); ++g) {
            groups.emplace_back(linked.groups.begin(g), linked.groups.end(g));
            for (const Index column : groups.back())
                EXPECT_EQ(linked.groupOf[static_cast<std::size_t>(column)], static_cast<Index>(g)) << c.name;
        }
        EXPECT_EQ(groups, c.groups) << c.name;
    }
}

// The columns every row ends with "a" in, as "a" cells alone show it.
TEST_F(AgreementBoundTest, FindsTheColumnsEveryRowEndsWithAIn) {
    const struct {
        const char* name;
        differential::Input input;
        std::vector<std::uint8_t> full;  // per column, by first appearance
    } cases[] = {
        {"a column in every component", "A,B\nA,C\n\nB->C\n", {1, 0, 0}},
        // ->C gives every row C, and then C->D every row D; A,C->B gives
        // nothing, as not every row holds A.
        {"a left side of no column, and one of such columns", "A,C\nB,D\nA\n\n->C\nA,C->B\nC->D\n",
         {0, 1, 0, 1}},
        // A left side holding a column that not every row holds gives nothing.
        {"a left side not every row agrees on", "A,B\nA,C\n\nA,B->C\n", {1, 0, 0}},
    };
    for (const auto& c : cases) {
        const Problem problem = buildProblem(designOf(c.input));
        EXPECT_EQ(columnsOfEveryRow(problem, dependenciesByLeftColumn(problem)), c.full) << c.name;
    }
}

}  // namespace
