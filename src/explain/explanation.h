// What lossless-explain says of a design, made once: the verdict with its
// certificate, the chase as run by hand, and whether each dependency is
// preserved. The report and
// the page both write this one value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "analysis/hand_chase.h"
#include "analysis/input_notes.h"
#include "analysis/preservation.h"
#include "explain/certificate.h"
#include "problem/problem.h"

struct Explanation {
    // What the certificate's run reads, on the heap so that it stays where
    // it is when the explanation moves.
    std::unique_ptr<const Problem> problem;
    Certificate certificate;
    Preservation preservation;
    HandChase handChase;
    // What the input's lines hold that the format reads otherwise than a
    // textbook writes it; set by the caller, which has the lines.
    std::vector<InputNote> notes;
};

// The explanation of a design, whose problem is given (taken from its
// numbers; its names stay). boundCellsBudget: see certify; handChaseLimits:
// see HandChase.
Explanation explain(const Design& design, Problem problem,
                    std::optional<std::uint64_t> boundCellsBudget = std::nullopt,
                    const HandChase::Limits& handChaseLimits = {});
