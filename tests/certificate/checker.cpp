/*
 * Decides whether a report's verdict follows from its own lines by replaying or testing what they
 * claim against the records in the shared globals dekk, ff and columnNames. checkCertificate fills
 * those globals from the input, runs checkReport and empties them again. checkReport matches the
 * echoed records line by line, hands the verdict's lines to checkProof or checkCounterexample, and
 * then the rest to checkPreservation. These work on column numbers from one Records value, where
 * sorted vectors stand for attribute sets. Each check stops at its first failure and returns the
 * reason as text; an empty optional means the check holds.
 */
#include "checker.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "main/driver.h"
#include "state/globals.h"

namespace certificate {

namespace {

using Error = std::optional<std::string>;

// Returns views into text, so text has to outlive them. A final line without a line feed still
// counts, a line feed at the very end adds no empty line, and blank lines in between are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t feed = text.find('\n', from);
        if (feed == std::string_view::npos) {
            lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, feed - from));
        from = feed + 1;
    }
    return lines;
}

template <class Names>
std::string joined(const Names& names, const char* separator) {
    std::string text;
    // A flag rather than a test for empty text, so that an empty first name is still followed by a
    // separator.
    bool first = true;
    for (const std::string_view name : names) {
        if (!first) text += separator;
        text += name;
        first = false;
    }
    return text;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Reads a decimal number at text[at...]; false when there is none.
bool readNumber(std::string_view text, std::size_t& at, long long& number) {
    const std::size_t from = at;
    number = 0;
    // Stops after 12 digits, which keeps the number far inside long long. A longer run leaves its
    // remaining digits at text[at], where the caller's next expectation meets them.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 12)
        number = number * 10 + (text[at++] - '0');
    return at > from;
}

// Moves at past expected only on a match. After a failure at is unchanged, so a caller can try
// another form at the same position, as checkPreserved does with "kept" and "lost".
bool readExpected(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

// The records in column numbers.
struct Records {
    // The keys are views into the strings of columnNames, so that vector must not change while a
    // Records value is in use.
    std::unordered_map<std::string_view, int> columnOf;
    std::vector<std::vector<int>> components;  // sorted, distinct
    // Indexed like ff, so left[d] and right[d] are the two sides of the dependency the report
    // calls F<d+1>. They are sorted and distinct like components.
    std::vector<std::vector<int>> left, right;

    std::vector<int> columnsOf(const NameArray& names) const {
        std::vector<int> columns;
        for (const std::string_view name : names) {
            const auto found = columnOf.find(name);
            if (found != columnOf.end()) columns.push_back(found->second);
        }
        // Sorting and removing duplicates is what binary_search, includes and the set operations
        // below rely on. Closure also counts on each left column occurring once.
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        return columns;
    }
};

// Keeps the order of dekk and ff, so index i here is R<i+1> or F<i+1> in the report.
Records loadRecords() {
    Records records;
    for (std::size_t c = 0; c < columnNames.size(); ++c) records.columnOf.emplace(columnNames[c], static_cast<int>(c));
    for (const Dekk& component : dekk) records.components.push_back(records.columnsOf(component.columns));
    for (const FF& dependency : ff) {
        records.left.push_back(records.columnsOf(dependency.left));
        records.right.push_back(records.columnsOf(dependency.right));
    }
    return records;
}

// The marked tableau, changed step by step: a union-find of the cells that
// steps touched, one "a" node per column.
class Replay {
public:
    // Keeps only a reference, so records must outlive the replay.
    explicit Replay(const Records& records) : records_(records) {}

    // Gives the node of a cell, making it on first use, so only cells that a step or the final
    // test touches take space. The row counts from 0 and must be a valid component index; callers
    // check the report's number and subtract 1.
    int cell(long long row, int column) {
        // The row fills the upper 32 bits and the column the lower 32, so row 0, column 1 and row
        // 1, column 0 get different keys.
        const std::uint64_t key = (static_cast<std::uint64_t>(row) << 32) | static_cast<std::uint32_t>(column);
        const auto found = cells_.find(key);
        if (found != cells_.end()) return found->second;
        const int node = newNode();
        cells_.emplace(key, node);
        const std::vector<int>& marked = records_.components[static_cast<std::size_t>(row)];
        // A column of the row's own component holds "a" from the start, so its new node joins that
        // column's "a" class at once. Without this the tableau would begin with no marks.
        if (std::binary_search(marked.begin(), marked.end(), column)) unite(node, distinguished(column));
        return node;
    }

    // One node per column stands for "a" there. A cell holds "a" exactly when its root equals this
    // node's root.
    int distinguished(int column) {
        const auto found = distinguished_.find(column);
        if (found != distinguished_.end()) return found->second;
        const int node = newNode();
        distinguished_.emplace(column, node);
        return node;
    }

    int find(int node) {
        while (parent_[static_cast<std::size_t>(node)] != node) {
            // Points the node at its grandparent while walking up, which shortens later walks. In
            // the chain 3 -> 2 -> 1 -> 0, a search from 3 links 3 to 1 and ends at 0.
            parent_[static_cast<std::size_t>(node)] = parent_[static_cast<std::size_t>(parent_[static_cast<std::size_t>(node)])];
            node = parent_[static_cast<std::size_t>(node)];
        }
        return node;
    }

    // Returns true only when two classes became one; checkProof uses this to tell a step that
    // changes something from an idle one.
    bool unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a == b) return false;
        parent_[static_cast<std::size_t>(b)] = a;
        return true;
    }

private:
    // A new node is its own parent, which is how find recognises a root.
    int newNode() {
        parent_.push_back(static_cast<int>(parent_.size()));
        return parent_.back();
    }

    const Records& records_;
    std::unordered_map<std::uint64_t, int> cells_;
    std::unordered_map<int, int> distinguished_;
    std::vector<int> parent_;
};

