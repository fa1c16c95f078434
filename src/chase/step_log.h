// The chase steps an engine took, in the order it took them, with the
// right-side columns it equated the two rows in each time. A chase step
// equates every right-side column at once; the columns let a proof follow
// what the engine did without redoing every right-side column of every step.
// An engine that gives one row a thousand columns from one witness under one
// dependency took one step, and the log holds it as one, with its columns
// beside it: four bytes a column instead of a step a column.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chase/problem.h"

class StepLog {
public:
    // The columns of one step, in the order the engine equated them.
    struct Columns {
        const Index* first;
        const Index* last;
        const Index* begin() const { return first; }
        const Index* end() const { return last; }
        std::size_t size() const { return static_cast<std::size_t>(last - first); }
    };

    // The engine equated rows earlier and later in column under dependency:
    // one more column of the last step when that step names the same
    // dependency and rows, and no cut came between them.
    void add(Index dependency, Index earlier, Index later, Index column) {
        ++columnCount_;
        if (!cut_ && !entries_.empty()) {
            Entry& last = entries_.back();
            if (last.step.dependency == dependency && last.step.earlier == earlier && last.step.later == later) {
                if (last.column >= 0) {
                    const auto offset = static_cast<Index>(columns_.size());
                    columns_.push_back(2);
                    columns_.push_back(last.column);
                    columns_.push_back(column);
                    last.column = -offset - 1;
                } else {
                    ++columns_[static_cast<std::size_t>(-last.column - 1)];
                    columns_.push_back(column);
                }
                return;
            }
        }
        cut_ = false;
        entries_.push_back(Entry{ChaseStep{dependency, earlier, later}, column});
    }

    // The next column added starts a step of its own.
    void cut() { cut_ = true; }

    // Forgets the steps from the given one on.
    void truncate(std::size_t steps) {
        std::size_t keep = columns_.size();  // a dropped step's columns and every later one's go
        for (std::size_t i = steps; i < entries_.size(); ++i) {
            columnCount_ -= columns(i).size();
            if (entries_[i].column < 0) keep = std::min(keep, static_cast<std::size_t>(-entries_[i].column - 1));
        }
        columns_.resize(keep);
        if (steps < entries_.size()) entries_.resize(steps);
        cut_ = true;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // How many columns all the steps hold together.
    std::size_t columnCount() const { return columnCount_; }
    const ChaseStep& step(std::size_t i) const { return entries_[i].step; }
    Columns columns(std::size_t i) const {
        const Entry& entry = entries_[i];
        if (entry.column >= 0) return Columns{&entry.column, &entry.column + 1};
        const Index* counted = columns_.data() + (-entry.column - 1);
        return Columns{counted + 1, counted + 1 + *counted};
    }

private:
    struct Entry {
        ChaseStep step;
        // The step's one column, or -1 - the place in columns_ of its count,
        // which its columns follow.
        Index column;
    };
    std::vector<Entry> entries_;
    std::vector<Index> columns_;
    std::size_t columnCount_ = 0;
    bool cut_ = false;
};
