// The preservation section: a line per dependency record, after one that
// says whether every record is kept. A line's fixed part ends at its first
// "; " (no name holds ';').
//
// "trivially" and "in R<i>" are looked at. "via R<i>, ..." is Ullman's test
// replayed: Z starts as the left side and takes, component by component, the
// attributes of R that the closure of Z ∩ R under every dependency holds;
// each must add one, and Z must end holding the right side. "lost ... agree
// on Z" needs Z to hold the left side and not the whole right side, and no
// component R whose closure of Z ∩ R holds an attribute of R outside Z: of
// the components that do not meet Z, it is enough that the closure of the
// empty set lies in Z (every attribute lies in some component); the others
// are found through Z's columns. Records that share a left side share their
// Z, which is checked once per text.
//
// Z is kept as marks of the line's own number, so a line costs what its
// components and closures cost, nothing per column of the relation: a via
// line, its components' sizes and a closure for each; a lost Z, for each
// component that meets it, its size and a closure. A closure costs at most
// the input (its dependencies counted once per left side), and one met
// before costs nothing: for a component of up to 16 columns, what the
// closure of each part of it gives it is kept.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "key_table.h"
#include "sections.h"

namespace checker {

namespace {

// Closures under every dependency, by counting each dependency's left-side
// columns still missing (so one costs at most the input), kept by the set
// they close: a via line meets the same Z ∩ R for one component after
// another, and a lost Z the same part of it in many components.
class ClosureCache {
public:
    explicit ClosureCache(const Input& input)
        : input_(input), seen_(input.columns(), 0), wanted_(input.columns(), 0),
          budget_((std::size_t{1} << 23) +
                  4 * (input.components.items.size() + input.left.items.size() + input.right.items.size())) {
        groupByLeft();
        byLeft_ = holders(left_, input.columns());
        wholeCost_ = input.columns() + left_.items.size() + right_.items.size();
        met_.assign(left_.size(), 0);
        missing_.assign(left_.size(), 0);
    }

    // The closure of a set of columns, in the order reached.
    std::vector<Column> of(const std::vector<Column>& columns) {
        compute(columns, nullptr, nullptr);
        return reached_;
    }

    // Calls f for each column of the component that the closure of columns
    // (some of the component's, in increasing order) holds. For a component
    // of at most kSmall columns, the answer is kept as bits of its columns,
    // by the bits of the columns given.
    template <class F>
    void given(const std::vector<Column>& columns, std::size_t component, F f) {
        const Column* begin = input_.components.begin(component);
        const Column* end = input_.components.end(component);
        const auto size = static_cast<std::size_t>(end - begin);
        if (size > kSmall) {
            answer(columns, begin, end, f);
            return;
        }
        std::uint32_t bits = 0;
        for (std::size_t k = 0, i = 0; k < size && i < columns.size(); ++k)
            if (begin[k] == columns[i]) {
                bits |= std::uint32_t{1} << k;
                ++i;
            }
        const std::uint64_t key = (static_cast<std::uint64_t>(component) << kSmall) | bits;
        std::uint32_t held = small_.find(key);
        if (held == KeyTable::kAbsent) {
            held = 0;
            answer(columns, begin, end,
                   [&](Column c) { held |= std::uint32_t{1} << (std::lower_bound(begin, end, c) - begin); });
            small_.insert(key, held);
        }
        for (std::size_t k = 0; k < size; ++k)
            if (held & (std::uint32_t{1} << k)) f(begin[k]);
    }

private:
    // Dependencies with one left side as one, with the union of their right
    // sides: a design may state many dependencies of a few left sides each,
    // and a closure then counts each left side once.
    void groupByLeft() {
        std::unordered_map<std::string, std::uint32_t> groupOf;
        std::vector<std::uint32_t> group(input_.dependencyCount());
        for (std::size_t d = 0; d < input_.dependencyCount(); ++d) {
            const auto found = groupOf.emplace(
                std::string(reinterpret_cast<const char*>(input_.left.begin(d)), input_.left.length(d) * sizeof(Column)),
                static_cast<std::uint32_t>(left_.size()));
            if (found.second) {
                left_.items.insert(left_.items.end(), input_.left.begin(d), input_.left.end(d));
                left_.close();
            }
            group[d] = found.first->second;
        }
        const Lists<std::uint32_t> members = holders(oneEach(group), left_.size());
        std::vector<std::uint32_t> taken(input_.columns(), 0);  // the group + 1 that last took a column
        for (std::uint32_t g = 0; g < left_.size(); ++g) {
            for (const std::uint32_t* d = members.begin(g); d != members.end(g); ++d)
                for (const Column* y = input_.right.begin(*d); y != input_.right.end(*d); ++y)
                    if (taken[*y] != g + 1) {
                        taken[*y] = g + 1;
                        right_.items.push_back(*y);
                    }
            std::sort(right_.items.begin() + static_cast<std::ptrdiff_t>(right_.start.back()), right_.items.end());
            right_.close();
            if (left_.length(g) == 0) always_.push_back(g);
        }
    }

