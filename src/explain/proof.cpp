#include "explain/proof.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// Proof forest over the cells of the log's replay (Nieuwenhuis and Oliveras,
// "Proof-producing congruence closure", 2005): every union adds one edge
// between the two cells a step equated, labelled with the step, so the path
// between two cells of a class names the steps that made them equal. Edges
// are only ever added, so the path between two cells that were equal at
// step s holds steps before s only. Each column's "a" is one more node, tied
// to the cells marked "a" by an edge without a step.
class ProofForest {
public:
    static constexpr Index kMarked = -1;  // the label of a marking edge

    // cells: about how many cells the forest will reach.
    ProofForest(const Problem& problem, std::uint64_t cells)
        : problem_(problem),
          dense_(static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns),
                 cells) {
        distinguished_.assign(static_cast<std::size_t>(problem.columns), -1);
    }

    // Room for about this many nodes, so that growing by doubling does not
    // hold twice what a long log needs.
    void reserve(std::size_t nodes) {
        for (std::vector<Index>* v : {&parent_, &label_, &classOf_, &size_}) v->reserve(nodes);
    }

    Index cell(Index row, Index column) {
        const auto next = static_cast<Index>(parent_.size());
        const std::uint64_t key = cellKey(problem_, row, column);
        Index node = next;
        if (dense_.dense()) {
            const Index known = dense_.get(key);
            if (known != 0) return known - 1;
            dense_.set(key, next + 1);
        } else {
            node = cells_.numberOf(key, next);
            if (node != next) return node;
        }
        newNode();
        if (isMarked(problem_, row, column)) join(node, distinguished(column), kMarked);
        return node;
    }

    Index distinguished(Index column) {
        Index& node = distinguished_[static_cast<std::size_t>(column)];
        if (node < 0) node = newNode();
        return node;
    }

    // True when the two nodes were in different classes, which a step joins.
    bool join(Index a, Index b, Index label) {
        const Index ra = find(a);
        const Index rb = find(b);
        if (ra == rb) return false;
        // Turn the smaller tree so that its node a is its root, then hang it
        // under b; union by size keeps the turned paths short.
        if (size_[static_cast<std::size_t>(ra)] > size_[static_cast<std::size_t>(rb)]) std::swap(a, b);
        reroot(a);
        parent_[static_cast<std::size_t>(a)] = b;
        label_[static_cast<std::size_t>(a)] = label;
        unite(ra, rb);
        return true;
    }

    // The labels on the path between two nodes of one tree; false when they
    // are in different trees.
    bool explain(Index a, Index b, std::vector<Index>& labels) const {
        ++stamp_;
        mark_.resize(parent_.size(), 0);
        for (Index n = a; n >= 0; n = parent_[static_cast<std::size_t>(n)])
            mark_[static_cast<std::size_t>(n)] = stamp_;
        Index meet = b;
        while (meet >= 0 && mark_[static_cast<std::size_t>(meet)] != stamp_)
            meet = parent_[static_cast<std::size_t>(meet)];
        if (meet < 0) return false;
        for (Index n = a; n != meet; n = parent_[static_cast<std::size_t>(n)])
            labels.push_back(label_[static_cast<std::size_t>(n)]);
        for (Index n = b; n != meet; n = parent_[static_cast<std::size_t>(n)])
            labels.push_back(label_[static_cast<std::size_t>(n)]);
        return true;
    }

