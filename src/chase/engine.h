// What every fast engine takes and gives.
//
// The chase with functional dependencies reaches the same final tableau, up
// to renaming of row symbols, whatever order the dependencies are applied
// in; only which cells end as "a" decides the verdict. So the verdict can
// come from any computation of that fixpoint, or from anything that shows
// a row ends full, or that none can. Each engine does one of these on the
// numeric problem, within a budget of work, and logs its chase steps when
// given a log; it returns a Decision: lossless with a row that ends full,
// lossy with a tableau that shows it, or undecided, for the engines after
// it (pipeline.h runs them in turn).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chase/row_set.h"
#include "chase/step_log.h"
#include "problem/problem.h"

// The cells of some rows that are not the row's own symbol: most of a wide
// tableau's cells are, and a row's are its text's default. Per row, its
// other cells as (column, symbol), in no order.
struct ShownCells {
    std::vector<std::vector<std::pair<Index, Index>>> others;

    bool empty() const { return others.empty(); }
    // The cells of shown row i, whose own symbol is own, into cells[0 ..
    // columns).
    void rowInto(std::size_t i, Index own, Index* cells, std::size_t columns) const {
        std::fill(cells, cells + columns, own);
        for (const auto& cell : others[i]) cells[static_cast<std::size_t>(cell.first)] = cell.second;
    }
    Index at(std::size_t i, Index own, Index column) const {
        for (const auto& cell : others[i])
            if (cell.first == column) return cell.second;
        return own;
    }
};

// The tableau of a lossy decision: the chased tableau, or one that joins at
// least what the chase joins, gives each row "a" on its component, has no
// full row and satisfies every dependency, which is a counterexample all the
// same. A cell is 0 for "a", otherwise 1 + the lowest row sharing its symbol
// (its own row for a symbol no other row shares). Rows and columns are the
// problem's; the chase as written gives a merged class the earliest row's
// symbol, so the cell of component problem.component[row] holds
// problem.component[symbol - 1] + 1 letters b there.
class ChasedTableau {
public:
    virtual ~ChasedTableau() = default;
    virtual Index symbolOf(Index row, Index column) const = 0;
    // symbolOf for every column of rows first .. first + count - 1, row
    // after row, into cells[0 .. count * columns): a report of millions of
    // cells reads them a block of rows at a time, each column once for the
    // block.
    virtual void rowSymbols(Index first, Index count, Index* cells) const = 0;
    // 0 in each column the row ends with "a" in, and not 0 elsewhere: which
    // components it covers.
    virtual void distinguishedCells(Index row, Index* cells) const { rowSymbols(row, 1, cells); }
    // For a tableau that makes its cells part by part rather than row by
    // row: the cells of the given rows (increasing, distinct) that are not
    // their own symbol, each part made once; false where the rows are to be
    // read through rowSymbols.
    virtual bool shownCells(const std::vector<Index>& rows, ShownCells& shown) const {
        (void)rows;
        (void)shown;
        return false;
    }
    // Makes what a counterexample at scale reads of the tableau (its "a"
    // cells) once, within budget; false, and nothing kept, past it. A
    // tableau that reads them as cheaply anyway has nothing to make.
    virtual bool prepareForRows(std::uint64_t budget) {
        (void)budget;
        return true;
    }
};

struct Decision {
    enum class Verdict : std::uint8_t { kUndecided, kLossless, kLossy };

    Verdict verdict = Verdict::kUndecided;
    // Lossless: a row that ends full, or -1 when there are no columns.
    Index fullRow = -1;
    // Lossless: whether the step log the engine was given holds the steps
    // that fill fullRow.
    bool logged = false;
    // Lossy: the tableau that shows it.
    std::unique_ptr<ChasedTableau> tableau;
    // Undecided: whether the engine stopped at its budget; and rows it
    // found likeliest to end full, which the engines after it try first.
    bool overBudget = false;
    std::vector<Index> leads;