    // Lists of one item each.
    static Lists<std::uint32_t> oneEach(const std::vector<std::uint32_t>& items) {
        Lists<std::uint32_t> lists;
        lists.items = items;
        lists.start.resize(items.size() + 1);
        for (std::size_t i = 0; i <= items.size(); ++i) lists.start[i] = i;
        return lists;
    }

    // given() for any component, by the closure of the set kept, or one
    // that stops once it holds the whole component: what it holds beyond is
    // not asked for. A closure that ran to its end is kept; so is one whose
    // set has cost, in closures stopped early, as much as a whole closure
    // can (a key's closure asked for every component of a design, each
    // found far into it), so that no set costs more than two whole ones
    // before it costs only lookups.
    template <class F>
    void answer(const std::vector<Column>& columns, const Column* begin, const Column* end, F f) {
        std::string key = keyOf(columns);
        auto found = index_.find(key);
        if (found != index_.end() && found->second.kept != kNotKept) {
            const Kept& closure = kept_[found->second.kept];
            if (!closure.bits.empty()) {
                for (const Column* c = begin; c != end; ++c)
                    if (closure.bits[*c / 64] >> (*c % 64) & 1) f(*c);
            } else if (closure.sorted.size() < static_cast<std::size_t>(end - begin)) {
                // The shorter of the two looked up in the other.
                for (const Column c : closure.sorted)
                    if (std::binary_search(begin, end, c)) f(c);
            } else {
                for (const Column* c = begin; c != end; ++c)
                    if (std::binary_search(closure.sorted.begin(), closure.sorted.end(), *c)) f(*c);
            }
            return;
        }
        const bool costly = found != index_.end() && found->second.work >= wholeCost_;
        const bool early = compute(columns, costly ? nullptr : begin, costly ? nullptr : end);
        for (const Column* c = begin; c != end; ++c)
            if (early || seen_[*c] == epoch_) f(*c);
        if (!early) {
            keep(std::move(key), columns);
        } else if (found != index_.end()) {
            found->second.work += work_;
        } else {
            makeRoom(columns.size());
            index_.emplace(std::move(key), Entry{kNotKept, work_});
        }
    }

    static std::string keyOf(const std::vector<Column>& columns) {
        return std::string(reinterpret_cast<const char*>(columns.data()), columns.size() * sizeof(Column));
    }

    // The closure just made, as bits of every column when that is smaller
    // than its columns in order.
    void keep(std::string key, const std::vector<Column>& columns) {
        Kept closure;
        const std::size_t words = (input_.columns() + 63) / 64;
        if (2 * words < reached_.size()) {
            closure.bits.assign(words, 0);
            for (const Column c : reached_) closure.bits[c / 64] |= std::uint64_t{1} << (c % 64);
        } else {
            closure.sorted = reached_;
            std::sort(closure.sorted.begin(), closure.sorted.end());
        }
        makeRoom(2 * closure.bits.size() + closure.sorted.size() + columns.size());
        index_[std::move(key)] = Entry{kept_.size(), 0};
        kept_.push_back(std::move(closure));
    }