private:
    Index newNode() {
        const auto node = static_cast<Index>(parent_.size());
        parent_.push_back(-1);
        label_.push_back(kMarked);
        classOf_.push_back(node);
        size_.push_back(1);
        return node;
    }

    void reroot(Index node) {
        Index previous = -1;
        Index previousLabel = kMarked;
        while (node >= 0) {
            const auto at = static_cast<std::size_t>(node);
            const Index up = parent_[at];
            const Index upLabel = label_[at];
            parent_[at] = previous;
            label_[at] = previousLabel;
            previous = node;
            previousLabel = upLabel;
            node = up;
        }
    }

    // Union-find of the classes, beside the forest.
    Index find(Index node) { return findRoot(classOf_, node); }
    void unite(Index ra, Index rb) {
        if (size_[static_cast<std::size_t>(ra)] < size_[static_cast<std::size_t>(rb)]) std::swap(ra, rb);
        classOf_[static_cast<std::size_t>(rb)] = ra;
        size_[static_cast<std::size_t>(ra)] += size_[static_cast<std::size_t>(rb)];
    }

    const Problem& problem_;
    // Cell -> its node: + 1 in one array of every cell where the tableau
    // is not much larger than the cells reached, else in a table.
    CellMap<Index> dense_;
    CellTable cells_;
    std::vector<Index> distinguished_;
    std::vector<Index> parent_, label_, classOf_, size_;
    mutable std::vector<std::uint32_t> mark_;
    mutable std::uint32_t stamp_ = 0;
};

// A chase step equates every right-side column at once, where the engine
// took one: so a step of the slice can find its columns equal already,
// through the other columns of steps before it. Such a step changes nothing
// and goes; the tableau is the same without it. Only the columns the proof
// needs count (others never reach the full row), and past a bound of work,
// about what reading the input costs, the check is left out rather than let
// the report cost several times the run: a step of many right-side columns
// taken for one row after another (a key's dependency fanning out to each
// column) would make it quadratic.
std::vector<ProofStep> dropStepsThatChangeNothing(const Problem& problem, std::vector<ProofStep> proof) {
    const std::uint64_t kMaxWork = problem.size() + (std::uint64_t{1} << 16);
    std::vector<std::uint8_t> used(static_cast<std::size_t>(problem.columns), 0);
    for (const ProofStep& step : proof)
        for (Index c : step.columns) used[static_cast<std::size_t>(c)] = 1;
    std::uint64_t work = 0;
    for (const ProofStep& step : proof) {
        const auto d = static_cast<std::size_t>(step.step.dependency);
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y)
            work += used[static_cast<std::size_t>(*y)];
        if (work > kMaxWork) return proof;
    }

    // The steps kept move down in place: a second array of them would be
    // as large as the proof.
    ProofForest replay(problem, 2 * work);
    std::size_t kept = 0;
    for (ProofStep& step : proof) {
        const auto d = static_cast<std::size_t>(step.step.dependency);
        bool changed = false;
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) {
            if (!used[static_cast<std::size_t>(*y)]) continue;
            changed = replay.join(replay.cell(step.step.earlier, *y), replay.cell(step.step.later, *y),
                                  ProofForest::kMarked) || changed;
        }
        if (changed) proof[kept++] = std::move(step);
    }
    proof.resize(kept);
    return proof;
}

