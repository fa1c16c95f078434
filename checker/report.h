// Reading lossless-explain's report: its lines and the fixed part each one
// starts with. Numbers are read as the report writes them (decimal, without
// a sign or a leading zero), so that one number has one spelling and a line
// the tool could not have written is not read as one it did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "input.h"

namespace checker {

using Error = std::optional<std::string>;

// The report's lines, one at a time. A report that ends in a carriage
// return and a line feed was written in Windows text mode: every line of it
// ends so, and that carriage return is no part of the line (a name may end
// in one of its own).
class ReportLines {
public:
    explicit ReportLines(std::string_view report);

    bool atEnd() const { return at_ == report_.size(); }
    // The next line, not taken; empty at the end.
    std::string_view peek() const { return line_; }
    // Takes the next line.
    void next();
    // How many lines from the next one on come before the first that starts
    // with prefix (or the end), and how many bytes they take.
    std::pair<std::size_t, std::size_t> measureUntil(std::string_view prefix) const;
    // A line that does not end as the report's lines do, if one was met.
    const Error& fault() const { return fault_; }

private:
    void cut();

    std::string_view report_;
    bool windows_ = false;
    std::size_t at_ = 0;    // where the next line starts
    std::size_t ends_ = 0;  // where the one after it starts
    std::string_view line_;
    Error fault_;
};

bool startsWith(std::string_view text, std::string_view prefix);

// Takes expected from text at at; false (at unchanged) when text does not
// go on so.
bool take(std::string_view text, std::size_t& at, std::string_view expected);

// Takes a number from 1 to most at at; false when there is none there, it
// is spelled otherwise than the report spells it or it exceeds most.
bool takeNumber(std::string_view text, std::size_t& at, std::uint64_t most, std::uint64_t& number);

// Whether a fixed part ends at at: the line ends there, or free text starts
// (a blank, ':' or ';').
bool fixedPartEnds(std::string_view text, std::size_t at);

// Takes the names joined by separator from text at at.
bool takeJoined(std::string_view text, std::size_t& at, const std::string_view* begin, const std::string_view* end,
                std::string_view separator);

// The line as a message quotes it: its first bytes, marked when cut.
std::string quoted(std::string_view line);

std::string label(char letter, std::uint64_t number);

}  // namespace checker
