#include "chase/agreement_bound.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "chase/linked_columns.h"
#include "problem/column_order.h"

AgreementBound::AgreementBound(const Problem& problem, const Lists& byLeft, const Lists& byRight)
    : problem_(problem), byRight_(byRight) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t rows = problem.rows.size();
    // The rows of each column, by counting.
    rowsOf_.start.assign(columns + 1, 0);
    for (const Index c : problem.rows.items) ++rowsOf_.start[static_cast<std::size_t>(c) + 1];
    for (std::size_t c = 0; c < columns; ++c) rowsOf_.start[c + 1] += rowsOf_.start[c];
    rowsOf_.items.resize(problem.rows.items.size());
    std::vector<std::uint32_t> at(rowsOf_.start.begin(), rowsOf_.start.end() - 1);
    for (std::size_t r = 0; r < rows; ++r)
        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
            rowsOf_.items[at[static_cast<std::size_t>(*c)]++] = static_cast<Index>(r);

    // Two rows one class in every left column are one class in any one of
    // them, so the bound holds with one column alone leading to the right
    // side: the one with the fewest "a" rows, as it links the fewest, and
    // never one every row ends with "a" in, which links all. A left side of
    // only such columns is every row's, as one of no column is.
    const std::vector<std::uint8_t> full = columnsOfEveryRow(problem, byLeft);
    chosen_.resize(problem.dependencies(), -1);
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            if (!full[static_cast<std::size_t>(*x)] &&
                (chosen_[d] < 0 || rowsOf_.length(static_cast<std::size_t>(*x)) <
                                       rowsOf_.length(static_cast<std::size_t>(chosen_[d]))))
                chosen_[d] = *x;

    // The parts are those of the graph through the chosen columns alone:
    // a part's columns must share their ancestors in it.
    Lists byChosen;
    byChosen.start.assign(columns + 1, 0);
    for (const Index x : chosen_)
        if (x >= 0) ++byChosen.start[static_cast<std::size_t>(x) + 1];
    for (std::size_t c = 0; c < columns; ++c) byChosen.start[c + 1] += byChosen.start[c];
    byChosen.items.resize(byChosen.start[columns]);
    std::vector<std::uint32_t> next(byChosen.start.begin(), byChosen.start.end() - 1);
    for (std::size_t d = 0; d < chosen_.size(); ++d)
        if (chosen_[d] >= 0) byChosen.items[next[static_cast<std::size_t>(chosen_[d])]++] = static_cast<Index>(d);
    ColumnParts parts = columnParts(columnRanks(problem, byChosen));
    parts_ = std::move(parts.columns);
    partOf_ = std::move(parts.partOf);

    // Each part's one part leading to it, where it has only one: its
    // ancestors are then that part's and its own columns, so U of it is
    // U of that part with its own columns' rows joined.
    const std::size_t partCount = parts_.size();
    onlyBefore_.assign(partCount, -1);
    std::vector<std::uint8_t> several(partCount, 0);
    for (std::size_t d = 0; d < problem.dependencies(); ++d) {
        const Index x = chosen_[d];
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) {
            const auto to = static_cast<std::size_t>(partOf_[static_cast<std::size_t>(*y)]);
            const Index from = x < 0 ? -1 : partOf_[static_cast<std::size_t>(x)];
            if (from == static_cast<Index>(to)) continue;
            // A left side of no column joins every row: no part's U alone.
            if (from < 0 || (onlyBefore_[to] >= 0 && onlyBefore_[to] != from)) several[to] = 1;
            onlyBefore_[to] = from;
        }
    }
    for (std::size_t p = 0; p < partCount; ++p)
        if (several[p]) onlyBefore_[p] = -1;

    parent_.resize(rows);
    rowStamp_.assign(rows, 0);
    columnStamp_.assign(columns, 0);
    dependencyStamp_.assign(problem.dependencies(), 0);
}

Index AgreementBound::find(Index row) {
    auto r = static_cast<std::size_t>(row);
    if (rowStamp_[r] != stamp_) return row;  // not joined in this part: a class of its own
    while (parent_[r] != static_cast<Index>(r)) {
        const auto up = static_cast<std::size_t>(parent_[r]);
        parent_[r] = parent_[up];  // halving keeps the paths short
        r = up;
    }
    return static_cast<Index>(r);
}

