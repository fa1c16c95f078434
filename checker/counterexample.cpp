// A counterexample: rows read as a relation (a cell is "a" or "b<k>", and
// equal cells are equal values) that satisfies every dependency, has for
// every component a row holding "a" on all of its attributes, and lacks the
// row of "a" in every column; so the join of its projections on the
// components gains that row. A row R<i> must hold "a" on R<i>'s attributes.
// The report spells each cell in one way only (no leading zero), so a cell
// read as its number is compared as its text.
//
// Cost, for R rows of m columns: the table, R m cells of two bytes (four
// past 65,534 components), is about a third of the report's size; it is
// kept column by column, so that a column is read in one sweep. A component
// no row is named after is looked for among the rows holding "a" in its
// column that fewest rows hold "a" in. A dependency X -> Y is checked among
// the rows that share their value with another row in the column of X where
// fewest rows do (none, as for most dependencies of a tableau of distinct
// b's, and it holds at once), hashed by their cells in X; an empty X needs Y
// constant. At worst, every row sharing every value, that is R times the
// input.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "sections.h"

namespace checker {

namespace {

constexpr std::uint32_t kNone = ~std::uint32_t{0};

// Symbol: 0 for "a", k for "b<k>".
template <class Symbol>
class CounterexampleTable {
public:
    CounterexampleTable(const Input& input, std::size_t rows)
        : input_(input), stride_(rows), cells_(rows * input.columns()), listed_(input.componentCount(), kNone),
          blockRows_(std::max<std::size_t>(1, std::min({kBlock, rows, kBlockCells / input.columns()}))),
          block_(blockRows_ * input.columns()), countedBy_(input.componentCount() + 1, 0),
          count_(input.componentCount() + 1, 0) {}

    // "R<i>" and a tab before each cell.
    Error addRow(std::string_view line) {
        std::size_t at = 0;
        std::uint64_t component = 0;
        if (!take(line, at, "R") || !takeNumber(line, at, input_.componentCount(), component))
            return "not a row of the counterexample: " + quoted(line);
        const std::string where = "row " + label('R', component);
        if (rowComponent_.size() == stride_) return where + " is not a row of the counterexample";
        Symbol* cells = block_.data() + (rowComponent_.size() - flushed_) * input_.columns();
        std::size_t distinguished = 0;
        const auto most = static_cast<std::uint64_t>(input_.componentCount());
        const char* p = line.data() + at;
        const char* end = line.data() + line.size();
        for (Column c = 0; c < input_.columns(); ++c) {
            if (p == end || *p != '\t') return where + " has fewer cells than there are attributes";
            ++p;
            if (p != end && *p == 'a') {
                ++p;
                cells[c] = 0;
                ++distinguished;
            } else if (p + 1 < end && *p == 'b' && p[1] >= '1' && p[1] <= '9') {
                std::uint64_t k = 0;
                for (++p; p != end && *p >= '0' && *p <= '9' && k <= most; ++p)
                    k = k * 10 + static_cast<std::uint64_t>(*p - '0');
                if (k > most) return where + " has a cell b<k> for no component R<k>";
                cells[c] = static_cast<Symbol>(k);
            } else {
                return where + " has a cell that is neither a nor b<k>";
            }
            if (p != end && *p != '\t') return where + " has a cell that is neither a nor b<k>";
        }
        if (p != end) return where + " has more cells than there are attributes";
        if (listed_[component - 1] != kNone) return where + " is listed twice";
        listed_[component - 1] = static_cast<std::uint32_t>(rowComponent_.size());
        rowComponent_.push_back(static_cast<std::uint32_t>(component - 1));
        for (const Column* c = input_.components.begin(component - 1); c != input_.components.end(component - 1); ++c)
            if (cells[*c] != 0)
                return where + " lacks \"a\" in its own attribute " + std::string(input_.attributes[*c]);
        if (distinguished == input_.columns()) return where + " holds \"a\" in every column";
        if (rowComponent_.size() - flushed_ == blockRows_) flush();
        return std::nullopt;
    }

    Error check() {
        flush();
        rows_ = rowComponent_.size();
        count();
        if (Error e = covered()) return e;
        for (std::size_t d = 0; d < input_.dependencyCount(); ++d)
            if (Error e = holds(d)) return e;
        return std::nullopt;
    }

private:
    // Rows parsed row by row, kept column by column: a block of up to 64
    // rows and about a million cells at a time, so that each column takes
    // a run of cells at once.
    static constexpr std::size_t kBlock = 64;
    static constexpr std::size_t kBlockCells = std::size_t{1} << 20;