// Replays the chase the proof describes and tests that the named row ends with "a" in each column.
// Take R1 = (A, B), R2 = (B, C) and F1: B -> C, with "proof: R1" and "step 1: F1 on R1, R2". Both
// rows hold "a" in B, so their C cells are joined; R2 has "a" in C, hence R1 now holds it in A, B
// and C. If a component has all attributes, no step is needed.
Error checkProof(const Records& records, const std::vector<std::string_view>& lines, std::size_t at) {
    if (at >= lines.size()) return "no proof line";
    const std::string_view proof = lines[at];
    if (startsWith(proof, "proof: no attributes")) {
        if (!columnNames.empty()) return "the proof claims no attributes, but the relation has some";
        if (at + 1 != lines.size()) return "lines after a proof without attributes";
        return std::nullopt;
    }
    std::size_t pos = 0;
    long long full = 0;
    if (!readExpected(proof, pos, "proof: R") || !readNumber(proof, pos, full) || full < 1 ||
        full > static_cast<long long>(dekk.size()))
        return "the proof line names no component row: " + std::string(proof);
    Replay replay(records);
    long long expectedNumber = 1;
    for (std::size_t i = at + 1; i < lines.size(); ++i, ++expectedNumber) {
        const std::string_view line = lines[i];
        std::size_t p = 0;
        long long number = 0, d = 0, first = 0, second = 0;
        if (!readExpected(line, p, "step ") || !readNumber(line, p, number) || !readExpected(line, p, ": F") ||
            !readNumber(line, p, d) || !readExpected(line, p, " on R") || !readNumber(line, p, first) ||
            !readExpected(line, p, ", R") || !readNumber(line, p, second))
            return "not a step line: " + std::string(line);
        const std::string where = "step " + std::to_string(number);
        // Steps count 1, 2, 3 without gaps, so a dropped, repeated or swapped line is noticed
        // here.
        if (number != expectedNumber) return where + " is out of order";
        if (d < 1 || d > static_cast<long long>(ff.size())) return where + " names no dependency";
        // The range tests come before any use as an index: the report counts from 1, the vectors
        // from 0.
        if (first < 1 || second < 1 || first > static_cast<long long>(dekk.size()) ||
            second > static_cast<long long>(dekk.size()))
            return where + " names no component row";
        const auto dependency = static_cast<std::size_t>(d - 1);
        // A dependency may be applied only to rows that already agree on its whole left side. With
        // an empty left side the loop asks nothing, and any two rows qualify.
        for (int x : records.left[dependency]) {
            // Both cells first: making a cell can join classes.
            const int a = replay.cell(first - 1, x);
            const int b = replay.cell(second - 1, x);
            if (replay.find(a) != replay.find(b))
                return where + ": the rows do not agree on " + columnNames[static_cast<std::size_t>(x)];
        }
        bool changed = false;
        // unite stands before the || so that it runs for each right column. With the operands
        // swapped, the first change would short-circuit the rest and leave their cells apart.
        for (int y : records.right[dependency])
            changed = replay.unite(replay.cell(first - 1, y), replay.cell(second - 1, y)) || changed;
        if (!changed) return where + " changes no cell";
    }
    // Uses the state after the last step. cell creates untouched cells here too, so a column that
    // no step used still counts if it is one of the row's own attributes.
    for (std::size_t c = 0; c < columnNames.size(); ++c) {
        const int column = static_cast<int>(c);
        const int a = replay.cell(full - 1, column);
        const int b = replay.distinguished(column);
        if (replay.find(a) != replay.find(b))
            return "after the steps, row R" + std::to_string(full) + " lacks \"a\" in " + columnNames[c];
    }
    return std::nullopt;
}

