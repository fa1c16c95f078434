#include "analysis/input_notes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "readers/block_syntax.h"
#include "text/toolkit.h"

namespace {

constexpr std::string_view kArrow = "->";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Characters of textbook notation that the format reads as bytes of a name.
constexpr std::string_view kNotation = "(){}[]=:";
// A name longer than this is not tried as attribute names written together:
// the textbook's slips are a few letters, and the search costs its length
// times the longest attribute's.
constexpr std::size_t kLongestJoined = 256;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    std::size_t from = 0;
    std::size_t to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.substr(from, to - from);
}

void stripInto(std::string& out, std::string_view raw) {
    out.clear();
    appendWithoutBlanks(out, raw);
}

// The high bit of each byte of word that is a blank or a tab. Exact per
// byte (no borrow crosses from one byte to the next).
std::uint64_t blankBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    auto zero = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    return zero(word ^ 0x2020202020202020ull) | zero(word ^ 0x0909090909090909ull);
}

// Where the first byte from `from` on stands that is (or, with blank false,
// is not) a blank or a tab; a word at a time, as a line may hold millions.
std::size_t skip(std::string_view text, std::size_t from, bool blank) {
    constexpr std::uint64_t kAll = 0x8080808080808080ull;
    const std::uint64_t stop = blank ? kAll : 0;  // what a word of only skipped bytes gives
    for (; from + 8 <= text.size(); from += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + from, 8);
        if (blankBytes(word) != stop) break;
    }
    while (from < text.size() && isBlank(text[from]) == blank) ++from;
    return from;
}

// Where the bytes of a line without its blanks and tabs stand in the line
// as written: one entry per run of kept bytes, so a line of millions of
// blanks costs a few entries.
class RawMap {
public:
    // runs: room for the map, whatever it held before.
    RawMap(std::string_view raw, std::vector<KeptRun>& runs) : raw_(raw), runs_(runs) {
        runs_.clear();
        std::size_t kept = 0;
        for (std::size_t at = skip(raw, 0, true); at < raw.size();) {
            const std::size_t end = skip(raw, at, false);
            runs_.push_back(KeptRun{kept, at});
            kept += end - at;
            at = skip(raw, end, true);
        }
    }

    // The raw text from the stripped byte from to the one before to, blanks
    // inside kept; from < to.
    std::string_view text(std::size_t from, std::size_t to) const {
        const std::size_t begin = rawOf(from);
        const std::size_t end = rawOf(to - 1) + 1;
        return raw_.substr(begin, end - begin);
    }

private:
    std::size_t rawOf(std::size_t k) const {
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), k,
                                            [](std::size_t n, const KeptRun& run) { return n < run.kept; });
        const KeptRun& run = *(after - 1);
        return run.at + (k - run.kept);
    }

    std::string_view raw_;
    std::vector<KeptRun>& runs_;
};

// A stripped line's part as offsets into it.
std::size_t offsetIn(std::string_view whole, std::string_view part) {
    return static_cast<std::size_t>(part.data() - whole.data());
}

class Note {
public:
    explicit Note(std::uint32_t line) { note_.line = line; }

    Note& words(std::string_view text) { return add(false, text); }
    Note& input(std::string_view bytes) { return add(true, bytes); }
    Note& quote(std::string_view bytes) { return words("\"").input(bytes).words("\""); }
    template <class Number>
    Note& number(Number n) { return words(std::to_string(n)); }

    InputNote take() { return std::move(note_); }

private:
    Note& add(bool input, std::string_view text) {
        if (text.empty()) return *this;
        if (note_.parts.empty() || note_.parts.back().input != input) note_.parts.push_back(NotePart{input, {}});
        note_.parts.back().text += text;
        return *this;
    }
    InputNote note_;
};

// The raw text of a stripped line's parts, quoted as notes need them. A
// line with no blank or tab inside it holds each part as it is.
class LineQuotes {
public:
    // runs: room for the map of a line that is not plain.
    LineQuotes(std::string_view raw, std::string_view stripped, bool plain, std::vector<KeptRun>& runs)
        : stripped_(stripped) {
        if (!plain) map_.emplace(raw, runs);
    }
    std::string_view of(std::string_view part) {
        if (part.empty() || !map_) return part;
        const std::size_t from = offsetIn(stripped_, part);
        return map_->text(from, from + part.size());
    }

private:
    std::string_view stripped_;
    std::optional<RawMap> map_;
};

