#include "explain/certificate.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "explain/proof.h"

namespace {

// A few rows of the final tableau that cover every row's component (hold
// "a" on all of its columns): any rows of a relation that satisfies the
// dependencies satisfy them too, and rows that cover every component still
// join to the row of "a". Greedy, in the order given: the first row not yet
// covered is taken, and every row whose component it covers is then
// covered. The scans stop once they have read a few times the input; the
// rows left are then taken as they are, each covering its own component.
std::vector<Index> coveringRows(const FastChaseRun& run, bool backwards) {
    const Problem& problem = run.problem();
    const auto rows = static_cast<Index>(problem.rows.size());
    const auto columns = static_cast<std::size_t>(problem.columns);
    std::vector<Index> taken;
    std::vector<Index> open;  // rows not yet covered, in order
    open.reserve(static_cast<std::size_t>(rows));
    for (Index i = 0; i < rows; ++i) open.push_back(backwards ? rows - 1 - i : i);
    std::uint64_t work = 0;
    const std::uint64_t budget = 4 * problem.size() + (std::uint64_t{1} << 20);
    std::vector<Index> cells(columns);
    std::size_t next = 0;  // open[next..] are not covered
    while (next < open.size()) {
        const Index row = open[next++];
        taken.push_back(row);
        if (work > budget) continue;
        run.rowSymbols(row, 1, cells.data());
        work += columns;
        std::size_t kept = next;
        for (std::size_t i = next; i < open.size(); ++i) {
            const auto other = static_cast<std::size_t>(open[i]);
            const Index* c = problem.rows.begin(other);
            const Index* end = problem.rows.end(other);
            while (c != end && cells[static_cast<std::size_t>(*c)] == 0) ++c;
            work += static_cast<std::uint64_t>(c - problem.rows.begin(other)) + 1;
            if (c != end) open[kept++] = open[i];
        }
        open.resize(kept);
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

// Rows that grow "a" down a chain cover the rows before them, or the rows
// after them: the fewer of the two covers, tried both ways.
std::vector<Index> fewCoveringRows(const FastChaseRun& run) {
    std::vector<Index> forwards = coveringRows(run, false);
    if (forwards.size() <= 2) return forwards;
    std::vector<Index> backwards = coveringRows(run, true);
    return backwards.size() < forwards.size() ? backwards : forwards;
}

}  // namespace

Certificate certify() {
    Certificate certificate;
    // The report reads the counterexample a block of rows at a time, which
    // the agreement bound would make again part by part for each block.
    FastChaseOptions first;
    first.agreementBound = false;
    certificate.run = std::make_shared<const FastChaseRun>(runFastChase(first));
    certificate.lossless = certificate.run->lossless();
    certificate.fullRow = certificate.run->fullRow();
    if (!certificate.lossless) {
        certificate.counterexampleRows = fewCoveringRows(*certificate.run);
        return certificate;
    }
    if (certificate.fullRow < 0 ||
        certificate.problem().rows.length(static_cast<std::size_t>(certificate.fullRow)) ==
            static_cast<std::size_t>(certificate.problem().columns))
        return certificate;  // no steps to find: no columns, or a full component

    auto log = std::make_shared<StepLog>();
    FastChaseOptions options;
    options.steps = log.get();
    // The quick closure keeps only the steps of witnesses and of the full
    // row, where the full fixpoint logs every cell it gives "a" in bulk.
    // When it found the full row before, it finds it again, closing that
    // row first: let it, with room to spare. When it gave up before, it
    // gets a million steps of work more (a few milliseconds), which a
    // closure just past its budget needs; a multiple of the budget would
    // mostly be spent before the full fixpoint takes over all the same.
    const std::uint64_t budget = defaultClosureBudget(certificate.problem());
    options.closureBudget =
        (certificate.run->path() == FastChasePath::kClosure ? 4 * budget : budget) + (std::uint64_t{1} << 20);
    options.closureFirstRow = certificate.fullRow;
    options.agreementBound = false;  // it never decides a lossless run
    certificate.run.reset();  // the two runs' states are not held at once
    certificate.run = std::make_shared<const FastChaseRun>(runFastChase(options));
    certificate.fullRow = certificate.run->fullRow();
    certificate.proof = sliceProof(certificate.problem(), std::move(log), certificate.fullRow);
    return certificate;
}
