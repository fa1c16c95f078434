#include "chase/fixpoint/change_logs.h"

#include <algorithm>
#include <new>

#include "base/bits.h"

ChangeLogs::ChangeLogs(const Problem& problem, const RowSpace& space, const DependencyIndex& index,
                       const DistinguishedSets& sets, DependencyQueue& looks, std::uint64_t wholeLogAbove,
                       std::uint64_t scanUpTo, Probes* probes)
    : problem_(problem), space_(space), index_(index), sets_(sets), looks_(looks), probes_(probes),
      wholeLogAbove_(wholeLogAbove ? wholeLogAbove : 2 * static_cast<std::uint64_t>(space.words) + 9),
      wholeByCost_(wholeLogAbove == 0), scanUpTo_(scanUpTo) {
    const Lists& manyLeft = index.manyLeft();
    if (manyLeft.items.empty()) return;
    const auto columns = static_cast<std::size_t>(problem.columns);
    readFrom_.assign(problem.left.items.size(), 0);
    logOf_.assign(columns, -1);
    for (std::size_t c = 0; c < columns; ++c)
        if (manyLeft.length(c) > 0) {
            logOf_[c] = static_cast<Index>(changeLogs_.size());
            changeLogs_.emplace_back();
        }
    sharedBits_.resize(changeLogs_.size());
}

// They wait once, in the column's log, and each dependency with the column
// on a left side of several columns reads them at its next look.
void ChangeLogs::noteChanged(Index column, const PendingWord* words, std::size_t count) {
    const auto c = static_cast<std::size_t>(column);
    const Lists& manyLeft = index_.manyLeft();
    if (manyLeft.length(c) == 0 || count == 0) return;
    ChangeLog& log = changeLogs_[static_cast<std::size_t>(logOf_[c])];
    if (log.dropped + log.items.size() + 3 * count > UINT32_MAX) throw std::bad_alloc();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bits = words[i].bits;
        if ((bits & (bits - 1)) == 0) {
            log.items.push_back(static_cast<std::uint32_t>(words[i].word * 64 + bits::lowestBit(bits)));
        } else {
            log.items.push_back(kWordMark | static_cast<std::uint32_t>(words[i].word));
            log.items.push_back(static_cast<std::uint32_t>(bits));
            log.items.push_back(static_cast<std::uint32_t>(bits >> 32));
        }
    }
    for (const Index* d = manyLeft.begin(c); d != manyLeft.end(c); ++d) looks_.push(*d);
}

void ChangeLogs::noteChangedRows(Index column, const Index* rows, std::size_t count) {
    if (index_.manyLeft().length(static_cast<std::size_t>(column)) == 0 || count == 0) return;
    changedWords_.clear();
    for (std::size_t i = 0; i < count; ++i) addRow(changedWords_, rows[i]);
    noteChanged(column, changedWords_.data(), changedWords_.size());
}

void ChangeLogs::noteChangedSet(Index column, const RowSet& rows) {
    if (index_.manyLeft().length(static_cast<std::size_t>(column)) == 0 || rows.empty()) return;
    changedWords_.clear();
    rows.forEach([&](Index row) { addRow(changedWords_, row); });
    noteChanged(column, changedWords_.data(), changedWords_.size());
}

void ChangeLogs::addRow(std::vector<PendingWord>& words, Index row) {
    const auto word = static_cast<std::size_t>(row) >> 6;
    const std::uint64_t bit = std::uint64_t{1} << (row & 63);
    if (!words.empty() && words.back().word == word) words.back().bits |= bit;
    else words.push_back(PendingWord{word, bit});
}

