// The verdict of the chase without running it pass by pass, and the choice
// among the fast engines.
//
// The chase with functional dependencies reaches the same final tableau,
// up to renaming of row symbols, whatever order the dependencies are applied
// in; only which cells end as "a" decides the verdict. So the verdict can come
// from any computation of that fixpoint. All of them work on the numeric
// problem (problem.h): column numbers instead of names, distinct components
// only. The marking alone decides when a component lists every attribute,
// or when nothing can change; otherwise, on more than 64 distinct rows, the
// quick closure over "a" cells comes first (distinguished_closure.h), and
// when it finds no full row, the bound on which rows can ever agree
// (agreement_bound.h) may show that none can end full; otherwise the
// closure over pairs of rows (pair_closure.h) may fill one, and where it
// does not the full fixpoint over row partitions decides
// (fixpoint/fixpoint.h).
//
// The same run gives what a certificate needs: the chase steps that lead to
// the verdict, and the chased tableau of a decomposition that is not lossless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "chase/agreement_bound.h"
#include "chase/problem.h"
#include "chase/row_set.h"
#include "chase/step_log.h"
#include "chase/superkey.h"

class RowPartitions;

// Above this many distinct rows the quick closure runs first: on fewer, every
// row set fits a word and the full fixpoint is as cheap.
constexpr std::size_t kClosureAboveRows = 64;

// Whether the quick closure over "a" cells runs before the full fixpoint.
enum class ClosureFirst { kChosen, kAlways, kNever };

// Which ways to the fixpoint to take. The tool always takes the default; the
// tests take each way alone, to check each against the chase as written.
struct FastChaseOptions {
    ClosureFirst closure = ClosureFirst::kChosen;
    // The quick closure's work limit; 0 for the one chosen from the input's
    // size (defaultClosureBudget).
    std::uint64_t closureBudget = 0;
    RowSetShape rowSets = RowSetShape::kChosen;
    // When not null, receives the chase steps (problem indices) that lead to
    // the verdict: replayed in order on the marked tableau (a union-find per
    // column, "a" winning), they reach the full row of a lossless
    // decomposition, and every merge the full fixpoint made. Costs nothing
    // when null. Its steps may point into the run's problem, which must
    // outlive them.
    StepLog* steps = nullptr;
    // A log, when steps is null, that changes nothing the engines do (steps
    // turns linked columns off): the quick closure without linked columns
    // and the full fixpoint log into it, the closure with them does not (a
    // verdict it finds leaves the log empty). A lossless verdict is then
    // proved from this run, with no second one, wherever the log holds its
    // steps. It holds at most 8 columns per item of the input (and a million
    // more): past that it gives up (StepLog::gaveUp), as the fixpoint of a
    // lossy run whose tableau ends with a quadratic number of shared
    // symbols would make it that large.
    StepLog* quietSteps = nullptr;
    // A row the quick closure closes first, or -1: the full row of a run
    // before, when a second run is to log the steps.
    Index closureFirstRow = -1;
    // How many rows given "a" at once the full fixpoint passes on by looking
    // at the column's dependencies again rather than row by row; 0 for the
    // engine's choice (a word of rows per 64 rows of the tableau).
    std::uint64_t bulkGainRows = 0;
    // From how many rows changed on a left side of several columns the full
    // fixpoint splits them into their signatures set-wise before looking
    // them up; 0 for the engine's choice (8).
    std::uint64_t signatureSplitRows = 0;
    // From how many unread entries of a column's log of changed rows a look
    // takes every row holding "a" or a shared symbol in the column instead;
    // 0 for the engine's choice (more than twice the tableau's words of rows
    // and 8, and at least the column's words and those rows together, which
    // is what taking them costs).
    std::uint64_t wholeLogAbove = 0;
    // Up to how many rows the smallest shared class of a signature may hold
    // for the full fixpoint to find the signature's other rows among them
    // rather than keep it in its table; 0 for the engine's choice (8), 1
    // for the table alone (a shared class has two rows at least).
    std::uint64_t signatureScanRows = 0;
    // Whether the superkey test comes first (superkey.h): the tests turn it
    // off to reach the fixpoint on designs without a superkey.
    bool superkeys = true;
    // Whether the bound on which rows can ever agree (agreement_bound.h) is
    // tried before the full fixpoint. Off for the engines alone, and for a
    // run whose chased tableau is to be read at scale: the bound's own
    // cells cost a pass over the parts for each block of rows read.
    bool agreementBound = true;
    // Whether the closure over pairs of rows (pair_closure.h) is tried
    // before the full fixpoint, with its work limit (0 for
    // defaultPairClosureBudget).
    bool rowPairs = true;
    std::uint64_t rowPairsBudget = 0;
    // Whether the quick closure gives a row the columns linked to one it
    // holds (linked_columns.h); never while steps are logged.
    bool linkedColumns = true;
    // Whether the full fixpoint runs where nothing before it decided: off
    // for a run that only tries the quick closure again, which then ends
    // with no verdict (lossless() false) when the closure gives up.
    bool fixpoint = true;
    // Whether the records and names (dekk, ff, columnNames) are freed once
    // the numeric problem is built: for the tool itself, which needs only
    // the verdict, so that the engine's memory comes in their place.
    bool releaseRecords = false;
};