    void makeRoom(std::size_t items) {
        if (keptItems_ + items > budget_) {
            index_.clear();
            kept_.clear();
            keptItems_ = 0;
        }
        keptItems_ += items;
    }

    // The closure into reached_ and seen_: all of it (false), or as far as
    // it takes to hold every column of [begin, end) (true; when that is
    // not empty).
    bool compute(const std::vector<Column>& columns, const Column* begin, const Column* end) {
        if (++epoch_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0);
            std::fill(wanted_.begin(), wanted_.end(), 0);
            std::fill(met_.begin(), met_.end(), 0);
            epoch_ = 1;
        }
        targetBegin_ = begin;
        targetEnd_ = end;
        wantedLeft_ = static_cast<std::size_t>(end - begin);
        for (const Column* c = begin; c != end; ++c) wanted_[*c] = epoch_;
        reached_.clear();
        work_ = 0;
        for (const Column c : columns) reach(c);
        if (begin != end && wantedLeft_ == 0) return true;
        for (const std::uint32_t g : always_)
            if (give(g)) return true;
        for (std::size_t i = 0; i < reached_.size() && reached_.size() < input_.columns(); ++i) {
            const Column c = reached_[i];
            work_ += byLeft_.length(c);
            for (const std::uint32_t* g = byLeft_.begin(c); g != byLeft_.end(c); ++g) {
                if (met_[*g] != epoch_) {
                    met_[*g] = epoch_;
                    missing_[*g] = static_cast<std::uint32_t>(left_.length(*g));
                }
                if (--missing_[*g] == 0 && give(*g)) return true;
            }
        }
        return false;
    }

    // Reaches the right side of a left side; whether the closure then holds
    // every column asked for. A long right side is first looked into for
    // the few columns of a small component still wanted (a key's closure
    // gives every component of its design at once).
    bool give(std::uint32_t g) {
        const auto target = static_cast<std::size_t>(targetEnd_ - targetBegin_);
        if (wantedLeft_ > 0 && target <= kSmall && right_.length(g) > 2 * kSmall) {
            std::size_t held = 0;
            for (const Column* c = targetBegin_; c != targetEnd_; ++c)
                if (seen_[*c] != epoch_ && std::binary_search(right_.begin(g), right_.end(g), *c)) ++held;
            if (held == wantedLeft_) return true;
        }
        for (const Column* y = right_.begin(g); y != right_.end(g); ++y) reach(*y);
        return target > 0 && wantedLeft_ == 0;
    }

    void reach(Column c) {
        ++work_;
        if (seen_[c] == epoch_) return;
        seen_[c] = epoch_;
        if (wanted_[c] == epoch_) --wantedLeft_;
        reached_.push_back(c);
    }

    const Input& input_;
    Lists<Column> left_, right_;   // per left side: its columns, and what its dependencies give
    Lists<std::uint32_t> byLeft_;  // per column: the left sides that hold it
    std::vector<std::uint32_t> always_;  // the empty left side, if one is
    std::uint32_t epoch_ = 0;
    // The closure that last reached a column, wanted it, met a left side.
    std::vector<std::uint32_t> seen_, wanted_, met_;
    std::vector<std::uint32_t> missing_;
    const Column* targetBegin_ = nullptr;  // the columns the closure under way is asked for
    const Column* targetEnd_ = nullptr;
    std::size_t wantedLeft_ = 0;
    std::uint64_t work_ = 0;  // of the closure under way: columns reached and left sides met
    std::vector<Column> reached_;
    static constexpr std::size_t kSmall = 16;
    KeyTable small_;  // component << kSmall | bits given -> bits held
    // A set's bytes -> its closure in kept_, or the work of its closures
    // that stopped early.
    struct Entry {
        std::size_t kept;
        std::uint64_t work;
    };
    static constexpr std::size_t kNotKept = ~std::size_t{0};
    std::unordered_map<std::string, Entry> index_;
    struct Kept {
        std::vector<std::uint64_t> bits;  // or
        std::vector<Column> sorted;
    };
    std::vector<Kept> kept_;
    std::size_t keptItems_ = 0;
    std::uint64_t wholeCost_ = 0;  // what a closure can cost at most, about
    const std::size_t budget_;  // how many columns the closures kept may hold together, with their sets
};

class PreservationSection {
public:
    explicit PreservationSection(const Input& input)
        : input_(input), closures_(input), inZ_(input.columns(), 0), visited_(input.componentCount(), 0) {}

