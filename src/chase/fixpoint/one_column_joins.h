// Dependencies whose left side is one column x. From its first look on, such
// a dependency keeps one symbol in each right column for the rows of each
// class of x ("a" included): so when a row joins a class of x, or two classes
// of x become one, a pair of rows, one from each side, is made one symbol on
// the right, and with them their classes. This costs a few steps per change
// of x, where looking at all of x's classes again would cost their size.
// Changes come two ways: rows that gained "a" in x (passOnGains, each with
// the column's anchor) and pairs of rows made one shared symbol in x
// (passOnJoins).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/fixpoint/equating.h"
#include "chase/engine.h"
#include "chase/fixpoint/shared_classes.h"
#include "problem/problem.h"
#include "chase/row_set.h"

class OneColumnJoins {
public:
    OneColumnJoins(const Problem& problem, const RowSpace& space, DependencyIndex& index,
                   const DistinguishedSets& sets, const SharedClasses& classes, Equating& equating,
                   Probes* probes);

    // The rows (increasing, each once) have just gained "a" in column. Where
    // a one-column left side's anchor holds "a" in a right column that has
    // no shared symbols, they take it together, as one set, a word at a
    // time where the sets are bits; everywhere else each is equated with the
    // anchor.
    void passOnGains(Index column, const std::vector<Index>& rows);
    // The rows of a column's joins, each join two rows now of one class,
    // taken together: grouped by the class they are in now, each group is
    // equated once on the right of every one-column left side on the column.
    void passOnJoins(Index column, std::vector<Index>& rows);

private:
    void equateOnRight(Index d, Index first, Index second);
    void newRound();
    bool firstInRound(Index y);

    const Problem& problem_;
    RowSpace space_;
    DependencyIndex& index_;
    const DistinguishedSets& sets_;
    const SharedClasses& classes_;
    Equating& equating_;
    Probes* probes_;
    // Per column, the row each row passed on with "a" there is equated with
    // for one-column left sides: a row the first look saw, or the first row
    // passed on. Not any row of the set: another row may not have been
    // passed on yet, and two such rows made one symbol would stay apart from
    // the rest.
    std::vector<Index> anchor_;
    // Rows made one symbol in a column stay one symbol there, so within one
    // round (the same rows passed on to every one-column left side on a
    // column) a right column that an earlier dependency of the round has
    // equated them in is left alone: dependencies that repeat a right
    // column, as thousands of copies of a few can, cost nothing more.
    std::vector<std::uint32_t> roundOf_;  // per column, the last round that equated in it
    std::uint32_t round_ = 0;

    // Scratch, kept between calls for its memory.
    RowSet delta_;
    RowSet joined_;
    std::vector<std::pair<Index, Index>> keyed_;
};