// The needed steps of a log made into proof steps. The engine may take one
// pair for one dependency more than once, with other steps between; as a
// chase step it equates every right-side column at once, so the first time
// takes the columns of all of them.
class ProofBuilder {
public:
    ProofBuilder(const StepLog& log, const std::vector<std::uint8_t>& needed) : log_(log) {
        for (std::size_t s = 0; s < log.size(); ++s)
            if (needed[s]) kept_.push_back(static_cast<Index>(s));
        struct Taken {
            Index dependency, low, high, place;  // place in kept_
            bool operator<(const Taken& o) const {
                return std::tie(dependency, low, high, place) < std::tie(o.dependency, o.low, o.high, o.place);
            }
        };
        std::vector<Taken> taken;
        taken.reserve(kept_.size());
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            const ChaseStep& step = log.step(static_cast<std::size_t>(kept_[i]));
            taken.push_back({step.dependency, std::min(step.earlier, step.later), std::max(step.earlier, step.later),
                             static_cast<Index>(i)});
        }
        std::sort(taken.begin(), taken.end());
        // Per place in kept_, the first place of its pair, then the number
        // of that place's proof step in log order.
        proofStepOf_.assign(kept_.size(), -1);
        for (std::size_t i = 0; i < taken.size(); ++i) {
            const bool samePair = i > 0 && taken[i].dependency == taken[i - 1].dependency &&
                                  taken[i].low == taken[i - 1].low && taken[i].high == taken[i - 1].high;
            proofStepOf_[static_cast<std::size_t>(taken[i].place)] =
                samePair ? proofStepOf_[static_cast<std::size_t>(taken[i - 1].place)] : taken[i].place;
        }
        std::vector<Index> number(kept_.size(), -1);
        for (std::size_t i = 0; i < kept_.size(); ++i) {
            if (proofStepOf_[i] != static_cast<Index>(i)) {
                merged_ = true;
                continue;
            }
            number[i] = static_cast<Index>(steps_.size());
            steps_.push_back({log.step(static_cast<std::size_t>(kept_[i])), {nullptr, nullptr}});
            planned_.push_back(Planned{kept_[i], 0, true});
        }
        for (Index& step : proofStepOf_) step = number[static_cast<std::size_t>(step)];
    }

    // First pass: step s of the log is needed in count of its columns, all
    // of them when whole. s never goes down from one call to the next.
    void expect(Index s, std::size_t count, bool whole) {
        Planned& plan = planned_[static_cast<std::size_t>(stepOf(s))];
        plan.count += count;
        plan.whole = plan.whole && whole && plan.from == s;
    }
    // Between the passes: a proof step of one log step that needs all its
    // columns, in increasing order, keeps them where they are in the log;
    // the others get room in the proof's own columns.
    void plan(std::vector<Index>& own) {
        std::size_t total = 0;
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            Planned& plan = planned_[i];
            if (plan.whole) {
                const StepLog::Columns columns = log_.columns(static_cast<std::size_t>(plan.from));
                plan.whole = std::adjacent_find(columns.begin(), columns.end(), std::greater_equal<Index>()) ==
                             columns.end();
                if (plan.whole) steps_[i].columns = columns;
            }
            if (!plan.whole) total += plan.count;
        }
        own.assign(total, 0);
        own_ = own.data();
        std::size_t at = 0;
        for (Planned& plan : planned_) {
            if (plan.whole) continue;
            plan.first = plan.last = at;
            at += plan.count;
        }
        next_ = 0;
    }
    // Second pass: a column that step s of the log is needed in.
    void add(Index s, Index column) {
        Planned& plan = planned_[static_cast<std::size_t>(stepOf(s))];
        if (!plan.whole) own_[plan.last++] = column;
    }

    // True when some proof step took the columns of a later time.
    bool merged() const { return merged_; }

    std::vector<ProofStep> take() {
        for (std::size_t i = 0; i < steps_.size(); ++i) {
            const Planned& plan = planned_[i];
            if (plan.whole) continue;
            Index* first = own_ + plan.first;
            Index* last = own_ + plan.last;
            if (!std::is_sorted(first, last)) std::sort(first, last);
            steps_[i].columns = StepLog::Columns{first, std::unique(first, last)};
        }
        // What the plan took is not needed past here, and is as long as
        // the log's needed steps.
        planned_ = std::vector<Planned>();
        kept_ = std::vector<Index>();
        proofStepOf_ = std::vector<Index>();
        return std::move(steps_);
    }

private:
    struct Planned {
        Index from;         // the step of the log it starts as
        std::size_t count;  // the columns it needs
        bool whole;         // of that step alone, all its columns
        std::size_t first = 0, last = 0;  // its room in the proof's own columns, and how far it is filled
    };

    Index stepOf(Index s) {
        while (kept_[next_] != s) ++next_;
        return proofStepOf_[next_];
    }

    const StepLog& log_;
    std::vector<Index> kept_;  // the needed steps of the log, in log order
    std::vector<Index> proofStepOf_;
    std::vector<ProofStep> steps_;
    std::vector<Planned> planned_;
    Index* own_ = nullptr;
    std::size_t next_ = 0;
    bool merged_ = false;
};

