// "a" passed on through the dependencies, semi-naive. A unit (d, y) of a
// dependency d: X -> Y is active once some row holding "a" on all of X (its
// group) holds "a" in y, its witness; from then on every row of the group
// holds "a" in y. So a unit is made active once, giving its whole group y,
// and after that each row that gains "a" is looked at once for each
// dependency that names the column on either side: it joins a group and
// takes the active units' columns, or it is a group's first row with y and
// makes the unit active. This part owns the witnesses and, per column, the
// units not yet seen active; the giving itself is equating.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/fixpoint/equating.h"
#include "chase/engine.h"
#include "problem/problem.h"
#include "chase/row_set.h"

class Spreading {
public:
    Spreading(const Problem& problem, const RowSpace& space, DependencyIndex& index, DistinguishedSets& sets,
              Equating& equating, Probes* probes);

    // Makes every unit active whose witness the marking holds, before any
    // row changes; from then on each new "a" cell is passed on once.
    void activateMarked();
    // Makes every unit of d active whose group holds a witness.
    void spread(Index d);
    // The rows (increasing) have just gained "a" in column, on the right of
    // dependencies whose left side is not one column: they may make the
    // column active. (A row in the group of a one-column left side shares
    // its symbol here with the whole group, which took "a" with it.)
    void passOnRows(Index column, const std::vector<Index>& rows);
    // Rows that now hold "a" on all of d's left side (several columns): they
    // take each right column that is active, make active those they hold,
    // and share the group's symbol in the others.
    void joinGroup(Index d, const RowSet& rows);

private:
    void spread(Index d, const RowSet* group);
    void passOn(Index row, Index column);
    void activate(Index d, std::size_t unit, Index witness);
    bool inGroup(std::size_t dependency, Index row) const;

    const Problem& problem_;
    RowSpace space_;
    DependencyIndex& index_;
    DistinguishedSets& sets_;
    Equating& equating_;
    Probes* probes_;
    // Per unit (a dependency's right column, as right.items), the row that
    // made it active, or -1.
    std::vector<Index> witness_;
    // Each column's units on right sides that are not one column, of which
    // the first waitingCount_ have not yet been seen active (a unit made
    // active elsewhere leaves when passOn next meets it).
    Lists waitingUnits_;
    std::vector<std::uint32_t> waitingCount_;
    // Per dependency of several left columns: a row of its group (the rows
    // holding "a" on all of its left side), or -1 while it has none.
    std::vector<Index> groupHolder_;

    // Scratch, kept between calls for its memory.
    std::vector<Index> withHolder_;
    RowSet groupShared_;
};
