// What lossless-explain notes about an input that the format reads
// otherwise than a textbook writes it: a name no component lists, a line
// with no arrow read, a component line that holds "->", notation read as
// names, blanks inside a name, empty names, a component listed twice, a ';'
// that splits a line, a dependency that changes nothing, an empty block.
// The verdict does not change: the notes say what was read.
//
// The notes need the lines as the file has them, before blanks and tabs are
// removed. InputLines takes each raw line as it is read and keeps of it what
// a note needs: the notes a line gives by itself, the line of every record,
// and the raw text of the few lines whose pieces hold blanks or tabs (so a
// later note can quote them as written). The notes that need the whole
// design come once it is read: those on names no component lists from
// noteUnlistedNames, while the design's numbers are whole, those on components
// listed twice from inputNotes, which reads them off the problem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "problem/problem.h"
#include "readers/design.h"

// One stretch of a note's text: the note's own words, or bytes of the input
// (a quote, an attribute's name), which a page decodes as it decodes names.
struct NotePart {
    bool input = false;
    std::string text;
};

// A note on line `line` of the input (1-based, empty lines counted). Its
// text starts with the offending text, quoted in double quotes as it stands
// in that line, except for a note on a block that is empty.
struct InputNote {
    std::uint32_t line = 0;
    std::vector<NotePart> parts;
};

// Where a run of a line's bytes other than blanks and tabs starts: in the
// line as written, and among the bytes it keeps.
struct KeptRun {
    std::size_t kept;
    std::size_t at;
};

// The lines kept as written, their bytes one after another.
struct KeptLines {
    std::string text;
    std::vector<std::pair<std::uint32_t, std::size_t>> starts;  // each line and where it starts in text

    // Whether the line was kept; raw is then the line as written.
    bool find(std::uint32_t line, std::string_view& raw) const;
};

// Fed the input's lines as read: the bytes of each line, without its line
// feed and the carriage return before it, the first one with the UTF-8 byte
// order mark if the input has one.
class InputLines {
public:
    void line(std::string_view raw);
    // The input has ended: the line after its last line feed, which is
    // empty, is no line of the file.
    void end();
    // Notes the names of the dependencies that no component lists; design
    // is the one read from the same lines, its numbers whole.
    void noteUnlistedNames(const Design& design);

    // Each component and each dependency record's line, in record order.
    const std::vector<std::uint32_t>& componentLines() const { return componentLines_; }
    const std::vector<std::uint32_t>& dependencyLines() const { return dependencyLines_; }

private:
    friend std::vector<InputNote> inputNotes(const Design& design, const Problem& problem, InputLines&& lines);

    // plain: the line holds no blank or tab between its first and last
    // byte that are none.
    void componentLine(std::string_view raw, std::string_view stripped, bool plain);
    void dependencyLine(std::string_view raw, std::string_view stripped, bool plain);
    void recordsNote(std::string_view raw, std::string_view stripped);

    // The notes of each line alone, in line order, then those on unlisted
    // names.
    std::vector<InputNote> notes_;
    std::vector<std::uint32_t> componentLines_;
    std::vector<std::uint32_t> dependencyLines_;
    // The lines whose pieces hold blanks or tabs, as written, in line order.
    KeptLines kept_;
    std::vector<KeptRun> runs_;  // the current line's
    std::string stripped_;  // the current line without blanks and tabs
    std::vector<std::string_view> names_;  // scratch of the dependency check
    std::vector<std::string_view> otherNames_;
    std::uint32_t lines_ = 0;
    std::uint32_t separator_ = 0;  // the line that ends the components, or 0
    bool inComponents_ = true;
    bool lastEmpty_ = false;
};

// Every note on the input, in line order; problem is the design's.
std::vector<InputNote> inputNotes(const Design& design, const Problem& problem, InputLines&& lines);

// A note's parts joined: what the report writes after "note L<n>: ".
std::string noteText(const InputNote& note);
