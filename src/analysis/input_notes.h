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
// design (names no component lists, components listed twice) come from
// inputNotes once the design is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Fed the input's lines as read: the bytes of each line, without its line
// feed and the carriage return before it, the first one with the UTF-8 byte
// order mark if the input has one.
class InputLines {
public:
    void line(std::string_view raw);
    // The input has ended: the line after its last line feed, which is
    // empty, is no line of the file.
    void end();

    // Each component and each dependency record's line, in record order.
    const std::vector<std::uint32_t>& componentLines() const { return componentLines_; }
    const std::vector<std::uint32_t>& dependencyLines() const { return dependencyLines_; }

private:
    friend std::vector<InputNote> inputNotes(const Design& design, InputLines&& lines);

    void componentLine(std::string_view raw, std::string_view stripped);
    void dependencyLine(std::string_view raw, std::string_view stripped);
    void recordsNote(std::string_view raw, std::string_view stripped);

    std::vector<InputNote> notes_;  // the notes of each line alone, in line order
    std::vector<std::uint32_t> componentLines_;
    std::vector<std::uint32_t> dependencyLines_;
    // The lines whose pieces hold blanks or tabs, as written, in line order.
    std::vector<std::pair<std::uint32_t, std::string>> rawLines_;
    std::string stripped_;  // the current line without blanks and tabs
    std::vector<std::string_view> names_;  // scratch of the dependency check
    std::vector<std::string_view> otherNames_;
    std::uint32_t lines_ = 0;
    std::uint32_t separator_ = 0;  // the line that ends the components, or 0
    bool inComponents_ = true;
    bool lastEmpty_ = false;
};

// Every note on the input, in line order: the notes of the lines alone and
// those of the whole design. design is the one read from the same lines.
std::vector<InputNote> inputNotes(const Design& design, InputLines&& lines);

// A note's parts joined: what the report writes after "note L<n>: ".
std::string noteText(const InputNote& note);
