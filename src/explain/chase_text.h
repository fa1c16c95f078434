// The words of the chase as run by hand, the same in the report and on the
// page: Out is the report's or the page's writer (text through <<), the
// callables write a column's name and a dependency side's names in the
// writer's own way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/hand_chase.h"
#include "readers/design.h"

namespace chase_text {

// The rule of every turn, said once, where the first pass starts.
constexpr const char* kRule =
    "each dependency takes its turn in input order; two rows that agree on its left side get equal symbols in its "
    "right side (\"a\" wins, else the b of the row listed first)";

// A symbol in words. Called unqualified below, so that a writer with a
// writeSymbol of its own beside it (the page's, b with its number below)
// draws it its way; the text is the same.
template <class Out>
void writeSymbol(Out& out, Symbol symbol) {
    if (symbol == kDistinguished)
        out << "a";
    else
        out << "b" << symbol;
}

// Why the chase is not shown, as a clause: what passed the limit, then the
// limits.
template <class Out>
void writeWhyNotShown(Out& out, const Design& design, const HandChase& chase) {
    const HandChase::Limits& limits = chase.limits;
    switch (chase.shown) {
        case HandChase::Shown::kTooManyComponents: out << "the input has " << design.components.size() << " components"; break;
        case HandChase::Shown::kTooManyAttributes: out << "the relation has " << design.attributes().size() << " attributes"; break;
        case HandChase::Shown::kTooManyRewrites:
            out << "the chase rewrites more than " << limits.rewrites << " cells";
            break;
        case HandChase::Shown::kTooManyTurns:
            out << "the chase takes more than " << limits.turns << " turns, one per dependency in each pass";
            break;
        case HandChase::Shown::kFull:
        case HandChase::Shown::kNoAttributes: break;
    }
    out << "; the chase is shown pass by pass for up to " << limits.components << " components and "
        << limits.attributes << " attributes, where it rewrites at most " << limits.rewrites << " cells in at most "
        << limits.turns << " turns";
}

// "F1: A, B -> C": the turn's dependency as the input states it.
template <class Out, class WriteNames>
void writeDependency(Out& out, const WriteNames& names, const Design& design, std::size_t d) {
    out << "F" << d + 1 << ": ";
    names(out, design.dependencies[d].left);
    out << " -> ";
    names(out, design.dependencies[d].right);
}

// A left side whose names no component lists asks nothing of a row, as
// the empty one does; it is not named as what the rows agree on. (The
// chase is shown only for a few attributes, so looking each name up among
// them costs little.)
template <class Out, class WriteNames>
void writeLeftSide(Out& out, const WriteNames& names, const Design& design, std::size_t d) {
    const NameArray& left = design.dependencies[d].left;
    if (left.size() == 0) {
        out << "the empty left side";
        return;
    }
    const std::vector<std::string>& attributes = design.attributes();
    for (const std::string_view name : left)
        if (std::find(attributes.begin(), attributes.end(), name) != attributes.end()) {
            names(out, left);
            return;
        }
    out << "its left side, which names no attribute";
}

// A turn in which no two rows agree, after the dependency.
template <class Out, class WriteNames>
void writeNoPair(Out& out, const WriteNames& names, const Design& design, std::size_t d) {
    out << ": no two rows agree on ";
    writeLeftSide(out, names, design, d);
}

// Pairs of the turn in a row that change nothing, after the dependency.
template <class Out, class WriteNames>
void writeUnchangedPairs(Out& out, const WriteNames& names, const Design& design, std::size_t d,
                         const HandChase::Pair* from, const HandChase::Pair* to) {
    out << ": ";
    for (const HandChase::Pair* pair = from; pair != to; ++pair)
        out << (pair == from ? "R" : ", R") << pair->earlier + 1 << " and R" << pair->later + 1;
    out << " agree on ";
    writeLeftSide(out, names, design, d);
    out << (to - from == 1 ? "; nothing changes: they hold" : "; nothing changes: each two hold")
        << " equal symbols in its right side already";
}

// Calls line(from, to) for each line of the turn's pairs: a pair that
// changes cells alone, the pairs between such in one.
template <class Line>
void forEachPairLine(const HandChase& chase, const HandChase::Turn& turn, const Line& line) {
    for (std::size_t p = turn.firstPair; p != turn.endPair;) {
        std::size_t q = p + 1;
        const auto unchanged = [&](std::size_t i) { return chase.pairs[i].firstRewrite == chase.pairs[i].endRewrite; };
        if (unchanged(p))
            while (q != turn.endPair && unchanged(q)) ++q;
        line(chase.pairs.data() + p, chase.pairs.data() + q);
        p = q;
    }
}

// A pair of the turn that changes cells, after the dependency: the rows, and each cell that
// changes, column by column. Where the winning symbol is a b, the sentence
// says whose it is and why it stays; a cell outside the pair that held the
// losing symbol changes with it, a symbol being one value in its column.
template <class Out, class WriteNames, class WriteColumn>
void writePair(Out& out, const WriteNames& names, const WriteColumn& column, const Design& design,
               const HandChase& chase, std::size_t d, const HandChase::Pair& pair) {
    out << ": R" << pair.earlier + 1 << " and R" << pair.later + 1 << " agree on ";
    writeLeftSide(out, names, design, d);
    out << ", so ";
    for (std::size_t from = pair.firstRewrite; from != pair.endRewrite;) {
        std::size_t to = from;
        while (to != pair.endRewrite && chase.rewrites[to].column == chase.rewrites[from].column) ++to;
        if (from != pair.firstRewrite) out << "; ";
        std::size_t own = from;
        for (std::size_t r = from; r != to; ++r)
            if (chase.rewrites[r].row == pair.earlier || chase.rewrites[r].row == pair.later) own = r;
        const HandChase::Rewrite& change = chase.rewrites[own];
        column(out, change.column);
        out << " of R" << change.row + 1 << " becomes ";
        writeSymbol(out, change.to);
        if (change.to != kDistinguished) {
            out << " (R" << change.winner + 1 << "'s ";
            writeSymbol(out, change.to);
            out << " stays: R" << change.winner + 1 << " comes first)";
        }
        for (std::size_t r = from; r != to; ++r) {
            if (r == own) continue;
            out << ", and so does ";
            column(out, chase.rewrites[r].column);
            out << " of R" << chase.rewrites[r].row + 1 << ", which held ";
            writeSymbol(out, chase.rewrites[r].from);
            out << " too";
        }
        from = to;
    }
}

// The words that open pass number (after "pass <number>").
template <class Out>
void writePassOpening(Out& out, std::size_t number) {
    if (number == 1)
        out << ": from the marked tableau (one row per component: \"a\" in the columns of its attributes, its own b "
               "elsewhere), "
            << kRule;
    else
        out << ": each dependency takes its turn again, on the tableau as pass " << number - 1 << " left it";
}

// After "pass <number>", the last one.
template <class Out>
void writeChaseEnd(Out& out) {
    out << " changed nothing, so the chase ends";
}

// The counterexample where the final tableau is shown.
constexpr const char* kFinalCounterexample =
    "No row of the final tableau holds a in every column. Read as a relation, it satisfies every dependency, and "
    "its projections onto the components join back to the row of a, which it does not hold.";

}  // namespace chase_text
