// The coordinator: it owns the parts and the queues of waiting work, and
// takes the work in turn until a row is full or nothing waits: gains of "a"
// first, so that most groups that would get a shared symbol get "a" instead,
// then the looks a gain by the thousand asked for, then the pairs made one
// symbol for one-column left sides, then the left sides of several columns
// that changed, and last each dependency's first look.
#include "chase/fixpoint/fixpoint.h"

#include <algorithm>
#include <array>
#include <utility>

#include "chase/fixpoint/change_logs.h"
#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/fixpoint/equating.h"
#include "chase/fixpoint/one_column_joins.h"
#include "chase/fixpoint/queues.h"
#include "chase/fixpoint/shared_classes.h"
#include "chase/fixpoint/signatures.h"
#include "chase/fixpoint/spreading.h"

class RowPartitions::State {
public:
    State(const Problem& problem, const Lists& byLeft, const Lists& byRight, const Tuning& tuning, StepLog* steps)
        : problem_(problem), space_(RowSpace::of(static_cast<Index>(problem.rows.size()), tuning.rowSets)),
          columns_(static_cast<std::size_t>(problem.columns)), probes_(tuning.probes),
          index_(problem, byLeft, byRight, probes_), sets_(problem, space_, tuning.rowSets, probes_),
          classes_(columns_, space_, probes_), bulk_(problem.dependencies(), false),
          looks_(problem.dependencies(), false), everything_(problem.dependencies(), false), gains_(index_.rank()),
          joins_(index_.rank()),
          logs_(problem, space_, index_, sets_, looks_, tuning.wholeLogAbove, scanLimit(tuning.signatureScanRows),
                probes_),
          equating_(problem, space_, steps, index_, sets_, classes_, logs_, gains_, joins_, bulk_,
                    tuning.bulkGainRows, probes_),
          spreading_(problem, space_, index_, sets_, equating_, probes_),
          oneColumnJoins_(problem, space_, index_, sets_, classes_, equating_, probes_),
          signatures_(problem, space_, index_, sets_, classes_, equating_, tuning.signatureSplitRows,
                      scanLimit(tuning.signatureScanRows), probes_) {
        for (std::size_t d = 0; d < problem.dependencies(); ++d)
            if (!index_.isRepeat(d)) everything_.push(static_cast<Index>(d));
    }

    bool findsFullRow() {
        spreading_.activateMarked();
        while (!sets_.hasFullRow()) {
            if (!gains_.empty()) {
                const Index column = gains_.pop();
                // Taken whole, and its room given back once passed on.
                std::vector<PendingWord> taken = std::move(gains_.items(column));
                gains_.items(column) = std::vector<PendingWord>();
                std::sort(taken.begin(), taken.end(),
                          [](const PendingWord& a, const PendingWord& b) { return a.word < b.word; });
                std::vector<Index> rows;
                for (std::size_t i = 0; i < taken.size(); ++i) {
                    std::uint64_t bits = taken[i].bits;
                    while (i + 1 < taken.size() && taken[i + 1].word == taken[i].word) bits |= taken[++i].bits;
                    RowSet::forEachIn(taken[i].word, bits, [&](Index row) { rows.push_back(row); });
                }
                if (!rows.empty()) passOnRows(column, rows);
            } else if (!bulk_.empty()) {
                // Both looks: "a" for active and newly active columns, and one
                // symbol on the right for each class of a one-column left side.
                // A left side of several columns has seen the rows among
                // its changes: "a" is all that is left to spread by bits.
                const Index d = bulk_.pop();
                spreading_.spread(d);
                if (!sets_.hasFullRow() && problem_.left.length(static_cast<std::size_t>(d)) < 2)
                    equating_.equateEverywhere(d);
            } else if (!joins_.empty()) {
                const Index column = joins_.pop();
                // The column's list changes places with the scratch one, so
                // that a list's room is reused, not made anew for each turn.
                joinScratch_.clear();
                joinScratch_.swap(joins_.items(column));
                oneColumnJoins_.passOnJoins(column, joinScratch_);
            } else if (!looks_.empty()) {
                const Index d = looks_.pop();
                logs_.lookAt(
                    d, [&](const RowSet& rows) { spreading_.joinGroup(d, rows); },
                    [&](const RowSet& rows) { signatures_.signRows(d, rows); });
            } else if (!everything_.empty()) {
                equating_.equateEverywhere(everything_.pop());
            } else {
                return false;
            }
        }
        return true;
    }

