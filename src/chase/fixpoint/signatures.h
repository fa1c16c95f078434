// Dependencies whose left side names several columns, after their first
// look: a row agrees with another on the left side when it holds the same
// signature, the tuple of its classes there ("a" as kDistinguishedClass).
// The rows a look hands over (change_logs.h) may have taken a new one, and
// each is equated on the right with the other rows of its signature: found
// through its smallest class when that has at most scanUpTo rows
// (signByClass), else through the row that holds the signature in the table
// (signature_table.h). A batch of many rows is first split into its parts of
// one signature, so that a class of thousands of rows made at once is a few
// parts, not a lookup per row. This part owns the table and the scratch of
// the splits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/fixpoint/equating.h"
#include "chase/engine.h"
#include "chase/fixpoint/shared_classes.h"
#include "chase/fixpoint/signature_table.h"
#include "problem/problem.h"
#include "chase/row_set.h"
#include "container/hash_table.h"

class Signatures {
public:
    // signatureSplitRows: see Tuning (0 for the engine's choice);
    // scanUpTo: the largest class whose signatures are found through it.
    Signatures(const Problem& problem, const RowSpace& space, DependencyIndex& index,
               const DistinguishedSets& sets, SharedClasses& classes, Equating& equating,
               std::uint64_t signatureSplitRows, std::uint64_t scanUpTo, Probes* probes);
    // Its table of parts points into its own lists.
    Signatures(const Signatures&) = delete;
    Signatures& operator=(const Signatures&) = delete;

    // The rows of d that may have taken a new signature.
    void signRows(Index d, const RowSet& rows);

private:
    void sign(Index d, Index row, const RowSet* part, const Index* known);
    void signByClass(Index d, Index row, const RowSet* part, std::size_t smallest);
    void signPairs(Index d, const RowSet& rows);
    bool splitsByClass(const RowSet& group, Index x) const;
    void split(const RowSet& group, Index x, std::vector<const RowSet*>& parts, std::deque<RowSet>& pool,
               std::size_t& used);
    const RowSet* symbolSet(Index row, Index y) const;
    bool sameSymbol(Index first, Index second, Index y) const;

    const Problem& problem_;
    RowSpace space_;
    DependencyIndex& index_;
    const DistinguishedSets& sets_;
    SharedClasses& classes_;
    Equating& equating_;
    Probes* probes_;
    // A batch of rows of at least this many is split into its signatures
    // set-wise (signRows).
    std::uint64_t splitAbove_;
    // A signature whose smallest shared class has at most this many rows is
    // found through that class (signByClass), not kept in the table.
    std::uint64_t scanUpTo_;
    // The table drops the signatures that name a class gone.
    struct ClassGone {
        const SharedClasses* classes;
        bool operator()(Index k) const { return !classes->alive(k); }
    };
    SignatureTable<ClassGone> table_;

    // Scratch, kept between dependencies for its memory.
    std::vector<Index> ids_;  // the signature of the row being signed
    std::vector<Index> sameRows_;
    std::vector<const RowSet*> signParts_[2];
    std::vector<std::vector<std::pair<Index, Index>>> partSteps_;  // per level: class, part it came from
    std::vector<Index> partIds_;
    std::vector<Index> partClasses_;  // the class of each part split appends
    std::deque<RowSet> signPools_[2];
    std::vector<std::pair<Index, Index>> keyed_;
    std::vector<Index> rows_;
    std::vector<std::pair<std::uint64_t, Index>> pairKeyed_;
    std::vector<Index> batchRows_;     // signPairs' batch as a list
    std::vector<Index> batchClasses_;  // and its classes, a column after the other
    std::vector<Index> pairRows_;
    std::vector<Index> pairNext_;
    RowSet pairPart_;
    // signPairs' parts: each one's pair of classes, and its first and last
    // row in pairKeyed_; and the parts by their pair, a slot naming a part.
    struct PairHead {
        std::uint64_t pair;
        Index first;
        Index last;
    };
    std::vector<PairHead> pairHeads_;
    struct PairSlot {
        Index part = -1;
    };
    struct PairPolicy {
        using Slot = PairSlot;
        using Key = std::uint64_t;
        static constexpr TableGrowth kGrowth = kFixedSize;
        static bool isEmpty(Slot slot) { return slot.part < 0; }
        std::uint32_t hashOfSlot(Slot slot) const { return hashOf(pairOf(slot)); }
        bool matches(Slot slot, std::uint32_t, std::uint64_t pair) const { return pairOf(slot) == pair; }
        std::uint64_t pairOf(Slot slot) const { return (*heads)[static_cast<std::size_t>(slot.part)].pair; }
        const std::vector<PairHead>* heads;
    };
    HashTable<PairPolicy> pairTable_;
};
