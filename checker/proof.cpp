// The proof replayed on the marked tableau: one row per component, "a" in
// its own columns, its own b elsewhere. A step on F<d> and rows p, q needs
// the two rows to agree on every column of d's left side, equates them in
// every column of its right side, and must change a cell; the named row
// must end with "a" in every column. Each step's sentence names every cell
// the step changes, each once, with the row whose symbol gives way and what
// takes its place ("a" wins, else the b of the row listed first), unless
// the proof's line says that its right sides are too wide to follow whole.
// The changes of a step are counted group by group, through the smaller of
// the two classes' marks, which the union merges anyway; the named columns
// are looked at one by one, as many as the sentence is long.
//
// Equating two rows in every right-side column, cell by cell, costs steps
// times columns (a key K with K -> b0, ..., b<n-1> over the components K, b<i>
// takes n steps of n columns each). Instead the columns are grouped by the
// set of the proof's dependencies whose right side holds them: every step
// that reaches one column of a group reaches all of it, so the rows of a
// group fall apart into the same classes in each of its columns, but for
// "a": in column c, the classes holding a row marked in c are one. So each
// group keeps one union-find of rows (only rows that steps join get a node)
// and, per class, the set of the group's columns that some row of the class
// is marked in (merged smaller into larger). Rows p and q agree on c when
// they are one class in c's group or both classes hold c; a step changes a
// cell in a group unless the rows are one class there already or both
// classes hold every column of the group.
//
// Cost, for an input of I names and a report of P bytes with S steps: time
// O(I log I + P + G) and memory O(I + S + G), G being the number of groups
// the steps' right sides meet, counted per step, each group costing a few
// lookups of KeyTable. G is S when every right side is one group, as in the
// example above; at worst, right sides that cut each other into many groups
// and are used by many steps, it is S times the columns.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "key_table.h"
#include "sections.h"

