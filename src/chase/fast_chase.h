// The verdict of the chase without running it pass by pass, and the choice
// among the fast engines.
//
// The chase with functional dependencies reaches the same final tableau,
// up to renaming of row symbols, whatever order the dependencies are applied
// in; only which cells end as "a" decides the verdict. So the verdict can come
// from any computation of that fixpoint. All of them work on the numeric
// problem (problem.h): column numbers instead of names, distinct components
// only. Up to 64 rows the word sets decide (word_sets.h); beyond that the
// quick closure over "a" cells comes first (distinguished_closure.h), then
// congruence closure (congruence_closure.h).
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