// The notes on the names of one list (a component, a side): blanks inside a
// name, notation, empty names.
void noteNames(std::vector<InputNote>& notes, std::uint32_t line, LineQuotes& quotes, std::string_view list) {
    bool empty = false;
    forEachName(list, [&](std::string_view name) {
        if (name.empty()) {
            empty = true;
            return;
        }
        const std::string_view raw = quotes.of(name);
        if (raw.size() != name.size())
            notes.push_back(Note(line)
                                .quote(raw)
                                .words(" is read as one name, \"")
                                .input(name)
                                .words("\": blanks and tabs are no part of a name, and a name ends only at a comma")
                                .take());
        const std::size_t notation = name.find_first_of(kNotation);
        if (notation != std::string_view::npos)
            notes.push_back(Note(line)
                                .quote(raw)
                                .words(" holds \"")
                                .words(name.substr(notation, 1))
                                .words("\", read as part of a name: notation such as R1(A,B) or {A,B} is not read,"
                                       " only names and commas")
                                .take());
    });
    if (empty)
        notes.push_back(Note(line)
                            .quote(quotes.of(list))
                            .words(" holds an empty name: nothing stands before, between or after its commas")
                            .take());
}

// The likely arrow of a dependency piece in which none was read, or empty.
std::string_view likelyArrow(std::string_view raw) {
    for (const std::string_view arrow :
         {std::string_view("\xE2\x80\x94>"), std::string_view("\xE2\x80\x93>"), std::string_view("\xE2\x86\x92"),
          std::string_view("=>"), std::string_view("=")})
        if (raw.find(arrow) != std::string_view::npos) return arrow;
    return {};
}

// Attribute names sorted with letter case folded, then as bytes: one
// search finds a name exactly and the names that differ from it in case.
class AttributeSearch {
public:
    explicit AttributeSearch(const std::vector<std::string>& attributes) : attributes_(attributes) {
        order_.resize(attributes.size());
        for (std::size_t c = 0; c < order_.size(); ++c) order_[c] = static_cast<std::uint32_t>(c);
        std::sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int folded = compareFolded(attributes_[a], attributes_[b]);
            return folded != 0 ? folded < 0 : attributes_[a] < attributes_[b];
        });
        for (const std::string& name : attributes) longest_ = std::max(longest_, name.size());
    }

    bool has(std::string_view name) const {
        for (auto [at, end] = sameFolded(name); at != end; ++at)
            if (attributes_[*at] == name) return true;
        return false;
    }

    // An attribute that is name but for letter case, or null.
    const std::string* caseVariant(std::string_view name) const {
        for (auto [at, end] = sameFolded(name); at != end; ++at)
            if (attributes_[*at] != name) return &attributes_[*at];
        return nullptr;
    }

    // The fewest attributes, two or more, that written together are name;
    // none when there are none.
    std::vector<std::string_view> joined(std::string_view name) const {
        const std::size_t n = name.size();
        if (n < 2 || n > kLongestJoined) return {};
        constexpr std::size_t kNone = ~std::size_t{0};
        std::vector<std::size_t> parts(n + 1, kNone), from(n + 1, 0);
        parts[0] = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (parts[i] == kNone) continue;
            for (std::size_t length = 1; length <= longest_ && i + length <= n; ++length) {
                // The whole name as one part is the name itself, no attribute.
                if (length == n) continue;
                if (parts[i] + 1 < parts[i + length] && has(name.substr(i, length))) {
                    parts[i + length] = parts[i] + 1;
                    from[i + length] = i;
                }
            }
        }
        if (parts[n] == kNone) return {};
        std::vector<std::string_view> names;
        for (std::size_t end = n; end > 0; end = from[end]) names.push_back(name.substr(from[end], end - from[end]));
        std::reverse(names.begin(), names.end());
        return names;
    }

private:
    static unsigned char folded(char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
    }
    static int compareFolded(std::string_view a, std::string_view b) {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]) ? -1 : 1;
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator> sameFolded(
        std::string_view name) const {
        const auto begin = std::lower_bound(order_.begin(), order_.end(), name, [&](std::uint32_t c, std::string_view n) {
            return compareFolded(attributes_[c], n) < 0;
        });
        auto end = begin;
        while (end != order_.end() && compareFolded(attributes_[*end], name) == 0) ++end;
        return {begin, end};
    }

    const std::vector<std::string>& attributes_;
    std::vector<std::uint32_t> order_;
    std::size_t longest_ = 0;
};

