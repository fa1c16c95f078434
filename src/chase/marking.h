// The marking alone decides when the relation has no columns (the header
// row is full), when a component lists every attribute (its row is full
// from the start), or when nothing can change: one distinct row, or no
// dependency that changes anything. Then the marked tableau is the chased
// one.
#pragma once

#include "chase/engine.h"

Decision decideByMarking(ChaseInput& input, std::uint64_t budget, StepLog* steps);