    // One record's line, its fixed part only; lost says which kind it is.
    Error check(std::size_t d, std::string_view line, bool& lost) {
        const std::string record = label('F', d + 1);
        std::size_t at = 0;
        if (take(line, at, "kept " + record + ": ")) {
            lost = false;
            const std::string_view how = line.substr(at);
            if (how == "trivially") {
                if (!std::includes(input_.left.begin(d), input_.left.end(d), input_.right.begin(d), input_.right.end(d)))
                    return record + " is not trivial";
                return std::nullopt;
            }
            at = 0;
            std::uint64_t i = 0;
            if (take(how, at, "in R")) {
                if (!takeNumber(how, at, input_.componentCount(), i) || at != how.size())
                    return "not one component: " + quoted(line);
                for (const Lists<Column>* side : {&input_.left, &input_.right})
                    for (const Column* c = side->begin(d); c != side->end(d); ++c)
                        if (!std::binary_search(input_.components.begin(i - 1), input_.components.end(i - 1), *c))
                            return record + ": " + label('R', i) + " does not hold the whole dependency";
                return std::nullopt;
            }
            if (!take(how, at, "via ")) return "not a kept line: " + quoted(line);
            return checkVia(d, how, at);
        }
        at = 0;
        if (!take(line, at, "lost " + record + ": agree on ")) return "not the line of " + record + ": " + quoted(line);
        lost = true;
        return checkLost(d, line.substr(at));
    }

private:
    void startZ() {
        if (++token_ == 0) {
            std::fill(inZ_.begin(), inZ_.end(), 0);
            std::fill(visited_.begin(), visited_.end(), 0);
            token_ = 1;
        }
        z_.clear();
    }
    void addToZ(Column c) {
        inZ_[c] = token_;
        z_.push_back(c);
    }
    bool inZ(Column c) const { return inZ_[c] == token_; }

    // Z ∩ R, in R's order.
    const std::vector<Column>& meet(std::size_t component) {
        w_.clear();
        for (const Column* c = input_.components.begin(component); c != input_.components.end(component); ++c)
            if (inZ(*c)) w_.push_back(*c);
        return w_;
    }

    Error checkVia(std::size_t d, std::string_view how, std::size_t at) {
        const std::string record = label('F', d + 1);
        startZ();
        for (const Column* x = input_.left.begin(d); x != input_.left.end(d); ++x) addToZ(*x);
        for (bool first = true; first || at != how.size(); first = false) {
            std::uint64_t i = 0;
            if ((!first && !take(how, at, ", ")) || !take(how, at, "R") ||
                !takeNumber(how, at, input_.componentCount(), i))
                return "not a list of components: " + quoted(how);
            const std::size_t component = i - 1;
            // Z grows once the closure is asked, not while.
            gained_.clear();
            closures_.given(meet(component), component, [&](Column c) {
                if (!inZ(c)) gained_.push_back(c);
            });
            if (gained_.empty()) return record + ": " + label('R', i) + " adds no attribute";
            for (const Column c : gained_) addToZ(c);
        }
        for (const Column* y = input_.right.begin(d); y != input_.right.end(d); ++y)
            if (!inZ(*y))
                return record + ": the components named never give " + std::string(input_.attributes[*y]);
        return std::nullopt;
    }