// n tabs give n + 1 fields, empty ones included, so the field count alone shows whether a row has
// the right number of cells.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) return fields;
        from = tab + 1;
    }
}

// Tests that the listed rows form a relation that satisfies the dependencies and whose projections
// join to the row of all "a", although no listed row is that row. Such a relation shows the
// decomposition loses information. Rows may come in any order, and some may be left out as long as
// the components stay covered.
Error checkCounterexample(const Records& records, const std::vector<std::string_view>& lines, std::size_t at) {
    if (at >= lines.size() || !startsWith(lines[at], "counterexample: ")) return "no counterexample line";
    if (at + 1 >= lines.size() || lines[at + 1] != joined(columnNames, "\t"))
        return "the counterexample's header is not the attribute names";
    const std::size_t columns = columnNames.size();
    const std::size_t components = dekk.size();
    // Cells as numbers: 0 for "a", k for "b<k>".
    std::vector<std::vector<std::int32_t>> table;
    // Runs parallel to table: rowOf[r] is the report's number for table[r], needed for messages
    // because rows may be listed in any order.
    std::vector<long long> rowOf;
    std::vector<std::uint8_t> listed(components, 0);
    for (std::size_t i = at + 2; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = splitTabs(lines[i]);
        std::size_t p = 0;
        long long row = 0;
        // The row label must be used up completely, so "R2x" is refused. One field more than there
        // are columns is expected because the label comes first.
        if (fields.size() != columns + 1 || !readExpected(fields[0], p, "R") || !readNumber(fields[0], p, row) ||
            p != fields[0].size() || row < 1 || row > static_cast<long long>(components))
            return "not a tableau row: " + std::string(lines[i]);
        const std::string where = "row R" + std::to_string(row);
        if (listed[static_cast<std::size_t>(row - 1)]) return where + " is listed twice";
        listed[static_cast<std::size_t>(row - 1)] = 1;
        std::vector<std::int32_t> cells;
        for (std::size_t c = 1; c <= columns; ++c) {
            long long symbol = 0;
            std::size_t q = 0;
            if (fields[c] == "a") {
                symbol = 0;
            } else if (!readExpected(fields[c], q, "b") || !readNumber(fields[c], q, symbol) ||
                       q != fields[c].size() || symbol < 1 || symbol > static_cast<long long>(components)) {
                return where + " has a cell that is neither a nor b<k>";
            }
            // The same b<k> may occur in several columns. That claims nothing, since the tests
            // below compare cells only within one column.
            cells.push_back(static_cast<std::int32_t>(symbol));
        }
        const std::vector<int>& marked = records.components[static_cast<std::size_t>(row - 1)];
        for (int c : marked)
            if (cells[static_cast<std::size_t>(c)] != 0)
                return where + " lacks \"a\" in its own attribute " + columnNames[static_cast<std::size_t>(c)];
        // A row of "a" throughout would be the very row the join adds, and then the table would
        // not show that anything is lost.
        if (std::all_of(cells.begin(), cells.end(), [](std::int32_t s) { return s == 0; }))
            return where + " holds \"a\" in every column";
        table.push_back(std::move(cells));
        rowOf.push_back(row);
    }
    // Every component is covered: some row holds "a" on all of its
    // attributes, so the join of the projections holds the row of "a".
    for (std::size_t i = 0; i < components; ++i) {
        const std::vector<int>& attributes = records.components[i];
        const bool covered = std::any_of(table.begin(), table.end(), [&](const std::vector<std::int32_t>& cells) {
            return std::all_of(attributes.begin(), attributes.end(),
                               [&](int c) { return cells[static_cast<std::size_t>(c)] == 0; });
        });
        if (!covered) return "component R" + std::to_string(i + 1) + " is covered by no row of the counterexample";
    }
    // Every dependency holds: rows equal on the left side are equal on the
    // right. Rows go into a hash table by their left-side cells, one
    // dependency at a time.
    std::vector<std::int64_t> slots(std::size_t{2} << static_cast<int>(std::log2(table.size() + 1)), -1);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t d = 0; d < ff.size(); ++d) {
        const std::vector<int>& left = records.left[d];
        // Slots hold rows keyed by one dependency's left side, so entries from the dependency
        // before would be meaningless and must go.
        std::fill(slots.begin(), slots.end(), -1);
        for (std::size_t r = 0; r < table.size(); ++r) {
            std::uint64_t h = 0x9E3779B97F4A7C15ULL;
            // The hash only picks the starting slot; equality is decided by comparing the cells
            // themselves, so a collision costs time but cannot change the result. An empty left
            // side gives all rows one hash, and each is then compared with the first.
            for (int x : left) h = (h ^ static_cast<std::uint64_t>(table[r][static_cast<std::size_t>(x)])) * 0x100000001B3ULL;
            for (std::size_t s = static_cast<std::size_t>(h ^ (h >> 29)) & mask;; s = (s + 1) & mask) {
                if (slots[s] < 0) {
                    slots[s] = static_cast<std::int64_t>(r);
                    break;
                }
                const auto other = static_cast<std::size_t>(slots[s]);
                const bool sameLeft = std::all_of(left.begin(), left.end(), [&](int x) {
                    return table[other][static_cast<std::size_t>(x)] == table[r][static_cast<std::size_t>(x)];
                });
                // A different left side that landed here by collision: go on to the next slot.
                if (!sameLeft) continue;
                for (int y : records.right[d]) {
                    if (table[other][static_cast<std::size_t>(y)] != table[r][static_cast<std::size_t>(y)])
                        return "F" + std::to_string(d + 1) + " does not hold: R" + std::to_string(rowOf[other]) +
                               " and R" + std::to_string(rowOf[r]) + " agree on its left side but not on " +
                               columnNames[static_cast<std::size_t>(y)];
                }
                // This row agrees with the stored one on both sides, so it need not be stored: a
                // later row that agrees with either agrees with both.
                break;
            }
        }
    }
    return std::nullopt;
}

