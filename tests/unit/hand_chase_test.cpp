// The chase as run by hand against a replay of its own record and against
// the chase as written; its report section, its limits, and the checker
// taking its final tableau as the counterexample.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis/hand_chase.h"
#include "chase/do_chase.h"
#include "checker/check.h"
#include "explain/certificate.h"
#include "problem/problem.h"
#include "support.h"

namespace {

using namespace std::string_literals;
using Rows = std::vector<std::vector<Symbol>>;

// An input in the text form the tests feed to designOf: one component per line, an empty line,
// then one dependency per line. The label is printed when a check fails, since the inputs share
// one loop.
struct Input {
    const char* what;
    std::string text;
};

// Each input brings out one rule of the chase. In "a pair that agrees only after a later turn",
// C->D comes first and gives R2 its D from R3. B->C then gives R1 the a in C, so R1 agrees with R2
// and R3 on C only in pass 2, where its D becomes a. Pass 3 changes nothing and ends the run. In
// "a b that wins", D of R2 goes from b2 to b1 and B of R3 from b3 to b2, and no a spreads.
const std::vector<Input> kInputs = {
    {"one step", "A,B\nB,C\n\nB->C\n"},
    {"a b that wins, within one column", "A,B\nA,C\nC,D\n\nA->D\nC->B\n"},
    {"a symbol that becomes a in the whole column, over three passes",
     "A,E\nD,F,E\nA,B\nE\n\nF->B,F\nE->B\nB->F,D\nA->F,C\nF,D->D,E\n"},
    {"twins", "A,B\nB,A\nC,D\n\nA->B\nB->C\n"},
    {"no dependencies", "A,B\nC\n\n"},
    {"an empty left side and names of no column", "A,B\nB\n\nX,A->B,Y\nAB\n"},
    {"a pair that agrees only after a later turn", "A,B\nB,C\nC,D\n\nC->D\nB->C\n"},
    {"the later row's a wins", "A\nA,B\nB,C\n\nA->B\nB->C\n"},
};

// Each turn against a replay of the chase from the marked tableau: the
// pairs are every pair that agrees on the left side when the turn starts,
// in order; each pair's rewrites are what equating its right-side cells
// takes ("a" wins, else the earlier row's symbol, which replaces the other
// in its whole column); the tableau after a turn is the replay's.
TEST(HandChase, IsTheChaseLoopsOwnRun) {
    for (const Input& in : kInputs) {
        const Design design = support::designOf(in.text);
        const HandChase chase = chaseByHand(design);
        // A run past its limits keeps no turns, rewrites or final tableau, so the replay below
        // would have nothing to follow. An input added to the table must therefore fit the default
        // limits.
        ASSERT_EQ(chase.shown, HandChase::Shown::kFull) << in.what;
        const std::vector<std::string>& header = design.attributes();
        // Names that stand in no column drop out: X,A gives the column of A alone, and AB gives an
        // empty list. The columns come in the order of the names, not of the header, and the
        // rewrites expected below depend on that order.
        const auto columnsOf = [&](const NameArray& names) {
            std::vector<std::size_t> columns;
            for (const std::string_view name : names)
                for (std::size_t c = 0; c < header.size(); ++c)
                    if (header[c] == name) columns.push_back(c);
            return columns;
        };
        // The replay begins with the run's own marked tableau, so that one is checked first, cell
        // by cell. Row r, counted from 0, holds the symbol r + 1 outside its component: for A,B
        // and B,C the rows are a, a, 1 and 2, a, a.
        Rows replay = chase.marked;
        for (std::size_t r = 0; r < replay.size(); ++r) {
            std::vector<Symbol> marked(header.size(), static_cast<Symbol>(r + 1));
            for (const std::size_t c : columnsOf(design.components[r])) marked[c] = kDistinguished;
            EXPECT_EQ(replay[r], marked) << in.what;
        }
        // Turns are numbered from 0 through all passes, so pass and dependency follow by division:
        // with 2 dependencies, turn 3 is pass 2, dependency 1. An input without dependencies must
        // have no turns, or the division below would be by zero.
        std::size_t expectedTurn = 0;
        bool lastPassChanged = false;
        for (const HandChase::Turn& turn : chase.turns) {
            const std::size_t dependencies = design.dependencies.size();
            EXPECT_EQ(turn.pass, expectedTurn / dependencies + 1) << in.what;
            EXPECT_EQ(turn.dependency, expectedTurn % dependencies) << in.what;
            // The flag starts afresh with the first dependency of a pass and gathers the changes
            // of its turns, so after the loop it speaks of the last pass alone.
            if (turn.dependency == 0) lastPassChanged = false;
            ++expectedTurn;
            const std::vector<std::size_t> left = columnsOf(design.dependencies[turn.dependency].left);
            const std::vector<std::size_t> right = columnsOf(design.dependencies[turn.dependency].right);
            // Pairs are picked on the tableau as the turn finds it. Rewrites within the turn
            // cannot undo an agreement: a picked pair holds equal symbols in the left columns, so
            // a column that stands on both sides has nothing to equate.
            const Rows start = replay;
            std::vector<std::pair<std::size_t, std::size_t>> agreeing;
            for (std::size_t p = 0; p < start.size(); ++p)
                for (std::size_t q = p + 1; q < start.size(); ++q) {
                    // With no left column the loop leaves this true, so every pair agrees; that is
                    // how a dependency with an empty left side reads.
                    bool agree = true;
                    for (const std::size_t x : left) agree = agree && start[p][x] == start[q][x];
                    if (agree) agreeing.emplace_back(p, q);
                }
            // Pairs of all turns lie in one list, and a turn owns the half-open range from
            // firstPair to endPair. The count is asserted before the loop indexes that range by
            // the pairs found here.
            ASSERT_EQ(turn.endPair - turn.firstPair, agreeing.size()) << in.what;
            bool changed = false;
            for (std::size_t i = 0; i < agreeing.size(); ++i) {
                const HandChase::Pair& pair = chase.pairs[turn.firstPair + i];
                EXPECT_EQ(std::make_pair(pair.earlier, pair.later), agreeing[i]) << in.what;
                std::vector<HandChase::Rewrite> expected;
                for (const std::size_t y : right) {
                    // The symbols are read from the running replay, not from the copy made at the
                    // start, because an earlier pair of the same turn may have changed them. If C
                    // holds b1, b2, a and all three rows agree on the left, the first pair makes
                    // it b1, b1, a, the second makes it a, a, a, and the third finds nothing to
                    // do.
                    const Symbol x = replay[pair.earlier][y];
                    const Symbol z = replay[pair.later][y];
                    if (x == z) continue;
                    // Two cells that both hold a were skipped as equal, so at most one side holds
                    // it here. Without an a the earlier row's symbol stays whatever its number: b2
                    // in the earlier row replaces b1 in the later one.
                    const bool laterWins = z == kDistinguished;
                    const Symbol winner = laterWins ? z : x;
                    const Symbol loser = laterWins ? x : z;
                    // The losing symbol goes from the whole column, not just from the pair, or
                    // rows equated earlier would come apart again. Other columns are left alone,
                    // as the same number there is a separate symbol. The rewrites are expected
                    // from the top row down.
                    for (std::size_t r = 0; r < replay.size(); ++r)
                        if (replay[r][y] == loser) {
                            expected.push_back({r, y, loser, winner, laterWins ? pair.later : pair.earlier});
                            replay[r][y] = winner;
                        }
                }
                ASSERT_EQ(pair.endRewrite - pair.firstRewrite, expected.size()) << in.what;
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    const HandChase::Rewrite& got = chase.rewrites[pair.firstRewrite + k];
                    EXPECT_EQ(std::make_tuple(got.row, got.column, got.from, got.to, got.winner),
                              std::make_tuple(expected[k].row, expected[k].column, expected[k].from, expected[k].to,
                                              expected[k].winner))
                        << in.what;
                }
                changed = changed || !expected.empty();
            }
            lastPassChanged = lastPassChanged || changed;
            // The index of the tableau after a turn is negative when the turn changed nothing, and
            // it must be tested before it is used as a subscript.
            ASSERT_EQ(turn.after >= 0, changed) << in.what;
            if (changed) {
                EXPECT_EQ(chase.tableaux[static_cast<std::size_t>(turn.after)], replay) << in.what;
            }
        }
        // A run may end only with a full pass that changed nothing. The next check rules out a run
        // that stops partway through a pass.
        EXPECT_FALSE(lastPassChanged) << in.what;
        EXPECT_EQ(expectedTurn, chase.passes * design.dependencies.size()) << in.what;
        EXPECT_EQ(chase.finalTableau, replay) << in.what;
        // The plain chase must arrive at the same symbols, not merely at the same verdict, so both
        // have to keep the same turn order and the same choice of winner. The certificate's
        // verdict is then compared as well.
        const PlainChase asWritten = chaseAsWritten(design);
        EXPECT_EQ(chase.finalTableau, asWritten.tableau.rows) << in.what;
        EXPECT_EQ(chase.lossless, asWritten.lossless) << in.what;
        EXPECT_EQ(chase.lossless, certify(buildProblem(design)).lossless) << in.what;
        EXPECT_EQ(support::explainAndCheck(in.text), std::nullopt) << in.what;
    }
}

