// The chase as a student runs it by hand, which is the chase loop's own run
// (runChaseLoop, on the tableau of one row per component, twins included):
// pass by pass, each dependency's turn in input order, the pairs of rows
// that agree on its left side and the cells that change, the tableau after
// each turn that changed something, and the final tableau. Kept for small
// inputs only, where it reads as a page of a student's notebook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chase/tableau.h"
#include "readers/design.h"

struct HandChase {
    // Whether the run is kept, or which limit it passed.
    enum class Shown : std::uint8_t {
        kFull,
        kNoAttributes,        // nothing to chase: the relation has no column
        kTooManyComponents,   // more than Limits::components
        kTooManyAttributes,   // more than Limits::attributes
        kTooManyRewrites,     // the run rewrites more than Limits::rewrites cells
        kTooManyTurns,        // the run takes more than Limits::turns turns
    };
    // How large a run is kept; the tests set them small to reach each
    // limit on small inputs.
    struct Limits {
        std::size_t components = 20;
        std::size_t attributes = 20;
        std::size_t rewrites = 400;  // every rewrite of a cell counted
        std::size_t turns = 1000;    // one per dependency in each pass
    };

    // One cell's change: its row (index into Tableau::rows) and column, its
    // symbol before and after, and the row whose symbol won.
    struct Rewrite {
        std::size_t row;
        std::size_t column;
        Symbol from;
        Symbol to;
        std::size_t winner;
    };
    // Two rows that agreed on the turn's left side, and their rewrites
    // [firstRewrite, endRewrite), column by column in the order the right
    // side names them.
    struct Pair {
        std::size_t earlier;
        std::size_t later;
        std::size_t firstRewrite;
        std::size_t endRewrite;
    };
    // A dependency's turn in a pass: its pairs [firstPair, endPair), and the
    // tableau after it (an index into tableaux), or -1 when it changed
    // nothing.
    struct Turn {
        std::size_t pass;
        std::size_t dependency;
        std::size_t firstPair;
        std::size_t endPair;
        std::ptrdiff_t after = -1;
    };

    Shown shown = Shown::kNoAttributes;
    Limits limits;
    std::size_t passes = 0;  // the last one changed nothing
    bool lossless = false;   // some row of the final tableau holds "a" in every column
    std::vector<Turn> turns;
    std::vector<Pair> pairs;
    std::vector<Rewrite> rewrites;
    // The marked tableau, the tableau after each turn that changed
    // something, and the final tableau: rows of symbols, Symbol k standing
    // for b<k> (the k-th component's row symbol) and kDistinguished for "a".
    std::vector<std::vector<Symbol>> marked;
    std::vector<std::vector<std::vector<Symbol>>> tableaux;
    std::vector<std::vector<Symbol>> finalTableau;
};

// The hand chase of the design, or only why it is not shown.
HandChase chaseByHand(const Design& design, const HandChase::Limits& limits = {});