// The set must be sorted.
bool contains(const std::vector<int>& set, int column) { return std::binary_search(set.begin(), set.end(), column); }

// Closures under every dependency record, each dependency counting the left
// columns still missing and firing when none is (marks of a closure's own
// number, so no closure clears what the last one left); closures of sets
// met before are looked up, since the tests meet one key's closure again
// for every component that holds it.
class Closure {
public:
    explicit Closure(const Records& records)
        : records_(records), seen_(columnNames.size(), 0), met_(records.left.size(), 0),
          missing_(records.left.size(), 0) {
        byLeft_.resize(columnNames.size());
        for (std::size_t d = 0; d < records.left.size(); ++d) {
            // Such a dependency is in no byLeft_ list, so no column could ever trigger it; of()
            // applies these directly.
            if (records.left[d].empty()) always_.push_back(d);
            for (int x : records.left[d]) byLeft_[static_cast<std::size_t>(x)].push_back(d);
        }
    }

    // The closure of a sorted set, sorted.
    const std::vector<int>& of(const std::vector<int>& set) {
        // The raw bytes of the numbers serve as the key. Equal sets give equal keys only because
        // callers pass them sorted and without duplicates.
        std::string key(reinterpret_cast<const char*>(set.data()), set.size() * sizeof(int));
        const auto found = known_.find(key);
        if (found != known_.end()) return found->second;
        // Bounds the memory of the cache. Clearing also ends the life of references returned
        // earlier, so a caller must finish with one result before asking for the next.
        if (known_.size() > 200000) known_.clear();
        // Zero means "not yet touched" in seen_ and met_. When the counter wraps round to it, old
        // marks could pass for current ones, so both are wiped and counting restarts at 1.
        if (++number_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            std::fill(met_.begin(), met_.end(), 0);
            number_ = 1;
        }
        // Serves as result and work queue at once: reach appends each column a single time, and
        // the loop below takes them in order. It uses an index because appending can move the
        // elements.
        std::vector<int> closure;
        auto reach = [&](int column) {
            if (seen_[static_cast<std::size_t>(column)] != number_) {
                seen_[static_cast<std::size_t>(column)] = number_;
                closure.push_back(column);
            }
        };
        for (int c : set) reach(c);
        for (std::size_t d : always_)
            for (int y : records_.right[d]) reach(y);
        // Ends early once all columns are reached, since nothing more can be gained. Counts left
        // half done in missing_ do no harm, as the next closure sets them anew on first contact.
        for (std::size_t i = 0; i < closure.size() && closure.size() < columnNames.size(); ++i)
            for (std::size_t d : byLeft_[static_cast<std::size_t>(closure[i])]) {
                // The first left column reached in this closure starts the count. With left side
                // {0, 2}, missing_ becomes 2; column 0 lowers it to 1, column 2 to 0, and the
                // right side is then reached.
                if (met_[d] != number_) {
                    met_[d] = number_;
                    missing_[d] = static_cast<int>(records_.left[d].size());
                }
                if (--missing_[d] == 0)
                    for (int y : records_.right[d]) reach(y);
            }
        std::sort(closure.begin(), closure.end());
        return known_.emplace(std::move(key), std::move(closure)).first->second;
    }

private:
    const Records& records_;
    std::vector<std::vector<std::size_t>> byLeft_;
    std::vector<std::size_t> always_;
    std::uint32_t number_ = 0;
    std::vector<std::uint32_t> seen_, met_;  // the closure that last reached a column, met a dependency
    std::vector<int> missing_;
    // Results by the byte key of their set. A rehash leaves references to the values intact; only
    // the clearing in of() ends them.
    std::unordered_map<std::string, std::vector<int>> known_;
};

