// The chase steps an engine took, in the order it took them, with the
// right-side columns it equated the two rows in each time. A chase step
// equates every right-side column at once; the columns let a proof follow
// what the engine did without redoing every right-side column of every step.
// An engine that gives one row a thousand columns from one witness under one
// dependency took one step, and the log holds it as one, with its columns
// beside it: four bytes a column instead of a step a column. Both are held
// in chunks: a log grown by doubling holds its old copy and the new one at
// once, and touches every page of both, which for millions of steps costs
// more than logging them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "container/chunked_array.h"
#include "container/lists.h"

// One chase step in the problem's numbers: rows earlier and later agree on
// every left-side column of the dependency, given the steps before it, so
// their cells in each of its right-side columns are equated ("a" wins).
struct ChaseStep {
    Index dependency;
    Index earlier;
    Index later;
};

class StepLog {
public:
    // The columns of one step, in the order the engine equated them.
    using Columns = IndexSpan;

    // The engine equated rows earlier and later in column under dependency:
    // one more column of the last step when that step names the same
    // dependency and rows, and no cut came between them.
    void add(Index dependency, Index earlier, Index later, Index column) {
        if (gaveUp_) return;
        if (++columnCount_ > most_) {
            giveUp();
            return;
        }
        if (!cut_ && !entries_.empty()) {
            Entry& last = entries_.back();
            if (last.step.dependency == dependency && last.step.earlier == earlier && last.step.later == later) {
                if (last.column >= 0) {
                    room(2, nullptr);
                    spans_.push_back(Span{free_, 2});
                    free_[0] = last.column;
                    free_[1] = column;
                    free_ += 2;
                    last.column = -static_cast<Index>(spans_.size());
                } else {
                    Span& span = spans_.back();
                    room(1, &span);
                    span.first[span.count++] = column;
                    ++free_;
                }
                return;
            }
        }
        seal();
        cut_ = false;
        entries_.push_back(Entry{ChaseStep{dependency, earlier, later}, column});
    }

    // The next column added starts a step of its own.
    void cut() {
        seal();
        cut_ = true;
    }

    // From now on, a step whose columns are its dependency's whole right
    // side, in order (a row that lacked all of it, given it by one witness),
    // keeps none of its own: the right side stands for them. right must
    // stay for as long as the log's columns are read.
    void useRightSides(const Lists& right) { right_ = &right; }

    // A quiet log: one that changes nothing the engines do, kept for a run
    // that logs in case its verdict is lossless, whose log a lossy verdict
    // would make as large as its tableau. Past columns columns in all it
    // gives up: it forgets every step and takes no more (gaveUp).
    void quietly(std::size_t columns) {
        quiet_ = true;
        most_ = columns;
    }
    bool quiet() const { return quiet_; }
    bool gaveUp() const { return gaveUp_; }

    // Forgets the steps from the given one on. The room their columns took
    // is not taken back (a log is cut short when an engine gives up, which
    // leaves it empty).
    void truncate(std::size_t steps) {
        std::size_t spans = spans_.size();
        for (std::size_t i = steps; i < entries_.size(); ++i) {
            columnCount_ -= columns(i).size();
            if (hasSpan(entries_[i])) spans = std::min(spans, static_cast<std::size_t>(-entries_[i].column - 1));
        }
        entries_.shrink(steps);
        spans_.shrink(spans);
        if (entries_.empty()) clear();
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
        if (entry.column == kWholeRight) {
            const auto d = static_cast<std::size_t>(entry.step.dependency);
            return Columns{right_->begin(d), right_->end(d)};
        }
        const Span& span = spans_[static_cast<std::size_t>(-entry.column - 1)];
        return Columns{span.first, span.first + span.count};
    }

private:
    struct Entry {
        ChaseStep step;
        // The step's one column, -1 - the place in spans_ of its columns, or
        // kWholeRight.
        Index column;
    };
    static constexpr Index kWholeRight = std::numeric_limits<Index>::min();
    static bool hasSpan(const Entry& entry) { return entry.column < 0 && entry.column != kWholeRight; }

    // Every step forgotten and its room freed; what the log was told is kept.
    void clear() {
        StepLog empty;
        empty.right_ = right_;
        empty.most_ = most_;
        empty.quiet_ = quiet_;
        empty.gaveUp_ = gaveUp_;
        *this = std::move(empty);
    }
    void giveUp() {
        gaveUp_ = true;
        clear();
        cut_ = true;
    }

    // Once the last step takes no more columns: when they are its whole
    // right side, their room goes back (they are the last columns written).
    void seal() {
        if (!right_ || entries_.empty() || !hasSpan(entries_.back())) return;
        Entry& last = entries_.back();
        const auto d = static_cast<std::size_t>(last.step.dependency);
        const Span& span = spans_.back();
        if (static_cast<std::size_t>(span.count) != right_->length(d) ||
            !std::equal(span.first, span.first + span.count, right_->begin(d)))
            return;
        free_ = span.first;
        spans_.shrink(spans_.size() - 1);
        last.column = kWholeRight;
    }
    struct Span {
        Index* first;
        Index count;
    };
    static constexpr std::size_t kColumnChunk = std::size_t{1} << 14;

    // Room for count more columns at free_; a growing span is moved along
    // into a new chunk, which only the last step's ever needs.
    void room(std::size_t count, Span* growing) {
        if (static_cast<std::size_t>(end_ - free_) >= count) return;
        const std::size_t moved = growing ? static_cast<std::size_t>(growing->count) : 0;
        const std::size_t size = std::max(kColumnChunk, 2 * (moved + count));
        chunks_.emplace_back(new Index[size]);
        Index* chunk = chunks_.back().get();
        if (growing) {
            std::memcpy(chunk, growing->first, moved * sizeof(Index));
            growing->first = chunk;
        }
        free_ = chunk + moved;
        end_ = chunk + size;
    }

    ChunkedArray<Entry> entries_;
    ChunkedArray<Span> spans_;
    std::vector<std::unique_ptr<Index[]>> chunks_;  // the columns of spans_
    Index* free_ = nullptr;
    Index* end_ = nullptr;
    const Lists* right_ = nullptr;
    std::size_t columnCount_ = 0;
    std::size_t most_ = std::numeric_limits<std::size_t>::max();
    bool quiet_ = false;
    bool gaveUp_ = false;
    bool cut_ = false;
};
