// Does the design keep its dependencies? For each dependency record X -> Y,
// whether it can be checked inside the components, without joining them, by
// Ullman's test: Z starts as X and takes, component by component, what the
// closure of Z ∩ R under all the dependencies puts into R, until Z stops
// growing; the dependency is kept when Y ends inside Z. The projected
// dependency sets, which can be exponentially large, are never formed.
//
// Each answer carries what makes it checkable: the one component that holds
// the whole dependency, the components that the test used (each adding
// attributes), or, for a lost dependency, the final Z: two rows that agree on
// exactly Z satisfy every dependency that holds inside the components and
// break X -> Y.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "problem/problem.h"

struct Preservation {
    enum class Kind : std::uint8_t {
        kTrivial,      // the right side lies in the left side
        kInComponent,  // items: the one component that holds both sides
        kVia,          // items: the components the test used that the right
                       // side needs, in the order used
        kLost,         // items: the final Z, columns in increasing order
    };
    // One of each per dependency record, in record order; the items of
    // record r are items[at[r] .. at[r] + size[r]). Components are indices
    // into the design's components, the input's order. Dependencies that share their left side
    // share one run of the test: a kept one lists the components of the run
    // that its right side needs, a lost one shares the run's Z.
    std::vector<Kind> kinds;
    std::vector<std::uint64_t> at;
    std::vector<std::uint32_t> size;
    std::vector<Index> items;
    bool everyKept = true;

    const Index* begin(std::size_t record) const { return items.data() + at[record]; }
    const Index* end(std::size_t record) const { return begin(record) + size[record]; }
};

// How much the test may keep of what it found, and how far a closure asked
// for one component may go past it; the defaults suit any input, tests set
// them small to reach every path on small ones.
struct PreservationLimits {
    // Items each of the two tables of closures may hold (9 bytes an item at
    // most); 0: a quarter of the input's size, at least 2^19.
    std::uint64_t tableItems = 0;
    // Work a closure that has given its component every column may still
    // do, beyond as much again as it took to get there, to find a key.
    std::uint64_t closureSlack = 64;
    // How the component holding a dependency whole is found among those of
    // its rarest column: whichever costs less, each candidate searched, or
    // the candidates' columns filed as bits.
    enum class Holders : std::uint8_t { kCheaper, kEachCandidate, kBits };
    Holders holders = Holders::kCheaper;
    // How a column that a run's Z gains wakes the components that hold it:
    // as bits where they pay, each component in turn always, or the odd
    // columns as bits and the even ones component by component (both ways
    // in one run, for the tests).
    enum class Wakes : std::uint8_t { kChosen, kEachComponent, kAlternate };
    Wakes wakes = Wakes::kChosen;
    // Whether closures that meet the largest part of columns that give each
    // other by one-column left sides start from that part's closure.
    bool base = true;
    // Whether a component of at most four columns keeps what each subset
    // of them gives it, in a byte of its own, instead of in the tables.
    bool small = true;
    // Components of more columns than this read what a closure gives them
    // off its marks, not from the closure kept whole.
    std::size_t wide = 64;
};

// For each dependency record of the design the problem was built from: a
// record the problem dropped, as one that can change nothing, is trivial.
Preservation testPreservation(const Problem& problem, const PreservationLimits& limits = {});
