// The fast engines in turn, each with the same signature (engine.h), until
// one decides: the marking; the superkey test; on more than 64 distinct
// rows the quick closure over "a" cells; the bound on which rows can ever
// agree; the closure over pairs of rows; the full fixpoint over row
// partitions, which decides every input. Each costs a small multiple of
// reading the input, but the last (docs/engine.md).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "chase/engine.h"
#include "chase/step_log.h"
#include "problem/problem.h"

// The stages, in the order they run.
enum class Stage : std::uint8_t {
    kMarking,
    kSuperkeys,
    kQuickClosure,
    kAgreementBound,
    kRowPairs,
    kFixpoint,
};
constexpr std::size_t kStageCount = 6;

// How a stage ended in a run.
enum class StageOutcome : std::uint8_t { kNotRun, kUndecided, kOverBudget, kDecided };

// A decision with what its tableau reads, and which stages it took.
class ChaseRun {
public:
    ChaseRun(const Problem& problem, const Tuning& tuning);
    ChaseRun(ChaseRun&&) noexcept = default;
    // The old tableau goes before the input it points into.
    ChaseRun& operator=(ChaseRun&& other) noexcept {
        decision_ = std::move(other.decision_);
        input_ = std::move(other.input_);
        decidedBy_ = other.decidedBy_;
        outcomes_ = other.outcomes_;
        return *this;
    }

    const Problem& problem() const { return input_->problem; }
    const Decision& decision() const { return decision_; }
    bool lossless() const { return decision_.lossless(); }
    // A row holding "a" in every column once the verdict is lossless, or -1
    // (no columns, or not lossless).
    Index fullRow() const { return decision_.fullRow; }
    // The tableau of a lossy decision.
    const ChasedTableau& tableau() const { return *decision_.tableau; }
    ChasedTableau& tableau() { return *decision_.tableau; }
    // The stage that decided, once one has.
    Stage decidedBy() const { return decidedBy_; }
    StageOutcome outcome(Stage stage) const { return outcomes_[static_cast<std::size_t>(stage)]; }

private:
    friend ChaseRun decide(const Problem& problem, const Tuning& tuning, StepLog* steps);
    std::unique_ptr<ChaseInput> input_;  // on the heap: the tableau points into it
    Decision decision_;
    Stage decidedBy_ = Stage::kMarking;
    std::array<StageOutcome, kStageCount> outcomes_{};
};

// The decision of the stages on a problem, which must outlive the run.
// steps: see Engine (engine.h).
ChaseRun decide(const Problem& problem, const Tuning& tuning = {}, StepLog* steps = nullptr);

// A decision a certificate is made of: a lossless one with the steps that
// fill its row (null when it needs none: no columns, or a component of
// every attribute), a lossy one with its tableau ready to be read at
// scale.
struct ProvenDecision {
    ChaseRun run;
    std::shared_ptr<const StepLog> steps;
};

// A lossless verdict that needs steps takes them from the first run's quiet
// log where that holds them, and otherwise from a second run that logs,
// so that a lossy one, which needs none, costs no log of the full
// fixpoint's. Where the agreement bound parts the rows, its tableau is the
// counterexample while keeping its "a" cells costs at most
// boundCellsBudget (by default defaultBoundCellsBudget), and the chased
// tableau otherwise.
ProvenDecision decideWithProof(const Problem& problem, std::optional<std::uint64_t> boundCellsBudget = std::nullopt);
