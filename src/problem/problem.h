// The chase's input in numbers, shared by every fast engine and every
// analysis: each distinct component as its distinct columns, each
// dependency as the columns its two sides name. Built once from a design's
// numbers; the engines read it only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "container/lists.h"
#include "readers/design.h"

// Names that name no column are left out: on the left they leave a cell that
// is empty in every row, on the right they change nothing. Two components
// with the same attributes are one row, and dependencies that can change
// nothing are dropped.
struct Problem {
    Index columns = 0;
    Lists rows;
    Lists left;
    Lists right;  // without the left columns, which would change nothing
    // Where each row and dependency comes from, for a certificate in the
    // input's own terms: the first component of each distinct row, the
    // record of each kept dependency (indices into the design's lists).
    std::vector<Index> component;
    std::vector<Index> record;
    // The row of every component, twins included: what is asked of the
    // components one by one (does the design keep a dependency?) names them
    // in the input's order.
    std::vector<Index> rowOfComponent;
    // How many dependencies the design lists, those dropped included.
    std::size_t listedDependencies = 0;
    std::size_t dependencies() const { return left.size(); }
    // Rows, columns and every list item: what reading the input costs, in
    // units that work limits are counted in.
    std::uint64_t size() const {
        return rows.size() + static_cast<std::uint64_t>(columns) + rows.items.size() + left.items.size() +
               right.items.size();
    }
};

// The problem of a design's numbers, taking their lists: only the
// attributes stay, which the writers name the columns by. A run holds the
// problem in the numbers' place.
Problem takeProblem(DesignNumbers& numbers);
// The same, the design left as it is.
Problem buildProblem(const Design& design);

// For each column, the dependencies whose left side names it, and those whose
// right side does.
Lists dependenciesByLeftColumn(const Problem& problem);
Lists dependenciesByRightColumn(const Problem& problem);

