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
#include "chase/fast_chase.h"
#include "chase/tableau.h"
#include "explain/page.h"
#include "explain/page_text.h"
#include "main/driver.h"
#include "state/globals.h"
#include "checker.h"
#include "page_check.h"
#include "harness.h"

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
bool plainIsAffordable() {
    return dekNum <= 12 && ffNum <= 24 && columnNames.size() <= 12;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    debug = false;
    resetRunState();
    std::istringstream in(input);
    std::ostringstream out;
    const RunResult result = copyAndJudge(in, out);
    // Text in two-byte units is refused before a byte of it is copied.
    const bool utf16 = input.size() >= 2 && (input.compare(0, 2, "\xFF\xFE") == 0 || input.compare(0, 2, "\xFE\xFF") == 0);
    if (utf16) {
        if (result != RunResult::kReadFailed || !out.str().empty()) fail("a UTF-16 input was read", input);
        resetRunState();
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
    FastChaseOptions inBulk{ClosureFirst::kNever, 0, RowSetShape::kChosen, nullptr};
    inBulk.bulkGainRows = 1;
    inBulk.signatureSplitRows = 1;
    inBulk.wholeLogAbove = 1;
    inBulk.signatureScanRows = 2;
    inBulk.superkeys = false;
    inBulk.agreementBound = false;
    FastChaseOptions tableAlone{ClosureFirst::kNever, 0, RowSetShape::kChosen, nullptr};
    tableAlone.signatureScanRows = 1;
    tableAlone.superkeys = false;
    tableAlone.agreementBound = false;
    FastChaseOptions pairsCutOff{ClosureFirst::kAlways, 1, RowSetShape::kChosen, nullptr};
    pairsCutOff.rowPairsBudget = 1;
    const FastChaseOptions ways[] = {{ClosureFirst::kAlways, 0, RowSetShape::kChosen, nullptr},
                                     {ClosureFirst::kAlways, 1, RowSetShape::kChosen, nullptr},
                                     pairsCutOff,
                                     {ClosureFirst::kNever, 0, RowSetShape::kChosen, nullptr},
                                     {ClosureFirst::kNever, 0, RowSetShape::kAlwaysSparse, nullptr},
                                     {ClosureFirst::kNever, 0, RowSetShape::kAlwaysDense, nullptr},
                                     inBulk,
                                     tableAlone};
    for (const FastChaseOptions& way : ways)
        if (fastChaseIsLossless(way) != lossless) fail("two fast ways disagree", input);
    // The tool's own way may end at the agreement bound or the superkey
    // test; the fixpoint must agree without either.
    FastChaseOptions fixpointOnly{ClosureFirst::kNever, 0, RowSetShape::kChosen, nullptr};
    fixpointOnly.superkeys = false;
    fixpointOnly.agreementBound = false;
    if (fastChaseIsLossless(fixpointOnly) != lossless) fail("the fixpoint without the bounds disagrees", input);
    if (plainIsAffordable() && (doChasePlain() == kLossless) != lossless)
        fail("the chase as written disagrees", input);
    if (const auto wrong = certificate::explainAndCheck()) {
        std::fprintf(stderr, "%s\n", wrong->c_str());
        fail("the certificate does not hold", input);
    }
    // Where the agreement bound parts the rows, its tableau is the
    // counterexample; the chased tableau must be one too, as it is past
    // the bound's budget.
    if (const auto wrong = certificate::explainAndCheck(0)) {
        std::fprintf(stderr, "%s\n", wrong->c_str());
        fail("the certificate of the chased tableau does not hold", input);
    }
    // The page: well-formed whatever bytes the names hold, with the verdict.
    {
        Utf8Check utf8;
        utf8.feed(input);
        std::ostringstream page;
        pageState(page, utf8.valid());
        if (const auto wrong = certificate::checkPage(page.str(), lossless)) {
            std::fprintf(stderr, "%s\n", wrong->c_str());
            fail("the page is not well-formed", input);
        }
    }
    // The preservation section against Ullman's test as written, which
    // takes passes over every component with closures taken naively.
    if (dekNum <= 40 && ffNum <= 40 && columnNames.size() <= 40)
        if (const auto wrong = differential::preservationDisagreement(input)) {
            std::fprintf(stderr, "%s\n", wrong->c_str());
            fail("the preservation section differs from the test as written", input);
        }
    // The tool's own run, which keeps only the numbers of the names: the
    // same output file.
    resetRunState();
    {
        std::istringstream again(input);
        std::ostringstream numbersOnly;
        if (copyAndJudge(again, numbersOnly, doChaseVerdictOnly, Keep::kNumbers) != RunResult::kComplete ||
            numbersOnly.str() != written)
            fail("the run without records differs", input);
    }
    resetRunState();
    return 0;
}