void AgreementBound::unite(Index a, Index b) {
    for (const Index row : {a, b}) {
        const auto r = static_cast<std::size_t>(row);
        if (rowStamp_[r] != stamp_) {  // a class of its own until now: the two are joined
            rowStamp_[r] = stamp_;
            parent_[r] = row;
            joinedRows_.push_back(row);
        }
    }
    const Index x = find(a);
    const Index y = find(b);
    // The lower root stays: a class is named after its lowest row, as the
    // chase as written names a merged symbol.
    if (x < y) parent_[static_cast<std::size_t>(y)] = x;
    else if (y < x) parent_[static_cast<std::size_t>(x)] = y;
}

void AgreementBound::uniteDistinguished(std::size_t c) {
    const Index* first = rowsOf_.begin(c);
    for (const Index* r = first + 1; r < rowsOf_.end(c); ++r) unite(*first, *r);
}

bool AgreementBound::join(std::size_t p, std::uint64_t limit) {
    if (joined_ == p) return true;
    const Index before = onlyBefore_[p];
    if (before >= 0 && joined_ == static_cast<std::size_t>(before)) {
        // U of the part before, and this part's own columns: everything
        // that leads to them comes through that part.
        joined_ = SIZE_MAX;
        if (!everyRow_) {
            const std::uint64_t start = work_;
            for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
                const auto c = static_cast<std::size_t>(parts_.items[i]);
                if (work_ - start > limit) return false;
                work_ += rowsOf_.length(c) + 1;
                uniteDistinguished(c);
            }
        }
        joined_ = p;
        return true;
    }
    joined_ = SIZE_MAX;
    if (++stamp_ == 0) {  // the stamps wrapped: start them afresh
        std::fill(rowStamp_.begin(), rowStamp_.end(), 0);
        std::fill(columnStamp_.begin(), columnStamp_.end(), 0);
        std::fill(dependencyStamp_.begin(), dependencyStamp_.end(), 0);
        stamp_ = 1;
    }
    everyRow_ = false;
    ancestors_.clear();
    joinedRows_.clear();
    for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
        ancestors_.push_back(parts_.items[i]);
        columnStamp_[static_cast<std::size_t>(parts_.items[i])] = stamp_;
    }
    const std::uint64_t start = work_;
    // ancestors_ doubles as the queue of columns whose dependencies are to be read.
    for (std::size_t next = 0; next < ancestors_.size(); ++next) {
        if (work_ - start > limit) return false;
        const auto y = static_cast<std::size_t>(ancestors_[next]);
        work_ += byRight_.length(y) + 1;
        for (const Index* d = byRight_.begin(y); d != byRight_.end(y); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            if (dependencyStamp_[dependency] == stamp_) continue;
            dependencyStamp_[dependency] = stamp_;
            const Index x = chosen_[dependency];
            if (x < 0) {
                // Every row agrees on a left side of no column, so all are one
                // class here, whatever else leads to the part.
                everyRow_ = true;
                joined_ = p;
                return true;
            }
            std::uint32_t& seen = columnStamp_[static_cast<std::size_t>(x)];
            if (seen == stamp_) continue;
            seen = stamp_;
            ancestors_.push_back(x);
        }
    }
    for (const Index x : ancestors_) {
        const auto c = static_cast<std::size_t>(x);
        if (work_ - start > limit) return false;
        work_ += rowsOf_.length(c);
        uniteDistinguished(c);
    }
    joined_ = p;
    return true;
}

bool AgreementBound::rowsApart(std::uint64_t budget) {
    work_ = 0;
    partsLookedAt_ = 0;
    // The rows that can still end full.
    std::vector<Index> open(problem_.rows.size());
    std::iota(open.begin(), open.end(), 0);
    work_ += open.size();
    for (std::size_t p = 0; p + 1 < parts_.start.size(); ++p) {
        if (work_ > budget || !join(p, budget - work_)) return false;
        ++partsLookedAt_;
        if (everyRow_) continue;  // every row "a" in the part: it rules nothing out
        const auto first = static_cast<std::size_t>(parts_.items[parts_.start[p]]);
        const Index root = distinguishedRoot(first);
        for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
            const auto c = static_cast<std::size_t>(parts_.items[i]);
            // Two columns whose "a" rows are two classes: no row can be both.
            if (distinguishedRoot(c) != root) return true;
        }
        work_ += open.size();
        open.erase(std::remove_if(open.begin(), open.end(), [&](Index row) { return find(row) != root; }),
                   open.end());
        if (open.empty()) return true;
    }
    return false;
}

