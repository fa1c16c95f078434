/*
 * Runs the analyses of a design in one fixed order and gathers their results in one value.
 */
#include "explain/explanation.h"

#include <utility>

Explanation explain(const Design& design, Problem problem, std::optional<std::uint64_t> boundCellsBudget,
                    const HandChase::Limits& handChaseLimits) {
    Explanation explanation;
    // Moved to the heap first: the certificate made next refers to this very object.
    explanation.problem = std::make_unique<const Problem>(std::move(problem));
    explanation.certificate = certify(*explanation.problem, boundCellsBudget);
    explanation.preservation = testPreservation(*explanation.problem);
    explanation.handChase = chaseByHand(design, handChaseLimits);
    return explanation;
}
