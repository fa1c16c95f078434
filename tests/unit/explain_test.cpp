#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "chase/cell_table.h"
#include "chase/step_log.h"
#include "checker/check.h"
#include "explain/certificate.h"
#include "explain/proof.h"
#include "problem/problem.h"
#include "support.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;
using support::reportOf;

class Explain : public ::testing::Test {};

const char kProofHead[] =
    " below; in each, two rows that agree on the left side of a dependency get equal symbols in its"
    " right side (\"a\" wins, else the b of the row listed first)\n";
const char kCounterexampleHead[] =
    "counterexample: No row below holds a in every column. Read as a relation, the rows satisfy every"
    " dependency, and each component has a row holding a on all of its attributes, so their projections"
    " onto the components join back to the row of a, which they do not hold. (R<i>: a row holding a on"
    " component R<i>'s attributes; b<k>: one value wherever it stands in a column, named after row R<k>)\n";

// No chase shown pass by pass: the proofs and the counterexamples' rows of
// inputs past its limits, on small inputs.
HandChase::Limits noHandChase() {
    HandChase::Limits limits;
    limits.components = 0;
    return limits;
}

// The report of the input past the hand chase's limits, without the line
// that says why the chase is not shown.
std::string coveringReportOf(const std::string& input, std::optional<std::uint64_t> budget = std::nullopt) {
    std::string report = reportOf(input, budget, noHandChase());
    const std::size_t at = report.find("\nchase: not shown: ");
    if (at != std::string::npos) report.erase(at + 1, report.find('\n', at + 1) - at);
    return report;
}

const char kEveryKept[] =
    "preservation: every dependency is preserved; each can be checked inside the components, without"
    " joining them\n";
const char kNotEveryKept[] =
    "preservation: not every dependency is preserved; a lost one can be checked only on the join of the"
    " components\n";
std::string lost(int record, const std::string& agree) {
    const std::string f = "F" + std::to_string(record);
    return "lost " + f + ": agree on " + agree +
           "; two rows that agree on exactly these attributes satisfy every dependency that holds inside the"
           " components, and break " + f + "\n";
}

