/*
 * Settles the inputs that need no chase by looking at the rows' lengths and the problem's counts,
 * and leaves the others undecided.
 */
#include "chase/marking.h"

#include <algorithm>
#include <memory>

namespace {

// The marked tableau: "a" on each row's component, its own symbol elsewhere.
class MarkedTableau : public ChasedTableau {
public:
    explicit MarkedTableau(const Problem& problem) : problem_(problem) {}

    // The search needs each row's columns sorted. Own symbols start at 1 to keep 0 for "a": row 2
    // holding columns 0 and 3 of five reads 0 3 3 0 3.
    Index symbolOf(Index row, Index column) const override {
        const auto r = static_cast<std::size_t>(row);
        return std::binary_search(problem_.rows.begin(r), problem_.rows.end(r), column) ? 0 : 1 + row;
    }

    void rowSymbols(Index first, Index count, Index* cells) const override {
        const auto columns = static_cast<std::size_t>(problem_.columns);
        for (Index row = first; row < first + count; ++row, cells += columns) {
            const auto r = static_cast<std::size_t>(row);
            std::fill(cells, cells + columns, 1 + row);
            for (const Index* c = problem_.rows.begin(r); c != problem_.rows.end(r); ++c) cells[*c] = 0;
        }
    }

private:
    const Problem& problem_;
};

}  // namespace

Decision decideByMarking(ChaseInput& input, std::uint64_t, StepLog*) {
    const Problem& problem = input.problem;
    if (problem.columns == 0) return Decision::lossless(-1, true);  // the header row has no cells
    // This test must precede the next one, or a single row that is full would be answered as
    // lossy. Comparing lengths suffices only while a row lists no column twice.
    for (std::size_t r = 0; r < problem.rows.size(); ++r)
        if (problem.rows.length(r) == static_cast<std::size_t>(problem.columns))
            return Decision::lossless(static_cast<Index>(r), true);
    if (problem.rows.size() < 2 || problem.dependencies() == 0)
        return Decision::lossy(std::make_unique<MarkedTableau>(problem));
    return Decision::undecided();
}