// The raw text of the records of lines that InputLines kept as written, a
// line at a time: the notes ask for one line's records one after another.
class RecordQuotes {
public:
    explicit RecordQuotes(const KeptLines& kept) : kept_(kept) {}

    bool kept(std::uint32_t line) const {
        std::string_view raw;
        return kept_.find(line, raw);
    }

    // Piece number piece of a kept line: its stripped text, and quotes of
    // its parts.
    std::string_view piece(std::uint32_t line, std::size_t piece, LineQuotes*& quotes) {
        if (line != line_) {
            line_ = line;
            std::string_view raw;
            kept_.find(line, raw);
            stripInto(stripped_, raw);
            quotes_ = std::make_unique<LineQuotes>(raw, stripped_, false, runs_);
            pieces_.clear();
            forEachPiece(std::string_view(stripped_), [&](std::string_view p) { pieces_.push_back(p); });
        }
        quotes = quotes_.get();
        return pieces_[piece];
    }

private:
    const KeptLines& kept_;
    std::uint32_t line_ = 0;
    std::string stripped_;
    std::vector<KeptRun> runs_;
    std::unique_ptr<LineQuotes> quotes_;
    std::vector<std::string_view> pieces_;
};

// Which of a line's records record is: records of one line are numbered
// one after another.
std::size_t pieceOf(const std::vector<std::uint32_t>& lines, std::size_t record) {
    const auto first = std::lower_bound(lines.begin(), lines.end(), lines[record]);
    return record - static_cast<std::size_t>(first - lines.begin());
}

void noteTwins(std::vector<InputNote>& notes, const Design& design, const Problem& problem,
               const std::vector<std::uint32_t>& lines, RecordQuotes& kept) {
    // The problem makes one row of the components that hold the same
    // attributes, and names its first: every other is listed twice.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> twins;  // a later component, the first of its kind
    for (std::size_t k = 0; k < problem.rowOfComponent.size(); ++k) {
        const Index first = problem.component[static_cast<std::size_t>(problem.rowOfComponent[k])];
        if (static_cast<std::size_t>(first) != k)
            twins.emplace_back(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(first));
    }
    for (const auto& [later, first] : twins) {
        const std::uint32_t line = lines[later];
        // An empty record (";;") is the note of its ';'.
        const NameArray& names = design.components[later];
        if (names.size() == 1 && names[0].empty()) continue;
        Note note(line);
        if (kept.kept(line)) {
            LineQuotes* quotes = nullptr;
            const std::string_view piece = kept.piece(line, pieceOf(lines, later), quotes);
            note.quote(quotes->of(piece));
        } else {
            std::string text;
            bool firstName = true;
            for (const std::string_view name : names) {
                if (!firstName) text += kNameSeparator;
                text += name;
                firstName = false;
            }
            note.quote(text);
        }
        notes.push_back(note.words(", R")
                            .number(later + 1)
                            .words(", lists the same attributes as R")
                            .number(first + 1)
                            .words(" on L")
                            .number(lines[first])
                            .words(": the component is listed twice")
                            .take());
    }
}