TEST_F(Explain, WholeReports) {
    struct Case {
        const char* what;
        std::string input, report;
    };
    const std::vector<Case> cases = {
        {"the road of one input", "A,B\nB, C\n\nB->C\n",
         "attributes: A, B, C\nR1: A, B\nR2: B, C\nF1: B -> C\nnotes: none\nverdict: lossless\n"
         "proof: R1 holds \"a\" in every column after the 1 chase step"s + kProofHead +
             "step 1: F1 on R1, R2: they agree on B, so C of R1 becomes a\n" + kEveryKept + "kept F1: in R2\n"},
        {"columns that change alike said together, and a shared symbol that becomes a",
         "A,E\nD,F,E\nA,B\nE\n\nF->B,F\nE->B\nB->F,D\nA->F,C\nF,D->D,E\n",
         "attributes: A, E, D, F, B\nR1: A, E\nR2: D, F, E\nR3: A, B\nR4: E\n"
         "F1: F -> B, F\nF2: E -> B\nF3: B -> F, D\nF4: A -> F, C\nF5: F, D -> D, E\nnotes: 1 findings\n"
         "note L9: \"C\" in F4 names no attribute: no component lists it, so the dependency reads without it\n"
         "verdict: lossless\n"
         "proof: R1 holds \"a\" in every column after the 4 chase steps"s + kProofHead +
             "step 1: F2 on R1, R2: they agree on E, so B of R2 becomes b1 (R1's b1 stays: R1 comes first)\n"
             "step 2: F3 on R1, R2: they agree on B, so D, F of R1 become a\n"
             "step 3: F4 on R1, R3: they agree on A, so F of R3 becomes a\n"
             "step 4: F1 on R2, R3: they agree on F, so B of R2 and of every row sharing its symbol becomes a\n" +
             kNotEveryKept + lost(1, "E, D, F") + lost(2, "E, D, F") + lost(3, "B") + "kept F4: via R1, R2\n" +
             "kept F5: in R2\n"},
        {"renaming within one column", "A,B\nA,C\nC,D\n\nA->D\nC->B\n",
         "attributes: A, B, C, D\nR1: A, B\nR2: A, C\nR3: C, D\nF1: A -> D\nF2: C -> B\n"
         "notes: none\nverdict: not lossless\n"s +
             kCounterexampleHead + "A\tB\tC\tD\nR1\ta\ta\tb1\tb1\nR2\ta\tb2\ta\tb1\nR3\tb3\tb2\ta\ta\n" +
             kNotEveryKept + lost(1, "A") + lost(2, "C")},
        // No component is a superkey, and E is on no right side: one row
        // holds "a" on what R1 and R3, which lack E, determine together (A
        // too, which neither gives alone), where their own closures would
        // take a row each; R2 and R4 hold E, and R2's own closure covers
        // both.
        {"without a superkey, one row for the components that lack an attribute no right side names",
         "C,D\nA,E\nB,C\nE\n\nC,E->B\nE,B->C\nE->D\nB,D->A\n",
         "attributes: C, D, A, E, B\nR1: C, D\nR2: A, E\nR3: B, C\nR4: E\nF1: C, E -> B\nF2: E, B -> C\n"
         "F3: E -> D\nF4: B, D -> A\nnotes: none\nverdict: not lossless\n"s +
             kCounterexampleHead + "C\tD\tA\tE\tB\nR1\ta\ta\ta\tb1\ta\nR2\tb2\ta\ta\ta\tb2\n" + kNotEveryKept +
             lost(1, "C, E") + lost(2, "E, B") + lost(3, "E") + lost(4, "D, B")},
        {"no attributes", "\nA->B\n",
         "attributes: \nF1: A -> B\nnotes: 3 findings\n"
         "note L1: no component: no line before the first empty line lists one\n"
         "note L2: \"A\" in F1 names no attribute: no component lists it, so the dependency reads without it\n"
         "note L2: \"B\" in F1 names no attribute: no component lists it, so the dependency reads without it\n"
         "verdict: lossless\n"
         "proof: no attributes: the relation has no column, so nothing can be lost\n"s + kEveryKept +
             "kept F1: trivially\n"},
        {"a component holds every attribute", "A\nC,B, A\n\nA->B\n",
         "attributes: A, C, B\nR1: A\nR2: C, B, A\nF1: A -> B\nnotes: none\nverdict: lossless\n"
         "proof: R2 holds \"a\" in every column from the start: its component holds every attribute\n"s +
             kEveryKept + "kept F1: in R2\n"},
        {"records as read: pieces, no arrow, names of no column, a twin left out",
         "A,A;B\nB\n\nX,A->B,Y\nAB\n",
         "attributes: A, B\nR1: A, A\nR2: B\nR3: B\nF1: X, A -> B, Y\nF2:  -> \nnotes: 5 findings\n"
         "note L1: \"A,A;B\" holds \";\", which splits the line into 2 records\n"
         "note L2: \"B\", R3, lists the same attributes as R2 on L1: the component is listed twice\n"
         "note L4: \"X\" in F1 names no attribute: no component lists it, so the dependency reads without it\n"
         "note L4: \"Y\" in F1 names no attribute: no component lists it, so the dependency reads without it\n"
         "note L5: \"AB\" holds no \"->\", so it is read as a dependency without names, which changes nothing\n"
         "verdict: not lossless\n"s +
             kCounterexampleHead + "A\tB\nR1\ta\tb1\nR2\tb2\ta\n" + kNotEveryKept + lost(1, "A") +
             "kept F2: trivially\n"},
        // Kept through two and three components (the test also takes D from
        // R3 for F3, which F3 does not need); lost with more than its left
        // side agreeing.
        {"dependencies kept in one component, through several, trivially, and lost",
         "A,B\nB,C\nC,D\nD,E\n\nA->B\nB->C\nC->A\nA->D\nE->A\nB,A->A\nAB\n",
         "attributes: A, B, C, D, E\nR1: A, B\nR2: B, C\nR3: C, D\nR4: D, E\nF1: A -> B\nF2: B -> C\n"
         "F3: C -> A\nF4: A -> D\nF5: E -> A\nF6: B, A -> A\nF7:  -> \nnotes: 2 findings\n"
         "note L11: \"B,A->A\" changes nothing: every name on its right stands on its left too\n"
         "note L12: \"AB\" holds no \"->\", so it is read as a dependency without names, which changes nothing\n"
         "verdict: not lossless\n"s +
             kCounterexampleHead + "A\tB\tC\tD\tE\nR1\ta\ta\ta\ta\tb1\n"
             "R4\tb4\tb4\tb4\ta\ta\n" + kNotEveryKept +
             "kept F1: in R1\nkept F2: in R2\nkept F3: via R2, R1\nkept F4: via R1, R2, R3\n" +
             lost(5, "D, E") + "kept F6: trivially\nkept F7: trivially\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(coveringReportOf(c.input), c.report) << c.what;
        EXPECT_EQ(support::explainAndCheck(c.input, std::nullopt, noHandChase()), std::nullopt) << c.what;
    }
}

TEST_F(Explain, ProofStepsSayWhatChanges) {
    // Rule 2 beyond the pair, then "a" for a whole class.
    const std::string input = "A\nA\nA,B\n\nA->B\n";
    const std::string report = reportOf(input);
    EXPECT_NE(report.find("verdict: lossless\n"), std::string::npos) << report;
    EXPECT_EQ(checker::checkCertificate(input, report), std::nullopt) << report;
    // Shared symbols on the left side lead to the full row.
    const std::string sharedInput = "A,B\nA,C\nB,C,D\n\nA->E\nE->D\nB,C->E\nA,D->C\n";
    const std::string shared = reportOf(sharedInput);
    EXPECT_EQ(checker::checkCertificate(sharedInput, shared), std::nullopt) << shared;
}

// A step equates its whole right side: its sentence names every cell that
// changes, and the proof keeps no step its full row does not need as such.
TEST_F(Explain, StepsNameEveryCellTheyChange) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        // The engine gave R3 its B from R4 and its A from R2; the step on R3
        // and R4 gives both, and the one on R2 and R3 would change B of R2
        // alone.
        {"a step the engine logged for one column changes two, and the next is needless",
         "B\nC,A\nD,C\nA,B,C\n\nC->B,A", {"step 1: F1 on R3, R4: they agree on C, so B, A of R3 become a"}},
        // The slice kept a step for D and E of R2 that the step after it
        // gives as well.
        {"a step that a later one makes needless goes", "D\nC\nE,D\nE,D\n\nB->E,D,A\n",
         {"step 1: F1 on R2, R3: its left side names no column, so every pair of rows agrees, so D, E of R2 become a"}},
        {"the other row gains \"a\" too", "A,X,Y\nA,Z0\nA,Z1\n\nA->X,Y\nX,Y->Z0,Z1\n",
         {"step 1: F1 on R1, R2: they agree on A, so X, Y of R2 become a",
          "step 2: F1 on R1, R3: they agree on A, so X, Y of R3 become a",
          "step 3: F2 on R2, R3: they agree on X, Y, so Z0 of R3 becomes a; Z1 of R2 becomes a"}},
        {"a key's right side: the columns the full row does not need take the first row's b",
         "K,A0\nK,A1\nK,A2\nK,Z\n\nK->A0,A1,A2\n",
         {"step 1: F1 on R1, R4: they agree on K, so A0 of R4 becomes a; A1, A2 of R4 become b1 (R1's b1 stays: R1"
          " comes first)",
          "step 2: F1 on R2, R4: they agree on K, so A0 of R2 becomes a; A1 of R4 and of every row sharing its symbol"
          " becomes a; A2 of R2 becomes b1 (R1's b1 stays: R1 comes first)",
          "step 3: F1 on R3, R4: they agree on K, so A0, A1 of R3 become a; A2 of R4 and of every row sharing its"
          " symbol becomes a"}},
    };
    for (const Case& c : cases) {
        const std::string report = reportOf(c.input);
        std::vector<std::string> steps;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("step ", 0) == 0) steps.push_back(line);
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(checker::checkCertificate(c.input, report), std::nullopt) << c.what;
        EXPECT_EQ(support::stepsAsReplayed(c.input, report), std::nullopt) << c.what;
    }
    // A key fanning out to n columns, taken for one row after another,
    // changes about n * n cells: past a bound of about the proof's size the
    // steps name what the full row needs, and the proof's line says so.
    for (const int n : {40, 400}) {
        std::string fan, right;
        for (int i = 0; i < n; ++i) {
            fan += "K,A" + std::to_string(i) + "\n";
            right += (i ? ",A" : "A") + std::to_string(i);
        }
        fan += "K,Z\n\nK->" + right + "\n";
        const std::string report = reportOf(fan);
        EXPECT_EQ(report.find("the right sides are too wide to follow whole here") != std::string::npos, n == 400)
            << n;
        EXPECT_EQ(checker::checkCertificate(fan, report), std::nullopt) << n;
        EXPECT_EQ(support::stepsAsReplayed(fan, report), std::nullopt) << n;
    }
    // The replay of the tests finds both faults of the old slice.
    const std::string input = "B\nC,A\nD,C\nA,B,C\n\nC->B,A";
    const std::string head = "proof: R3 holds \"a\"\n";
    EXPECT_EQ(support::stepsAsReplayed(input, head + "step 1: F1 on R3, R4: they agree on C, so B of R3 becomes a\n"),
              "step 1: the sentence names B of R3 to a; the step changes B of R3 to a A of R3 to a");
    EXPECT_EQ(support::stepsAsReplayed(input, head + "step 1: F1 on R3, R4: they agree on C, so B, A of R3 become a\n"
                                              "step 2: F1 on R2, R3: they agree on C, so A of R3 becomes a\n"),
              "step 2: the sentence names A of R3 to a; the step changes B of R2 to a");
    std::string report = reportOf(input);
    report.replace(report.find("B, A of R3 become a"), 19, "B of R3 becomes a");
    EXPECT_NE(support::stepsAsReplayed(input, report), std::nullopt);
}

