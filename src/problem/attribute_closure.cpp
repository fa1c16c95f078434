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
      counts_(problem.dependencies()),
      wanted_(static_cast<std::size_t>(problem.columns), 0) {
    for (std::size_t d = 0; d < problem.dependencies(); ++d)
        if (problem.left.length(d) == 0) emptyLeft_.push_back(static_cast<Index>(d));
}

void AttributeClosure::start(bool fromBase, const Index* wantBegin, const Index* wantEnd) {
    for (const Index c : reached_) in_[static_cast<std::size_t>(c)] = 0;
    reached_.clear();
    for (const Index c : wantedColumns_) wanted_[static_cast<std::size_t>(c)] = 0;
    wantedColumns_.assign(wantBegin, wantEnd);
    wantedHeld_ = 0;
    for (const Index c : wantedColumns_) {
        wanted_[static_cast<std::size_t>(c)] = 1;
        if (fromBase && baseMark_[static_cast<std::size_t>(c)] != 0) ++wantedHeld_;
    }
    fired_.clear();
    work_ = 0;
    metBase_ = false;
    fromBase_ = fromBase;
    if (++closure_ == 0) {  // the marks wrapped: start them afresh
        for (Count& count : counts_) count.closure = 0;
        closure_ = 1;
    }
}

void AttributeClosure::begin(const Index* wantBegin, const Index* wantEnd) { start(false, wantBegin, wantEnd); }

void AttributeClosure::beginFromBase(const Index* wantBegin, const Index* wantEnd) {
    start(true, wantBegin, wantEnd);
}

Index& AttributeClosure::countOf(std::size_t d) {
    Count& count = counts_[d];
    if (count.closure != closure_) count = Count{closure_, fromBase_ ? baseCounts_[d] : 0};
    return count.taken;
}

void AttributeClosure::reach(Index column) {
    const auto c = static_cast<std::size_t>(column);
    if (!baseMark_.empty() && baseMark_[c] != 0) {
        if (fromBase_) return;  // the base holds it
        if (baseMark_[c] == kInPart) metBase_ = true;
    }
    std::uint8_t& slot = in_[c];
    if (slot) return;
    slot = 1;
    reached_.push_back(column);
    wantedHeld_ += wanted_[c];
}

void AttributeClosure::fire(std::size_t d) {
    fired_.push_back(static_cast<Index>(d));
    for (const Index* y = problem_.right.begin(d); y != problem_.right.end(d); ++y) reach(*y);
    work_ += problem_.right.length(d);
}

void AttributeClosure::giveEmptyLeftSides() {
    for (const Index d : emptyLeft_) fire(static_cast<std::size_t>(d));
}

void AttributeClosure::take(Index column) {
    const auto c = static_cast<std::size_t>(column);
    for (const Index* d = byLeft_.begin(c); d != byLeft_.end(c); ++d) {
        const auto dependency = static_cast<std::size_t>(*d);
        if (static_cast<std::size_t>(++countOf(dependency)) == problem_.left.length(dependency)) fire(dependency);
    }
    work_ += byLeft_.length(c) + 1;
}

void AttributeClosure::keepAsBase(const std::vector<Index>& part) {
    const auto columns = static_cast<std::size_t>(problem_.columns);
    baseMark_.assign(columns, 0);
    baseCounts_.resize(counts_.size());
    for (std::size_t d = 0; d < counts_.size(); ++d) baseCounts_[d] = countOf(d);
    baseColumns_ = reached_;
    for (const Index c : baseColumns_) baseMark_[static_cast<std::size_t>(c)] = kInBase;
    for (const Index c : part) baseMark_[static_cast<std::size_t>(c)] = kInPart;
}

void AttributeClosure::absorbBase() {
    if (!fromBase_) return;
    for (const Index c : baseColumns_) {
        in_[static_cast<std::size_t>(c)] = 1;
        reached_.push_back(c);
    }
    fromBase_ = false;
}

bool AttributeClosure::close(const Index* begin, const Index* end, std::uint64_t limit) {
    start(false, nullptr, nullptr);
    return run(begin, end, SIZE_MAX, limit);
}

bool AttributeClosure::closeToward(const Index* begin, const Index* end, const Index* wantBegin,
                                   const Index* wantEnd, std::uint64_t limit) {
    start(false, wantBegin, wantEnd);
    const bool finished = run(begin, end, wantedColumns_.size(), limit);
    work_ += static_cast<std::uint64_t>(wantEnd - wantBegin);
    return finished;
}

bool AttributeClosure::run(const Index* begin, const Index* end, std::size_t want, std::uint64_t limit) {
    const std::size_t most = onRight_.closureBound(begin, end);
    for (const Index* c = begin; c != end; ++c) reach(*c);
    giveEmptyLeftSides();
    // reached_ doubles as the queue: the columns after next are still to be read.
    for (std::size_t next = 0; next < reached_.size(); ++next) {
        if (reached_.size() == most || wantedHeld_ == want) return true;
        if (work_ > limit) return false;
        take(reached_[next]);
    }
    return true;
}