// The three lines of turn F2 in pass 1 show that a turn with changes reports its pairs one by one,
// including a pair that changes nothing. In pass 2 no pair of that turn changes anything, so the
// three share one sentence.
TEST(HandChase, ReportSection) {
    const std::string report = support::reportOf("A\nA,B\nB,C\n\nA->B\nB->C\n");
    const std::string section =
        "verdict: not lossless\n"
        "chase:\n"
        "pass 1: from the marked tableau (one row per component: \"a\" in the columns of its attributes, its own b "
        "elsewhere), each dependency takes its turn in input order; two rows that agree on its left side get equal "
        "symbols in its right side (\"a\" wins, else the b of the row listed first)\n"
        "A\tB\tC\nR1\ta\tb1\tb1\nR2\ta\ta\tb2\nR3\tb3\ta\ta\n"
        "turn F1: A -> B: R1 and R2 agree on A, so B of R1 becomes a\n"
        "A\tB\tC\nR1\ta\ta\tb1\nR2\ta\ta\tb2\nR3\tb3\ta\ta\n"
        "turn F2: B -> C: R1 and R2 agree on B, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)\n"
        "turn F2: B -> C: R1 and R3 agree on B, so C of R1 becomes a, and so does C of R2, which held b1 too\n"
        "turn F2: B -> C: R2 and R3 agree on B; nothing changes: they hold equal symbols in its right side already\n"
        "A\tB\tC\nR1\ta\ta\ta\nR2\ta\ta\ta\nR3\tb3\ta\ta\n"
        "pass 2: each dependency takes its turn again, on the tableau as pass 1 left it\n"
        "turn F1: A -> B: R1 and R2 agree on A; nothing changes: they hold equal symbols in its right side already\n"
        "turn F2: B -> C: R1 and R2, R1 and R3, R2 and R3 agree on B; nothing changes: each two hold equal symbols "
        "in its right side already\n"
        "pass 2 changed nothing, so the chase ends\n"
        "final tableau:\n"
        "A\tB\tC\nR1\ta\ta\ta\nR2\ta\ta\ta\nR3\tb3\ta\ta\n";
    // Lossless: the proof follows.
    EXPECT_NE(report.find("verdict: lossless\n" + section.substr(section.find("chase:\n")) + "proof: R"),
              std::string::npos)
        << report;
    // R1 holds a in A and B, R2 only in C, so no two rows agree on B and the first pass is also
    // the last. The counterexample then refers to the final tableau and lists no rows of its own.
    const std::string lossy = support::reportOf("A,B\nC\n\nB->A\n");
    EXPECT_NE(lossy.find("verdict: not lossless\nchase:\n"), std::string::npos) << lossy;
    EXPECT_NE(lossy.find("pass 1: from the marked"), std::string::npos) << lossy;
    EXPECT_NE(lossy.find("\nA\tB\tC\nR1\ta\ta\tb1\nR2\tb2\tb2\ta\n"
                         "turn F1: B -> A: no two rows agree on B\n"
                         "pass 1 changed nothing, so the chase ends\n"
                         "final tableau:\nA\tB\tC\nR1\ta\ta\tb1\nR2\tb2\tb2\ta\n"
                         "counterexample: No row of the final tableau holds a in every column. Read as a relation, "
                         "it satisfies every dependency, and its projections onto the components join back to the "
                         "row of a, which it does not hold.\npreservation: "),
              std::string::npos)
        << lossy;
    // AB names no attribute: the rows are not said to agree on it.
    const std::string unlisted = support::reportOf("A,B\nB,C\n\nAB->C\n");
    // AB is a single name that no component lists, so the left side is empty and the two rows
    // agree. R2 holds a in C, which replaces b1 of R1.
    EXPECT_NE(unlisted.find("turn F1: AB -> C: R1 and R2 agree on its left side, which names no attribute, so C of R1 "
                            "becomes a\n"),
              std::string::npos)
        << unlisted;
}

