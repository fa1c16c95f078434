#include "explain/certificate.h"

#include <utility>

#include "explain/proof.h"

Certificate certify() {
    Certificate certificate;
    certificate.run = std::make_shared<const FastChaseRun>(runFastChase());
    certificate.lossless = certificate.run->lossless();
    certificate.fullRow = certificate.run->fullRow();
    if (!certificate.lossless) {
        const auto rows = static_cast<Index>(certificate.problem().rows.size());
        certificate.counterexampleRows.reserve(static_cast<std::size_t>(rows));
        for (Index row = 0; row < rows; ++row) certificate.counterexampleRows.push_back(row);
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
    certificate.run.reset();  // the two runs' states are not held at once
    certificate.run = std::make_shared<const FastChaseRun>(runFastChase(options));
    certificate.fullRow = certificate.run->fullRow();
    certificate.proof = sliceProof(certificate.problem(), std::move(log), certificate.fullRow);
    return certificate;
}