// Where the agreement bound parts the rows, the counterexample is its
// tableau, which can join more than the chase does; where keeping its "a"
// cells would pass their budget, the chased tableau. Each is a certificate.
TEST_F(Explain, CounterexampleOfTheAgreementBoundOrOfTheChase) {
    std::string chain;  // skips a component: a quadratic chased tableau
    for (int i = 0; i < 80; ++i) chain += "A" + std::to_string(i) + ",A" + std::to_string(i + 1) + ",B\n";
    chain += "\n";
    for (int i = 0; i + 1 < 80; ++i) chain += "A" + std::to_string(i) + ",B->A" + std::to_string(i + 2) + "\n";
    const std::string head = "attributes: A, B, C, D\nR1: A, B\nR2: A, B, C\nR3: C, D\nF1: A, C -> D\n"
                             "notes: none\nverdict: not lossless\n"s +
                             kCounterexampleHead + "A\tB\tC\tD\n";
    const std::string tail = kNotEveryKept + lost(1, "A, C");
    const struct {
        const char* what;
        std::string input;
        std::string bound, chased;  // the whole report, or empty
    } cases[] = {
        // The bound follows A,C -> D through A alone, whose "a" rows R1 and
        // R2 it makes one class in D; the chase keeps them apart, as R1
        // does not hold C.
        {"a left side of two columns", "A,B\nA,B,C\nC,D\n\nA,C->D\n",
         head + "R2\ta\ta\ta\tb1\nR3\tb3\tb3\ta\ta\n" + tail,
         head + "R2\ta\ta\ta\tb2\nR3\tb3\tb3\ta\ta\n" + tail},
        {"a chain that skips a component, with a column common to all", chain, "", ""},
    };
    for (const auto& c : cases) {
        for (const bool bound : {true, false}) {
            const std::optional<std::uint64_t> budget = bound ? std::nullopt : std::optional<std::uint64_t>(0);
            const Problem problem = buildProblem(support::designOf(c.input));
            const Certificate certificate = certify(problem, budget);
            EXPECT_EQ(certificate.run->decidedBy(), bound ? Stage::kAgreementBound : Stage::kFixpoint) << c.what;
            EXPECT_EQ(certificate.counterexampleCells.empty(), !bound) << c.what;
            const std::string report = coveringReportOf(c.input, budget);
            const std::string& expected = bound ? c.bound : c.chased;
            if (!expected.empty()) {
                EXPECT_EQ(report, expected) << c.what << (bound ? ", bound" : ", chased");
            }
            EXPECT_EQ(checker::checkCertificate(c.input, report), std::nullopt)
                << c.what << (bound ? ", bound" : ", chased");
        }
    }
}

