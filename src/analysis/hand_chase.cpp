#include "analysis/hand_chase.h"

#include <utility>

#include "chase/chase_loop.h"
#include "chase/do_chase.h"

namespace {

// Keeps what the chase loop tells, and stops it past the limits: a run that
// long would be pages of turns, no longer a chase to follow by hand.
class Recorder : public ChaseLoopWatch {
public:
    explicit Recorder(HandChase& chase) : chase_(chase) {}

    void start(const Tableau& tableau) override {
        tableau_ = &tableau;
        chase_.marked = tableau.rows;
    }
    void pass(std::size_t number) override {
        closeTurn();
        chase_.passes = number;
    }
    void turn(std::size_t dependency) override {
        closeTurn();
        if (chase_.turns.size() == chase_.limits.turns) {
            chase_.shown = HandChase::Shown::kTooManyTurns;
            return;
        }
        chase_.turns.push_back(
            HandChase::Turn{chase_.passes, dependency, chase_.pairs.size(), chase_.pairs.size(), -1});
        open_ = true;
    }
    void agree(std::size_t earlier, std::size_t later) override {
        chase_.pairs.push_back(HandChase::Pair{earlier, later, chase_.rewrites.size(), chase_.rewrites.size()});
        chase_.turns.back().endPair = chase_.pairs.size();
    }
    void rewrite(std::size_t row, std::size_t column, Symbol from, Symbol to, std::size_t winnerRow) override {
        if (chase_.rewrites.size() == chase_.limits.rewrites) {
            chase_.shown = HandChase::Shown::kTooManyRewrites;
            return;
        }
        chase_.rewrites.push_back(HandChase::Rewrite{row, column, from, to, winnerRow});
        chase_.pairs.back().endRewrite = chase_.rewrites.size();
    }
    bool goOn() const override { return chase_.shown == HandChase::Shown::kFull; }

    // The tableau after the turn that just ended, when it changed a cell.
    void closeTurn() {
        if (!open_) return;
        open_ = false;
        HandChase::Turn& turn = chase_.turns.back();
        if (turn.firstPair == turn.endPair) return;
        if (chase_.pairs[turn.firstPair].firstRewrite == chase_.pairs[turn.endPair - 1].endRewrite) return;
        turn.after = static_cast<std::ptrdiff_t>(chase_.tableaux.size());
        chase_.tableaux.push_back(tableau_->rows);
    }

private:
    HandChase& chase_;
    const Tableau* tableau_ = nullptr;
    bool open_ = false;
};

}  // namespace

HandChase chaseByHand(const Design& design, const HandChase::Limits& limits) {
    HandChase chase;
    chase.limits = limits;
    if (design.attributes().empty()) return chase;
    if (design.components.size() > limits.components) {
        chase.shown = HandChase::Shown::kTooManyComponents;
        return chase;
    }
    if (design.attributes().size() > limits.attributes) {
        chase.shown = HandChase::Shown::kTooManyAttributes;
        return chase;
    }
    // Every pass takes a turn per dependency: so many that one pass passes
    // the limit need no run to tell.
    if (design.dependencies.size() > limits.turns) {
        chase.shown = HandChase::Shown::kTooManyTurns;
        return chase;
    }
    chase.shown = HandChase::Shown::kFull;
    Recorder recorder(chase);
    PlainChase run = chaseAsWritten(design, &recorder);
    recorder.closeTurn();
    if (chase.shown != HandChase::Shown::kFull) {
        // Only why: a part of the run would read as the whole of it.
        const HandChase::Shown why = chase.shown;
        chase = HandChase();
        chase.shown = why;
        chase.limits = limits;
        return chase;
    }
    chase.lossless = run.lossless;
    chase.finalTableau = std::move(run.tableau.rows);
    return chase;
}
