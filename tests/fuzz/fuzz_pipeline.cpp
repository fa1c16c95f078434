// The whole run on arbitrary bytes as the input file's content, in process:
// the copy must be every line as read, then a line end and one of the two
// verdicts, every way to the verdict must give the same one, and the
// report's certificates and preservation section must hold; the page must be
// well-formed and carry the same verdict.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chase/do_chase.h"
#include "chase/pipeline.h"
#include "chase/tableau.h"
#include "explain/explanation.h"
#include "explain/page.h"
#include "explain/page_text.h"
#include "harness.h"
#include "main/driver.h"
#include "page_check.h"
#include "problem/problem.h"
#include "support.h"

namespace {

// The copy of the input the output file must begin with, by the line rules
// written out independently: cut at every line feed (the piece after the last
// one is a line too, possibly empty), drop one carriage return that ends a
// piece, and write each piece followed by a line feed.
std::string expectedCopy(const std::string& input) {
    std::string copy;
    std::size_t from = 0;
    for (;;) {
        const std::size_t feed = input.find('\n', from);
        std::string piece = input.substr(from, feed == std::string::npos ? std::string::npos : feed - from);
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        copy += piece;
        copy += '\n';
        if (feed == std::string::npos) break;
        from = feed + 1;
    }
    return copy;
}

[[noreturn]] void fail(const char* what, const std::string& input) {
    std::fprintf(stderr, "fuzz check failed: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

// The chase as written takes passes of pairs of rows; only on small tableaux
// is it quick enough to be the answer key for every input.
bool plainIsAffordable(const Design& design) {
    return design.components.size() <= 12 && design.dependencies.size() <= 24 && design.attributes().size() <= 12;
}

Tuning fastWay(ClosureFirst closure, std::uint64_t closureBudget, RowSetShape rowSets) {
    Tuning tuning;
    tuning.closure = closure;
    tuning.closureBudget = closureBudget;
    tuning.rowSets = rowSets;
    return tuning;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    std::ostringstream out;
    const RunResult result = copyAndJudge(in, out, *verdictJudge());
    // Text in two-byte units is refused before a byte of it is copied.
    const bool utf16 = input.size() >= 2 && (input.compare(0, 2, "\xFF\xFE") == 0 || input.compare(0, 2, "\xFE\xFF") == 0);
    if (utf16) {
        if (result != RunResult::kReadFailed || !out.str().empty()) fail("a UTF-16 input was read", input);
        return 0;
    }
    if (result != RunResult::kComplete) fail("the run did not complete", input);

    const std::string written = out.str();
    const std::string copy = expectedCopy(input);
    if (written.compare(0, copy.size(), copy) != 0) fail("the output does not begin with the copy", input);
    const std::string rest = written.substr(std::min(copy.size(), written.size()));
    if (rest != std::string("\n") + kLossless && rest != std::string("\n") + kNotLossless)
        fail("the copy is not followed by a line end and a verdict", input);
    const bool lossless = rest == std::string("\n") + kLossless;

    // Each engine alone, each side of the list/bits threshold, the quick
    // closure cut off at once, with the closure over pairs of rows after it
    // and cut off too, and every gain and every change on a left
    // side of several columns taken in bulk and read as whole columns, with
    // signatures through classes of two rows only and in the table alone,
    // so that every path sees the fuzzer's inputs. The last two skip the
    // superkey test and the agreement bound, which would decide most lossy
    // inputs before the fixpoint.
    const Design design = support::designOf(input);
    const Problem problem = buildProblem(design);
    Tuning inBulk = fastWay(ClosureFirst::kNever, 0, RowSetShape::kChosen);
    inBulk.bulkGainRows = 1;
    inBulk.signatureSplitRows = 1;
    inBulk.wholeLogAbove = 1;
    inBulk.signatureScanRows = 2;
    inBulk.superkeys = false;
    inBulk.agreementBound = false;
    Tuning tableAlone = fastWay(ClosureFirst::kNever, 0, RowSetShape::kChosen);
    tableAlone.signatureScanRows = 1;
    tableAlone.superkeys = false;
    tableAlone.agreementBound = false;
    Tuning pairsCutOff = fastWay(ClosureFirst::kAlways, 1, RowSetShape::kChosen);
    pairsCutOff.rowPairsBudget = 1;
    const Tuning ways[] = {fastWay(ClosureFirst::kAlways, 0, RowSetShape::kChosen),
                           fastWay(ClosureFirst::kAlways, 1, RowSetShape::kChosen),
                           pairsCutOff,
                           fastWay(ClosureFirst::kNever, 0, RowSetShape::kChosen),
                           fastWay(ClosureFirst::kNever, 0, RowSetShape::kAlwaysSparse),
                           fastWay(ClosureFirst::kNever, 0, RowSetShape::kAlwaysDense),
                           inBulk,
                           tableAlone};
    for (const Tuning& way : ways)
        if (decide(problem, way).lossless() != lossless) fail("two fast ways disagree", input);
    // The tool's own way may end at the agreement bound or the superkey
    // test; the fixpoint must agree without either.
    Tuning fixpointOnly = fastWay(ClosureFirst::kNever, 0, RowSetShape::kChosen);
    fixpointOnly.superkeys = false;
    fixpointOnly.agreementBound = false;
    if (decide(problem, fixpointOnly).lossless() != lossless) fail("the fixpoint without the bounds disagrees", input);
    if (plainIsAffordable(design) && chaseAsWritten(design).lossless != lossless)
        fail("the chase as written disagrees", input);
    if (const auto wrong = support::explainAndCheck(input)) {
        std::fprintf(stderr, "%s\n", wrong->c_str());
        fail("the certificate does not hold", input);
    }
    // Where the agreement bound parts the rows, its tableau is the
    // counterexample; the chased tableau must be one too, as it is past
    // the bound's budget.
    if (const auto wrong = support::explainAndCheck(input, 0)) {
        std::fprintf(stderr, "%s\n", wrong->c_str());
        fail("the certificate of the chased tableau does not hold", input);
    }
    // The page: well-formed whatever bytes the names hold, with the verdict.
    {
        Utf8Check utf8;
        utf8.feed(input);
        std::ostringstream page;
        Design named = support::designOf(input);
        const Explanation explanation = explain(named, takeProblem(named.numbers));
        writePage(page, named, explanation, utf8.valid());
        if (const auto wrong = support::checkPage(page.str(), lossless)) {
            std::fprintf(stderr, "%s\n", wrong->c_str());
            fail("the page is not well-formed", input);
        }
    }
    // The preservation section against Ullman's test as written, which
    // takes passes over every component with closures taken naively.
    if (design.components.size() <= 40 && design.dependencies.size() <= 40 && design.attributes().size() <= 40)
        if (const auto wrong = differential::preservationDisagreement(input)) {
            std::fprintf(stderr, "%s\n", wrong->c_str());
            fail("the preservation section differs from the test as written", input);
        }
    // The trace build's run, on the records of the shared state and the
    // chase as written: the same output file.
    if (plainIsAffordable(design)) {
        std::istringstream again(input);
        std::ostringstream records;
        if (copyAndJudge(again, records, *recordsJudge()) != RunResult::kComplete || records.str() != written)
            fail("the run on the shared records differs", input);
    }
    return 0;
}
