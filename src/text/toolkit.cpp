#include "text/toolkit.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// One left-to-right pass over non-overlapping occurrences; pattern non-empty.
std::string replaceEachOnce(const std::string& text, const std::string& pattern,
                            const std::string& replacement) {
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(pattern, from);
        if (at == std::string::npos) break;
        out.append(text, from, at - from);
        out += replacement;
        from = at + pattern.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

// The rescan rule kept in linear time: the text still to be examined is the
// replacement text put in place (held reversed on a stack) followed by the
// unread rest of the input. Characters left of the current position are final
// and go to out.
std::string replaceRescanning(const std::string& text, const std::string& pattern,
                              const std::string& replacement) {
    std::string out;
    out.reserve(text.size());
    std::string pending;  // reversed: back() is the next character
    std::size_t next = 0;  // first unread character of text
    const std::size_t m = pattern.size();

    auto remaining = [&] { return pending.size() + (text.size() - next); };
    auto at = [&](std::size_t i) {  // i-th character still to be examined
        return i < pending.size() ? pending[pending.size() - 1 - i]
                                  : text[next + (i - pending.size())];
    };
    auto beginsWithPattern = [&] {
        if (remaining() < m) return false;
        if (pending.empty()) return text.compare(next, m, pattern) == 0;
        for (std::size_t i = 0; i < m; ++i)
            if (at(i) != pattern[i]) return false;
        return true;
    };
    auto drop = [&](std::size_t n) {
        const std::size_t fromPending = std::min(n, pending.size());
        pending.resize(pending.size() - fromPending);
        next += n - fromPending;
    };

    while (remaining() > 0) {
        if (beginsWithPattern()) {
            drop(m);
            pending.append(replacement.rbegin(), replacement.rend());
        } else if (pending.empty()) {
            // Fast path: copy up to the next possible start of the pattern.
            const void* hit = std::memchr(text.data() + next + 1, pattern[0],
                                          text.size() - next - 1);
            const std::size_t stop =
                hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
                    : text.size();
            out.append(text, next, stop - next);
            next = stop;
        } else {
            out += pending.back();
            pending.pop_back();
        }
    }
    return out;
}

}  // namespace

bool isContain(std::string text, std::string pattern) {
    if (text.empty()) return false;
    return text.find(pattern) != std::string::npos;
}

std::string replaceAll(std::string text, std::string pattern, std::string replacement) {
    if (pattern.empty() || text.empty()) return text;
    if (replacement.find(pattern) != std::string::npos)
        return replaceEachOnce(text, pattern, replacement);
    return replaceRescanning(text, pattern, replacement);
}

std::string replaceFirst(std::string text, std::string pattern, std::string replacement) {
    if (!isContain(text, pattern)) return text;
    const std::size_t at = text.find(pattern);
    return text.replace(at, pattern.size(), replacement);
}

std::string replaceES(std::string line) {
    // The same as replaceAll with " " and then with the tab, both with the
    // empty replacement, done in one pass: every line of the input goes
    // through here, and lines may hold millions of blanks.
    // Branch-free, since blanks and tabs may alternate at random.
    char* const begin = line.data();
    char* kept = begin;
    for (const char ch : line) {
        *kept = ch;
        kept += static_cast<std::ptrdiff_t>(ch != ' ') & static_cast<std::ptrdiff_t>(ch != '\t');
    }
    line.resize(static_cast<std::size_t>(kept - begin));
    return line;
}

namespace {

// Whether any of the 8 bytes of word is a blank or a tab (the classic test
// for a zero byte, on the word xor each of the two).
bool hasBlank(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t blanks = word ^ (kOnes * ' ');
    const std::uint64_t tabs = word ^ (kOnes * '\t');
    return (((blanks - kOnes) & ~blanks) | ((tabs - kOnes) & ~tabs)) & kHighs;
}

}  // namespace

void appendWithoutBlanks(std::string& line, std::string_view piece) {
    // Most lines hold no blank at all: a word of eight bytes at a time is
    // looked at until one does, and everything before it is copied at once.
    const char* const begin = piece.data();
    const std::size_t size = piece.size();
    std::size_t clean = 0;
    for (; clean + 8 <= size; clean += 8) {
        std::uint64_t word;
        std::memcpy(&word, begin + clean, 8);
        if (hasBlank(word)) break;
    }
    if (clean + 8 > size)
        while (clean < size && begin[clean] != ' ' && begin[clean] != '\t') ++clean;
    line.append(begin, clean);
    if (clean == size) return;
    // The rest, branch-free, since blanks and tabs may alternate at random.
    const std::size_t from = line.size();
    line.append(begin + clean, size - clean);
    char* const out = line.data() + from;
    char* kept = out;
    for (const char ch : piece.substr(clean)) {
        *kept = ch;
        kept += static_cast<std::ptrdiff_t>(ch != ' ') & static_cast<std::ptrdiff_t>(ch != '\t');
    }
    line.resize(from + static_cast<std::size_t>(kept - out));
}

std::int32_t countElements(std::string text) {
    const auto commas = std::count(text.begin(), text.end(), ',');
    // A text of more than 2^31 - 1 commas cannot be counted in 32 bits; such a
    // text is beyond what the records can hold, so the count saturates.
    return static_cast<std::int32_t>(
        std::min<std::ptrdiff_t>(commas, std::numeric_limits<std::int32_t>::max()));
}

NameArray fillTomb(std::string text, std::int32_t count) {
    const std::size_t wanted = static_cast<std::size_t>(count > 0 ? count : 0);
    std::vector<std::string_view> names;
    names.reserve(std::min(wanted, text.size() + 1));
    std::size_t s = 0;
    for (std::size_t j = 0; j < text.size() && names.size() < wanted; ++j) {
        if (text[j] != ',') continue;
        names.emplace_back(text.data() + s, j - s);
        s = j + 1;
    }
    names.resize(wanted);  // entries without a name stay empty
    return NameArray(names);
}