    static Decision lossless(Index row, bool logged) {
        Decision decision;
        decision.verdict = Verdict::kLossless;
        decision.fullRow = row;
        decision.logged = logged;
        return decision;
    }
    static Decision lossy(std::unique_ptr<ChasedTableau> tableau) {
        Decision decision;
        decision.verdict = Verdict::kLossy;
        decision.tableau = std::move(tableau);
        return decision;
    }
    static Decision undecided(bool overBudget = false, std::vector<Index> leads = {}) {
        Decision decision;
        decision.overBudget = overBudget;
        decision.leads = std::move(leads);
        return decision;
    }
    bool decided() const { return verdict != Verdict::kUndecided; }
    bool lossless() const { return verdict == Verdict::kLossless; }
};

// Whether the quick closure over "a" cells runs before the full fixpoint.
enum class ClosureFirst { kChosen, kAlways, kNever };

// Where a run went inside an engine, for the differential tests, which
// check every way with both verdicts. Only a build for the tests
// (LOSSLESS_PROBES) sets them; the tool's own compiles every probe out.
struct Probes {
    bool closureLinked = false;     // a row of the quick closure took columns linked to one it held
    bool denseSets = false;         // some row set of the fixpoint became bits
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

#ifdef LOSSLESS_PROBES
#define LOSSLESS_PROBE(probes, field) \
    do {                              \
        if (probes) (probes)->field = true; \
    } while (false)
#else
#define LOSSLESS_PROBE(probes, field) \
    do {                              \
        (void)(probes);               \
    } while (false)
#endif

// Knobs of the engines: the tests turn them to reach every way on small
// inputs, and the proof's second run turns a few (which stages it takes,
// the closure's budget and first row); the verdict's run takes the
// defaults.
struct Tuning {
    ClosureFirst closure = ClosureFirst::kChosen;
    // The quick closure's work limit; 0 for the one chosen from the
    // input's size.
    std::uint64_t closureBudget = 0;
    RowSetShape rowSets = RowSetShape::kChosen;
    // How many rows given "a" at once the full fixpoint passes on by
    // looking at the column's dependencies again rather than row by row; 0
    // for the engine's choice (a word of rows per 64 rows of the tableau).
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
    // Whether the superkey test runs: off, it leaves the engines after it
    // the designs without a superkey.
    bool superkeys = true;
    // Whether the bound on which rows can ever agree (agreement_bound.h)
    // runs.
    bool agreementBound = true;
    // Whether the closure over pairs of rows (pair_closure.h) runs, and its
    // work limit (0 for the one chosen from the input's size).
    bool rowPairs = true;
    std::uint64_t rowPairsBudget = 0;
    // Whether the quick closure gives a row the columns linked to one it
    // holds (linked_columns.h), where no proof is being logged.
    bool linkedColumns = true;
    // Whether the full fixpoint runs where nothing before it decided: off,
    // such a run ends undecided.
    bool fixpoint = true;
    // A row the quick closure closes first, or -1: the full row of a run
    // before, when a second run is to log its steps.
    Index closureFirstRow = -1;
    // Where the engines say which way they went; null for none.
    Probes* probes = nullptr;
};

// What every engine reads: the problem, the tuning, and what is made of the
// problem once for all of them.
class ChaseInput {
public:
    ChaseInput(const Problem& problem, const Tuning& tuning) : problem(problem), tuning(tuning) {}
    ChaseInput(const ChaseInput&) = delete;
    ChaseInput& operator=(const ChaseInput&) = delete;

    const Problem& problem;
    const Tuning tuning;
    // Rows the closures close first, in order: the rows the engines before
    // found likeliest to end full.
    std::vector<Index> firstRows;

    // Per column, the dependencies whose left side (right side) names it,
    // made at the first call.
    const Lists& byLeft() {
        if (!indexed_) index();
        return byLeft_;
    }
    const Lists& byRight() {
        if (!indexed_) index();
        return byRight_;
    }

private:
    void index() {
        byLeft_ = dependenciesByLeftColumn(problem);
        byRight_ = dependenciesByRightColumn(problem);
        indexed_ = true;
    }
    bool indexed_ = false;
    Lists byLeft_;
    Lists byRight_;
};

// The one signature: steps, when not null, receives the chase steps that
// lead to a lossless decision (replayed in order on the marked tableau, a
// union-find per column with "a" winning, they reach the full row), and
// Decision::logged says whether it holds them all. A quiet log
// (StepLog::quiet) changes nothing the engine does; any other may make it
// take the way that logs.
using Engine = Decision (*)(ChaseInput& input, std::uint64_t budget, StepLog* steps);