// Reads "R<i>, R<j>, ..." naming components; false when it is not that.
bool readComponents(std::string_view text, std::vector<long long>& components) {
    std::size_t at = 0;
    for (;;) {
        long long number = 0;
        if (!readExpected(text, at, "R") || !readNumber(text, at, number) || number < 1 ||
            number > static_cast<long long>(dekk.size()))
            return false;
        components.push_back(number);
        // Succeeds only when the text ends right after a number, so a trailing ", " or stray
        // characters are refused. Numbers are appended in the order given, which matters for
        // "via".
        if (at == text.size()) return true;
        if (!readExpected(text, at, ", ")) return false;
    }
}

// One line of the preservation section, its fixed part only.
Error checkPreserved(const Records& records, Closure& closure, std::size_t d, std::string_view line, bool& lost) {
    const std::string record = "F" + std::to_string(d + 1);
    const std::vector<int>& x = records.left[d];
    const std::vector<int>& y = records.right[d];
    std::size_t at = 0;
    if (readExpected(line, at, "kept " + record + ": ")) {
        lost = false;
        const std::string_view how = line.substr(at);
        if (how == "trivially") {
            // A dependency holds in any relation when its right side lies inside its left side.
            if (!std::includes(x.begin(), x.end(), y.begin(), y.end())) return record + " is not trivial";
            return std::nullopt;
        }
        std::vector<long long> components;
        if (startsWith(how, "in ")) {
            if (!readComponents(how.substr(3), components) || components.size() != 1)
                return "not one component: " + std::string(line);
            const std::vector<int>& r = records.components[static_cast<std::size_t>(components[0] - 1)];
            // With both sides inside one component, the projection onto it can enforce the
            // dependency alone.
            for (const std::vector<int>* side : {&x, &y})
                if (!std::includes(r.begin(), r.end(), side->begin(), side->end()))
                    return record + ": R" + std::to_string(components[0]) + " does not hold the whole dependency";
            return std::nullopt;
        }
        if (!startsWith(how, "via ") || !readComponents(how.substr(4), components))
            return "not a kept line: " + std::string(line);
        // z grows from the left side using only what single components can enforce. For A -> C
        // with A -> B and B -> C, "via R1, R2" over R1 = (A, B) and R2 = (B, C) goes from {A} to
        // {A, B} by R1, then to {A, B, C} by R2.
        std::vector<int> z = x;
        for (long long i : components) {
            const std::vector<int>& r = records.components[static_cast<std::size_t>(i - 1)];
            std::vector<int> w;
            std::set_intersection(z.begin(), z.end(), r.begin(), r.end(), std::back_inserter(w));
            const std::vector<int>& reached = closure.of(w);
            std::vector<int> gained;
            // The closure may pass through attributes outside the component, but only those inside
            // it are kept, because a projection cannot relate attributes it does not hold.
            std::set_intersection(reached.begin(), reached.end(), r.begin(), r.end(), std::back_inserter(gained));
            const std::size_t before = z.size();
            std::vector<int> grown;
            std::set_union(z.begin(), z.end(), gained.begin(), gained.end(), std::back_inserter(grown));
            z.swap(grown);
            // The union can only grow, so an equal size means this component contributed nothing.
            // Listing it is refused, as is a wrong order that makes a component idle.
            if (z.size() == before) return record + ": R" + std::to_string(i) + " adds no attribute";
        }
        for (int c : y)
            if (!contains(z, c)) return record + ": the components named never give " + columnNames[static_cast<std::size_t>(c)];
        return std::nullopt;
    }
    // at is still 0 here, because the failed attempt at "kept" did not move it.
    if (!readExpected(line, at, "lost " + record + ": agree on ")) return "not the line of " + record + ": " + std::string(line);
    lost = true;
    // Names separated by ", " (no name holds a comma); a lost dependency has
    // a left side that names a column, so the list is never empty and a
    // list of nothing is the empty name.
    std::vector<int> z;
    for (std::string_view names = line.substr(at);;) {
        const std::size_t comma = names.find(", ");
        const std::string_view name = names.substr(0, comma);
        const auto found = records.columnOf.find(name);
        if (found == records.columnOf.end()) return record + ": " + std::string(name) + " is no attribute";
        z.push_back(found->second);
        if (comma == std::string_view::npos) break;
        names = names.substr(comma + 2);
    }
    // Sorted only now, so the report may name the attributes in any order; the duplicate test and
    // the set operations below need the sorted form.
    std::sort(z.begin(), z.end());
    if (std::adjacent_find(z.begin(), z.end()) != z.end()) return record + ": an attribute named twice";
    for (int c : x)
        if (!contains(z, c)) return record + ": the rows do not agree on its left side's " + columnNames[static_cast<std::size_t>(c)];
    // Two rows that agree exactly on z must break the dependency: they agree on its left side,
    // tested above, and differ somewhere on its right.
    if (std::includes(z.begin(), z.end(), y.begin(), y.end())) return record + ": the rows agree on its whole right side";
    // The two rows must also satisfy whatever each component can enforce. With A, B -> C and C ->
    // B over (A, C) and (B, C), take z = {A, B}: the components see {A} and {B}, whose closures
    // add nothing, so the rows may differ in C and the first dependency is lost.
    for (std::size_t i = 0; i < records.components.size(); ++i) {
        const std::vector<int>& r = records.components[i];
        std::vector<int> w;
        std::set_intersection(z.begin(), z.end(), r.begin(), r.end(), std::back_inserter(w));
        for (int c : closure.of(w))
            if (contains(r, c) && !contains(z, c))
                return record + ": a dependency inside R" + std::to_string(i + 1) + " makes the rows agree on " +
                       columnNames[static_cast<std::size_t>(c)];
    }
    return std::nullopt;
}