// Each limit, reached and passed by one: the run shown whole, or the line
// that says why not, and a certificate either way.
TEST(HandChase, LimitsSayWhy) {
    const std::string input = "A\nA,B\nB,C\n\nA->B\nB->C\n";  // 3 components, 3 attributes
    // The run under the default limits supplies the exact counts, here 4 rewrites and 4 turns in
    // two passes, so the cases below sit right at each limit.
    const HandChase whole = chaseByHand(support::designOf(input));
    const std::size_t rewrites = whole.rewrites.size();
    const std::size_t turns = whole.turns.size();
    // The counts are unsigned: with no rewrites, the limit one below would wrap around to a huge
    // number and cut nothing off.
    ASSERT_GT(rewrites, 0u);
    const std::string tail = "; the chase is shown pass by pass for up to ";
    struct Case {
        HandChase::Limits limits;
        std::string why;  // empty: shown whole
    };
    const auto limits = [](std::size_t components, std::size_t attributes, std::size_t rewrites, std::size_t turns) {
        return HandChase::Limits{components, attributes, rewrites, turns};
    };
    // A limit equal to the count still shows the chase, and one less hides it. With 4 turns
    // needed, the limit of 3 is passed during the second pass and the limit of 1 during the first.
    const std::vector<Case> cases = {
        {limits(3, 3, rewrites, turns), ""},
        {limits(2, 3, rewrites, turns), "the input has 3 components"},
        {limits(3, 2, rewrites, turns), "the relation has 3 attributes"},
        {limits(3, 3, rewrites - 1, turns), "the chase rewrites more than " + std::to_string(rewrites - 1) + " cells"},
        {limits(3, 3, rewrites, turns - 1),
         "the chase takes more than " + std::to_string(turns - 1) + " turns, one per dependency in each pass"},
        {limits(3, 3, rewrites, 1), "the chase takes more than 1 turns, one per dependency in each pass"},
    };
    for (const Case& c : cases) {
        const std::string report = support::reportOf(input, std::nullopt, c.limits);
        EXPECT_EQ(checker::checkCertificate(input, report), std::nullopt) << c.why << "\n" << report;
        if (c.why.empty()) {
            EXPECT_NE(report.find("\nchase:\n"), std::string::npos) << report;
            continue;
        }
        EXPECT_EQ(report.find("\nchase:\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\nverdict: lossless\nchase: not shown: " + c.why + tail + std::to_string(c.limits.components) +
                              " components and " + std::to_string(c.limits.attributes) +
                              " attributes, where it rewrites at most " + std::to_string(c.limits.rewrites) +
                              " cells in at most " + std::to_string(c.limits.turns) + " turns\nproof: "),
                  std::string::npos)
            << report;
        // A run that is cut off hands back nothing of what it had done, so half a chase cannot be
        // taken for a whole one.
        const HandChase cut = chaseByHand(support::designOf(input), c.limits);
        EXPECT_TRUE(cut.turns.empty() && cut.rewrites.empty() && cut.finalTableau.empty()) << c.why;
    }
    // Nothing to chase, nothing said.
    EXPECT_EQ(support::reportOf("\nA->B\n").find("chase"), std::string::npos);
}