// Components S \ {si} + pi, then S \ {si} + qi, the si on no right side,
// with s0,s1 -> every p and q: no superkey, and the two components that
// lack si take one row holding "a" on what they determine together, where
// the rows' own closures would take two rows for each of the first two
// pairs. Those 70 rows are consecutive and read a block of up to 64 at a
// time: each must still be its pair's.
TEST_F(Explain, RowsForSeveralComponentsAcrossBlocks) {
    const int n = 70;
    std::string input;
    for (const char* extra : {"p", "q"})
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                if (j != i) input += "s" + std::to_string(j) + ",";
            input += extra + std::to_string(i) + "\n";
        }
    input += "\n";
    for (int i = 0; i < n; ++i) input += "s0,s1->p" + std::to_string(i) + ",q" + std::to_string(i) + "\n";
    const std::string report = reportOf(input);
    ASSERT_EQ(checker::checkCertificate(input, report), std::nullopt);
    std::istringstream lines(report.substr(report.find("\ncounterexample: ") + 1));
    std::string line;
    std::getline(lines, line);  // the counterexample's header
    std::getline(lines, line);
    std::vector<std::string> columns;
    std::istringstream names(line);
    for (std::string name; std::getline(names, name, '\t');) columns.push_back(name);
    std::vector<std::string> rows;
    while (std::getline(lines, line) && line.rfind("preservation", 0) != 0) rows.push_back(line);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const std::string label = "R" + std::to_string(k + 1);
        const std::string index = std::to_string(k);
        std::string expected = label;
        for (const std::string& column : columns) {
            const bool a = column[0] == 's' ? column != "s" + index : k >= 2 || column.substr(1) == index;
            expected += a ? "\ta" : "\tb" + std::to_string(k + 1);
        }
        EXPECT_EQ(rows[static_cast<std::size_t>(k)], expected) << label;
    }
}

