/*
 * Pins the exact behaviour of the text helpers and of NameArray, mostly through tables that pair
 * inputs with expected results. replaceAll is checked twice: against hand-worked cases, and
 * against a slow position-by-position reference on random strings. The reference loops forever on
 * some arguments, so the random test filters those out and only the table covers them. Several
 * inputs hold NUL or high bytes, because the helpers must treat text as plain bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/toolkit.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// The rescan rule exactly as stated, one position at a time; the answer key
// for the linear-time replaceAll. Only for calls that end under the rule.
std::string replaceAllByTheRule(std::string text, const std::string& pattern,
                                const std::string& replacement) {
    std::size_t p = 0;
    while (p < text.size()) {
        // After a match p stays put, so the replacement is examined again: "abb" with "ab" to "a"
        // becomes "ab", then "a". An empty pattern, or a replacement holding the pattern, can
        // match here forever.
        if (text.compare(p, pattern.size(), pattern) == 0 && p + pattern.size() <= text.size())
            text.replace(p, pattern.size(), replacement);
        else
            ++p;
    }
    return text;
}

struct ReplaceCase {
    std::string text, pattern, replacement, expected;
};

TEST(ReplaceAll, Cases) {
    // Rows whose replacement holds the pattern, or whose pattern is empty, fall outside the rescan
    // rule, so their results are fixed by hand here.
    const std::vector<ReplaceCase> cases = {
        {"abb", "ab", "a", "a"},          // the replacement is examined again
        {"a--b", "-", "", "ab"},
        {"A   B", " ", "", "AB"},         // a run disappears in one call
        {"", "x", "y", ""},
        {"", "", "y", ""},
        {"abc", "", "X", "abc"},          // empty pattern: unchanged, no hang
        {"aXa", "a", "aa", "aaXaa"},      // replacement holds the pattern: one pass
        {"aaa", "a", "ba", "bababa"},
        {"abab", "ab", "", ""},
        {"aab", "ab", "b", "ab"},         // left of p is never examined again
        {"xyz", "xyzw", "", "xyz"},       // pattern longer than the rest
        {"caab", "ab", "a", "caa"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(replaceAll(c.text, c.pattern, c.replacement), c.expected)
            << "replaceAll('" << c.text << "', '" << c.pattern << "', '" << c.replacement << "')";
    }
}

TEST(ReplaceAll, AgreesWithTheRuleOnRandomCalls) {
    // The fixed seed repeats the same calls in every run, so a failure can be reproduced.
    std::mt19937 random(20261215);
    // Lengths run from 0 to maxLength, and three letters keep matches and overlaps frequent.
    auto word = [&](std::size_t maxLength) {
        std::string s(random() % (maxLength + 1), 'a');
        for (char& ch : s) ch = "ab-"[random() % 3];
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string text = word(12);
        std::string pattern = word(3);
        if (pattern.empty()) pattern = "a";
        std::string replacement = word(3);
        // Once the pattern is absent from the replacement, a repeated match must take in text to
        // its right, which runs out, so the reference ends.
        if (replacement.find(pattern) != std::string::npos) continue;
        ASSERT_EQ(replaceAll(text, pattern, replacement),
                  replaceAllByTheRule(text, pattern, replacement))
            << "text '" << text << "' pattern '" << pattern << "' replacement '"
            << replacement << "'";
    }
}

TEST(ReplaceES, RemovesOnlyBlanksAndTabs) {
    // Carriage return, form feed and vertical tab stay, although they too count as whitespace
    // elsewhere.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" A , B\t", "A,B"},
        {" \t \t", ""},
        {"A,B\r", "A,B\r"},
        {"A\fB\vC", "A\fB\vC"},
        {"\xE9 \x00 \xFF"s, "\xE9\x00\xFF"s},  // bytes are bytes, NUL included
        {"A -> B", "A->B"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(replaceES(line), expected);
}

TEST(ReplaceES, LongBlankRunKeepsTheNames) {
    const std::string line = "A" + std::string(200000, ' ') + "," + std::string(100000, '\t') + "B";
    EXPECT_EQ(replaceES(line), "A,B");
}

// An empty needle is found in "abc" but not in empty text, unlike std::string::find. The s suffix
// matters: without it "\0" would be an empty needle.
TEST(IsContain, Cases) {
    EXPECT_FALSE(isContain("", ""));
    EXPECT_TRUE(isContain("abc", ""));
    EXPECT_FALSE(isContain("ab", "abc"));
    EXPECT_TRUE(isContain("xabc", "bc"));
    EXPECT_FALSE(isContain("xabc", "cb"));
    EXPECT_TRUE(isContain("a\0b"s, "\0"s));
}

TEST(ReplaceFirst, Cases) {
    EXPECT_EQ(replaceFirst("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(replaceFirst("abc", "x", "y"), "abc");
    // An empty pattern matches at the front, except in empty text, which stays empty.
    EXPECT_EQ(replaceFirst("abc", "", "X"), "Xabc");
    EXPECT_EQ(replaceFirst("", "", "X"), "");
    EXPECT_EQ(replaceFirst("abab", "ab", "abab"), "ababab");  // nothing right of it is examined
}

// Only commas count, so an unterminated last name adds nothing; fillTomb likewise ignores such a
// piece.
TEST(CountElements, CountsCommas) {
    EXPECT_EQ(countElements(""), 0);
    EXPECT_EQ(countElements("A"), 0);
    EXPECT_EQ(countElements("A,B,"), 2);
    EXPECT_EQ(countElements(",,"), 2);
}

TEST(FillTomb, Cases) {
    // The count alone fixes the size of the result, and a negative count gives an empty array.
    const std::vector<std::tuple<std::string, std::int32_t, NameArray>> cases = {
        {"A,,B,", 3, {"A", "", "B"}},
        {"A,B,C,", 2, {"A", "B"}},   // names beyond the count are not read
        {"A,", 3, {"A", "", ""}},    // entries beyond the names stay empty
        {"", 0, {}},
        {",", 1, {""}},
        {"A,B", 2, {"A", ""}},       // a piece no comma follows is no name
        {"A,", -1, {}},
        {"\xE9\x00,x,"s, 2, {"\xE9\x00"s, "x"}},
    };
    for (const auto& [text, count, expected] : cases)
        EXPECT_EQ(fillTomb(text, count), expected) << "fillTomb('" << text << "', " << count << ")";
}

}  // namespace

namespace {

TEST(NameArray, CopiesCompareAndKeepEveryByte) {
    // Empty names at the start and between others, plus an embedded NUL, would expose lost
    // boundaries or C-string handling.
    const NameArray names{"", "ab\0c"s, "\xE9", "", "xyz"};
    NameArray copy = names;
    EXPECT_EQ(copy, names);
    ASSERT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy[1], "ab\0c"s);
    EXPECT_EQ(copy[3], "");
    copy = NameArray{"other"};
    EXPECT_NE(copy, names);
    copy = names;
    EXPECT_EQ(copy, names);
    // Parentheses give a number of empty names, while braces list the names themselves.
    EXPECT_EQ(NameArray(3), (NameArray{"", "", ""}));
    EXPECT_TRUE(NameArray().empty());
    EXPECT_EQ(NameArray(), NameArray(0));
    std::vector<std::string_view> seen(names.begin(), names.end());
    EXPECT_EQ(seen, (std::vector<std::string_view>{"", "ab\0c"sv, "\xE9", "", "xyz"}));
}

}  // namespace