    Index fullRow() const { return sets_.fullRow(); }

    void rowSymbols(Index first, Index count, Index* cells) const {
        // A column's classes for up to a word of rows first, then their
        // lowest rows: each class is a load far from the last (a tableau of
        // millions of classes of two rows), so they are started together
        // rather than waited out one by one.
        constexpr Index kAtOnce = 64;
        std::array<Index, kAtOnce> rows{};
        std::array<Index, kAtOnce> found{};
        for (Index from = first; from < first + count; from += kAtOnce, cells += kAtOnce * columns_) {
            const auto n = static_cast<std::size_t>(std::min(kAtOnce, first + count - from));
            for (std::size_t i = 0; i < n; ++i) rows[i] = from + static_cast<Index>(i);
            for (std::size_t c = 0; c < columns_; ++c) {
                Index* cell = cells + c;
                const auto column = static_cast<Index>(c);
                classes_.classesOf(rows.data(), n, column, sets_.of(column), found.data());
                for (std::size_t i = 0; i < n; ++i)
                    if (found[i] >= 0) classes_.prefetchSymbol(found[i]);
                for (std::size_t i = 0; i < n; ++i, cell += columns_)
                    *cell = found[i] == kDistinguishedClass ? 0 : classes_.symbolOf(found[i], rows[i]);
            }
        }
    }
    Index symbolOf(Index row, Index column) const {
        if (sets_.of(column).contains(row)) return 0;
        return classes_.symbolOf(classes_.classOf(row, column), row);
    }

private:
    // A signature whose smallest shared class has at most this many rows is
    // found through that class rather than kept in a table.
    static std::uint64_t scanLimit(std::uint64_t signatureScanRows) { return signatureScanRows ? signatureScanRows : 8; }

    // The rows (increasing, each once) have just gained "a" in column: the
    // one-column left sides on it see them first, then the left sides of
    // several columns have them noted, then the units waiting on the column.
    void passOnRows(Index column, const std::vector<Index>& rows) {
        oneColumnJoins_.passOnGains(column, rows);
        if (sets_.hasFullRow()) return;
        logs_.noteChangedRows(column, rows.data(), rows.size());
        spreading_.passOnRows(column, rows);
    }

    const Problem& problem_;
    RowSpace space_;
    std::size_t columns_;
    Probes* probes_;  // before the parts, which note in it from their start

    DependencyIndex index_;
    DistinguishedSets sets_;
    SharedClasses classes_;

    // The work waiting: dependencies whose column gained rows by the
    // thousand, dependencies whose left side of several columns changed,
    // and every dependency's first look; per column, its gains of "a" and
    // its pairs of rows made one symbol, not yet passed on.
    DependencyQueue bulk_;
    DependencyQueue looks_;
    DependencyQueue everything_;
    ColumnQueue<PendingWord> gains_;
    ColumnQueue<Index> joins_;
    std::vector<Index> joinScratch_;

    ChangeLogs logs_;
    Equating equating_;
    Spreading spreading_;
    OneColumnJoins oneColumnJoins_;
    Signatures signatures_;
};

RowPartitions::RowPartitions(const Problem& problem, const Lists& byLeft, const Lists& byRight,
                             const Tuning& tuning, StepLog* steps)
    : state_(std::make_unique<State>(problem, byLeft, byRight, tuning, steps)) {}
RowPartitions::~RowPartitions() = default;
bool RowPartitions::findsFullRow() { return state_->findsFullRow(); }
Index RowPartitions::fullRow() const { return state_->fullRow(); }
Index RowPartitions::symbolOf(Index row, Index column) const { return state_->symbolOf(row, column); }

void RowPartitions::rowSymbols(Index first, Index count, Index* cells) const {
    state_->rowSymbols(first, count, cells);
}

namespace {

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

}  // namespace

Decision reachFixpoint(ChaseInput& input, std::uint64_t, StepLog* steps) {
    auto partitions = std::make_unique<RowPartitions>(input.problem, input.byLeft(), input.byRight(), input.tuning, steps);
    if (partitions->findsFullRow()) return Decision::lossless(partitions->fullRow(), steps && !steps->gaveUp());
    return Decision::lossy(std::make_unique<PartitionsTableau>(std::move(partitions)));
}
