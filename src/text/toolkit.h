// The string operations every parser of the tool rests on. Strings are byte
// strings: one character is one byte, comparisons are exact, and nothing here
// depends on a locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/name_array.h"

// True when pattern starts at some position inside text. An empty text holds
// nothing, not even the empty pattern.
bool isContain(std::string text, std::string pattern);

// Replaces pattern by replacement, examining the same position again after
// every replacement, so 'abb' with 'ab' -> 'a' gives 'a'. An empty pattern
// leaves text unchanged; a replacement that contains the pattern would never
// end under that rule and is done as one left-to-right pass instead.
std::string replaceAll(std::string text, std::string pattern,
                       std::string replacement);

// Replaces the first occurrence of pattern, if isContain finds one.
std::string replaceFirst(std::string text, std::string pattern,
                         std::string replacement);

// The line without blanks (0x20) and tabs (0x09); every other byte stays.
std::string replaceES(std::string line);

// Appends piece to line as replaceES would leave it, without a string of its
// own: the driver hands every piece of every line through here.
void appendWithoutBlanks(std::string& line, std::string_view piece);

// Number of commas, which is the number of names of an attribute list text.
std::int32_t countElements(std::string text);

// The first count names of an attribute list text (each name followed by a
// comma). Entries without a name stay empty; text after the last comma is
// not a name. A negative count gives an empty array.
NameArray fillTomb(std::string text, std::int32_t count);
