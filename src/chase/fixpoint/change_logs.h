// What a dependency whose left side names several columns has yet to see:
// per column on such a left side, a log of its rows whose cell there has
// changed (gained "a", joined a class, or moved with its class into a larger
// one), and per left-side column of each dependency how far into that log it
// has read. A change is written once, whatever the number of dependencies
// reading the column; each reads from where it left off at its next look
// (lookAt), with every other change made before it, and the log drops what
// all of them have read. A look splits the rows it reads into those that now
// hold "a" on the whole left side (spreading.h: they join its group) and
// those that hold "a" or a shared symbol in each of its columns
// (signatures.h: they take a signature); a row holding its own symbol in one
// of the columns agrees with no other row there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chase/fixpoint/dependency_index.h"
#include "chase/fixpoint/distinguished_sets.h"
#include "chase/engine.h"
#include "chase/fixpoint/queues.h"
#include "chase/fixpoint/shared_classes.h"
#include "problem/problem.h"
#include "chase/row_set.h"

class ChangeLogs {
public:
    // looks: where a dependency goes when its left side has changed.
    // wholeLogAbove: see Tuning (0 for the engine's choice);
    // scanUpTo: the largest class whose signatures are found through it
    // (signatures.h).
    ChangeLogs(const Problem& problem, const RowSpace& space, const DependencyIndex& index,
               const DistinguishedSets& sets, DependencyQueue& looks, std::uint64_t wholeLogAbove,
               std::uint64_t scanUpTo, Probes* probes);

    // Rows (words of them, increasing) whose cell in column has changed.
    void noteChanged(Index column, const PendingWord* words, std::size_t count);
    // noteChanged for rows given in increasing order.
    void noteChangedRows(Index column, const Index* rows, std::size_t count);
    void noteChangedSet(Index column, const RowSet& rows);
    // The rows (increasing) have just taken a shared symbol in column.
    void noteShared(Index column, const Index* rows, std::size_t count);
    // A class grows to rows: the signatures find the rows of a class of at
    // most scanUpTo rows through the class, and take the others' from their
    // table, so a class growing past that size has all its rows looked up
    // again.
    void noteGrowth(const SharedClass& shared, Index rows);

    // Dependency d (several left columns) looks at the rows changed on its
    // left side since its last look: join(rows) with those now holding "a"
    // on all of it, then, unless a full row has been found, sign(rows) with
    // those holding "a" or a shared symbol in each of its columns and not
    // "a" in all. The sets are this part's, until the next look.
    template <class Join, class Sign>
    void lookAt(Index d, Join&& join, Sign&& sign) {
        read(d);
        if (joiningCount_ > 0) {
            joiningSet_.assignWords(joining_.data(), joining_.size(), joiningCount_, space_);
            join(static_cast<const RowSet&>(joiningSet_));
        }
        if (signedCount_ > 0 && !sets_.hasFullRow()) {
            signedSet_.assignWords(signed_.data(), signed_.size(), signedCount_, space_);
            sign(static_cast<const RowSet&>(signedSet_));
        }
    }

private:
    // A column's changed rows, for the left sides of several columns that
    // read it: a row alone as itself, a word of several rows as kWordMark |
    // word and then its bits, low half first. Most entries are one row (a
    // cell that joined a class), and a log is kept until its slowest reader
    // has read it, so four bytes for those and twelve for a word.
    struct ChangeLog {
        std::vector<std::uint32_t> items;
        std::size_t dropped = 0;     // items read by every dependency and dropped
        std::size_t keptAtTrim = 0;  // items left by the last trim
        std::size_t sharedRows = 0;  // rows that ever held a shared symbol in the column
    };
    static constexpr std::uint32_t kWordMark = std::uint32_t{1} << 31;

    void read(Index d);
    void trim(Index column, ChangeLog& log);
    static void addRow(std::vector<PendingWord>& words, Index row);

    const Problem& problem_;
    RowSpace space_;
    const DependencyIndex& index_;
    const DistinguishedSets& sets_;
    DependencyQueue& looks_;
    Probes* probes_;
    // A look reads a column whole from this many unread entries of its log
    // and, by the engine's choice (wholeByCost_), only where they are at
    // least what taking the column costs.
    std::uint64_t wholeLogAbove_;
    const bool wholeByCost_;
    std::uint64_t scanUpTo_;

    // Per column on a left side of several columns, its log of changed
    // rows; per item of such a left side (as left.items), how far into its
    // column's log it has read.
    std::vector<ChangeLog> changeLogs_;
    std::vector<Index> logOf_;  // per column, its log, or -1; empty without such left sides
    std::vector<std::uint32_t> readFrom_;
    // Per log, the rows that have held a shared symbol in its column (a
    // row never holds its own symbol again), as bits, made at the first;
    // and a look's pointers to them, null for a column without.
    std::vector<std::vector<std::uint64_t>> sharedBits_;
    std::vector<const std::uint64_t*> sharedOf_;

    // Scratch, kept between looks for its memory.
    std::vector<std::uint64_t> lookWords_;  // all zero between looks
    std::vector<std::size_t> touched_;
    std::vector<PendingWord> changedWords_;
    std::vector<PendingWord> joining_;
    std::vector<PendingWord> signed_;
    Index joiningCount_ = 0;
    Index signedCount_ = 0;
    RowSet joiningSet_;
    RowSet signedSet_;
};