TEST_F(Explain, SliceKeepsOnlyWhatTheFullRowNeeds) {
    // Rows A,B / B,C / C,D; F0 = B->C, F1 = C->D. The first step gives row 1
    // its D, which the full row 0 never uses: it takes D from row 2.
    const Problem problem = buildProblem(support::designOf(inputOf({"A,B", "B,C", "C,D"}, {"B->C", "C->D"})));
    auto log = std::make_shared<StepLog>();
    log->add(1, 1, 2, 3);
    log->add(0, 0, 1, 2);
    log->add(1, 0, 2, 3);
    const Proof sliced = sliceProof(problem, log, 0);
    const std::vector<ProofStep>& proof = sliced.steps;
    auto columns = [](const ProofStep& step) { return std::vector<Index>(step.columns.begin(), step.columns.end()); };
    ASSERT_EQ(proof.size(), 2u);
    EXPECT_EQ(proof[0].step.dependency, 0);
    EXPECT_EQ(proof[0].step.later, 1);
    EXPECT_EQ(columns(proof[0]), std::vector<Index>{2});  // C
    EXPECT_EQ(proof[1].step.dependency, 1);
    EXPECT_EQ(proof[1].step.later, 2);
    EXPECT_EQ(columns(proof[1]), std::vector<Index>{3});  // D
}

}  // namespace