    void flush() {
        const std::size_t filled = rowComponent_.size() - flushed_;
        for (Column c = 0; c < input_.columns(); ++c)
            for (std::size_t b = 0; b < filled; ++b)
                cells_[c * stride_ + flushed_ + b] = block_[b * input_.columns() + c];
        flushed_ = rowComponent_.size();
    }

    Symbol cell(std::size_t row, Column c) const { return cells_[c * stride_ + row]; }
    const Symbol* column(Column c) const { return cells_.data() + c * stride_; }

    // How often each value stands in a column, into count_ where
    // countedBy_ holds this count's own number (so that no count clears
    // the last one).
    void countValues(Column c) {
        if (++counting_ == 0) {
            std::fill(countedBy_.begin(), countedBy_.end(), 0);
            counting_ = 1;
        }
        const Symbol* cells = column(c);
        for (std::size_t r = 0; r < rows_; ++r) {
            const Symbol v = cells[r];
            if (countedBy_[v] != counting_) {
                countedBy_[v] = counting_;
                count_[v] = 0;
            }
            ++count_[v];
        }
    }

    // Per column: how many rows hold "a", and how many share their value
    // with another row.
    void count() {
        distinguishedCount_.assign(input_.columns(), 0);
        sharingCount_.assign(input_.columns(), 0);
        for (Column c = 0; c < input_.columns(); ++c) {
            countValues(c);
            const Symbol* cells = column(c);
            distinguishedCount_[c] = countedBy_[0] == counting_ ? count_[0] : 0;
            for (std::size_t r = 0; r < rows_; ++r)
                if (count_[cells[r]] > 1) ++sharingCount_[c];
        }
    }

    // The rows of a column that hold "a" (sharing false) or share their
    // value with another row. A list is kept once made when it holds at
    // most a quarter of the rows; a longer one costs no more to make again
    // than the rows it lists cost to look at, and kept for every column it
    // would take more room than the table.
    const std::vector<std::uint32_t>& rowsOf(Column c, bool sharing) {
        std::unordered_map<Column, std::vector<std::uint32_t>>& kept = sharing ? sharingRows_ : distinguishedRows_;
        const auto found = kept.find(c);
        if (found != kept.end()) return found->second;
        const std::size_t count = sharing ? sharingCount_[c] : distinguishedCount_[c];
        std::vector<std::uint32_t>& list = 4 * count <= rows_ ? kept[c] : long_;
        list.clear();
        const Symbol* cells = column(c);
        if (sharing) {
            countValues(c);
            for (std::size_t r = 0; r < rows_; ++r)
                if (count_[cells[r]] > 1) list.push_back(static_cast<std::uint32_t>(r));
        } else {
            for (std::size_t r = 0; r < rows_; ++r)
                if (cells[r] == 0) list.push_back(static_cast<std::uint32_t>(r));
        }
        return list;
    }

    // Every component has a row holding "a" on all of its attributes.
    Error covered() {
        for (std::size_t i = 0; i < input_.componentCount(); ++i) {
            if (listed_[i] != kNone) continue;
            Column rarest = *input_.components.begin(i);
            for (const Column* c = input_.components.begin(i); c != input_.components.end(i); ++c)
                if (distinguishedCount_[*c] < distinguishedCount_[rarest]) rarest = *c;
            const std::vector<std::uint32_t>& candidates = rowsOf(rarest, false);
            const bool found = std::any_of(candidates.begin(), candidates.end(), [&](std::uint32_t r) {
                return std::all_of(input_.components.begin(i), input_.components.end(i),
                                   [&](Column c) { return cell(r, c) == 0; });
            });
            if (!found) return "component " + label('R', i + 1) + " is covered by no row of the counterexample";
        }
        return std::nullopt;
    }