// The steps of the log that the full row needs, found through the proof
// forest (any log, merges of row symbols included): needed per step, and
// needs each needed step with a right-side column its equating is needed in.
// Log: a StepLog, or WholeSteps.
template <class Log>
void needsThroughForest(const Problem& problem, const Log& log, Index fullRow,
                        std::vector<std::pair<Index, Index>>& needs, std::vector<std::uint8_t>& needed) {
    // Two cells a column, and the left sides' cells of about as many; no
    // more than the tableau has, which whole right sides reach long before.
    const std::uint64_t cells = std::min<std::uint64_t>(
        4 * static_cast<std::uint64_t>(log.columnCount()),
        static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns));
    ProofForest forest(problem, cells);
    forest.reserve(static_cast<std::size_t>(cells) + static_cast<std::size_t>(problem.columns));
    for (std::size_t s = 0; s < log.size(); ++s) {
        const ChaseStep& step = log.step(s);
        for (const Index y : log.columns(s))
            forest.join(forest.cell(step.earlier, y), forest.cell(step.later, y), static_cast<Index>(s));
    }

    std::vector<Index> work;
    std::vector<Index> labels;
    // Each (step, column) once: the same edges lie on the paths of many
    // cells, and needs would grow with every path through them. A bit per
    // pair where the steps times the columns are not many more bits than
    // the table would take bytes (whole right sides over a small tableau),
    // else a table of the pairs met.
    const std::uint64_t allPairs = static_cast<std::uint64_t>(log.size()) * static_cast<std::uint64_t>(problem.columns);
    std::vector<bool> seenBits(allPairs <= 64 * static_cast<std::uint64_t>(log.columnCount()) + (1u << 20)
                                   ? static_cast<std::size_t>(allPairs)
                                   : 0);
    CellTable seen;
    Index pairs = 0;
    auto need = [&](Index a, Index b, Index column) {
        labels.clear();
        // Cells the log never made equal: the checker of the report says so.
        if (!forest.explain(a, b, labels)) return;
        for (Index label : labels) {
            if (label == ProofForest::kMarked) continue;
            const std::uint64_t key = static_cast<std::uint64_t>(label) * static_cast<std::uint64_t>(problem.columns) +
                                      static_cast<std::uint64_t>(column);
            if (!seenBits.empty()) {
                if (seenBits[static_cast<std::size_t>(key)]) continue;
                seenBits[static_cast<std::size_t>(key)] = true;
            } else {
                if (seen.numberOf(key, pairs) != pairs) continue;
                ++pairs;
            }
            needs.emplace_back(label, column);
            if (!needed[static_cast<std::size_t>(label)]) {
                needed[static_cast<std::size_t>(label)] = 1;
                work.push_back(label);
            }
        }
    };
    for (Index c = 0; c < problem.columns; ++c)
        need(forest.cell(fullRow, c), forest.distinguished(c), c);
    while (!work.empty()) {
        const ChaseStep& step = log.step(static_cast<std::size_t>(work.back()));
        work.pop_back();
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            need(forest.cell(step.earlier, *x), forest.cell(step.later, *x), *x);
    }
}

// What the full row needs of the log, through the proof forest; merged:
// whether some proof step took the columns of a later time.
Proof sliceThroughForest(const Problem& problem, const StepLog& log, Index fullRow, bool& merged) {
    std::vector<std::pair<Index, Index>> needs;
    std::vector<std::uint8_t> needed(log.size(), 0);
    // The forest is gone before the replay that drops steps makes its own:
    // on a log of millions of steps each takes about 50 bytes a cell.
    needsThroughForest(problem, log, fullRow, needs, needed);
    std::sort(needs.begin(), needs.end());
    ProofBuilder builder(log, needed);
    std::vector<std::uint8_t>().swap(needed);
    for (const auto& need : needs) builder.expect(need.first, 1, false);
    Proof proof;
    builder.plan(proof.columns);
    for (const auto& [s, column] : needs) builder.add(s, column);
    std::vector<std::pair<Index, Index>>().swap(needs);
    merged = builder.merged();
    proof.steps = dropStepsThatChangeNothing(problem, builder.take());
    return proof;
}

