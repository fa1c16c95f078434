/*
 * Walks a report held as a view, one line at a time, and matches the fixed text a line starts
 * with. ReportLines keeps the current line already cut, so peek costs nothing and next moves on by
 * cutting again. The take functions share a cursor that moves only on success, so a caller can try
 * another reading from the same place. The report's bytes must outlive the reader and its lines.
 */
#include "report.h"

namespace checker {

ReportLines::ReportLines(std::string_view report) : report_(report) {
    // Settled before the first cut, which depends on it to drop the carriage return.
    windows_ = report.size() >= 2 && report.substr(report.size() - 2) == "\r\n";
    cut();
}

void ReportLines::next() {
    at_ = ends_;
    cut();
}

void ReportLines::cut() {
    const std::size_t feed = report_.find('\n', at_);
    ends_ = feed == std::string_view::npos ? report_.size() : feed + 1;
    line_ = report_.substr(at_, (feed == std::string_view::npos ? report_.size() : feed) - at_);
    // A report in this mode ends in a line feed, so none is found only at the end, where the empty
    // line is no fault.
    if (windows_ && feed != std::string_view::npos) {
        if (!line_.empty() && line_.back() == '\r') {
            line_.remove_suffix(1);
        } else if (!fault_) {
            fault_ = "a line ends in a bare line feed where the report's lines end in a carriage return and a line feed: " +
                     quoted(line_);
        }
    }
}

std::pair<std::size_t, std::size_t> ReportLines::measureUntil(std::string_view prefix) const {
    std::size_t lines = 0;
    std::size_t at = at_;
    while (at < report_.size() && report_.substr(at, prefix.size()) != prefix) {
        const std::size_t feed = report_.find('\n', at);
        at = feed == std::string_view::npos ? report_.size() : feed + 1;
        ++lines;
    }
    // The bytes include line ends: from the start of "ab\ncd\nX", prefix "X" gives 2 lines and 6
    // bytes.
    return {lines, at - at_};
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool take(std::string_view text, std::size_t& at, std::string_view expected) {
    if (text.substr(at, expected.size()) != expected) return false;
    at += expected.size();
    return true;
}

bool takeNumber(std::string_view text, std::size_t& at, std::uint64_t most, std::uint64_t& number) {
    std::size_t p = at;
    if (p == text.size() || text[p] < '1' || text[p] > '9') return false;
    number = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        number = number * 10 + static_cast<std::uint64_t>(text[p] - '0');
        // Tested after each digit: with most 12, "123" fails at its third, at unmoved but number
        // already overwritten.
        if (number > most) return false;
    }
    at = p;
    return true;
}

bool fixedPartEnds(std::string_view text, std::size_t at) {
    return at == text.size() || text[at] == ' ' || text[at] == ':' || text[at] == ';';
}

bool takeJoined(std::string_view text, std::size_t& at, const std::string_view* begin, const std::string_view* end,
                std::string_view separator) {
    std::size_t p = at;
    for (const std::string_view* name = begin; name != end; ++name)
        if ((name != begin && !take(text, p, separator)) || !take(text, p, *name)) return false;
    at = p;
    return true;
}

std::string quoted(std::string_view line) {
    constexpr std::size_t kShown = 120;
    if (line.size() <= kShown) return "'" + std::string(line) + "'";
    return "'" + std::string(line.substr(0, kShown)) + "...'";
}

std::string label(char letter, std::uint64_t number) { return letter + std::to_string(number); }

}  // namespace checker