void noteUnknownNames(std::vector<InputNote>& notes, const Design& design, const std::vector<std::uint32_t>& lines,
                      RecordQuotes& kept) {
    const DesignNumbers& numbers = design.numbers;
    const NameNumbering& names = numbers.dependencyNames;
    if (names.size() == 0) return;
    // Which of the dependencies' few distinct names are attributes: one
    // pass over the attributes, as the problem finds their columns.
    std::vector<char> known(names.size(), 0);
    for (const std::string& attribute : numbers.attributes) {
        const std::int64_t k = names.find(attribute);
        if (k >= 0) known[static_cast<std::size_t>(k)] = 1;
    }
    bool any = false;
    for (std::size_t k = 0; k < names.size(); ++k) any = any || (!known[k] && !names.names()[k].empty());
    if (!any) return;

    const AttributeSearch search(numbers.attributes);
    std::unordered_map<std::int32_t, std::vector<NotePart>> hints;
    auto hintOf = [&](std::int32_t k) -> const std::vector<NotePart>& {
        auto [at, made] = hints.try_emplace(k);
        if (!made) return at->second;
        const std::string_view name = names.names()[static_cast<std::size_t>(k)];
        Note hint(0);
        if (const std::string* variant = search.caseVariant(name)) {
            hint.words("; did you mean ").input(*variant).words("? Letter case counts in a name");
        } else if (const std::vector<std::string_view> parts = search.joined(name); !parts.empty()) {
            hint.words("; it is ");
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (p > 0) hint.words(p + 1 == parts.size() ? " and " : ", ");
                hint.input(parts[p]);
            }
            hint.words(" written together: did you mean ");
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (p > 0) hint.words(",");
                hint.input(parts[p]);
            }
            hint.words("?");
        }
        at->second = hint.take().parts;
        return at->second;
    };

    std::size_t leftAt = 0;
    std::size_t rightAt = 0;
    std::vector<std::int32_t> noted;  // this record's names noted so far
    for (std::size_t d = 0; d < numbers.dependencies(); ++d) {
        noted.clear();
        const std::uint32_t line = lines[d];
        auto side = [&](const std::vector<std::int32_t>& sideNames, std::size_t from, std::size_t size, bool left) {
            for (std::size_t j = 0; j < size; ++j) {
                const std::int32_t k = sideNames[from + j];
                const std::string_view name = names.names()[static_cast<std::size_t>(k)];
                if (known[static_cast<std::size_t>(k)] || name.empty()) continue;
                if (std::find(noted.begin(), noted.end(), k) != noted.end()) continue;
                noted.push_back(k);
                Note note(line);
                if (kept.kept(line)) {
                    LineQuotes* quotes = nullptr;
                    const DependencySides sides = sidesOf(kept.piece(line, pieceOf(lines, d), quotes));
                    std::size_t at = 0;
                    std::string_view found;
                    forEachName(left ? sides.left : sides.right, [&](std::string_view n) {
                        if (at++ == j) found = n;
                    });
                    note.quote(quotes->of(found));
                } else {
                    note.quote(name);
                }
                note.words(" in F").number(d + 1).words(
                    " names no attribute: no component lists it, so the dependency reads without it");
                InputNote made = note.take();
                for (const NotePart& part : hintOf(k)) made.parts.push_back(part);
                notes.push_back(std::move(made));
            }
        };
        side(numbers.leftNames, leftAt, numbers.leftSizes[d], true);
        side(numbers.rightNames, rightAt, numbers.rightSizes[d], false);
        leftAt += numbers.leftSizes[d];
        rightAt += numbers.rightSizes[d];
    }
}

}  // namespace

bool KeptLines::find(std::uint32_t line, std::string_view& raw) const {
    const auto at = std::lower_bound(starts.begin(), starts.end(), line,
                                     [](const auto& start, std::uint32_t l) { return start.first < l; });
    if (at == starts.end() || at->first != line) return false;
    const std::size_t end = at + 1 == starts.end() ? text.size() : (at + 1)->second;
    raw = std::string_view(text).substr(at->second, end - at->second);
    return true;
}

void InputLines::line(std::string_view raw) {
    ++lines_;
    if (lines_ == 1 && raw.substr(0, kByteOrderMark.size()) == kByteOrderMark) raw.remove_prefix(kByteOrderMark.size());
    lastEmpty_ = raw.empty();
    stripInto(stripped_, raw);
    const std::string_view stripped(stripped_);
    if (stripped.empty()) {
        if (inComponents_) {
            inComponents_ = false;
            separator_ = lines_;
        }
        return;
    }
    // The line less its leading and trailing blanks is the stripped line
    // when it holds none inside.
    const bool plain = trimmed(raw).size() == stripped.size();
    if (!plain) {
        kept_.starts.emplace_back(lines_, kept_.text.size());
        kept_.text += raw;
    }
    if (inComponents_) componentLine(raw, stripped, plain);
    else dependencyLine(raw, stripped, plain);
}

void InputLines::end() {
    // The line after a final line feed is the reader's, not the file's;
    // an empty input still has its one line.
    if (lines_ > 1 && lastEmpty_) {
        if (separator_ == lines_) separator_ = 0;
        --lines_;
    }
    if (lines_ == 0) lines_ = 1;
}

void InputLines::recordsNote(std::string_view raw, std::string_view stripped) {
    if (stripped.find(kRecordSeparator) == std::string_view::npos) return;
    std::size_t records = 0;
    std::size_t empty = 0;
    forEachPiece(stripped, [&](std::string_view piece) {
        ++records;
        if (piece.empty()) ++empty;
    });
    Note note(lines_);
    note.quote(trimmed(raw)).words(" holds \";\", which splits the line into ").number(records).words(" records");
    if (empty > 0) note.words(" (").number(empty).words(" of them empty)");
    notes_.push_back(note.take());
}