// The same when every step of the log gives its later row "a" in each of its
// columns from its earlier row, both rows holding "a" on the whole left side
// by then (all that the quick closure logs, and the full fixpoint while it
// spreads "a"); a column whose cells are both "a" already changes nothing.
// A cell that is "a" then has one reason, the step that made it so, and the
// slice follows reasons back with no proof forest, which costs several
// times as much over a long log. Nothing when some step is not of that kind.
template <class Value>
std::optional<Proof> sliceThroughReasons(const Problem& problem, const StepLog& log, Index fullRow) {
    // Per cell kFirstReason + the step that made it "a", or 0; kMarkedCell
    // for the marking (put in up front when the map holds every cell),
    // kAskedCell once the slice has taken the cell's reason.
    constexpr Value kMarkedCell = 1;
    constexpr Value kAskedCell = 2;
    constexpr Value kFirstReason = 3;
    CellMap<Value> reasons(
        static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns),
        log.columnCount());
    if (reasons.dense())
        for (std::size_t r = 0; r < problem.rows.size(); ++r)
            for (const Index* c = problem.rows.begin(r); c != problem.rows.end(r); ++c)
                reasons.set(cellKey(problem, static_cast<Index>(r), *c), kMarkedCell);
    auto reasonOf = [&](Index row, Index column) -> Value {
        const Value reason = reasons.get(cellKey(problem, row, column));
        if (reason != 0 || reasons.dense()) return reason;
        return isMarked(problem, row, column) ? kMarkedCell : 0;
    };
    for (std::size_t s = 0; s < log.size(); ++s) {
        const ChaseStep& step = log.step(s);
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            if (reasonOf(step.earlier, *x) == 0 || reasonOf(step.later, *x) == 0) return std::nullopt;
        for (const Index y : log.columns(s)) {
            if (reasonOf(step.earlier, y) == 0) return std::nullopt;
            if (reasonOf(step.later, y) == 0)
                reasons.set(cellKey(problem, step.later, y), static_cast<Value>(kFirstReason + s));
        }
    }

    // Cells whose reasons are to be taken, each once: every step resting on
    // a cell asks for it. Marked cells, and cells never made "a" (the
    // checker of the report says so), have none to take.
    std::vector<std::uint8_t> needed(log.size(), 0);
    std::vector<std::pair<Index, Index>> asked;
    auto ask = [&](Index row, Index column) {
        if (reasonOf(row, column) >= kFirstReason) asked.emplace_back(row, column);
    };
    for (Index c = 0; c < problem.columns; ++c) ask(fullRow, c);
    while (!asked.empty()) {
        const auto [row, column] = asked.back();
        asked.pop_back();
        const Value reason = reasonOf(row, column);
        if (reason < kFirstReason) continue;  // asked twice before it was taken
        reasons.set(cellKey(problem, row, column), kAskedCell);
        const std::size_t s = reason - kFirstReason;
        const ChaseStep& step = log.step(s);
        ask(step.earlier, column);
        if (needed[s]) continue;
        needed[s] = 1;
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x) {
            ask(step.earlier, *x);
            ask(step.later, *x);
        }
    }

    // A step's needed columns are those whose reason it was and was taken:
    // counted, then given.
    auto forTaken = [&](std::size_t s, auto&& visit) {
        const Index later = log.step(s).later;
        for (const Index y : log.columns(s))
            if (reasons.get(cellKey(problem, later, y)) == kAskedCell) visit(y);
    };
    ProofBuilder builder(log, needed);
    for (std::size_t s = 0; s < log.size(); ++s) {
        if (!needed[s]) continue;
        std::size_t count = 0;
        forTaken(s, [&](Index) { ++count; });
        builder.expect(static_cast<Index>(s), count, count == log.columns(s).size());
    }
    Proof proof;
    builder.plan(proof.columns);
    for (std::size_t s = 0; s < log.size(); ++s)
        if (needed[s]) forTaken(s, [&](Index y) { builder.add(static_cast<Index>(s), y); });
    // Each step, taken where the engine took it, gives its later row "a" in
    // its columns from a cell that holds "a" by then; a pair taken again may
    // bring columns whose cells held neither "a" the first time.
    proof.spreadsOnly = !builder.merged();
    proof.steps = dropStepsThatChangeNothing(problem, builder.take());
    return proof;
}

