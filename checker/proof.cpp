// The proof replayed on the marked tableau: one row per component, "a" in
// its own columns, its own b elsewhere. A step on F<d> and rows p, q needs
// the two rows to agree on every column of d's left side, equates them in
// every column of its right side, and must change a cell; the named row
// must end with "a" in every column.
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
    step = Step{static_cast<std::uint32_t>(d - 1), static_cast<Row>(p - 1), static_cast<Row>(q - 1)};
    return true;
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
    ProofReplay replay(input, steps);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const Step& step = steps[s];
        const std::string where = "step " + std::to_string(s + 1);
        for (const Column* x = input.left.begin(step.dependency); x != input.left.end(step.dependency); ++x)
            if (!replay.agree(step.first, step.second, *x))
                return where + ": the rows do not agree on " + std::string(input.attributes[*x]);
        if (!replay.equate(step.dependency, step.first, step.second)) return where + " changes no cell";
    }
    const Row row = static_cast<Row>(full - 1);
    for (Column c = 0; c < input.columns(); ++c)
        if (!replay.distinguished(row, c))
            return "after the steps, row " + label('R', full) + " lacks \"a\" in " + std::string(input.attributes[c]);
    return std::nullopt;
}

}  // namespace checker