    Error holds(std::size_t d) {
        const Column* xBegin = input_.left.begin(d);
        const Column* xEnd = input_.left.end(d);
        if (xBegin == xEnd) {
            // Every two rows agree on an empty left side.
            for (const Column* y = input_.right.begin(d); y != input_.right.end(d); ++y)
                for (std::size_t r = 1; r < rows_; ++r)
                    if (cell(r, *y) != cell(0, *y)) return broken(d, 0, r, *y);
            return std::nullopt;
        }
        Column best = *xBegin;
        for (const Column* x = xBegin; x != xEnd; ++x)
            if (sharingCount_[*x] < sharingCount_[best]) best = *x;
        if (sharingCount_[best] == 0) return std::nullopt;
        // Rows agreeing on X share their value in best: one table of those
        // rows by their cells in X serves them all.
        const std::vector<std::uint32_t>& rows = rowsOf(best, true);
        std::size_t size = 4;
        while (size < 2 * rows.size()) size *= 2;
        slots_.assign(size, kNone);
        const std::size_t mask = size - 1;
        for (const std::uint32_t r : rows) {
            std::uint64_t h = 0x9E3779B97F4A7C15ULL;
            for (const Column* x = xBegin; x != xEnd; ++x) h = (h ^ cell(r, *x)) * 0x100000001B3ULL;
            for (std::size_t s = static_cast<std::size_t>(h ^ (h >> 31)) & mask;; s = (s + 1) & mask) {
                if (slots_[s] == kNone) {
                    slots_[s] = r;
                    break;
                }
                const std::uint32_t other = slots_[s];
                if (!std::all_of(xBegin, xEnd, [&](Column x) { return cell(other, x) == cell(r, x); })) continue;
                for (const Column* y = input_.right.begin(d); y != input_.right.end(d); ++y)
                    if (cell(other, *y) != cell(r, *y)) return broken(d, other, r, *y);
                break;
            }
        }
        return std::nullopt;
    }

    std::string broken(std::size_t d, std::size_t first, std::size_t second, Column y) const {
        return label('F', d + 1) + " does not hold: " + label('R', rowComponent_[first] + 1) + " and " +
               label('R', rowComponent_[second] + 1) + " agree on its left side but not on " +
               std::string(input_.attributes[y]);
    }

    const Input& input_;
    std::size_t stride_;          // room for so many rows in each column
    std::size_t rows_ = 0;        // how many there are, once all are read
    std::vector<Symbol> cells_;   // column by column
    std::vector<std::uint32_t> rowComponent_;  // per row
    std::vector<std::uint32_t> listed_;        // per component: its row, or kNone
    std::size_t blockRows_;
    std::vector<Symbol> block_;   // rows not yet flushed, row by row
    std::size_t flushed_ = 0;
    std::vector<std::uint32_t> distinguishedCount_, sharingCount_;  // per column
    std::unordered_map<Column, std::vector<std::uint32_t>> distinguishedRows_, sharingRows_;
    std::vector<std::uint32_t> long_;  // the last list too long to keep
    std::uint32_t counting_ = 0;
    std::vector<std::uint32_t> countedBy_, count_;  // per value: the call that counted it, how often
    std::vector<std::uint32_t> slots_;
};

template <class Symbol>
Error checkRows(const Input& input, ReportLines& lines, std::size_t rows) {
    CounterexampleTable<Symbol> table(input, rows);
    for (; !lines.atEnd() && !startsWith(lines.peek(), "preservation: "); lines.next())
        if (Error e = table.addRow(lines.peek())) return e;
    return table.check();
}

}  // namespace

Error checkCounterexample(const Input& input, ReportLines& lines) {
    std::size_t at = 0;
    if (!take(lines.peek(), at, "counterexample:") || !fixedPartEnds(lines.peek(), at))
        return "not a counterexample line: " + quoted(lines.peek());
    lines.next();
    at = 0;
    const std::vector<std::string_view>& names = input.attributes.names();
    if (!takeJoined(lines.peek(), at, names.data(), names.data() + names.size(), "\t") || at != lines.peek().size())
        return "the counterexample's header is not the attributes: " + quoted(lines.peek());
    lines.next();
    // Room for the rows: no more than the lines before the preservation
    // section, nor than their bytes hold rows of "R1" and a tab and a
    // letter per cell.
    const auto [count, bytes] = lines.measureUntil("preservation: ");
    const std::size_t rows = std::min(count, bytes / (2 * input.columns() + 3));
    if (input.componentCount() < 0xFFFF) return checkRows<std::uint16_t>(input, lines, rows);
    return checkRows<std::uint32_t>(input, lines, rows);
}

}  // namespace checker