void ChangeLogs::noteShared(Index column, const Index* rows, std::size_t count) {
    if (logOf_.empty() || logOf_[static_cast<std::size_t>(column)] < 0) return;
    const auto at = static_cast<std::size_t>(logOf_[static_cast<std::size_t>(column)]);
    std::vector<std::uint64_t>& bits = sharedBits_[at];
    if (bits.empty()) bits.assign(space_.words, 0);
    ChangeLog& log = changeLogs_[at];
    for (std::size_t i = 0; i < count; ++i) {
        const Index row = rows[i];
        std::uint64_t& word = bits[static_cast<std::size_t>(row) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (row & 63);
        log.sharedRows += (word & bit) == 0;
        word |= bit;
    }
}

void ChangeLogs::noteGrowth(const SharedClass& shared, Index rows) {
    if (shared.members.empty() || static_cast<std::uint64_t>(shared.members.size()) > scanUpTo_ ||
        static_cast<std::uint64_t>(rows) <= scanUpTo_)
        return;
    LOSSLESS_PROBE(probes_, classesOutgrewScan);
    noteChangedSet(shared.column, shared.members);
}

// The work is the items read from the logs and, for each word of rows they
// name, a word of each left column's "a" rows.
void ChangeLogs::read(Index d) {
    const auto dependency = static_cast<std::size_t>(d);
    const Index* begin = problem_.left.begin(dependency);
    const Index* end = problem_.left.end(dependency);
    if (lookWords_.size() < space_.words) lookWords_.assign(space_.words, 0);
    touched_.clear();
    for (const Index* x = begin; x != end; ++x) {
        ChangeLog& log = changeLogs_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
        std::uint32_t& read = readFrom_[static_cast<std::size_t>(x - problem_.left.items.data())];
        auto take = [&](std::size_t word, std::uint64_t bits) {
            if (!lookWords_[word]) touched_.push_back(word);
            lookWords_[word] |= bits;
        };
        // The whole column costs its words and a look at each of its rows
        // holding "a" or a shared symbol; the log, its unread items.
        const std::size_t unread = log.items.size() - (read - log.dropped);
        auto wholeCost = [&] {
            return space_.words + static_cast<std::size_t>(sets_.of(*x).size()) + log.sharedRows;
        };
        if (unread >= wholeLogAbove_ && (!wholeByCost_ || unread >= wholeCost())) {
            LOSSLESS_PROBE(probes_, wholeColumns);
            // Every row holding "a" or a shared symbol here is taken as
            // changed, a word at a time; looking at a row again changes
            // nothing.
            const RowSet& distinguished = sets_.of(*x);
            const std::vector<std::uint64_t>& shared = sharedBits_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
            if (distinguished.dense()) {
                for (std::size_t w = 0; w < space_.words; ++w)
                    if (const std::uint64_t bits = distinguished.wordBits(w) | (shared.empty() ? 0 : shared[w])) take(w, bits);
            } else {
                distinguished.forEach([&](Index row) {
                    take(static_cast<std::size_t>(row) >> 6, std::uint64_t{1} << (row & 63));
                });
                for (std::size_t w = 0; w < shared.size(); ++w)
                    if (shared[w]) take(w, shared[w]);
            }
        } else {
            const std::uint32_t* item = log.items.data() + (read - log.dropped);
            const std::uint32_t* last = log.items.data() + log.items.size();
            while (item != last) {
                if (*item & kWordMark) {
                    take(*item & ~kWordMark, item[1] | static_cast<std::uint64_t>(item[2]) << 32);
                    item += 3;
                } else {
                    take(*item >> 6, std::uint64_t{1} << (*item & 63));
                    ++item;
                }
            }
        }
        read = static_cast<std::uint32_t>(log.dropped + log.items.size());
        if (log.items.size() >= 2 * log.keptAtTrim + 64) trim(*x, log);
    }
    // In word order: a sort of a few words, or a pass over all of them.
    if (touched_.size() * 8 < space_.words) {
        std::sort(touched_.begin(), touched_.end());
    } else {
        touched_.clear();
        for (std::size_t w = 0; w < space_.words; ++w)
            if (lookWords_[w]) touched_.push_back(w);
    }
    // A row that holds its own symbol in a column agrees with no other
    // row there: only rows holding "a" or a shared symbol in every
    // column are signed, a word at a time.
    sharedOf_.clear();
    for (const Index* x = begin; x != end; ++x) {
        const std::vector<std::uint64_t>& bits = sharedBits_[static_cast<std::size_t>(logOf_[static_cast<std::size_t>(*x)])];
        sharedOf_.push_back(bits.empty() ? nullptr : bits.data());
    }
    joining_.clear();
    signed_.clear();
    joiningCount_ = 0;
    signedCount_ = 0;
    for (const std::size_t word : touched_) {
        const std::uint64_t bits = lookWords_[word];
        lookWords_[word] = 0;
        // group: "a" in every column; agreeing: "a" or a shared symbol
        // in every column.
        std::uint64_t group = bits;
        std::uint64_t agreeing = bits;
        for (const Index* x = begin; x != end && agreeing; ++x) {
            const std::uint64_t a = sets_.of(*x).wordBits(word);
            const std::uint64_t* shared = sharedOf_[static_cast<std::size_t>(x - begin)];
            group &= a;
            agreeing &= a | (shared ? shared[word] : 0);
        }
        group &= agreeing;
        const std::uint64_t rest = agreeing & ~group;
        if (group) {
            joining_.push_back(PendingWord{word, group});
            joiningCount_ += bits::popcount(group);
        }
        if (rest) {
            signed_.push_back(PendingWord{word, rest});
            signedCount_ += bits::popcount(rest);
        }
    }
}

// Drops the items of a column's log that every dependency reading it has
// read.
void ChangeLogs::trim(Index column, ChangeLog& log) {
    const auto c = static_cast<std::size_t>(column);
    const Lists& manyLeft = index_.manyLeft();
    std::size_t lowest = log.dropped + log.items.size();
    for (const Index* d = manyLeft.begin(c); d != manyLeft.end(c); ++d) {
        const auto dependency = static_cast<std::size_t>(*d);
        const Index* at = std::lower_bound(problem_.left.begin(dependency), problem_.left.end(dependency), column);
        lowest = std::min<std::size_t>(lowest, readFrom_[static_cast<std::size_t>(at - problem_.left.items.data())]);
    }
    const std::size_t drop = lowest - log.dropped;
    log.items.erase(log.items.begin(), log.items.begin() + static_cast<std::ptrdiff_t>(drop));
    log.dropped += drop;
    log.keptAtTrim = log.items.size();
    if (log.items.empty()) log.items.shrink_to_fit();
}