// The cell table grows by rehashing and probes linearly: keys that
// share their low bits (a row's cells in a tableau whose column count is a
// power of two) and the largest keys must keep their numbers through growth.
TEST(CellTable, KeepsEveryNumberThroughGrowth) {
    CellTable cells;
    std::vector<std::uint64_t> keys;
    for (std::uint64_t i = 0; i < 3000; ++i) {
        keys.push_back((i + 1) << 32);
        keys.push_back(i);
        keys.push_back(~std::uint64_t{0} - 1 - i);
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(cells.numberOf(keys[i], static_cast<Index>(i)), static_cast<Index>(i)) << "key " << keys[i];
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(cells.numberOf(keys[i], -7), static_cast<Index>(i)) << "key " << keys[i];
}

// The step log joins a column to the step before it when it names the same
// dependency and rows, and holds its steps and columns in chunks: steps past
// a chunk's end, a step whose columns outgrow their chunk and move, a step
// whose columns are its dependency's whole right side (their room is given
// back and written over), and a log cut short must read back as a plain
// list of them would.
// A log past its limit forgets every step, takes no more, and stays given
// up through a truncation (the closure's, when it gives up in its turn):
// a run must not prove its verdict from half a log.
TEST(StepLog, GivesUpPastItsLimitForGood) {
    StepLog log;
    log.quietly(5);
    log.add(0, 0, 1, 3);
    log.add(0, 0, 1, 4);  // one step of two columns
    log.add(1, 1, 2, 0);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(log.gaveUp());
    for (Index c = 0; c < 3; ++c) log.add(2, 0, 2, c);  // the sixth column
    EXPECT_TRUE(log.gaveUp());
    EXPECT_TRUE(log.empty());
    log.add(3, 0, 1, 2);
    log.truncate(0);
    log.add(3, 0, 1, 2);
    EXPECT_TRUE(log.gaveUp());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(log.columnCount(), 0u);
}

TEST(StepLog, ReadsBackWhatWasAddedAcrossChunks) {
    // Right sides: 0 to 6 {1, 2}, 7 all of 0 .. 39999, 8 all of 0 .. 19999.
    Lists right;
    for (int d = 0; d < 7; ++d) {
        right.items.insert(right.items.end(), {1, 2});
        right.close();
    }
    for (const Index width : {40000, 20000}) {
        for (Index c = 0; c < width; ++c) right.items.push_back(c);
        right.close();
    }
    struct Step {
        ChaseStep step;
        std::vector<Index> columns;
    };
    std::vector<Step> expected;
    StepLog log;
    log.useRightSides(right);
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<Index>((seed >> 8) % below);
    };
    auto add = [&](Index dependency, Index earlier, Index later, Index column, bool cut) {
        if (cut) log.cut();
        log.add(dependency, earlier, later, column);
        const bool joins = !cut && !expected.empty() && expected.back().step.dependency == dependency &&
                           expected.back().step.earlier == earlier && expected.back().step.later == later;
        if (joins) expected.back().columns.push_back(column);
        else expected.push_back({ChaseStep{dependency, earlier, later}, {column}});
    };
    auto check = [&](const char* when) {
        ASSERT_EQ(log.size(), expected.size()) << when;
        std::size_t columns = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const ChaseStep& step = log.step(i);
            ASSERT_EQ(std::make_tuple(step.dependency, step.earlier, step.later),
                      std::make_tuple(expected[i].step.dependency, expected[i].step.earlier, expected[i].step.later))
                << when << ", step " << i;
            const StepLog::Columns got = log.columns(i);
            ASSERT_EQ(std::vector<Index>(got.begin(), got.end()), expected[i].columns) << when << ", step " << i;
            columns += expected[i].columns.size();
        }
        EXPECT_EQ(log.columnCount(), columns) << when;
    };
    // Short steps, many of them one column, some of them {1, 2}, past
    // several chunks of steps.
    for (int i = 0; i < 20000; ++i) add(next(3), next(4), next(4), 1 + next(next(8) == 0 ? 2 : 50), next(8) == 0);
    // One step of more columns than a chunk holds, then steps after it.
    for (Index c = 0; c < 40000; ++c) add(7, 1, 2, c, false);
    for (int i = 0; i < 5000; ++i) add(next(3), next(4), next(4), next(50), false);
    check("after the adds");
    log.truncate(20500);
    expected.resize(20500);
    check("cut short");
    // Taken up again: the step before the cut is not joined.
    const Step last = expected.back();
    add(last.step.dependency, last.step.earlier, last.step.later, 3, true);
    for (Index c = 0; c < 20000; ++c) add(8, 0, 3, c, false);
    check("taken up again");
    log.truncate(0);
    expected.clear();
    check("emptied");
}