// How many superkey rows the test looks for, to be closed first.
constexpr std::size_t kSuperkeysWanted = 16;

// What decided the verdict.
enum class FastChasePath {
    kMarking,     // no columns, a component of every attribute, or nothing that can change
    kNoSuperkey,  // no component's closure is every attribute
    kClosure,     // the quick closure found a full row
    kRowsApart,   // no row can end full: the rows that can hold "a" in each column have none in common
    kRowPairs,    // the closure over pairs of rows found a full row
    kPartitions,  // the full fixpoint
};

// One run of the fast fixpoint, kept with its final state.
class FastChaseRun {
public:
    FastChaseRun(FastChaseRun&&) noexcept;
    FastChaseRun& operator=(FastChaseRun&&) noexcept;
    ~FastChaseRun();

    bool lossless() const { return lossless_; }
    FastChasePath path() const { return path_; }
    // How the quick closure ended, when it ran.
    bool closureRan() const { return closureRan_; }
    bool closureOverBudget() const { return closureOverBudget_; }
    // Whether a row of the quick closure took columns linked to one it held.
    bool closureLinked() const { return closureLinked_; }
    // Whether the full row came from the closure that a log given to the
    // run (steps or quietSteps) follows, and the log holds its steps: not
    // from the one with linked columns after it, which logs nothing, nor
    // past a quiet log's limit.
    bool closureLogged() const { return closureLogged_; }
    // Whether the closure over pairs of rows ran. It logs only into
    // FastChaseOptions::steps, never into quietSteps.
    bool rowPairsRan() const { return rowPairsRan_; }
    // How the superkey test ended, when it ran.
    SuperkeyOutcome superkeyOutcome() const { return superkeyOutcome_; }
    const Problem& problem() const;
    // A row holding "a" in every column once the verdict is lossless, or -1
    // (no columns, or not lossless).
    Index fullRow() const { return fullRow_; }
    // Once the verdict is not lossless, the chased cell (or, where no
    // fixpoint ran, kNoSuperkey and kRowsApart, the cell of a tableau that
    // joins at least what the chase joins and is a counterexample all the
    // same): 0 for "a",
    // otherwise 1 + the lowest row sharing its symbol (its own row for a
    // symbol no other row shares). Rows and columns are the problem's; the
    // chase as written gives a merged class the earliest row's symbol, so the
    // cell of component problem().component[row] holds
    // problem().component[symbol - 1] + 1 letters b there.
    Index symbolOf(Index row, Index column) const;
    // symbolOf for every column of rows first .. first + count - 1, row
    // after row, into cells[0 .. count * columns): a report of millions of
    // cells reads them a block of rows at a time, each column's row set once
    // for the block.
    void rowSymbols(Index first, Index count, Index* cells) const;
    // Rows apart: the bound's "a" cells of every column made once, so that
    // distinguishedCells reads a row without making every part again; false
    // once that passes budget, by default defaultBoundCellsBudget (then
    // nothing is kept).
    bool keepBoundCells(std::optional<std::uint64_t> budget = std::nullopt);
    // 0 in each column the row ends with "a" in, and not 0 elsewhere:
    // which components it covers.
    void distinguishedCells(Index row, Index* cells) const;
    // Rows apart: symbolOf of the given rows (increasing, distinct) in
    // every column, each part made once.
    void boundCells(const std::vector<Index>& rows, ShownCells& shown) const;
    // The full fixpoint, when it ran (for the tests' record of paths).
    const RowPartitions* partitions() const { return partitions_.get(); }

private:
    friend FastChaseRun runFastChase(const FastChaseOptions& options);
    FastChaseRun();

    struct Input;
    std::unique_ptr<Input> input_;  // on the heap: the engine points into it
    std::unique_ptr<RowPartitions> partitions_;
    bool lossless_ = false;
    FastChasePath path_ = FastChasePath::kMarking;
    bool closureRan_ = false;
    bool closureOverBudget_ = false;
    bool closureLinked_ = false;
    bool closureLogged_ = false;
    bool rowPairsRan_ = false;
    SuperkeyOutcome superkeyOutcome_ = SuperkeyOutcome::kOverBudget;
    Index fullRow_ = -1;
};

// The quick closure's work limit for a problem: a small multiple of its size.
std::uint64_t defaultClosureBudget(const Problem& problem);
// The superkey test's, likewise.
std::uint64_t defaultSuperkeyBudget(const Problem& problem);
// The closure over pairs of rows'.
std::uint64_t defaultPairClosureBudget(const Problem& problem);
// And the agreement bound's.
std::uint64_t defaultAgreementBudget(const Problem& problem);
// What keeping the bound's "a" cells may cost: 16 times the input's size,
// and beyond it four steps per tableau cell (the chain that skips a
// component takes about one: each part's rows joined to another are half
// the rows before it), or per row and item of the dependencies where that
// is less, the term of the full fixpoint's own bound.
std::uint64_t defaultBoundCellsBudget(const Problem& problem);

// Reads dekk, columnNames and ff only.
FastChaseRun runFastChase(const FastChaseOptions& options = {});

// True when the chased tableau of dekk, columnNames and ff has a row that
// holds "a" in every column (or has no columns).
bool fastChaseIsLossless(const FastChaseOptions& options = {});
