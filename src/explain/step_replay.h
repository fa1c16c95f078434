// A proof's steps taken once more, to say what each one changes: the report
// puts it in words, the page draws it. Both go through writeStep below, so
// the page's tableaux and the report's sentences cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "chase/cell_table.h"
#include "problem/problem.h"
#include "explain/proof.h"

// One class per set of cells that share a symbol, "a" or the symbol of its
// lowest row. A step equates cells of one column only, so a class lies in
// one column and a cell's link in it is a row: the row above it in the class
// (plus 1), or 0 for a class's root. A root that is just its own cell (a
// cell no step has touched yet, or one that won every union it was in as
// such) holds "a" when the marking says so, else its row's own symbol; only
// roots of classes that differ from that are kept apart. So spreading "a"
// from row to row, most of what a proof does, keeps one link per cell it
// reaches.
class StepReplay {
public:
    StepReplay(const Problem& problem, std::uint64_t cellsTouched)
        : problem_(problem),
          links_(static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns),
                 cellsTouched) {}

    struct Symbol {
        bool distinguished;
        Index lowestRow;
        Index cells;  // how many cells hold it; counted for b symbols only
    };

    Index root(Index row, Index column) {
        for (;;) {
            const Index up = links_.get(cellKey(problem_, row, column));
            if (up == 0) return row;
            const Index upUp = links_.get(cellKey(problem_, up - 1, column));
            if (upUp == 0) return up - 1;
            links_.set(cellKey(problem_, row, column), upUp);  // halves the path
            row = upUp - 1;
        }
    }

    Symbol symbolOf(Index root, Index column) const {
        const Index kept = kept_.find(cellKey(problem_, root, column));
        if (kept >= 0) return symbols_[static_cast<std::size_t>(kept)];
        return Symbol{isMarked(problem_, root, column), root, 1};
    }

    // The symbol a cell holds after the steps taken so far.
    Symbol cell(Index row, Index column) { return symbolOf(root(row, column), column); }

    // The two roots' classes become one, under the winner's root.
    void unite(Index winner, Index loser, Index column, const Symbol& won, const Symbol& lost) {
        links_.set(cellKey(problem_, loser, column), winner + 1);
        const Symbol joined{won.distinguished, won.lowestRow, won.distinguished ? 1 : won.cells + lost.cells};
        const Symbol alone{isMarked(problem_, winner, column), winner, 1};
        if (joined.distinguished == alone.distinguished && joined.lowestRow == alone.lowestRow &&
            joined.cells == alone.cells)
            return;
        const std::uint64_t key = cellKey(problem_, winner, column);
        const Index kept = kept_.find(key);
        if (kept >= 0) {
            symbols_[static_cast<std::size_t>(kept)] = joined;
        } else {
            kept_.insert(key, static_cast<Index>(symbols_.size()));
            symbols_.push_back(joined);
        }
    }

private:
    const Problem& problem_;
    CellMap<> links_;
    CellTable kept_;  // root cell -> its symbol in symbols_
    std::vector<Symbol> symbols_;
};

// How many cells a replay of the whole proof links at most: what to size it
// for.
inline std::uint64_t cellsTouched(const Proof& proof) {
    std::uint64_t cells = 0;
    for (const ProofStep& step : proof.steps) cells += 2 * step.columns.size();
    return cells;
}

// R<i>: the component's number in the input, counted from 1.
inline Index componentNumber(const Problem& problem, Index row) {
    return problem.component[static_cast<std::size_t>(row)] + 1;
}
inline std::string rowLabel(const Problem& problem, Index row) {
    return "R" + std::to_string(componentNumber(problem, row));
}

// "a", or "b" and the number of the lowest row sharing the symbol; 0 for "a".
inline Index symbolNumber(const Problem& problem, StepReplay::Symbol symbol) {
    return symbol.distinguished ? 0 : componentNumber(problem, symbol.lowestRow);
}
inline std::string symbolText(const Problem& problem, StepReplay::Symbol symbol) {
    if (symbol.distinguished) return "a";
    return "b" + std::to_string(symbolNumber(problem, symbol));
}