void InputLines::componentLine(std::string_view raw, std::string_view stripped, bool plain) {
    recordsNote(raw, stripped);
    LineQuotes quotes(raw, stripped, plain, runs_);
    forEachPiece(stripped, [&](std::string_view piece) {
        componentLines_.push_back(lines_);
        if (piece.empty()) return;
        if (piece.find(kArrow) != std::string_view::npos)
            notes_.push_back(Note(lines_)
                                 .quote(quotes.of(piece))
                                 .words(" holds \"->\" but is read as a component, one of its names holding the"
                                        " arrow: the empty line before the dependencies is likely missing")
                                 .take());
        noteNames(notes_, lines_, quotes, piece);
    });
}

void InputLines::dependencyLine(std::string_view raw, std::string_view stripped, bool plain) {
    recordsNote(raw, stripped);
    LineQuotes quotes(raw, stripped, plain, runs_);
    forEachPiece(stripped, [&](std::string_view piece) {
        dependencyLines_.push_back(lines_);
        if (piece.empty()) return;
        const DependencySides sides = sidesOf(piece);
        if (!sides.arrow) {
            const std::string_view rawPiece = quotes.of(piece);
            Note note(lines_);
            note.quote(rawPiece);
            if (piece.find(kArrow) != std::string_view::npos) {
                note.words(" has nothing after its \"->\"");
            } else {
                note.words(" holds no \"->\"");
            }
            note.words(", so it is read as a dependency without names, which changes nothing");
            if (const std::string_view arrow = likelyArrow(rawPiece); !arrow.empty())
                note.words("; its \"").input(arrow).words("\" is likely meant as \"->\"");
            notes_.push_back(note.take());
            return;
        }
        if (!sides.left.empty() && sides.left.back() == '-')
            notes_.push_back(Note(lines_)
                                 .quote(quotes.of(piece))
                                 .words(" reads as ")
                                 .input(sides.left)
                                 .words(" -> ")
                                 .input(sides.right)
                                 .words(": the arrow is the last \"->\", so the left side ends in \"-\"")
                                 .take());
        if (sides.left.empty()) {
            notes_.push_back(Note(lines_)
                                 .quote(quotes.of(piece))
                                 .words(" has nothing before its \"->\": the left side is one empty name")
                                 .take());
        } else {
            noteNames(notes_, lines_, quotes, sides.left);
        }
        noteNames(notes_, lines_, quotes, sides.right);
        // Whether every name on the right stands on the left too.
        names_.clear();
        forEachName(sides.left, [&](std::string_view name) { names_.push_back(name); });
        std::sort(names_.begin(), names_.end());
        bool within = true;
        forEachName(sides.right, [&](std::string_view name) {
            within = within && std::binary_search(names_.begin(), names_.end(), name);
        });
        if (within)
            notes_.push_back(Note(lines_)
                                 .quote(quotes.of(piece))
                                 .words(" changes nothing: every name on its right stands on its left too")
                                 .take());
    });
}

void InputLines::noteUnlistedNames(const Design& design) {
    RecordQuotes kept(kept_);
    noteUnknownNames(notes_, design, dependencyLines_, kept);
}

std::vector<InputNote> inputNotes(const Design& design, const Problem& problem, InputLines&& lines) {
    std::vector<InputNote> notes = std::move(lines.notes_);
    if (design.components.empty())
        notes.push_back(Note(1).words("no component: no line before the first empty line lists one").take());
    if (design.dependencies.empty()) {
        if (lines.separator_ != 0)
            notes.push_back(Note(lines.separator_)
                                .words("no dependency: no line after this empty one lists one")
                                .take());
        else
            notes.push_back(Note(lines.lines_)
                                .words("no dependency: the input ends before the empty line that the dependencies"
                                       " follow")
                                .take());
    }
    RecordQuotes kept(lines.kept_);
    noteTwins(notes, design, problem, lines.componentLines_, kept);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const InputNote& a, const InputNote& b) { return a.line < b.line; });
    return notes;
}

std::string noteText(const InputNote& note) {
    std::string text;
    for (const NotePart& part : note.parts) text += part.text;
    return text;
}