    Error checkLost(std::size_t d, std::string_view names) {
        const std::string record = label('F', d + 1);
        startZ();
        for (std::size_t at = 0;;) {
            const std::size_t comma = names.find(", ", at);
            const std::string_view name = names.substr(at, comma == std::string_view::npos ? comma : comma - at);
            const Column c = input_.attributes.find(name);
            if (c == Attributes::kNone) return record + ": " + std::string(name) + " is no attribute";
            if (inZ(c)) return record + ": " + std::string(name) + " is named twice";
            addToZ(c);
            if (comma == std::string_view::npos) break;
            at = comma + 2;
        }
        for (const Column* x = input_.left.begin(d); x != input_.left.end(d); ++x)
            if (!inZ(*x))
                return record + ": the rows do not agree on its left side's " + std::string(input_.attributes[*x]);
        if (std::all_of(input_.right.begin(d), input_.right.end(d), [&](Column y) { return inZ(y); }))
            return record + ": the rows agree on its whole right side";
        if (closedZ_.count(names)) return std::nullopt;
        if (Error e = closed(record)) return e;
        closedZ_.insert(names);
        return std::nullopt;
    }

    // No component R has a closure of Z ∩ R that holds an attribute of R
    // outside Z.
    Error closed(const std::string& record) {
        if (!componentsOf_) componentsOf_ = holders(input_.components, input_.columns());
        if (!base_) base_ = closures_.of(std::vector<Column>());
        for (const Column c : *base_)
            if (!inZ(c)) return insideGives(record, componentsOf_->items[componentsOf_->start[c]], c);
        for (const Column z : z_) {
            for (const std::uint32_t* i = componentsOf_->begin(z); i != componentsOf_->end(z); ++i) {
                if (visited_[*i] == token_) continue;
                visited_[*i] = token_;
                const std::vector<Column>& w = meet(*i);
                if (w.size() == input_.components.length(*i)) continue;  // R lies in Z
                Column found = Attributes::kNone;
                closures_.given(w, *i, [&](Column c) {
                    if (found == Attributes::kNone && !inZ(c)) found = c;
                });
                if (found != Attributes::kNone) return insideGives(record, *i, found);
            }
        }
        return std::nullopt;
    }

    std::string insideGives(const std::string& record, std::size_t component, Column c) const {
        return record + ": a dependency inside " + label('R', component + 1) + " makes the rows agree on " +
               std::string(input_.attributes[c]);
    }

    const Input& input_;
    ClosureCache closures_;
    std::uint32_t token_ = 0;
    std::vector<std::uint32_t> inZ_;       // the line that last put a column into Z
    std::vector<std::uint32_t> visited_;  // the line that last looked at a component
    std::vector<Column> z_, w_, gained_;
    std::optional<Lists<std::uint32_t>> componentsOf_;  // per column: the components holding it
    std::optional<std::vector<Column>> base_;           // the closure of the empty set
    std::unordered_set<std::string_view> closedZ_;     // the texts of the Z found closed
};

std::string_view fixedPart(std::string_view line) { return line.substr(0, line.find("; ")); }

}  // namespace

Error checkPreservation(const Input& input, ReportLines& lines) {
    if (lines.atEnd()) return std::string("no preservation section");
    const std::string_view head = fixedPart(lines.peek());
    const bool every = head == "preservation: every dependency is preserved";
    if (!every && head != "preservation: not every dependency is preserved")
        return "not a preservation line: " + quoted(lines.peek());
    lines.next();
    PreservationSection section(input);
    bool anyLost = false;
    for (std::size_t d = 0; d < input.dependencyCount(); ++d, lines.next()) {
        if (lines.atEnd()) return "no preservation line for " + label('F', d + 1);
        bool lost = false;
        if (Error e = section.check(d, fixedPart(lines.peek()), lost)) return e;
        anyLost = anyLost || lost;
    }
    if (!lines.atEnd()) return "a line after the preservation section: " + quoted(lines.peek());
    if (every == anyLost)
        return every ? std::string("the preservation line says every dependency is preserved, but one is lost")
                     : std::string("the preservation line says one dependency is lost, but none is");
    return std::nullopt;
}

}  // namespace checker