Error checkPreservation(const Records& records, const std::vector<std::string_view>& lines, std::size_t at) {
    // Cuts a line at its first "; "; what follows is not examined. Without that mark find gives
    // npos and the whole line remains.
    auto fixed = [](std::string_view line) { return line.substr(0, line.find("; ")); };
    if (at >= lines.size()) return "no preservation line";
    const std::string_view head = fixed(lines[at]);
    const bool every = head == "preservation: every dependency is preserved";
    if (!every && head != "preservation: not every dependency is preserved")
        return "not a preservation line: " + std::string(lines[at]);
    // One object for all dependencies, so closures computed for one are found again for the next.
    Closure closure(records);
    bool anyLost = false;
    for (std::size_t d = 0; d < ff.size(); ++d) {
        // The lines stand in the order of ff, one for each dependency, so F<d+1> is expected d + 1
        // lines below the head.
        if (at + 1 + d >= lines.size()) return "no preservation line for F" + std::to_string(d + 1);
        bool lost = false;
        if (Error e = checkPreserved(records, closure, d, fixed(lines[at + 1 + d]), lost)) return e;
        anyLost = anyLost || lost;
    }
    if (at + 1 + ff.size() != lines.size()) return "lines after the preservation section";
    // The head and the lines contradict each other when both values are true (all preserved, yet
    // one lost) or both false (one said to be lost, yet none is).
    if (every == anyLost)
        return every ? "the preservation line says every dependency is preserved, but one is lost"
                     : "the preservation line says one is lost, but none is";
    return std::nullopt;
}

}  // namespace

