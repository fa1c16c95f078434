#include "chase/fixpoint/distinguished_sets.h"

RowCounters::RowCounters(const Problem& problem, std::size_t words)
    : words_(words), target_(static_cast<std::uint64_t>(problem.columns)) {
    while ((target_ >> planes_) != 0) ++planes_;
    bits_.assign(planes_ * words_, 0);
    for (std::size_t r = 0; r < problem.rows.size(); ++r) {
        const std::uint64_t count = problem.rows.length(r);
        for (std::size_t p = 0; p < planes_; ++p)
            if ((count >> p) & 1) bits_[p * words_ + (r >> 6)] |= std::uint64_t{1} << (r & 63);
    }
}

DistinguishedSets::DistinguishedSets(const Problem& problem, const RowSpace& space, RowSetShape shape,
                                     Probes* probes)
    : problem_(problem), space_(space), sets_(static_cast<std::size_t>(problem.columns)),
      counters_(problem, space.words) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    for (std::size_t r = 0; r < problem.rows.size(); ++r) {
        for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
            sets_[static_cast<std::size_t>(*c)].pushBack(static_cast<Index>(r), space_);
        if (problem.rows.length(r) == columns && fullRow_ < 0) fullRow_ = static_cast<Index>(r);
    }
    if (shape == RowSetShape::kChosen) inBits();
    for (const RowSet& set : sets_) if (set.dense()) LOSSLESS_PROBE(probes, denseSets);
}

// The "a" set of a column that holds a row for every eight words at the
// start is bits from then on, while they all take at most 4 MB: the
// signatures ask it for single rows millions of times, one load in bits
// against a search of hundreds of rows in a list. It never loses a row, so a
// pass over its words costs at most eight times its rows, as a pass over a
// list would within that factor.
void DistinguishedSets::inBits() {
    constexpr std::size_t kMostWords = std::size_t{1} << 19;
    std::size_t words = 0;
    for (RowSet& set : sets_) {
        if (set.dense() || static_cast<std::size_t>(set.size()) * 8 < space_.words) continue;
        if (words + space_.words > kMostWords) return;
        words += space_.words;
        set.makeBits(space_);
    }
}

// From the smallest of the sets, which bounds the work of each intersection
// after it.
const RowSet* DistinguishedSets::groupOf(std::size_t dependency) {
    const Index* begin = problem_.left.begin(dependency);
    const Index* end = problem_.left.end(dependency);
    if (begin == end) return &allRows();
    const Index* smallest = begin;
    for (const Index* x = begin + 1; x != end; ++x)
        if (sets_[static_cast<std::size_t>(*x)].size() < sets_[static_cast<std::size_t>(*smallest)].size())
            smallest = x;
    const RowSet* group = &sets_[static_cast<std::size_t>(*smallest)];
    for (const Index* x = begin; x != end && !group->empty(); ++x) {
        if (x == smallest) continue;
        RowSet& into = group == &intersection_[0] ? intersection_[1] : intersection_[0];
        RowSet::intersect(*group, sets_[static_cast<std::size_t>(*x)], into, space_);
        group = &into;
    }
    return group;
}

const RowSet& DistinguishedSets::allRows() {
    if (allRows_.empty() && space_.rows > 0) allRows_.assignAll(space_);
    return allRows_;
}
