/*
 * Checks the chase step by step, from marking a tableau through projection and cell comparison to
 * the loop and the verdict, along with the trace text that some of these steps write. Fixture
 * tests put a design into the shared records with loadBlocks, and buildMarkedTableau, runChaseLoop
 * and doChase work from those, so loading has to come first. The worked cases also send the same
 * design through chaseAsWritten and decide, which take it as an argument, and expect one verdict
 * from both routes. Row counts passed to the chase functions include the header, so a tableau of
 * two rows is passed as 3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chase/do_chase.h"
#include "chase/chase_loop.h"
#include "chase/pipeline.h"
#include "chase/projection.h"
#include "chase/tableau.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

// A tableau written the way the trace writes it: rows of symbol texts.
std::vector<std::vector<std::string>> texts(const Tableau& tableau) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : tableau.rows) {
        rows.emplace_back();
        for (Symbol cell : row) rows.back().push_back(symbolText(cell));
    }
    return rows;
}

Tableau tableauOf(const std::vector<std::string>& header,
                  const std::vector<std::vector<Symbol>>& rows) {
    Tableau tableau;
    tableau.header = header;
    tableau.rows = rows;
    return tableau;
}

// Lets the expected tableaux below read like written ones. The plain numbers beside it are row
// symbols: 1 prints as b and 2 as bb.
constexpr Symbol a = kDistinguished;

class Marking : public CleanState {};

// An unmarked cell holds its row's own symbol, b repeated by the row number: row 2 has no A, so
// its first cell is bb, while its B and C are distinguished.
TEST_F(Marking, RowSymbolsThenDistinguishedCells) {
    loadBlocks({"A,B", "B,C"}, {});
    EXPECT_EQ(texts(buildMarkedTableau()),
              (std::vector<std::vector<std::string>>{{"a", "a", "b"}, {"bb", "a", "a"}}));
    clearRecords();
    loadBlocks({"A", "B", "C"}, {});
    EXPECT_EQ(texts(buildMarkedTableau()),
              (std::vector<std::vector<std::string>>{
                  {"a", "b", "b"}, {"bb", "a", "bb"}, {"bbb", "bbb", "a"}}));
}

TEST_F(Marking, TraceAfterEveryMarkedCell) {
    loadBlocks({"A,B", "B,C"}, {});
    TraceCapture trace;
    buildMarkedTableau();
    const std::string text = trace.text();
    // The trace prints the whole tableau after each marking, so the text before the first B=B is a
    // single snapshot: A of row 1 is set and row 2 is still bb throughout.
    EXPECT_EQ(text.substr(0, text.find("B=B")), "A=A\nA, B, C, \na, b, b, \nbb, bb, bb, \n");
    EXPECT_EQ(text.substr(text.find("C=C")), "C=C\nA, B, C, \na, a, b, \nbb, a, a, \n");
}

TEST_F(Marking, RepeatedAttributeIsMarkedAndTracedTwice) {
    loadBlocks({"A,A,B"}, {});
    TraceCapture trace;
    buildMarkedTableau();
    const std::string text = trace.text();
    EXPECT_EQ(text, "A=A\nA, B, \na, b, \nA=A\nA, B, \na, b, \nB=B\nA, B, \na, a, \n");
}

// The accented letter is the one byte E9, which gives 15 bytes where UTF-8 would need 16. The hex
// escape ends at g, which is no hex digit, so the literal need not be split.
TEST(Verdict, TextsAreEightBit) {
    EXPECT_EQ(std::string(kLossless), "vesztes\xE9gmentes");
    EXPECT_EQ(std::string(kLossless).size(), 15u);
    EXPECT_EQ(std::string(kNotLossless), "nem vesztes\xE9gmentes");
    EXPECT_EQ(std::string(kNotLossless).size(), 19u);
}

// Some row must be distinguished in all the columns looked at: {a, 1} and {2, a} fail together,
// since their a cells stand in different rows. With no columns to look at, the condition holds at
// once.
TEST(Verdict, IsVesztesegmentes) {
    EXPECT_TRUE(isVesztesegmentes(tableauOf({}, {}), 1, 0));            // no columns
    EXPECT_TRUE(isVesztesegmentes(tableauOf({"A"}, {{1}}), 2, 0));      // zero cells looked at
    EXPECT_TRUE(isVesztesegmentes(tableauOf({"A", "B"}, {{1, 1}, {a, a}}), 3, 2));
    EXPECT_FALSE(isVesztesegmentes(tableauOf({"A", "B"}, {{a, 1}, {2, a}}), 3, 2));
    EXPECT_TRUE(isVesztesegmentes(tableauOf({"a"}, {{1}}), 2, 1));      // the header row qualifies
    EXPECT_TRUE(isVesztesegmentes(tableauOf({"A", "B"}, {{a, 1}}), 2, 1));  // first column only
}

class DelCol : public CleanState {};

TEST_F(DelCol, CellsOfTheNamedColumnsInListOrder) {
    const Tableau t = tableauOf({"A", "B", "C"}, {{a, 1, 1}, {2, a, 2}});
    struct Case {
        NameArray names;
        std::vector<std::vector<Symbol>> expected;
    };
    const std::vector<Case> cases = {
        {{"C", "A"}, {{1, a}, {2, 2}}},
        {{"X", "A"}, {{a, kEmptyCell}, {2, kEmptyCell}}},  // unknown name: cells move forward
        {{"A", "A"}, {{a, a}, {2, 2}}},
        {{""}, {{kEmptyCell}, {kEmptyCell}}},
        {{}, {{}, {}}},
    };
    for (const Case& c : cases) {
        const Projection p = delCol(t, c.names, static_cast<std::int32_t>(c.names.size()), 3, 3);
        EXPECT_EQ(p, c.expected);
    }
    // An empty name is matched like any other: it found no column in the cases above, but picks
    // the first cell here.
    const Tableau withEmptyName = tableauOf({"", "B"}, {{a, 1}});
    EXPECT_EQ(delCol(withEmptyName, {""}, 1, 2, 2), (Projection{{a}}));
}

TEST_F(DelCol, IsACopy) {
    Tableau t = tableauOf({"A"}, {{1}, {2}});
    const Projection p = delCol(t, {"A"}, 1, 3, 1);
    t.rows[0][0] = a;
    EXPECT_EQ(p[0][0], 1);
}

// The projection's trace opens with an empty line, then gives one line per row. An empty cell
// prints as no text but keeps its comma, and with no rows only the opening line is left.
TEST_F(DelCol, Trace) {
    const Tableau t = tableauOf({"A", "B"}, {{a, 1}, {2, a}});
    {
        TraceCapture trace;
        delCol(t, {"A", "B"}, 2, 3, 2);
        EXPECT_EQ(trace.text(), "\na, b, \nbb, a, \n");
    }
    {
        TraceCapture trace;
        delCol(t, {"X", "B"}, 2, 3, 2);
        EXPECT_EQ(trace.text(), "\nb, , \na, , \n");
    }
    {
        TraceCapture trace;
        delCol(tableauOf({"A"}, {}), {"A"}, 1, 1, 1);
        EXPECT_EQ(trace.text(), "\n");
    }
}

// A count of zero or below compares nothing and so holds. Two empty cells are equal, which is why
// a left side that names no column makes all rows agree.
TEST(IsEqual, ComparesTheFirstNCells) {
    EXPECT_TRUE(isEqual({1, 2}, {1, 3}, 1));
    EXPECT_FALSE(isEqual({1, 2}, {1, 3}, 2));
    EXPECT_TRUE(isEqual({}, {}, 0));
    EXPECT_TRUE(isEqual({1}, {2}, 0));
    EXPECT_TRUE(isEqual({1}, {2}, -1));
    EXPECT_TRUE(isEqual({kEmptyCell, kEmptyCell}, {kEmptyCell, kEmptyCell}, 2));
}

// The chase as written, on the worked tableaux: the final tableau and the
// verdict of both ways to it.
struct ChaseCase {
    const char* name;
    std::vector<std::string> components, dependencies;
    std::vector<std::vector<std::string>> finalRows;
    bool lossless;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of the raw bytes.
void PrintTo(const ChaseCase& c, std::ostream* out) { *out << c.name; }

class Chase : public CleanState, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(Chase, FinalTableauAndVerdict) {
    const ChaseCase& c = GetParam();
    loadBlocks(c.components, c.dependencies);
    Tableau t = buildMarkedTableau();
    const auto rows = static_cast<std::int32_t>(t.rows.size() + 1);
    const auto columns = static_cast<std::int32_t>(t.header.size());
    runChaseLoop(t, rows, columns);
    EXPECT_EQ(texts(t), c.finalRows);
    EXPECT_EQ(isVesztesegmentes(t, rows, columns), c.lossless);
    const std::string verdict = c.lossless ? kLossless : kNotLossless;
    // doChase is handed no tableau, so it starts again from the records, which must still be
    // loaded here.
    EXPECT_EQ(doChase(), verdict);
    const Design design = designOf(inputOf(c.components, c.dependencies));
    EXPECT_EQ(chaseAsWritten(design).lossless, c.lossless);
    EXPECT_EQ(texts(chaseAsWritten(design).tableau), c.finalRows);
    const Problem problem = buildProblem(design);
    EXPECT_EQ(decide(problem).lossless(), c.lossless);
}

// In the chain case the listed order forces a second pass. C->D first gives row 2 the a of row 3
// in D, then B->C gives row 1 the a of row 2 in C; only now does row 1 agree with the others in C,
// so its D becomes a when C->D comes round again.
INSTANTIATE_TEST_SUITE_P(
    WorkedTableaux, Chase,
    ::testing::Values(
        ChaseCase{"rule1", {"A,B", "B,C"}, {"B->C"}, {{"a", "a", "a"}, {"bb", "a", "a"}}, true},
        ChaseCase{"rule2_reaches_beyond_the_pair", {"A", "A", "A,B"}, {"A->B"},
                  {{"a", "a"}, {"a", "a"}, {"a", "a"}}, true},
        ChaseCase{"renames_within_one_column",
                  {"A,B", "A,C", "C,D"},
                  {"A->D", "C->B"},
                  {{"a", "a", "b", "b"}, {"a", "bb", "a", "b"}, {"bbb", "bb", "a", "a"}},
                  false},
        ChaseCase{"earlier_row_wins",
                  {"B", "A", "A,B", "C"},
                  {"A->C", "B->C"},
                  {{"a", "b", "b"}, {"bb", "a", "b"}, {"a", "a", "b"}, {"bbbb", "bbbb", "a"}},
                  false},
        ChaseCase{"no_dependencies", {"A,B", "B,C"}, {}, {{"a", "a", "b"}, {"bb", "a", "a"}}, false},
        ChaseCase{"one_component", {"A,B"}, {"A->B"}, {{"a", "a"}}, true},
        ChaseCase{"no_components", {}, {"A->B"}, {}, true},
        ChaseCase{"no_arrow_changes_nothing", {"A,B", "B,C"}, {"AB"},
                  {{"a", "a", "b"}, {"bb", "a", "a"}}, false},
        ChaseCase{"empty_left_name_agrees_everywhere", {"A,B", "A,C"}, {"->B"},
                  {{"a", "a", "b"}, {"a", "a", "a"}}, true},
        ChaseCase{"right_side_names_no_column", {"A,B", "B,C"}, {"B->X"},
                  {{"a", "a", "b"}, {"bb", "a", "a"}}, false},
        ChaseCase{"trivial_dependency", {"A,B", "A,C"}, {"A->A"},
                  {{"a", "a", "b"}, {"a", "bb", "a"}}, false},
        ChaseCase{"attribute_named_a", {"a,B", "B,C"}, {"B->C"},
                  {{"a", "a", "a"}, {"bb", "a", "a"}}, true},
        ChaseCase{"chain_needs_several_passes", {"A,B", "B,C", "C,D"}, {"C->D", "B->C"},
                  {{"a", "a", "a", "a"}, {"bb", "a", "a", "a"}, {"bbb", "bbb", "a", "a"}},
                  true}),
    [](const ::testing::TestParamInfo<ChaseCase>& info) { return std::string(info.param.name); });

class ChaseTrace : public CleanState {};

// Pass 1 finds the two rows equal in B and turns C of row 1 into a. Because a cell changed, pass 2
// runs, reports the pair again and changes nothing, which ends the loop.
TEST_F(ChaseTrace, ProjectionThenOneLinePerAgreeingPairEveryPass) {
    loadBlocks({"A,B", "B,C"}, {"B->C"});
    Tableau t = buildMarkedTableau();
    TraceCapture trace;
    runChaseLoop(t, 3, 3);
    EXPECT_EQ(trace.text(), "\na, \na, \nEGYENLOEK\n\na, \na, \nEGYENLOEK\n");
}

// The left side has no names, so the three projected rows are bare line ends after the opening
// one, four in all. Rows of zero cells agree, giving one line for each of the pairs 1-2, 1-3 and
// 2-3, and a single pass, as no cell changes.
TEST_F(ChaseTrace, ArrowlessLineMakesEveryPairAgree) {
    loadBlocks({"A", "B", "C"}, {"AB"});
    Tableau t = buildMarkedTableau();
    TraceCapture trace;
    runChaseLoop(t, 4, 3);
    EXPECT_EQ(trace.text(), "\n\n\n\nEGYENLOEK\nEGYENLOEK\nEGYENLOEK\n");
}

TEST_F(ChaseTrace, LosslessVerdictLeavesAnEmptyLine) {
    loadBlocks({"A,B"}, {});
    TraceCapture trace;
    EXPECT_EQ(doChase(), kLossless);
    EXPECT_EQ(trace.text(), "A=A\nA, B, \na, b, \nB=B\nA, B, \na, a, \n-----VESZTESEGMENTES-----\n\n");
}

}  // namespace
