/*
 * Runs the row partitions to their end and turns the result into a Decision: lossless with the
 * full row found, or lossy with the partitions themselves as the chased tableau. The budget
 * argument is ignored, and no path returns undecided.
 */
#include "chase/full_fixpoint.h"

#include <memory>

#include "chase/row_partitions.h"

namespace {

// Answers symbol lookups straight from the partitions, without copying cells. It owns them, so
// they live as long as the tableau does.
class PartitionsTableau : public ChasedTableau {
public:
    explicit PartitionsTableau(std::unique_ptr<RowPartitions> partitions) : partitions_(std::move(partitions)) {}
    Index symbolOf(Index row, Index column) const override { return partitions_->symbolOf(row, column); }
    void rowSymbols(Index first, Index count, Index* cells) const override {
        partitions_->rowSymbols(first, count, cells);
    }

private:
    std::unique_ptr<RowPartitions> partitions_;
};

// Each flag is or-ed in, so one already set by an earlier run on the same Probes stays set.
void copyProbes(const RowPartitions::Usage& usage, Probes& probes) {
    probes.denseSets = probes.denseSets || usage.denseSets;
    probes.sharedSymbols = probes.sharedSymbols || usage.sharedSymbols;
    probes.denseClasses = probes.denseClasses || usage.denseClasses;
    probes.emptyLeftSides = probes.emptyLeftSides || usage.emptyLeftSides;
    probes.rowsPassedOn = probes.rowsPassedOn || usage.rowsPassedOn;
    probes.unitsActivated = probes.unitsActivated || usage.unitsActivated;
    probes.pairsPassedOn = probes.pairsPassedOn || usage.pairsPassedOn;
    probes.cellArrays = probes.cellArrays || usage.cellArrays;
    probes.wordsPassedOn = probes.wordsPassedOn || usage.wordsPassedOn;
    probes.bulkGains = probes.bulkGains || usage.bulkGains;
    probes.groupsByRow = probes.groupsByRow || usage.groupsByRow;
    probes.groupsByClass = probes.groupsByClass || usage.groupsByClass;
    probes.signaturesSplit = probes.signaturesSplit || usage.signaturesSplit;
    probes.signaturesMet = probes.signaturesMet || usage.signaturesMet;
    probes.signaturesScanned = probes.signaturesScanned || usage.signaturesScanned;
    probes.classesOutgrewScan = probes.classesOutgrewScan || usage.classesOutgrewScan;
    probes.wholeColumns = probes.wholeColumns || usage.wholeColumns;
    probes.rightRepeated = probes.rightRepeated || usage.rightRepeated;
    probes.repeatsLeftOut = probes.repeatsLeftOut || usage.repeatsLeftOut;
    probes.leftSidesShared = probes.leftSidesShared || usage.leftSidesShared;
}

}  // namespace

Decision reachFixpoint(ChaseInput& input, std::uint64_t, StepLog* steps) {
    const Tuning& tuning = input.tuning;
    auto partitions =
        std::make_unique<RowPartitions>(input.problem, input.byLeft(), input.byRight(), tuning.rowSets, steps,
                                        tuning.bulkGainRows, tuning.signatureSplitRows, tuning.wholeLogAbove,
                                        tuning.signatureScanRows);
    // findsFullRow comes first, since the usage copied next is meant to cover its work. The copy
    // in turn must come before the lossy return, which moves partitions away and leaves the
    // pointer null.
    const bool full = partitions->findsFullRow();
    if (tuning.probes) copyProbes(partitions->usage(), *tuning.probes);
    // The second argument is true only when a log was passed in and it has not given up; a null
    // steps gives false.
    if (full) return Decision::lossless(partitions->fullRow(), steps && !steps->gaveUp());
    return Decision::lossy(std::make_unique<PartitionsTableau>(std::move(partitions)));
}