// The final tableau is a lossy verdict's counterexample: the checker takes
// its rows, one per component in order (twins as equal rows), and rejects
// each break of it or of the section around it.
TEST(HandChase, CheckerTakesTheFinalTableauAsTheCounterexample) {
    EXPECT_EQ(support::explainAndCheck("A,B\nB,A\nC,D\n\nA->B\n"), std::nullopt);  // R1 and R2 equal
    // The chase of this input ends with R1 a, a, b1, b1, then R2 a, b2, a, b1, then R3 b3, b2, a,
    // a. Most changes below edit these rows, so a change to how symbols are chosen would alter
    // their texts too.
    const std::string lossy = "A,B\nA,C\nC,D\n\nA->D\nC->B\n";
    const std::string road = "A,B\nB,C\n\nB->C\n";
    struct Case {
        const char* what;
        std::string input;
        std::string after;  // the change is made after its first occurrence
        std::string from, to;
        // The start of the expected message; what the checker writes after it is not compared.
        std::string error;
    };
    // Rows such as R1's stand in earlier tableaux of the report as well, so changes meant for the
    // counterexample are searched for after this line.
    const std::string final = "final tableau:\n";
    const std::vector<Case> cases = {
        {"a cell changed", lossy, final, "R2\ta\tb2\ta\tb1", "R2\ta\tb2\ta\tb2",
         "F1 does not hold: R1 and R2 agree on its left side but not on D"},
        {"a component's own cell", lossy, final, "R3\tb3\tb2\ta\ta", "R3\tb3\tb2\tb3\ta",
         "row R3 lacks \"a\" in its own attribute C"},
        {"a row left out", lossy, final, "R3\tb3\tb2\ta\ta\n", "", "row R3 of the final tableau is not there"},
        {"a row listed twice", lossy, final, "R3\tb3\tb2\ta\ta\n", "R2\ta\tb2\ta\tb1\n",
         "row R3 of the final tableau is not there"},
        {"a row of a", lossy, final, "R1\ta\ta\tb1\tb1", "R1\ta\ta\ta\ta", "row R1 holds \"a\" in every column"},
        {"a symbol that names no component", lossy, final, "R3\tb3", "R3\tb4",
         "row R3 has a cell b<k> for no component R<k>"},
        {"the header", lossy, final, "A\tB\tC\tD", "A\tC\tB\tD", "the final tableau's header is not the attributes"},
        {"rows after the counterexample", lossy, "counterexample: ", "\n", "\nR1\ta\ta\tb1\tb1\n",
         "the counterexample is the final tableau, yet a line follows it"},
        {"a step among the turns", lossy, "chase:\n", "pass 1", "step 1: F1 on R1, R2\npass 1",
         "not a line of the chase: 'step 1"},
        {"a tableau of the chase short of a row", lossy, "pass 1", "R3\tb3\tb3\ta\ta\n", "",
         "row R3 of a tableau of the chase is not there"},
        {"no final tableau", lossy, "", final, "", "not a line of the chase: 'counterexample: "},
        {"the wrong verdict", lossy, "", "verdict: not lossless", "verdict: lossless",
         "no row of the final tableau holds \"a\" in every column, yet the verdict is lossless"},
        {"no full row after a lossless chase", road, final, "R1\ta\ta\ta", "R1\ta\ta\tb1",
         "no row of the final tableau holds \"a\" in every column, yet the verdict is lossless"},
        {"the proof left out", road, "", "proof: R1", "counterexample: R1", "not a proof line"},
    };
    for (const Case& c : cases) {
        std::string report = support::reportOf(c.input);
        // The untouched report must pass first, so that the error found later comes from the one
        // change made to it.
        ASSERT_EQ(checker::checkCertificate(c.input, report), std::nullopt) << c.what << "\n" << report;
        const std::size_t anchor = report.find(c.after);
        ASSERT_NE(anchor, std::string::npos) << c.what;
        // The search begins behind the anchor text; an empty anchor is found at position 0, so the
        // whole report is searched. The assertion that follows matters because replacing at npos
        // would throw.
        const std::size_t at = report.find(c.from, anchor + c.after.size());
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << report;
        report.replace(at, c.from.size(), c.to);
        const auto error = checker::checkCertificate(c.input, report);
        ASSERT_TRUE(error.has_value()) << c.what << "\n" << report;
        EXPECT_EQ(error->substr(0, c.error.size()), c.error) << c.what << "\n" << *error;
    }
}

}  // namespace
