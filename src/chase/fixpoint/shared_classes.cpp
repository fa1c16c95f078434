/*
 * Creates, grows, merges and retires the classes of rows that share a symbol in one column. A
 * cell's class is found through its entry in the column's cells or, failing that, through the
 * members of the column's dense classes, so each change here keeps those two in step with the
 * member sets. A class starts as its own parent, and retiring it releases its rows and points the
 * parent elsewhere.
 */
#include "chase/fixpoint/shared_classes.h"

Index SharedClasses::newClass(Index column, Index lowest) {
    const auto k = static_cast<Index>(classes_.size());
    SharedClass& shared = classes_.emplace_back();
    shared.column = column;
    shared.parent = k;
    shared.lowest = lowest;
    columnClassesOf(column).sparse.push_back(k);
    return k;
}

void SharedClasses::addRows(Index k, const Index* rows, std::size_t count) {
    SharedClass& shared = classes_[static_cast<std::size_t>(k)];
    const bool wasDense = shared.members.dense();
    // Rows that leave the set dense get no cell entry, since lookup then tests the set itself;
    // entries made earlier still name k.
    shared.members.uniteRows(rows, count, space_, [](std::size_t, std::uint64_t) {});
    shared.lowest = std::min(shared.lowest, rows[0]);
    if (!shared.members.dense()) {
        ColumnCells& cells = columnClasses_[static_cast<std::size_t>(slot(shared.column))].cells;
        for (std::size_t i = 0; i < count; ++i) cells.insert(rows[i], k, space_.rows);
        if (cells.array()) LOSSLESS_PROBE(probes_, cellArrays);
    } else if (!wasDense) {
        becameDense(k);
    }
}

// The rows of the smaller class change their class: at most log2 of the rows
// times for each row and column.
void SharedClasses::moveInto(Index a, Index b) {
    SharedClass& into = classes_[static_cast<std::size_t>(a)];
    SharedClass& from = classes_[static_cast<std::size_t>(b)];
    ColumnCells& cells = columnClasses_[static_cast<std::size_t>(slot(from.column))].cells;
    // Must come before drop, which releases these rows; a row that joined while its class was
    // dense has no entry and gets none.
    from.members.forEach([&](Index row) { cells.rewrite(row, a); });
    const bool wasDense = into.members.dense();
    into.members.unite(from.members, space_, [](std::size_t, std::uint64_t) {});
    into.lowest = std::min(into.lowest, from.lowest);
    drop(b, a);
    if (into.members.dense() && !wasDense) becameDense(a);
}

void SharedClasses::drop(Index k, Index into) {
    SharedClass& shared = classes_[static_cast<std::size_t>(k)];
    // Only the dense list is purged at once; forEachClass skips a gone class in the sparse list.
    if (shared.members.dense()) {
        std::vector<Index>& dense = columnClassesOf(shared.column).dense;
        dense.erase(std::find(dense.begin(), dense.end(), k));
    }
    shared.members.release();
    shared.parent = into;
}

ColumnClasses& SharedClasses::columnClassesOf(Index column) {
    std::uint8_t& has = hasClasses_[static_cast<std::size_t>(column)];
    if (!has) {
        has = 1;
        if (slotOf_.empty()) slotOf_.assign(columns_, -1);
        // The size before the append is the new element's index: with 3 present, the column gets
        // slot 3.
        slotOf_[static_cast<std::size_t>(column)] = static_cast<Index>(columnClasses_.size());
        columnClasses_.emplace_back();
    }
    return columnClasses_[static_cast<std::size_t>(slot(column))];
}

// A class that has just become bits moves to the column's bits list.
void SharedClasses::becameDense(Index k) {
    LOSSLESS_PROBE(probes_, denseClasses);
    LOSSLESS_PROBE(probes_, denseSets);
    columnClassesOf(classes_[static_cast<std::size_t>(k)].column).dense.push_back(k);
}