namespace checker {

namespace {

using Row = std::uint32_t;
using Group = std::uint32_t;
constexpr std::uint32_t kNone = KeyTable::kAbsent;
constexpr Group kUncovered = 0;  // the columns no right side of the proof holds

struct Step {
    std::uint32_t dependency;
    Row first, second;
    std::string_view sentence;  // what follows "step <n>: F<d> on R<p>, R<q>"
};

std::uint64_t pairKey(std::uint32_t high, std::uint32_t low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

class ProofReplay {
public:
    ProofReplay(const Input& input, const std::vector<Step>& steps) : input_(input) {
        groupColumns(steps);
        sortMarks();
    }

    bool agree(Row p, Row q, Column c) {
        const Group g = groupOf_[c];
        if (g == kUncovered) return p == q || (marked(p, c) && marked(q, c));
        const Class a = classOf(g, p);
        const Class b = classOf(g, q);
        return same(a, b) || (holds(a, c) && holds(b, c));
    }

    // Equates the rows in every column of the dependency's right side;
    // whether that changed a cell.
    bool equate(std::uint32_t dependency, Row p, Row q) {
        bool changed = false;
        for (const Group* g = groupsOf_.begin(dependency); g != groupsOf_.end(dependency); ++g) {
            const Class a = classOf(*g, p);
            const Class b = classOf(*g, q);
            if (same(a, b) || (markCount(a, *g) == groupSize_[*g] && markCount(b, *g) == groupSize_[*g])) continue;
            changed = true;
            unite(nodeOf(*g, p), nodeOf(*g, q));
        }
        return changed;
    }

    // What equating p and q does to column c of the right side: nothing,
    // or which of the two rows' classes gives way ("a" wins, else the b of
    // the first row), how many cells hold its symbol, and what takes it.
    struct Change {
        bool changes = false;
        bool firstLoses = false;
        std::uint32_t loserCells = 0;
        bool toA = false;
        Row winnerLow = 0;
    };
    Change changeIn(Row p, Row q, Column c) {
        const Group g = groupOf_[c];
        const Class a = classOf(g, p);
        const Class b = classOf(g, q);
        Change change;
        const bool aHolds = holds(a, c);
        const bool bHolds = holds(b, c);
        if (same(a, b) || (aHolds && bHolds)) return change;
        change.changes = true;
        change.toA = aHolds || bHolds;
        change.firstLoses = bHolds || (!aHolds && low(b) < low(a));
        const Class& loser = change.firstLoses ? a : b;
        change.loserCells = loser.node == kNone ? 1 : rows_[loser.node];
        change.winnerLow = low(change.firstLoses ? b : a);
        return change;
    }

    // How many columns of the dependency's right side equating p and q
    // changes: in each group where they are two classes, all but the
    // columns both hold "a" in, found through the smaller of their marks
    // (which the union then merges, the larger kept).
    std::size_t changedColumns(std::uint32_t dependency, Row p, Row q) {
        std::size_t changed = 0;
        for (const Group* g = groupsOf_.begin(dependency); g != groupsOf_.end(dependency); ++g) {
            Class a = classOf(*g, p);
            Class b = classOf(*g, q);
            if (same(a, b)) continue;
            const std::size_t size = groupSize_[*g];
            if (markCount(a, *g) == size && markCount(b, *g) == size) continue;  // no union follows
            if (markCount(a, *g) > markCount(b, *g)) std::swap(a, b);
            std::size_t common = 0;
            if (a.node == kNone) {
                const auto run = marksIn(a.row, *g);
                for (const Column* c = run.first; c != run.second; ++c) common += holds(b, *c);
            } else {
                for (std::uint32_t e = setHead_[set_[a.node]]; e != kNone; e = entryNext_[e])
                    common += holds(b, entryColumn_[e]);
            }
            changed += size - common;
        }
        return changed;
    }

    bool distinguished(Row row, Column c) {
        const Group g = groupOf_[c];
        return g == kUncovered ? marked(row, c) : holds(classOf(g, row), c);
    }

private:
    // A row's class in a group: the root of its node, or the row alone
    // (node kNone) when no step has joined it to another there.
    struct Class {
        std::uint32_t node;
        Row row;
    };

    // Partition refinement by each dependency the proof uses.
    void groupColumns(const std::vector<Step>& steps) {
        const std::size_t dependencies = input_.dependencyCount();
        std::vector<std::uint8_t> used(dependencies, 0);
        for (const Step& step : steps) used[step.dependency] = 1;
        groupOf_.assign(input_.columns(), kUncovered);
        std::vector<std::uint32_t> splitBy{0}, splitTo{0};  // per group: the dependency + 1 that last split it, into what
        for (std::uint32_t d = 0; d < dependencies; ++d) {
            if (!used[d]) continue;
            for (const Column* c = input_.right.begin(d); c != input_.right.end(d); ++c) {
                const Group g = groupOf_[*c];
                if (splitBy[g] != d + 1) {
                    splitBy[g] = d + 1;
                    splitTo[g] = static_cast<Group>(splitBy.size());
                    splitBy.push_back(0);
                    splitTo.push_back(0);
                }
                groupOf_[*c] = splitTo[g];
            }
        }
        // Groups numbered densely, kUncovered kept.
        std::vector<Group> dense(splitBy.size(), kNone);
        dense[kUncovered] = kUncovered;
        groupSize_.assign(1, 0);
        for (Group& g : groupOf_) {
            if (dense[g] == kNone) {
                dense[g] = static_cast<Group>(groupSize_.size());
                groupSize_.push_back(0);
            }
            g = dense[g];
            ++groupSize_[g];
        }
        std::vector<std::uint32_t> seen(groupSize_.size(), 0);
        for (std::uint32_t d = 0; d < dependencies; ++d) {
            if (used[d]) {
                for (const Column* c = input_.right.begin(d); c != input_.right.end(d); ++c) {
                    if (seen[groupOf_[*c]] == d + 1) continue;
                    seen[groupOf_[*c]] = d + 1;
                    groupsOf_.items.push_back(groupOf_[*c]);
                }
            }
            groupsOf_.close();
        }
    }

    // Each row's columns once more, by group, so that the ones in a group
    // are a run.
    void sortMarks() {
        marksByGroup_ = input_.components.items;
        for (std::size_t row = 0; row < input_.componentCount(); ++row)
            std::sort(marksByGroup_.begin() + static_cast<std::ptrdiff_t>(input_.components.start[row]),
                      marksByGroup_.begin() + static_cast<std::ptrdiff_t>(input_.components.start[row + 1]),
                      [&](Column a, Column b) { return groupOf_[a] < groupOf_[b]; });
    }

    std::pair<const Column*, const Column*> marksIn(Row row, Group g) const {
        const Column* begin = marksByGroup_.data() + input_.components.start[row];
        const Column* end = marksByGroup_.data() + input_.components.start[row + 1];
        const auto byGroup = [&](Column c) { return groupOf_[c]; };
        return {std::lower_bound(begin, end, g, [&](Column c, Group x) { return byGroup(c) < x; }),
                std::upper_bound(begin, end, g, [&](Group x, Column c) { return x < byGroup(c); })};
    }

    bool marked(Row row, Column c) const {
        return std::binary_search(input_.components.begin(row), input_.components.end(row), c);
    }

    Class classOf(Group g, Row row) {
        const std::uint32_t node = nodes_.find(pairKey(g, row));
        return Class{node == kNone ? kNone : root(node), row};
    }

    Row low(const Class& k) const { return k.node == kNone ? k.row : low_[k.node]; }

    static bool same(const Class& a, const Class& b) {
        return a.node == kNone ? b.node == kNone && a.row == b.row : a.node == b.node;
    }

    bool holds(const Class& k, Column c) const {
        return k.node == kNone ? marked(k.row, c) : marks_.find(pairKey(set_[k.node], c)) != kNone;
    }

    std::size_t markCount(const Class& k, Group g) const {
        if (k.node != kNone) return setCount_[set_[k.node]];
        const auto run = marksIn(k.row, g);
        return static_cast<std::size_t>(run.second - run.first);
    }

    // The row's node in the group, made with the row's marks there if it
    // had none.
    std::uint32_t nodeOf(Group g, Row row) {
        const std::uint32_t node = static_cast<std::uint32_t>(parent_.size());
        if (!nodes_.insert(pairKey(g, row), node)) return nodes_.find(pairKey(g, row));
        parent_.push_back(node);
        rows_.push_back(1);
        low_.push_back(row);
        set_.push_back(node);
        setHead_.push_back(kNone);
        setCount_.push_back(0);
        const auto run = marksIn(row, g);
        for (const Column* c = run.first; c != run.second; ++c) {
            marks_.insert(pairKey(node, *c), 0);
            link(node, *c);
        }
        return node;
    }

    void link(std::uint32_t set, Column c) {
        entryColumn_.push_back(c);
        entryNext_.push_back(setHead_[set]);
        setHead_[set] = static_cast<std::uint32_t>(entryColumn_.size() - 1);
        ++setCount_[set];
    }

    std::uint32_t root(std::uint32_t node) {
        while (parent_[node] != node) {
            parent_[node] = parent_[parent_[node]];
            node = parent_[node];
        }
        return node;
    }

    void unite(std::uint32_t a, std::uint32_t b) {
        a = root(a);
        b = root(b);
        if (rows_[a] < rows_[b]) std::swap(a, b);
        parent_[b] = a;
        rows_[a] += rows_[b];
        low_[a] = std::min(low_[a], low_[b]);
        std::uint32_t large = set_[a], small = set_[b];
        if (setCount_[large] < setCount_[small]) std::swap(large, small);
        for (std::uint32_t e = setHead_[small]; e != kNone;) {
            const std::uint32_t next = entryNext_[e];
            const Column c = entryColumn_[e];
            marks_.erase(pairKey(small, c));
            if (marks_.insert(pairKey(large, c), 0)) {
                entryNext_[e] = setHead_[large];
                setHead_[large] = e;
                ++setCount_[large];
            }
            e = next;
        }
        setHead_[small] = kNone;
        setCount_[small] = 0;
        set_[a] = large;
    }

    const Input& input_;
    std::vector<Group> groupOf_;
    std::vector<std::size_t> groupSize_;
    Lists<Group> groupsOf_;  // per dependency the proof uses: the groups of its right side
    std::vector<Column> marksByGroup_;
    KeyTable nodes_;  // group << 32 | row -> node
    std::vector<std::uint32_t> parent_, rows_, set_;  // per node; set_ of a root: its class's marks
    std::vector<Row> low_;                            // per root: the first row of its class
    std::vector<std::uint32_t> setHead_, setCount_;   // per set: its first entry, how many
    std::vector<Column> entryColumn_;
    std::vector<std::uint32_t> entryNext_;
    KeyTable marks_;  // set << 32 | column: the set holds the column
};

// "step <n>: F<d> on R<p>, R<q>", then free text.
bool readStep(const Input& input, std::string_view line, std::uint64_t number, Step& step) {
    std::size_t at = 0;
    std::uint64_t n = 0, d = 0, p = 0, q = 0;
    if (!take(line, at, "step ") || !takeNumber(line, at, ~std::uint32_t{0}, n) || n != number ||
        !take(line, at, ": F") || !takeNumber(line, at, input.dependencyCount(), d) || !take(line, at, " on R") ||
        !takeNumber(line, at, input.componentCount(), p) || !take(line, at, ", R") ||
        !takeNumber(line, at, input.componentCount(), q) || !fixedPartEnds(line, at))
        return false;
    step = Step{static_cast<std::uint32_t>(d - 1), static_cast<Row>(p - 1), static_cast<Row>(q - 1), line.substr(at)};
    return true;
}

// One change a step's sentence names: column's cell of row (and of every
// row sharing its symbol, when shared) becomes "a", or the b of row
// winnerLow.
struct Named {
    Column column;
    Row row;
    bool shared;
    bool toA;
    Row winnerLow;
};

// The changes the sentence names, after ", so ": groups "<names> of R<i>
// [and of every row sharing its symbol|their symbols] becomes|become a|b<k>
// (R<k>'s b<k> stays: R<k> comes first)", joined by "; ". False when it is
// not so written; a name that is no attribute is kept as kNone.
bool readChanges(const Input& input, std::string_view sentence, std::vector<Named>& named) {
    constexpr std::string_view kNoLeft = ": its left side names no column, so every pair of rows agrees, so ";
    std::size_t at = 0;
    if (take(sentence, at, kNoLeft)) {
        // at is past the changes' ", so "
    } else if (take(sentence, at, ": they agree on ")) {
        // Names hold no blank, so the first ", so " ends the left side.
        const std::size_t so = sentence.find(", so ", at);
        if (so == std::string_view::npos) return false;
        at = so + 5;
    } else {
        return false;
    }
    const std::uint64_t rows = input.componentCount();
    for (;;) {
        const std::size_t of = sentence.find(" of R", at);
        if (of == std::string_view::npos) return false;
        const std::size_t first = named.size();
        for (std::size_t from = at; from <= of;) {
            std::size_t comma = sentence.find(", ", from);
            if (comma == std::string_view::npos || comma > of) comma = of;
            named.push_back(Named{input.attributes.find(sentence.substr(from, comma - from)), 0, false, false, 0});
            from = comma + 2;
        }
        const std::size_t count = named.size() - first;
        at = of + 5;
        std::uint64_t row = 0;
        if (!takeNumber(sentence, at, rows, row)) return false;
        const bool shared = take(sentence, at,
                                 count == 1 ? " and of every row sharing its symbol"
                                            : " and of every row sharing their symbols");
        if (!take(sentence, at, count == 1 ? " becomes " : " become ")) return false;
        bool toA = take(sentence, at, "a");
        std::uint64_t k = 0;
        if (!toA) {
            std::uint64_t again = 0, stays = 0, first = 0;
            if (!take(sentence, at, "b") || !takeNumber(sentence, at, rows, k) || !take(sentence, at, " (R") ||
                !takeNumber(sentence, at, rows, again) || !take(sentence, at, "'s b") ||
                !takeNumber(sentence, at, rows, stays) || !take(sentence, at, " stays: R") ||
                !takeNumber(sentence, at, rows, first) || !take(sentence, at, " comes first)") || again != k ||
                stays != k || first != k)
                return false;
        }
        for (std::size_t i = first; i < named.size(); ++i) {
            named[i].row = static_cast<Row>(row - 1);
            named[i].shared = shared;
            named[i].toA = toA;
            named[i].winnerLow = toA ? 0 : static_cast<Row>(k - 1);
        }
        if (at == sentence.size()) return true;
        if (!take(sentence, at, "; ")) return false;
    }
}

// "<column> of R<row> [and of every row sharing its symbol] becomes a|b<k>".
std::string changeText(const Input& input, Column column, Row row, bool shared, bool toA, Row winnerLow) {
    return std::string(input.attributes[column]) + " of " + label('R', row + 1) +
           (shared ? " and of every row sharing its symbol" : "") + " becomes " +
           (toA ? std::string("a") : label('b', winnerLow + 1));
}

// The sentence of a step names every cell the step changes, each once, as
// it changes: checked against the replay before the step is taken.
Error checkSentence(const Input& input, ProofReplay& replay, const Step& step, std::size_t changed, const std::string& where,
                    std::vector<Named>& named, std::vector<std::uint64_t>& seen, std::uint64_t stamp) {
    named.clear();
    if (!readChanges(input, step.sentence, named)) return where + ": not a sentence of what the step changes";
    const Column* rightBegin = input.right.begin(step.dependency);
    const Column* rightEnd = input.right.end(step.dependency);
    for (const Named& n : named) {
        if (n.column == Attributes::kNone) return where + ": names a cell of no attribute";
        const std::string name(input.attributes[n.column]);
        if (!std::binary_search(rightBegin, rightEnd, n.column))
            return where + ": names " + name + ", which is not on the dependency's right side";
        if (seen[n.column] == stamp) return where + ": names " + name + " twice";
        seen[n.column] = stamp;
        const ProofReplay::Change change = replay.changeIn(step.first, step.second, n.column);
        const std::string said = changeText(input, n.column, n.row, n.shared, n.toA, n.winnerLow);
        if (!change.changes) return where + ": says " + said + ", but the step does not change " + name;
        const Row loser = change.firstLoses ? step.first : step.second;
        if (n.row != loser || n.shared != (change.loserCells > 1) || n.toA != change.toA ||
            (!n.toA && n.winnerLow != change.winnerLow))
            return where + ": says " + said + ", but the step makes it " +
                   changeText(input, n.column, loser, change.loserCells > 1, change.toA, change.winnerLow);
    }
    if (named.size() != changed)
        return where + ": names " + std::to_string(named.size()) + " of the " + std::to_string(changed) +
               " columns it changes";
    return std::nullopt;
}

}  // namespace

Error checkProof(const Input& input, ReportLines& lines) {
    const std::string_view head = lines.peek();
    std::size_t at = 0;
    std::uint64_t full = 0;
    if (take(head, at, "proof: no attributes") && fixedPartEnds(head, at))
        return std::string("the proof says the relation has no attributes, but it has some");
    at = 0;
    if (!take(head, at, "proof: R") || !takeNumber(head, at, input.componentCount(), full) ||
        !fixedPartEnds(head, at))
        return "not a proof line naming a component's row: " + quoted(head);
    lines.next();
    std::vector<Step> steps;
    for (; !lines.atEnd() && !startsWith(lines.peek(), "preservation: "); lines.next()) {
        Step step{};
        if (!readStep(input, lines.peek(), steps.size() + 1, step))
            return "not step " + std::to_string(steps.size() + 1) + ": " + quoted(lines.peek());
        steps.push_back(step);
    }
    // A proof too wide to follow whole names only what the full row needs
    // of each step, which the replay alone cannot tell.
    const bool whole = head.find("; the right sides are too wide to follow whole here") == std::string_view::npos;
    ProofReplay replay(input, steps);
    std::vector<Named> named;
    std::vector<std::uint64_t> seen(input.columns(), 0);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        const std::string where = "step " + std::to_string(s + 1);
        for (const Column* x = input.left.begin(step.dependency); x != input.left.end(step.dependency); ++x)
            if (!replay.agree(step.first, step.second, *x))
                return where + ": the rows do not agree on " + std::string(input.attributes[*x]);
        if (whole) {
            const std::size_t changed = replay.changedColumns(step.dependency, step.first, step.second);
            if (changed == 0) return where + " changes no cell";
            if (Error wrong = checkSentence(input, replay, step, changed, where, named, seen, s + 1)) return wrong;
        }
        if (!replay.equate(step.dependency, step.first, step.second)) return where + " changes no cell";
    }
    const Row row = static_cast<Row>(full - 1);
    for (Column c = 0; c < input.columns(); ++c)
        if (!replay.distinguished(row, c))
            return "after the steps, row " + label('R', full) + " lacks \"a\" in " + std::string(input.attributes[c]);
    return std::nullopt;
}

}  // namespace checker
