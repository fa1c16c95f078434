// lossless-check's library against reports the tool wrote (fixtures/, each
// NAME.report written by lossless-explain for NAME.input, NAME.windows-report
// by lossless-explain.exe) and against those reports changed where a checker
// could go wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "checker/check.h"
#include "checker/input.h"

namespace {

using namespace std::string_literals;

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(LOSSLESS_CHECKER_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// As Windows text mode writes it: a carriage return before each line feed.
std::string windowsText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// text with its first occurrence of from replaced by to.
std::string changed(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// A lossy report as inputs past the hand chase's limits get it: no chase,
// and the counterexample line followed by its rows, here all of the final
// tableau's (which cover every component). "lossy-rows" names the one made
// from lossy.report.
std::string coveringRows(const std::string& report) {
    const std::size_t chase = report.find("\nchase:\n");
    const std::size_t final = report.find("\nfinal tableau:\n");
    const std::size_t line = report.find("\ncounterexample: ");
    const std::size_t end = report.find('\n', line + 1);
    const std::string rows = report.substr(final + 16, line - final - 15);
    return report.substr(0, chase + 1) + report.substr(line + 1, end - line) + rows + report.substr(end + 1);
}
std::string inputFixture(const std::string& name) {
    return fixture(name == "lossy-rows" ? "lossy.input"s : name + ".input");
}
std::string reportFixture(const std::string& name) {
    return name == "lossy-rows" ? coveringRows(fixture("lossy.report")) : fixture(name + ".report");
}

checker::Finding check(const std::string& input, const std::string& report) {
    const std::optional<checker::Input> records = checker::readInput(input);
    EXPECT_TRUE(records);
    if (!records) return checker::Finding{std::string("unread"), false};
    return checker::check(*records, report);
}

struct Fixture {
    const char* name;
    bool lossless;
};

const std::vector<Fixture> kFixtures = {
    {"crlf", true},                  // made on Windows: CR LF line ends
    {"two-carriage-returns", true},  // CR CR LF: one CR stays, in a name
    {"byte-order-mark", true},       // the UTF-8 mark, no part of the first name
    {"nul-and-e9", true},            // NUL and 0xE9 in names
    {"line-rules", false},           // ';', empty names, arrows, no final line feed
    {"empty", true},                 // no components
    {"road", true},
    {"lossy", false},
    {"preservation", false},  // kept in, via and trivially, lost
    {"merges", true},         // steps that merge b's
    {"lossy-rows", false},    // no chase: the counterexample's own rows
};

TEST(CheckerReads, TheInputAsTheToolDoes) {
    for (const Fixture& f : kFixtures) {
        const checker::Finding finding = check(inputFixture(f.name), reportFixture(f.name));
        EXPECT_EQ(finding.wrong, std::nullopt) << f.name;
        EXPECT_EQ(finding.lossless, f.lossless) << f.name;
        EXPECT_EQ(checker::checkCertificate(inputFixture(f.name), reportFixture(f.name)), std::nullopt) << f.name;
    }
}

TEST(CheckerReads, ReportsWrittenInWindowsTextMode) {
    // As lossless-explain.exe wrote it: a name that ends in a carriage
    // return ends its line in two.
    EXPECT_EQ(check(fixture("two-carriage-returns.input"), fixture("two-carriage-returns.windows-report")).wrong,
              std::nullopt);
    for (const Fixture& f : kFixtures) {
        const std::string report = windowsText(reportFixture(f.name));
        EXPECT_EQ(check(inputFixture(f.name), report).wrong, std::nullopt) << f.name;
        // A line cut at a bare line feed in such a report is no line of it.
        const std::size_t feed = report.find("\r\n");
        const std::string bare = report.substr(0, feed) + report.substr(feed + 1);
        EXPECT_NE(check(inputFixture(f.name), bare).wrong, std::nullopt) << f.name;
    }
}

// The records another reading of the same bytes would give: the report of
// that reading does not hold for the input.
TEST(CheckerReads, NotAsAnotherReaderWould) {
    struct Case {
        const char* fixture;
        std::string from, to;
    };
    const std::vector<Case> cases = {
        {"crlf", "R2: B, C\n", "R2: B, C\r\n"},                       // the carriage return kept
        {"two-carriage-returns", "B\r, C\n", "B, C\n"},               // both carriage returns dropped
        {"byte-order-mark", "attributes: A", "attributes: \xEF\xBB\xBF" "A"},  // the mark read as name bytes
        {"nul-and-e9", "attributes: A\0B"s, "attributes: A"},         // a name cut at NUL
        {"line-rules", "R2: \n", ""},                                 // an empty ';' piece skipped
        {"line-rules", "F1: A -> B->\n", "F1: A->B -> \n"},           // split at the last arrow
    };
    for (const Case& c : cases) {
        const std::string report = changed(fixture(c.fixture + ".report"s), c.from, c.to);
        EXPECT_NE(check(fixture(c.fixture + ".input"s), report).wrong, std::nullopt) << c.fixture << ": " << c.to;
    }
}

TEST(CheckerReads, RefusesUtf16) {
    for (const std::string mark : {"\xFF\xFE", "\xFE\xFF"}) {
        const std::string input = mark + "A\0,\0B\0"s;
        EXPECT_FALSE(checker::readInput(input)) << mark;
        EXPECT_NE(checker::checkCertificate(input, fixture("empty.report")), std::nullopt);
    }
}

struct Wrong {
    const char* fixture;
    std::string from, to;
    const char* reason;  // a part of what the checker says
};

void expectRejected(const std::vector<Wrong>& cases) {
    for (const Wrong& c : cases) {
        const std::string report = changed(reportFixture(c.fixture), c.from, c.to);
        const checker::Finding finding = check(inputFixture(c.fixture), report);
        ASSERT_NE(finding.wrong, std::nullopt) << c.fixture << ": " << c.to;
        EXPECT_NE(finding.wrong->find(c.reason), std::string::npos)
            << c.fixture << ": " << c.to << "\n  says: " << *finding.wrong;
    }
}

// The holes the old checker had: a verdict that the input contradicts,
// numbers read otherwise than written, symbols compared as numbers.
TEST(CheckerRejects, WhatMutatedReportsFoundTheOldCheckerAccepting) {
    const std::string lossy = "verdict: not lossless\ncounterexample: x\n\n";
    expectRejected({
        {"empty", "verdict: lossless\nproof: no attributes: the relation has no column, so nothing can be lost\n", lossy,
         "no components"},
        {"empty", "verdict: lossless\nproof: no attributes: the relation has no column, so nothing can be lost\n",
         "verdict: not lossless\ncounterexample:\n\n", "no components"},
        {"road", "proof: R1 ", "proof: R01 ", "proof line"},
        {"road", "step 1:", "step 01:", "not step 1"},
        {"road", "step 1: F1", "step 1: F01", "not step 1"},
        {"road", "on R1, R2", "on R01, R2", "not step 1"},
        {"road", "on R1, R2", "on R1, R02", "not step 1"},
        {"road", "step 1:", "step +1:", "not step 1"},
        {"road", "on R1, R2", "on R18446744073709551617, R2", "not step 1"},  // 2^64 + 1
        {"road", "step 1:", "step 4294967297:", "not step 1"},                // 2^32 + 1
        {"road", "kept F1: in R2", "kept F01: in R2", "F1"},
        {"road", "kept F1: in R2", "kept F1: in R02", "not one component"},
        {"lossy-rows", "R2\ta\tb2\ta\tb1", "R02\ta\tb2\ta\tb1", "not a row"},
        {"lossy-rows", "R2\ta\tb2\ta\tb1", "R2\ta\tb2\ta\tb01", "neither a nor b<k>"},
        {"lossy-rows", "R2\ta\tb2\ta\tb1", "R2\ta\tb2\ta\tb-1", "neither a nor b<k>"},
        {"lossy-rows", "R2\ta\tb2\ta\tb1", "R2\ta\tb2\ta\tb4", "for no component"},
        {"preservation", "via R2, R1", "via R02, R1", "not a list of components"},
        {"preservation", "lost F5:", "lost F05:", "F5"},
    });
}

TEST(CheckerRejects, WrongProofs) {
    expectRejected({
        // After steps 1 and 2, R1 shares b1 in C with R2 and R5, not R4's a.
        {"merges", "step 3: F3 on R1, R5", "step 3: F3 on R1, R4", "step 3: the rows do not agree on C"},
        {"merges", "step 3: F3 on R1, R5", "step 3: F3 on R4, R1", "step 3: the rows do not agree on C"},
        // No right side names E: R4 holds "a" there, R1 its own b.
        {"merges", "step 4: F4 on R4, R5", "step 4: F4 on R4, R1", "step 4: the rows do not agree on E"},
        {"merges", "step 2: F1 on R1, R5", "step 2: F1 on R1, R2", "step 2 changes no cell"},
        {"road", "step 1: F1 on R1, R2", "step 1: F1 on R2, R2", "step 1 changes no cell"},
        {"merges", "step 5:", "step 6:", "not step 5"},
        {"merges", "proof: R3 ", "proof: R4 ", "row R4 lacks \"a\" in A"},
        {"merges", "step 7: F5 on R3, R5: they agree on E, C, so A of R3 becomes a\n", "",
         "row R3 lacks \"a\" in A"},
        {"road", "step 1: F1 on R1, R2", "step 1: F2 on R1, R2", "not step 1"},  // no F2
        {"road", "step 1: F1 on R1, R2", "step 1: F1 on R1, R3", "not step 1"},  // no R3
        {"road", "proof: R1 ", "proof: no attributes ", "has some"},
        {"road", "verdict: lossless", "verdict: not lossless", "row R1 holds \"a\" in every column"},
    });
}

// What a step's sentence says it changes, against what it changes.
TEST(CheckerRejects, StepSentencesThatSayOtherwise) {
    expectRejected({
        {"road", "step 1: F1 on R1, R2: they agree on B, so C of R1 becomes a", "step 1: F1 on R1, R2",
         "step 1: not a sentence of what the step changes"},
        {"road", "R2: they agree on B, so C of R1 becomes a", "R2: they agree on B, so C of R1 becomes a; C of R1 becomes a",
         "names C twice"},
        {"road", "R2: they agree on B, so C of R1", "R2: they agree on B, so Q of R1", "names a cell of no attribute"},
        {"merges", "R5: they agree on C, so D of R5 becomes a", "R5: they agree on C, so E of R5 becomes a", "E, which is not on the dependency's right side"},
        {"merges", "R2: they agree on A, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)", "R2: they agree on A, so C of R1 becomes b1 (R1's b1 stays: R1 comes first)",
         "says C of R1 becomes b1, but the step makes it C of R2 becomes b1"},
        {"merges", "R2: they agree on A, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)", "R2: they agree on A, so C of R2 becomes a",
         "the step makes it C of R2 becomes b1"},
        {"merges", "R2: they agree on A, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)",
         "R2: they agree on A, so C of R2 becomes b2 (R2's b2 stays: R2 comes first)",
         "the step makes it C of R2 becomes b1"},
        {"merges", "R2: they agree on A, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)", "R2: they agree on A, so C of R2 becomes b1 (R2's b1 stays: R2 comes first)",
         "not a sentence"},
        {"merges", "R2: they agree on A, so C of R2 becomes b1 (R1's b1 stays: R1 comes first)", "R2: they agree on A, so C of R2 becomes b1", "not a sentence"},
        // Step 4's C of R5 is b1, which R1 and R2 hold too.
        {"merges", "R5: they agree on D, E, so C of R5 and of every row sharing its symbol becomes a", "R5: they agree on D, E, so C of R5 becomes a",
         "the step makes it C of R5 and of every row sharing its symbol becomes a"},
        {"merges", "R5: they agree on C, so D of R5 becomes a", "R5: they agree on C, so D of R5 and of every row sharing its symbol becomes a",
         "the step makes it D of R5 becomes a"},
    });
    // The faults of an earlier slice: B, C, A, D with C -> B, A. R3 and R4
    // agree on C; the step gives R3 both B and A, and a step after it on R2
    // and R3 changes B of R2 alone.
    const std::string input = "B\nC,A\nD,C\nA,B,C\n\nC->B,A";
    const std::string records = "attributes: B, C, A, D\nR1: B\nR2: C, A\nR3: D, C\nR4: A, B, C\nF1: C -> B, A\n"
                                "notes: none\nverdict: lossless\nproof: R3\n";
    const std::string preservation = "preservation: every dependency is preserved\nkept F1: in R4\n";
    const std::string first = "step 1: F1 on R3, R4: they agree on C, so B, A of R3 become a\n";
    const struct {
        std::string steps, wrong;
    } cases[] = {
        {"step 1: F1 on R3, R4: they agree on C, so B of R3 becomes a\n", "step 1: names 1 of the 2 columns it changes"},
        {first + "step 2: F1 on R2, R3: they agree on C, so A of R3 becomes a\n",
         "step 2: says A of R3 becomes a, but the step does not change A"},
        {first, ""},
        {first + "step 2: F1 on R2, R3: they agree on C, so B of R2 becomes a\n", ""},
    };
    for (const auto& c : cases) {
        const checker::Finding finding = check(input, records + c.steps + preservation);
        EXPECT_EQ(finding.wrong.value_or(""), c.wrong) << c.steps;
    }
}

TEST(CheckerRejects, WrongCounterexamples) {
    expectRejected({
        {"lossy-rows", "R2\ta\tb2\ta\tb1", "R2\ta\tb2\ta\tb2", "F1 does not hold: R1 and R2 agree on its left side but not on D"},
        {"lossy-rows", "R3\tb3\tb2\ta\ta\n", "", "component R3 is covered by no row"},
        {"lossy-rows", "R1\ta\ta\tb1\tb1", "R1\ta\ta\ta\ta", "holds \"a\" in every column"},
        {"lossy-rows", "R1\ta\ta\tb1\tb1", "R1\ta\tb1\tb1\tb1", "lacks \"a\" in its own attribute B"},
        {"lossy-rows", "R3\tb3\tb2\ta\ta\n", "R3\tb3\tb2\ta\ta\nR3\tb3\tb2\ta\ta\n", "listed twice"},
        {"lossy-rows", "R1\ta\ta\tb1\tb1", "R1\ta\ta\tb1", "fewer cells"},
        {"lossy-rows", "R1\ta\ta\tb1\tb1", "R1\ta\ta\tb1\tb1\tb1", "more cells"},
        {"lossy-rows", "A\tB\tC\tD", "A\tC\tB\tD", "header"},
        {"lossy-rows", "verdict: not lossless", "verdict: lossless", "proof"},
    });
}

TEST(CheckerRejects, WrongPreservationLines) {
    expectRejected({
        {"preservation", "kept F1: in R1", "kept F1: in R2", "R2 does not hold the whole dependency"},
        {"preservation", "kept F1: in R1", "kept F1: trivially", "F1 is not trivial"},
        {"preservation", "kept F3: via R2, R1", "kept F3: via R1, R2", "R1 adds no attribute"},
        {"preservation", "kept F4: via R1, R2, R3", "kept F4: via R1, R2", "never give D"},
        {"preservation", "lost F5: agree on D, E", "lost F5: agree on E", "inside R4 makes the rows agree on D"},
        {"preservation", "lost F5: agree on D, E", "lost F5: agree on D", "left side's E"},
        {"preservation", "lost F5: agree on D, E", "lost F5: agree on A, D, E", "whole right side"},
        {"preservation", "lost F5: agree on D, E", "lost F5: agree on D, E, E", "named twice"},
        {"preservation", "lost F5: agree on D, E", "lost F5: agree on D, Q", "Q is no attribute"},
        {"preservation", "preservation: not every dependency is preserved",
         "preservation: every dependency is preserved", "but one is lost"},
        {"road", "preservation: every dependency is preserved", "preservation: not every dependency is preserved",
         "but none is"},
        {"preservation", "kept F7: trivially\n", "", "no preservation line for F7"},
        {"preservation", "kept F7: trivially\n", "kept F7: trivially\nkept F8: trivially\n", "after the preservation"},
        {"preservation", "kept F1: in R1", "lost F1: agree on A", "inside R1 makes the rows agree on B"},
        {"road", "\npreservation: every", "\nnot: every", "not step 2"},
    });
}

// The records must be the input's, as the tool reads it.
TEST(CheckerRejects, RecordsOtherThanTheInputs) {
    expectRejected({
        {"road", "F1: B -> C", "F1: B -> A", "expected the line F1: ... of the input's records"},
        {"road", "R2: B, C", "R2: C, B", "expected the line R2: ... of the input's records"},
    });
}

// The notes: the section after the records, each note on a line of the
// input, in line order, its quote standing in that line.
TEST(CheckerRejects, WrongNotes) {
    expectRejected({
        {"road", "notes: none\n", "", "expected the line notes: none or notes: N findings"},
        {"road", "notes: none", "notes: 0 findings", "expected the line notes: none or notes: N findings"},
        {"road", "notes: none", "notes: 1 finding", "expected the line notes: none or notes: N findings"},
        {"line-rules", "notes: 10 findings", "notes: 11 findings", "expected note 11 of 11"},
        {"line-rules", "notes: 10 findings", "notes: 9 findings", "expected the verdict line"},
        {"line-rules", "note L7: \"Q\"", "note L8: \"Q\"", "expected note 10 of 10"},  // the input has 7 lines
        {"line-rules", "note L7: \"Q\"", "note L07: \"Q\"", "expected note 10 of 10"},
        {"line-rules", "note L7: \"Q\"", "note L6: \"Q\"", "of text that stands in line 6"},
        {"line-rules", "note L2: \",X\"", "note L2: \",Y\"", "of text that stands in line 2"},
        {"line-rules", "note L2: \",X\"", "note L2: \"\"", "of text that stands in line 2"},  // an empty quote
        {"line-rules", "note L2: \",X\"", "note L2: ,X", "of text that stands in line 2"},    // no quote at all
        {"line-rules", "note L5: \"A-->C\" reads", "note L3: \"A-->C\" reads", "not in line order"},
    });
    // A note on an empty block quotes nothing; a quote may hold '"'.
    EXPECT_EQ(check("\n", fixture("empty.report")).wrong, std::nullopt);
    const std::string records = "attributes: \"B, C\nR1: \"B, C\nF1: \"B -> \"B\n";
    const std::string rest = "verdict: lossless\nproof: R1 holds \"a\" in every column from the start\n"
                             "preservation: every dependency is preserved\nkept F1: trivially\n";
    EXPECT_EQ(check("\"B,C\n\n\"B ->\"B\n", records + "notes: 1 findings\nnote L3: \"\"B ->\"B\" changes nothing\n" + rest)
                  .wrong,
              std::nullopt);
}

// The checker asks what a step means, not whether the tool would write it:
// these proofs hold, though the tool takes other steps.
TEST(CheckerAccepts, ProofsOfItsOwnMeaning) {
    // K -> b0, b1, b2 and K -> b1: b1 is a column of both right sides, b0
    // and b2 of the first only, so a step on F1 reaches two groups.
    const std::string input = "K,b0\nK,b1\nK,b2\n\nK->b0,b1,b2\nK->b1\n";
    const std::string records =
        "attributes: K, b0, b1, b2\nR1: K, b0\nR2: K, b1\nR3: K, b2\nF1: K -> b0, b1, b2\nF2: K -> b1\n"
        "notes: none\nverdict: lossless\n";
    const std::string preservation = "preservation: every dependency is preserved\nkept F1: via R1, R2, R3\nkept F2: in R2\n";
    // Step 2's changes in an order and grouping of their own.
    const std::string proof =
        "proof: R3\n"
        "step 1: F2 on R2, R3: they agree on K, so b1 of R3 becomes a\n"
        "step 2: F1 on R1, R3: they agree on K, so b2, b1 of R1 become a; b0 of R3 becomes a\n";
    EXPECT_EQ(check(input, records + proof + preservation).wrong, std::nullopt);
    // A proof whose right sides are too wide to follow whole names only
    // what the full row needs of each step.
    const std::string needed = changed(proof, "so b2, b1 of R1 become a; b0 of R3", "so b0 of R3");
    EXPECT_EQ(*check(input, records + needed + preservation).wrong, "step 2: names 1 of the 3 columns it changes");
    EXPECT_EQ(check(input, records +
                               changed(needed, "proof: R3\n",
                                       "proof: R3 holds; the right sides are too wide to follow whole here\n") +
                               preservation)
                  .wrong,
              std::nullopt);
    // The same step again is one class in both groups.
    const checker::Finding again =
        check(input, records + proof + "step 3: F1 on R3, R1: they agree on K, so b0 of R1 becomes a\n" + preservation);
    ASSERT_NE(again.wrong, std::nullopt);
    EXPECT_EQ(*again.wrong, "step 3 changes no cell");
    // Step 2 made R1 full too; R2 still lacks "a" in b0.
    EXPECT_EQ(check(input, records + changed(proof, "proof: R3", "proof: R1") + preservation).wrong, std::nullopt);
    EXPECT_EQ(*check(input, records + changed(proof, "proof: R3", "proof: R2") + preservation).wrong,
              "after the steps, row R2 lacks \"a\" in b0");
    // Two rows both holding "a" in the whole right side: nothing to change.
    const std::string same = "attributes: A, B\nR1: A, B\nR2: A, B\nF1: A -> B\nnotes: 1 findings\n"
                             "note L2: \"A,B\", R2, lists the same attributes as R1 on L1: the component is listed twice\n"
                             "verdict: lossless\n";
    EXPECT_EQ(*check("A,B\nA,B\n\nA->B\n", same + "proof: R1\nstep 1: F1 on R1, R2\npreservation: every dependency "
                                                  "is preserved\nkept F1: in R1\n")
                   .wrong,
              "step 1 changes no cell");
}

}  // namespace
