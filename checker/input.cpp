/*
 * Turns an input's bytes into lists of components and dependencies, each name resolved to a column
 * number. readInput cuts the bytes into lines and hands them in file order to InputReader, which
 * takes records as components until an empty line switches it to dependencies. Components must
 * come first, since they alone add names to Attributes and a dependency only looks its names up.
 * The names are views into one text buffer, which moves out together with them.
 */
#include "input.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace checker {

namespace {

std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>()(name); }

constexpr std::string_view kArrow = "->";

class InputReader {
public:
    // Every name is a view into text, which therefore must never move:
    // room for all the input's bytes is made at once, and a line only ever
    // adds fewer bytes than it holds.
    explicit InputReader(std::size_t bytes) { input_.text.reserve(bytes); }

    void line(std::string_view bytes) {
        const std::size_t from = input_.text.size();
        // A push_back past the capacity would reallocate and leave every earlier name dangling, so
        // this throws before a byte is added.
        if (input_.text.capacity() - from < bytes.size()) throw std::logic_error("input text would move");
        for (const char c : bytes)
            if (c != ' ' && c != '\t') input_.text.push_back(c);
        const std::string_view line(input_.text.data() + from, input_.text.size() - from);
        if (line.empty()) {
            decomposition_ = false;
            return;
        }
        // Runs at least once, and a ';' at the end leaves one more, empty record: "A;" gives "A"
        // and "".
        for (std::size_t at = 0;;) {
            const std::size_t cut = line.find(';', at);
            const std::string_view record = line.substr(at, cut == std::string_view::npos ? cut : cut - at);
            if (decomposition_) {
                component(record);
            } else {
                dependency(record);
            }
            if (cut == std::string_view::npos) break;
            at = cut + 1;
        }
    }

    Input take() { return std::move(input_); }

private:
    void component(std::string_view record) {
        splitNames(record, input_.componentNames, input_.components, true);
    }

    void dependency(std::string_view record) {
        // The search starts at the last place that leaves a byte after the arrow: in "A->B->" that
        // is 3, so the arrow at 1 is found and the right side is "B->". The size test keeps the
        // unsigned subtraction from wrapping on short records.
        const std::size_t arrow = record.size() > kArrow.size() ? record.rfind(kArrow, record.size() - kArrow.size() - 1)
                                                                 : std::string_view::npos;
        if (arrow == std::string_view::npos) {
            // Closing all four lists keeps one entry per record in each, so one index means the
            // same dependency everywhere.
            for (Lists<std::string_view>* names : {&input_.leftNames, &input_.rightNames}) names->close();
            for (Lists<Column>* columns : {&input_.left, &input_.right}) columns->close();
            return;
        }
        splitNames(record.substr(0, arrow), input_.leftNames, input_.left, false);
        splitNames(record.substr(arrow + kArrow.size()), input_.rightNames, input_.right, false);
    }

    // The names of a list at its commas, and the columns they name: new
    // ones in the decomposition, only those it named after it.
    void splitNames(std::string_view list, Lists<std::string_view>& names, Lists<Column>& columns, bool add) {
        // An index, not an iterator, because the push_backs below may reallocate items.
        const std::size_t first = columns.items.size();
        for (std::size_t at = 0;;) {
            const std::size_t comma = list.find(',', at);
            const std::string_view name = list.substr(at, comma == std::string_view::npos ? comma : comma - at);
            names.items.push_back(name);
            const Column column = add ? input_.attributes.add(name) : input_.attributes.find(name);
            if (column != Attributes::kNone) columns.items.push_back(column);
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        const auto begin = columns.items.begin() + static_cast<std::ptrdiff_t>(first);
        // Only this list's tail is sorted. A first component "B,A,B" pushes columns 0, 1, 0 and
        // keeps 0, 1, while names keeps all three as listed.
        std::sort(begin, columns.items.end());
        columns.items.erase(std::unique(begin, columns.items.end()), columns.items.end());
        names.close();
        columns.close();
    }

    Input input_;
    bool decomposition_ = true;
};

}  // namespace

Column Attributes::find(std::string_view name) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    // The mask stands in for a modulo because the slot count is a power of two. Probing ends
    // because add leaves at least half the slots free.
    for (std::size_t s = hashOf(name) & mask;; s = (s + 1) & mask) {
        if (slots_[s] == 0) return kNone;
        if (names_[slots_[s] - 1] == name) return slots_[s] - 1;
    }
}

Column Attributes::add(std::string_view name) {
    // Sixteen slots take eight names; with eight held, 2 * 9 > 16 doubles the table before the
    // probe, since growing later would make s stale.
    if (2 * (names_.size() + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(name) & mask;
    for (; slots_[s] != 0; s = (s + 1) & mask)
        if (names_[slots_[s] - 1] == name) return slots_[s] - 1;
    names_.push_back(name);
    // The size after the push is the column plus one, so column 0 is stored as 1 and stays
    // distinct from a free slot.
    slots_[s] = static_cast<Column>(names_.size());
    return slots_[s] - 1;
}

void Attributes::grow() {
    // Wipes the slots, as each home slot depends on the mask; names_ holds all that is needed to
    // refill them.
    slots_.assign(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t c = 0; c < names_.size(); ++c) {
        std::size_t s = hashOf(names_[c]) & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = static_cast<Column>(c + 1);
    }
}

std::optional<Input> readInput(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") return std::nullopt;
    std::size_t at = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    InputReader reader(bytes.size());
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    for (;;) {
        const std::size_t feed = bytes.find('\n', at);
        std::string_view line = bytes.substr(at, feed == std::string_view::npos ? feed : feed - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The empty piece after a final line feed comes here too, and changes no record as nothing
        // follows it.
        reader.line(line);
        // What follows the last line feed is a line only if it holds a byte.
        if (feed != std::string_view::npos || !line.empty() || lines.empty()) lines.emplace_back(at, line.size());
        if (feed == std::string_view::npos) break;
        at = feed + 1;
    }
    Input input = reader.take();
    input.bytes.assign(bytes.begin(), bytes.end());
    input.lines = std::move(lines);
    return input;
}

}  // namespace checker
