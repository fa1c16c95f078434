// Names on the page: attribute names are bytes, the page is UTF-8 text. A
// name is read as UTF-8 when the whole input is valid UTF-8, else in
// Windows-1250, the code page the tool's own 8-bit texts are in (a
// Hungarian Windows editor's ANSI), so "Név" saved either way reads "Név".
// What would not show as itself (a byte with no character, a control, an
// invisible or direction-changing character, the empty name) is shown by
// its code in a marked box, and every name is escaped, so no name is ever
// markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Takes the input in pieces, as it is read, and says whether all of it was
// valid UTF-8 (shortest forms, no surrogates, nothing past U+10FFFF).
class Utf8Check {
public:
    void feed(std::string_view bytes);
    bool valid() const { return !broken_ && pending_ == 0; }

private:
    bool broken_ = false;
    int pending_ = 0;              // continuation bytes still expected
    unsigned char low_ = 0x80;     // bounds of the next continuation byte
    unsigned char high_ = 0xBF;
};

// The Unicode character of a Windows-1250 byte, or 0 for the five bytes
// that have none (0x81, 0x83, 0x88, 0x90, 0x98). Bytes below 0x80 are ASCII.
std::uint32_t windows1250(unsigned char byte);

// Text that is already UTF-8 (the page's own words, numbers), escaped.
void appendEscaped(std::string& out, std::string_view text);

// An attribute name as page text: escaped, decoded as above.
void appendName(std::string& out, std::string_view name, bool utf8);
