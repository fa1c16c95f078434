// The full fixpoint over row partitions (row_partitions.h) as an engine: it
// decides every input, so it has no budget.
#pragma once

#include "chase/engine.h"

Decision reachFixpoint(ChaseInput& input, std::uint64_t budget, StepLog* steps);
