#include "problem/attribute_closure.h"

RightColumns::RightColumns(const Problem& problem) : named_(static_cast<std::size_t>(problem.columns), 0) {
    for (const Index y : problem.right.items) {
        std::uint8_t& named = named_[static_cast<std::size_t>(y)];
        count_ += named == 0;
        named = 1;
    }
}


AttributeClosure::AttributeClosure(const Problem& problem, const Lists& byLeft)
    : problem_(problem),
      byLeft_(byLeft),
      in_(static_cast<std::size_t>(problem.columns), 0),
      onRight_(problem),
      counter_(problem.dependencies(), 0),
      wanted_(static_cast<std::size_t>(problem.columns), 0) {
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        if (problem.left.length(d) == 0) emptyLeft_.push_back(static_cast<Index>(d));
}

void AttributeClosure::reset() {
    for (const Index c : reached_) in_[static_cast<std::size_t>(c)] = 0;
    reached_.clear();
    for (const Index d : touched_) counter_[static_cast<std::size_t>(d)] = 0;
    touched_.clear();
    fired_.clear();
    work_ = 0;
}

bool AttributeClosure::close(const Index* begin, const Index* end, std::uint64_t limit) {
    reset();
    missing_ = SIZE_MAX;
    return run(begin, end, limit);
}

bool AttributeClosure::closeToward(const Index* begin, const Index* end, const Index* wantBegin,
                                   const Index* wantEnd, std::uint64_t limit) {
    reset();
    missing_ = static_cast<std::size_t>(wantEnd - wantBegin);
    for (const Index* c = wantBegin; c != wantEnd; ++c) wanted_[static_cast<std::size_t>(*c)] = 1;
    const bool finished = run(begin, end, limit);
    for (const Index* c = wantBegin; c != wantEnd; ++c) wanted_[static_cast<std::size_t>(*c)] = 0;
    work_ += static_cast<std::uint64_t>(wantEnd - wantBegin);
    return finished;
}

bool AttributeClosure::run(const Index* begin, const Index* end, std::uint64_t limit) {
    const std::size_t most = onRight_.closureBound(begin, end);
    auto add = [&](Index c) {
        std::uint8_t& slot = in_[static_cast<std::size_t>(c)];
        if (slot) return;
        slot = 1;
        reached_.push_back(c);
        missing_ -= wanted_[static_cast<std::size_t>(c)];
    };
    auto fire = [&](std::size_t d) {
        fired_.push_back(static_cast<Index>(d));
        for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) add(*y);
        work_ += problem_.right.length(d);
    };
    for (const Index* c = begin; c != end; ++c) add(*c);
    for (const Index d : emptyLeft_) fire(static_cast<std::size_t>(d));
    // reached_ doubles as the queue: the columns after next are still to be read.
    for (std::size_t next = 0; next < reached_.size(); ++next) {
        if (reached_.size() == most || missing_ == 0) return true;
        if (work_ > limit) return false;
        const auto c = static_cast<std::size_t>(reached_[next]);
        for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c); ++d) {
            const auto dependency = static_cast<std::size_t>(*d);
            Index& count = counter_[dependency];
            if (count == 0) touched_.push_back(*d);
            if (static_cast<std::size_t>(++count) == problem_.left.length(dependency)) fire(dependency);
        }
        work_ += byLeft_.length(c) + 1;
    }
    return true;
}