// The steps of a proof as chase steps: each with its dependency's whole
// right side, read as the log's steps are.
class WholeSteps {
public:
    WholeSteps(const Problem& problem, const std::vector<ProofStep>& steps) : problem_(problem), steps_(steps) {
        for (const ProofStep& step : steps)
            columnCount_ += problem.right.length(static_cast<std::size_t>(step.step.dependency));
    }
    std::size_t size() const { return steps_.size(); }
    std::size_t columnCount() const { return columnCount_; }
    const ChaseStep& step(std::size_t s) const { return steps_[s].step; }
    StepLog::Columns columns(std::size_t s) const {
        const auto d = static_cast<std::size_t>(steps_[s].step.dependency);
        return StepLog::Columns{problem_.right.begin(d), problem_.right.end(d)};
    }

private:
    const Problem& problem_;
    const std::vector<ProofStep>& steps_;
    std::size_t columnCount_ = 0;
};

// The engine's log holds the columns an engine equated, where a chase step
// equates its whole right side: a step of the slice can so change cells
// the log never shows it change, which then hold their symbol before the
// step the slice took for them, and make that step needless. The slice is
// taken again with whole steps until every step is needed as a chase step,
// each round a subset that still gives the full row (the proof forest of a
// subset is a part of the larger one's). A slice whose steps each need
// every column of their right side, each where the engine took it (none
// merged: a pair's later columns taken at its first time can make a step
// between them needless), is whole already: its steps' edges are the whole
// proof forest of its replay, each on a path the full row needs. Past a
// bound of about the proof's own size the right sides are not followed
// whole: false, the proof as it was.
bool followWholeSteps(const Problem& problem, Index fullRow, bool merged, Proof& proof) {
    std::uint64_t named = 0;
    bool wholeAlready = !merged;
    for (const ProofStep& step : proof.steps) {
        named += step.columns.size();
        wholeAlready = wholeAlready &&
                       step.columns.size() == problem.right.length(static_cast<std::size_t>(step.step.dependency));
    }
    if (wholeAlready) return true;
    const std::uint64_t kMaxWork = 4 * (proof.steps.size() + named) + problem.size() + (std::uint64_t{1} << 16);
    std::uint64_t work = WholeSteps(problem, proof.steps).columnCount();
    if (work > kMaxWork) return false;
    // A round that drops one step of many could come again for each: past
    // a few times the bound, the steps kept are each still a change, if
    // not each needed.
    for (std::uint64_t spent = 0; spent <= 4 * kMaxWork; spent += work) {
        std::vector<std::pair<Index, Index>> needs;
        std::vector<std::uint8_t> needed(proof.steps.size(), 0);
        needsThroughForest(problem, WholeSteps(problem, proof.steps), fullRow, needs, needed);
        std::size_t kept = 0;
        for (std::size_t s = 0; s < proof.steps.size(); ++s)
            if (needed[s]) proof.steps[kept++] = proof.steps[s];
        if (kept == proof.steps.size()) break;
        proof.steps.resize(kept);
        work = WholeSteps(problem, proof.steps).columnCount();
    }
    for (ProofStep& step : proof.steps) {
        const auto d = static_cast<std::size_t>(step.step.dependency);
        step.columns = StepLog::Columns{problem.right.begin(d), problem.right.end(d)};
    }
    proof.spreadsOnly = false;
    return true;
}