// Expects the globals to hold the records of the input the report was written for. The views in
// lines point into report, and messages are copied into strings of their own before they are
// returned.
std::optional<std::string> checkReport(const std::string& report) {
    const std::vector<std::string_view> lines = splitLines(report);
    const Records records = loadRecords();
    std::size_t at = 0;
    // Compares one whole line and steps past it only on a match. Running out of lines counts as a
    // mismatch with an empty line found.
    auto expectLine = [&](const std::string& expected) -> Error {
        if (at >= lines.size() || lines[at] != expected)
            return "expected the line '" + expected + "', found '" + (at < lines.size() ? std::string(lines[at]) : "") + "'";
        ++at;
        return std::nullopt;
    };
    if (Error e = expectLine("attributes: " + joined(columnNames, ", "))) return e;
    for (std::size_t i = 0; i < dekk.size(); ++i)
        if (Error e = expectLine("R" + std::to_string(i + 1) + ": " + joined(dekk[i].columns, ", "))) return e;
    for (std::size_t d = 0; d < ff.size(); ++d)
        if (Error e = expectLine("F" + std::to_string(d + 1) + ": " + joined(ff[d].left, ", ") + " -> " +
                                 joined(ff[d].right, ", ")))
            return e;
    // The verdict's certificate runs up to the preservation section: no
    // step or tableau line starts as its first line does, and no name holds
    // a blank.
    std::size_t section = at;
    while (section < lines.size() && !startsWith(lines[section], "preservation: ")) ++section;
    // Starts at the first line rather than at the verdict, so at means the same position in both
    // vectors. Cutting it at the section lets checkProof and checkCounterexample treat the end of
    // the vector as the end of their certificate. With no preservation line it holds the whole
    // report, and checkPreservation then reports the gap.
    const std::vector<std::string_view> verdict(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(section));
    Error wrong;
    if (at < verdict.size() && verdict[at] == "verdict: lossless") wrong = checkProof(records, verdict, at + 1);
    else if (at < verdict.size() && verdict[at] == "verdict: not lossless") wrong = checkCounterexample(records, verdict, at + 1);
    else wrong = std::string("no verdict line");
    if (wrong) return wrong;
    return checkPreservation(records, lines, section);
}

}  // namespace certificate

namespace certificate {

// Loads the records, checks the report against them and resets the global state, so one call's
// records do not reach the next.
std::optional<std::string> checkCertificate(const std::string& input, const std::string& report) {
    std::istringstream in(input);
    readBlocks(in, nullptr, recordsJudge()->reader());
    std::optional<std::string> wrong = checkReport(report);
    dekNum = 0;
    ffNum = 0;
    // Swapping with an empty temporary releases the storage too, which clear() need not do. This
    // has to come after checkReport, whose Records holds views into columnNames; wrong owns its
    // text and is unaffected.
    std::vector<Dekk>().swap(dekk);
    std::vector<FF>().swap(ff);
    std::vector<std::string>().swap(columnNames);
    recordNames.clear();
    return wrong;
}

}  // namespace certificate
