// The full fixpoint for any number of rows, chosen whenever the quick closure
// over "a" cells leaves the verdict open: each column of the tableau as a
// partition of the rows into symbol classes. The "a" class and every shared
// row symbol's class are row sets (row_set.h); a row that still holds its
// own symbol is in no set at all, so a long chain or a wide tableau of private
// cells costs no more than its "a" cells.
//
// A dependency X -> Y makes each group of rows agreeing on X one symbol in
// every Y column ("a" when one of its rows holds "a"). Which order
// dependencies are applied in does not change the fixpoint, so "a"
// propagation comes first (the rows holding "a" on all of X against the "a"
// sets of Y), and shared symbols are made after it: most groups that would
// get one get "a" instead. After a first look, a dependency sees only what
// changed: a one-column left side the pairs of rows its column made one
// symbol, a left side of several columns the rows whose cell in one of its
// columns changed, each kept by its signature, its classes on X, so that a
// row meeting another's signature is equated with it on Y.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "problem/problem.h"
#include "chase/row_set.h"
#include "chase/step_log.h"

class RowPartitions {
public:
    // What a run used, for the tests that check each way on both verdicts.
    struct Usage {
        bool denseSets = false;         // some row set became bits
        bool sharedSymbols = false;     // some group got a shared row symbol
        bool denseClasses = false;      // a shared symbol's class became bits
        bool emptyLeftSides = false;    // a dependency made every row agree
        bool rowsPassedOn = false;      // a row gained "a" on a left side of several columns, and took a column
        bool unitsActivated = false;    // a row's new "a" made a right column active
        bool pairsPassedOn = false;     // a change of a one-column left side was equated on the right
        bool cellArrays = false;        // a column's shared cells became an array
        bool wordsPassedOn = false;     // rows that gained "a" together took a right column together
        bool bulkGains = false;         // rows gained by the thousand were passed on by looks
        bool groupsByRow = false;       // changed rows were split into signatures row by row
        bool groupsByClass = false;     // changed rows in bits were split class by class
        bool signaturesSplit = false;   // a batch of changed rows was split into signatures before lookup
        bool signaturesMet = false;     // a row took the signature another row held on a left side of several columns
        bool signaturesScanned = false; // a signature was looked for among the rows of its smallest class
        bool classesOutgrewScan = false; // a class grew past that size and its rows were looked up again
        bool wholeColumns = false;      // a look took a whole column for a long log
        bool rightRepeated = false;     // a right column already equated in a round was left alone
        bool repeatsLeftOut = false;    // a dependency the same as an earlier one was left out
        bool leftSidesShared = false;   // dependencies with one left side were looked at as one
    };

    // steps, when not null, receives each time cells are equated, with
    // their column: replayed in order on the marked tableau they make every
    // merge the fixpoint makes, and the full row when there is one.
    // bulkGainRows, signatureSplitRows, wholeLogAbove, signatureScanRows:
    // see FastChaseOptions.
    RowPartitions(const Problem& problem, const Lists& byLeft, const Lists& byRight, RowSetShape shape,
                  StepLog* steps, std::uint64_t bulkGainRows = 0, std::uint64_t signatureSplitRows = 0,
                  std::uint64_t wholeLogAbove = 0, std::uint64_t signatureScanRows = 0);
    ~RowPartitions();
    RowPartitions(const RowPartitions&) = delete;
    RowPartitions& operator=(const RowPartitions&) = delete;

    // Runs to the fixpoint, or until a row holds "a" in every column; true
    // in the second case.
    bool findsFullRow();
    // The row found full, or -1.
    Index fullRow() const;
    // The chased cell once findsFullRow() returned false: 0 for "a",
    // otherwise 1 + the lowest row sharing the cell's symbol (1 + the row
    // itself for its own symbol). The chase as written gives the earlier
    // row's symbol to a merged class, so this is its count of letters b.
    Index symbolOf(Index row, Index column) const;
    // symbolOf for every column of count rows from first, row after row.
    void rowSymbols(Index first, Index count, Index* cells) const;
    const Usage& usage() const;

private:
    class State;
    std::unique_ptr<State> state_;
};
