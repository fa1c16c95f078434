// The full fixpoint's work still to be done, as the coordinator
// (fixpoint.cpp) takes it in turn and the parts that change cells add to it:
// dependencies to look at, and per column the changes not yet passed on. A
// dependency or a column waits at most once, so the changes made while the
// queues are worked off pile up and are passed on together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "problem/problem.h"

// Rows 64 * word + each bit.
struct PendingWord {
    std::size_t word;
    std::uint64_t bits;
};

// Dependencies waiting to be looked at, each at most once, first come first
// served: the changes made while the queue is worked off pile up, so a
// dependency is looked at once for many changes to its columns.
class DependencyQueue {
public:
    // Full, every dependency queued in order, or empty.
    explicit DependencyQueue(std::size_t dependencies, bool full = true)
        : ring_(dependencies + 1), queued_(dependencies, 0) {
        for (std::size_t d = 0; full && d < dependencies; ++d) push(static_cast<Index>(d));
    }
    void push(Index d) {
        auto& flag = queued_[static_cast<std::size_t>(d)];
        if (flag) return;
        flag = 1;
        ring_[tail_] = d;
        tail_ = tail_ + 1 == ring_.size() ? 0 : tail_ + 1;
    }
    bool empty() const { return head_ == tail_; }
    Index pop() {
        const Index d = ring_[head_];
        head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
        queued_[static_cast<std::size_t>(d)] = 0;
        return d;
    }

private:
    std::vector<Index> ring_;
    std::vector<std::uint8_t> queued_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

// Per column, the items of its changes not yet passed on, and the columns
// that hold any, taken in the order of the dependencies between them (rank,
// columnRanks): a column's changes wait until every column before it has
// passed on its own, so that a chain's rows reach each column together. A
// column is queued once however many items it gathers; whoever pops it takes
// its items.
template <class Item>
class ColumnQueue {
public:
    explicit ColumnQueue(const std::vector<Index>& rank)
        : rank_(rank), items_(rank.size()), queued_(rank.size(), 0) {}

    std::vector<Item>& items(Index column) { return items_[static_cast<std::size_t>(column)]; }
    void queue(Index column) {
        std::uint8_t& queued = queued_[static_cast<std::size_t>(column)];
        if (queued) return;
        queued = 1;
        columns_.emplace(rank_[static_cast<std::size_t>(column)], column);
    }
    bool empty() const { return columns_.empty(); }
    Index pop() {
        const Index column = columns_.top().second;
        columns_.pop();
        queued_[static_cast<std::size_t>(column)] = 0;
        return column;
    }

private:
    const std::vector<Index>& rank_;
    std::vector<std::vector<Item>> items_;
    std::vector<std::uint8_t> queued_;
    std::priority_queue<std::pair<Index, Index>, std::vector<std::pair<Index, Index>>,
                        std::greater<std::pair<Index, Index>>>
        columns_;
};