// Says what the step changes in its columns, and takes it in replay: with
// Proof::wholeSteps its whole right side, so that the sentence names every
// cell the step changes; else the columns the full row needs it for, which
// the replay follows alone, so that a step over thousands of right-side
// columns costs no more than what the proof uses of it. Columns that change
// the same way, one after another, are said together. No replay is needed
// (replay null) when every step gives its later row "a" in every column it
// names (Proof::spreadsOnly).
//
// Out takes text and numbers with <<; name(out, column) writes a column's
// name, so that the page can write it as markup and the report as bytes.
template <class Out, class Name>
void writeStep(Out& out, const Name& name, const Problem& problem, StepReplay* replay, std::size_t number,
               const ProofStep& proofStep) {
    ChaseStep step = proofStep.step;
    const Index gains = step.later;
    // A pair of rows is the same pair either way round; the lower row first
    // reads as the chase as written takes its pairs.
    if (step.earlier > step.later) std::swap(step.earlier, step.later);
    const auto d = static_cast<std::size_t>(step.dependency);
    out << "step " << number << ": F" << problem.record[d] + 1 << " on " << rowLabel(problem, step.earlier)
        << ", " << rowLabel(problem, step.later) << ": ";
    if (problem.left.length(d) == 0) {
        out << "its left side names no column, so every pair of rows agrees";
    } else {
        out << "they agree on ";
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x) {
            if (x != problem.left.begin(d)) out << ", ";
            name(out, *x);
        }
    }
    if (!replay) {
        const char* separator = ", so ";
        for (const Index y : proofStep.columns) {
            out << separator;
            name(out, y);
            separator = ", ";
        }
        out << " of " << rowLabel(problem, gains) << (proofStep.columns.size() == 1 ? " becomes a" : " become a");
        return;
    }
    // The change of the columns named since the last "; ": which row's
    // symbol loses, whether other rows share it, and what wins.
    struct Change {
        Index loserRow;
        bool shared;
        StepReplay::Symbol winner;
        bool operator==(const Change& o) const {
            return loserRow == o.loserRow && shared == o.shared && winner.distinguished == o.winner.distinguished &&
                   (winner.distinguished || winner.lowestRow == o.winner.lowestRow);
        }
    };
    Change group{};
    std::size_t named = 0;
    auto endGroup = [&]() {
        if (named == 0) return;
        out << " of " << rowLabel(problem, group.loserRow);
        if (group.shared)
            out << (named == 1 ? " and of every row sharing its symbol" : " and of every row sharing their symbols");
        out << (named == 1 ? " becomes " : " become ") << symbolText(problem, group.winner);
        // Which b wins, in words that cannot be read backwards: the winning
        // b is named after the row that comes first.
        if (!group.winner.distinguished) {
            const std::string first = rowLabel(problem, group.winner.lowestRow);
            out << " (" << first << "'s " << symbolText(problem, group.winner) << " stays: " << first
                << " comes first)";
        }
    };
    for (const Index y : proofStep.columns) {
        const Index earlier = replay->root(step.earlier, y);
        const Index later = replay->root(step.later, y);
        if (earlier == later) continue;
        const StepReplay::Symbol first = replay->symbolOf(earlier, y);
        const StepReplay::Symbol second = replay->symbolOf(later, y);
        if (first.distinguished && second.distinguished) continue;  // every "a" of a column is one symbol
        // The losing symbol is replaced in every cell that holds it.
        const bool firstWins = first.distinguished || (!second.distinguished && first.lowestRow < second.lowestRow);
        const StepReplay::Symbol& winner = firstWins ? first : second;
        const StepReplay::Symbol& loser = firstWins ? second : first;
        const Change change{firstWins ? step.later : step.earlier, loser.cells > 1, winner};
        if (named > 0 && change == group) {
            out << ", ";
        } else {
            endGroup();
            out << (named == 0 ? ", so " : "; ");
            group = change;
            named = 0;
        }
        name(out, y);
        ++named;
        replay->unite(firstWins ? earlier : later, firstWins ? later : earlier, y, winner, loser);
    }
    endGroup();
}