Index AgreementBound::cell(Index row, Index column) {
    if (everyRow_) return 0;
    const Index root = find(row);
    return root == distinguishedRoot(static_cast<std::size_t>(column)) ? 0 : 1 + root;
}

Index AgreementBound::symbolOf(Index row, Index column) {
    join(static_cast<std::size_t>(partOf_[static_cast<std::size_t>(column)]), UINT64_MAX);
    return cell(row, column);
}

void AgreementBound::rowSymbols(Index first, Index count, Index* cells) {
    const auto columns = static_cast<std::size_t>(problem_.columns);
    for (std::size_t p = 0; p + 1 < parts_.start.size(); ++p) {
        join(p, UINT64_MAX);
        for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
            const Index c = parts_.items[i];
            for (Index r = 0; r < count; ++r)
                cells[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = cell(first + r, c);
        }
    }
}

template <class Visit>
void AgreementBound::forEachJoinedRow(std::size_t p, Visit&& visit) {
    if (visitStamp_.empty()) visitStamp_.assign(problem_.rows.size(), 0);
    if (++visit_ == 0) {  // wrapped: start afresh
        std::fill(visitStamp_.begin(), visitStamp_.end(), 0);
        visit_ = 1;
    }
    auto once = [&](Index row) {
        std::uint32_t& seen = visitStamp_[static_cast<std::size_t>(row)];
        if (seen == visit_) return;
        seen = visit_;
        visit(row);
    };
    work_ += joinedRows_.size();
    for (const Index row : joinedRows_) once(row);
    // A column's one "a" row joins nothing, and holds "a" all the same.
    for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
        const auto c = static_cast<std::size_t>(parts_.items[i]);
        work_ += rowsOf_.length(c);
        for (const Index* r = rowsOf_.begin(c); r != rowsOf_.end(c); ++r) once(*r);
    }
}

std::vector<std::size_t> AgreementBound::partsInChains() const {
    const std::size_t partCount = onlyBefore_.size();
    // Per part, the parts it is the only one before.
    const Lists after = groupInto(partCount, [&](auto&& put) {
        for (std::size_t p = 0; p < partCount; ++p)
            if (onlyBefore_[p] >= 0) put(static_cast<std::size_t>(onlyBefore_[p]), static_cast<Index>(p));
    });
    std::vector<std::size_t> order;
    order.reserve(partCount);
    std::vector<std::size_t> stack;
    for (std::size_t root = 0; root < partCount; ++root) {
        if (onlyBefore_[root] >= 0) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const std::size_t p = stack.back();
            stack.pop_back();
            order.push_back(p);
            // The first part after it comes next, and takes its U on.
            for (const Index* q = after.end(p); q != after.begin(p);) stack.push_back(static_cast<std::size_t>(*--q));
        }
    }
    return order;
}

bool AgreementBound::keepDistinguished(std::uint64_t budget) {
    const auto columns = static_cast<std::size_t>(problem_.columns);
    const RowSpace space = RowSpace::of(static_cast<Index>(problem_.rows.size()), RowSetShape::kChosen);
    distinguishedOf_.assign(columns, -1);
    distinguishedSets_.clear();
    work_ = 0;
    joined_ = SIZE_MAX;  // every part's work counted here, the first's too
    // Per row, the part's set its class is the "a" class of, if any: the
    // columns of a part share their classes, and mostly their "a" class too.
    std::vector<Index> setOf(problem_.rows.size(), -1);
    std::vector<std::vector<Index>> members;
    for (const std::size_t p : partsInChains()) {
        if (work_ > budget || !join(p, budget - work_)) {
            distinguishedOf_.clear();
            distinguishedSets_.clear();
            return false;
        }
        if (everyRow_) continue;
        const auto firstSet = static_cast<Index>(distinguishedSets_.size());
        for (std::size_t i = parts_.start[p]; i < parts_.start[p + 1]; ++i) {
            const auto c = static_cast<std::size_t>(parts_.items[i]);
            const Index root = distinguishedRoot(c);
            Index& set = setOf[static_cast<std::size_t>(root)];
            if (set < firstSet) {  // not yet one of this part's
                set = static_cast<Index>(distinguishedSets_.size());
                distinguishedSets_.emplace_back();
            }
            distinguishedOf_[c] = set;
        }
        work_ += parts_.start[p + 1] - parts_.start[p];
        const std::size_t made = distinguishedSets_.size() - static_cast<std::size_t>(firstSet);
        members.resize(made);
        forEachJoinedRow(p, [&](Index row) {
            const Index set = setOf[static_cast<std::size_t>(find(row))];
            if (set >= firstSet) members[static_cast<std::size_t>(set - firstSet)].push_back(row);
        });
        for (std::size_t m = 0; m < made; ++m) {
            std::sort(members[m].begin(), members[m].end());
            distinguishedSets_[static_cast<std::size_t>(firstSet) + m].assign(members[m].data(), members[m].size(),
                                                                              space);
            members[m].clear();
        }
    }
    return true;
}

