// The verdict of the chase without running it pass by pass.
//
// The chase with functional dependencies reaches the same final tableau,
// up to renaming of row symbols, whatever order the dependencies are applied
// in; only which cells end as "a" decides the verdict. So the verdict can come
// from any computation of that fixpoint. This one works on column numbers
// instead of names and on distinct components only. Up to 64 rows it keeps,
// per cell, the rows sharing its symbol as the bits of a word; beyond that a
// quick closure over "a" cells comes first, then congruence closure, which
// stores only the cells that are not a row's own unused symbol and revisits a
// row for a dependency only when one of its left-side cells changed class.
#pragma once

// Which ways to the fixpoint to take. The tool always takes the default; the
// tests take each way alone, to check each against the chase as written.
struct FastChaseOptions {
    // First a quick closure over "a" cells alone, which often finds a full row.
    bool closureFirst = true;
    enum class Fixpoint {
        kChosen,            // by the number of distinct rows
        kWordSets,          // rows as bits of a word (up to 64 rows; more take the next)
        kCongruence,        // congruence closure, cells indexed directly where few
        kCongruenceHashed,  // congruence closure, cells always in a hash table
    } fixpoint = Fixpoint::kChosen;
};

// True when the chased tableau of dekk, columnNames and ff has a row that
// holds "a" in every column (or has no columns). Reads the globals only.
bool fastChaseIsLossless(FastChaseOptions options = {});