// Whether the steps but those skipped, replayed as chase steps on the marked
// tableau, are each taken on rows that agree on the left side, each change a
// cell, and leave the full row with "a" in every column. Which b wins does
// not matter here: only which cells hold one value does.
bool holdsWithout(const Problem& problem, Index fullRow, const std::vector<ProofStep>& steps,
                  const std::vector<std::uint8_t>& skipped) {
    const auto columns = static_cast<std::size_t>(problem.columns);
    const std::size_t rows = problem.rows.size();
    // A union-find of the cells, and whether a class holds "a".
    std::vector<Index> parent(rows * columns);
    std::vector<std::uint8_t> a(rows * columns, 0);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t cell = r * columns + c;
            parent[cell] = static_cast<Index>(cell);
            a[cell] = isMarked(problem, static_cast<Index>(r), static_cast<Index>(c));
        }
    auto cell = [&](Index row, Index column) {
        return static_cast<Index>(static_cast<std::size_t>(row) * columns + static_cast<std::size_t>(column));
    };
    for (std::size_t s = 0; s < steps.size(); ++s) {
        if (skipped[s]) continue;
        const ChaseStep& step = steps[s].step;
        const auto d = static_cast<std::size_t>(step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            if (findRoot(parent, cell(step.earlier, *x)) != findRoot(parent, cell(step.later, *x))) return false;
        bool changed = false;
        for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) {
            const Index one = findRoot(parent, cell(step.earlier, *y));
            const Index other = findRoot(parent, cell(step.later, *y));
            if (one == other) continue;
            parent[static_cast<std::size_t>(other)] = one;
            a[static_cast<std::size_t>(one)] |= a[static_cast<std::size_t>(other)];
            changed = true;
        }
        if (!changed) return false;
    }
    for (std::size_t c = 0; c < columns; ++c)
        if (!a[static_cast<std::size_t>(findRoot(parent, cell(fullRow, static_cast<Index>(c))))]) return false;
    return true;
}

// The slice keeps each step some needed cell came from; another step may
// still give that cell too, later, and make the first needless. On a small
// proof of a small tableau each step is tried without, first to last, and
// goes where the rest still prove the row full: no step left can go alone.
// Each try replays the proof, so the proof's and the tableau's sizes are
// bounded, to a cost of the order of reading a small input.
void dropNeedlessSteps(const Problem& problem, Index fullRow, Proof& proof) {
    constexpr std::size_t kMaxSteps = 200;
    constexpr std::size_t kMaxCells = std::size_t{1} << 14;
    if (proof.steps.size() < 2 || proof.steps.size() > kMaxSteps ||
        problem.rows.size() * static_cast<std::size_t>(problem.columns) > kMaxCells)
        return;
    std::vector<std::uint8_t> skipped(proof.steps.size(), 0);
    bool dropped = false;
    for (std::size_t s = 0; s < proof.steps.size(); ++s) {
        skipped[s] = 1;
        if (holdsWithout(problem, fullRow, proof.steps, skipped)) dropped = true;
        else skipped[s] = 0;
    }
    if (!dropped) return;
    std::size_t kept = 0;
    for (std::size_t s = 0; s < proof.steps.size(); ++s)
        if (!skipped[s]) proof.steps[kept++] = proof.steps[s];
    proof.steps.resize(kept);
    // A step left may now give a cell from a b where it gave it from "a":
    // what it changes is replayed, not assumed.
    proof.spreadsOnly = false;
}

}  // namespace

Proof sliceProof(const Problem& problem, std::shared_ptr<const StepLog> log, Index fullRow) {
    // Two bytes a cell when the log's steps can be told apart in them.
    std::optional<Proof> proof = log->size() + 3 <= 0xFFFF
                                     ? sliceThroughReasons<std::uint16_t>(problem, *log, fullRow)
                                     : sliceThroughReasons<std::uint32_t>(problem, *log, fullRow);
    bool merged = proof && !proof->spreadsOnly;
    if (!proof) proof = sliceThroughForest(problem, *log, fullRow, merged);
    proof->wholeSteps = followWholeSteps(problem, fullRow, merged, *proof);
    if (proof->wholeSteps) dropNeedlessSteps(problem, fullRow, *proof);
    proof->log = std::move(log);
    return std::move(*proof);
}