void AgreementBound::distinguishedCells(Index row, Index* cells) const {
    for (std::size_t c = 0; c < distinguishedOf_.size(); ++c) {
        const Index set = distinguishedOf_[c];
        cells[c] = set < 0 || distinguishedSets_[static_cast<std::size_t>(set)].contains(row) ? 0 : 1 + row;
    }
}

void AgreementBound::cellsOfRows(const std::vector<Index>& rows, ShownCells& shown) {
    std::vector<Index> placeOf(problem_.rows.size(), -1);
    for (std::size_t i = 0; i < rows.size(); ++i) placeOf[static_cast<std::size_t>(rows[i])] = static_cast<Index>(i);
    shown.others.assign(rows.size(), {});
    std::vector<Index> roots;  // of the part's columns' "a" classes
    for (const std::size_t p : partsInChains()) {
        join(p, UINT64_MAX);
        const Index* first = parts_.items.data() + parts_.start[p];
        const Index* end = parts_.items.data() + parts_.start[p + 1];
        if (everyRow_) {
            for (auto& others : shown.others)
                for (const Index* c = first; c != end; ++c) others.emplace_back(*c, 0);
            continue;
        }
        roots.clear();
        for (const Index* c = first; c != end; ++c) roots.push_back(distinguishedRoot(static_cast<std::size_t>(*c)));
        forEachJoinedRow(p, [&](Index row) {
            const Index place = placeOf[static_cast<std::size_t>(row)];
            if (place < 0) return;
            const Index at = find(row);
            auto& others = shown.others[static_cast<std::size_t>(place)];
            for (std::size_t k = 0; first + k != end; ++k) {
                const Index symbol = at == roots[k] ? 0 : 1 + at;
                if (symbol != 1 + row) others.emplace_back(first[k], symbol);
            }
        });
    }
}

namespace {

// U as the tableau of a lossy decision. Reading it makes U part by part,
// which changes what the bound holds but not what it says.
class BoundTableau : public ChasedTableau {
public:
    explicit BoundTableau(std::unique_ptr<AgreementBound> bound) : bound_(std::move(bound)) {}

    Index symbolOf(Index row, Index column) const override { return bound_->symbolOf(row, column); }
    void rowSymbols(Index first, Index count, Index* cells) const override { bound_->rowSymbols(first, count, cells); }
    void distinguishedCells(Index row, Index* cells) const override {
        if (bound_->keptDistinguished()) bound_->distinguishedCells(row, cells);
        else bound_->rowSymbols(row, 1, cells);
    }
    bool shownCells(const std::vector<Index>& rows, ShownCells& shown) const override {
        bound_->cellsOfRows(rows, shown);
        return true;
    }
    bool prepareForRows(std::uint64_t budget) override { return bound_->keepDistinguished(budget); }

private:
    std::unique_ptr<AgreementBound> bound_;
};

}  // namespace

std::uint64_t defaultAgreementBudget(const Problem& problem) { return problem.size() + (1u << 18); }

std::uint64_t defaultBoundCellsBudget(const Problem& problem) {
    const std::uint64_t rows = problem.rows.size();
    const std::uint64_t cells = rows * static_cast<std::uint64_t>(problem.columns);
    const std::uint64_t fixpoint = rows * (problem.left.items.size() + problem.right.items.size());
    return 16 * problem.size() + 4 * std::min(cells, fixpoint) + (std::uint64_t{1} << 22);
}

Decision boundAgreement(ChaseInput& input, std::uint64_t budget, StepLog*) {
    auto bound = std::make_unique<AgreementBound>(input.problem, input.byLeft(), input.byRight());
    if (!bound->rowsApart(budget)) return Decision::undecided();
    return Decision::lossy(std::make_unique<BoundTableau>(std::move(bound)));
}
