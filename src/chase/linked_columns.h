// Columns whose "a" the chase must give together.
//
// A dependency whose left side is the one column x makes two rows that agree
// in x agree in each of its right columns y: at the fixpoint, y's partition of
// the rows into symbols ("a" a symbol like the others) is x's or coarser.
// Columns that every row ends with "a" in part no rows, so they do not
// count on a left side.
// Around a cycle of such dependencies every partition is coarser than the
// next, so they are all one: the columns of a strongly connected part of the
// graph of one-column left sides end with the same partition, each with its
// "a" rows in one class of it. Two columns of such a part whose marked "a"
// rows are linked, by a chain of rows each two neighbours holding "a"
// together in a column of the part, therefore end with one class as their
// "a" rows: a row that ends with "a" in one of them ends with "a" in all.
//
// The ring whose dependencies skip a component, Ai,Ai+1 with Ai->Ai+2 over
// an odd number of columns, is one such part with every column linked:
// each row ends full, which "a" cells alone would show only after the fixpoint
// had filled a quadratic number of shared symbols.
#pragma once

#include <cstdint>
#include <vector>

#include "problem/problem.h"

struct LinkedColumns {
    // The groups of two or more linked columns, and each column's group
    // (-1 for a column linked to no other).
    Lists groups;
    std::vector<Index> groupOf;
    bool empty() const { return groups.size() == 0; }
};

// The columns in which every row ends with "a", as far as "a" cells alone
// show it: those every row's component holds, the right columns of a
// dependency whose left side names none but such columns (every row agrees
// on it, and some row holds "a" in each column), and so on. In linear time.
std::vector<std::uint8_t> columnsOfEveryRow(const Problem& problem, const Lists& byLeft);

// In time linear in the problem's size.
LinkedColumns linkedColumns(const Problem& problem, const Lists& byLeft);
