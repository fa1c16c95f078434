/*
 * Checks how the two readers turn text into the global records dekk and ff, and how loadBlocks
 * collects columnNames from component lines. Each test sizes the global array first and then
 * passes text in which a semicolon ends every record, because the readers fill the slots that
 * exist and do not add any. Results are read back from the globals or, for the trace, from a
 * TraceCapture that must be alive before the reader runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/globals.h"
#include "readers/decomposition_reader.h"
#include "readers/dependency_reader.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;

class DecompositionReader : public CleanState {};

TEST_F(DecompositionReader, OneRecordPerSegment) {
    // Empty and repeated names count as names of their own, so "A,,B" gives three. The s suffix
    // keeps the zero byte, at which a plain literal would end.
    const std::vector<std::pair<std::string, NameArray>> cases = {
        {"A", {"A"}},
        {"A,B", {"A", "B"}},
        {"A,,B", {"A", "", "B"}},
        {",A", {"", "A"}},
        {"A,", {"A", ""}},
        {"A,A", {"A", "A"}},
        {"\xE9\x00,b"s, {"\xE9\x00"s, "b"}},
    };
    for (const auto& [line, names] : cases) {
        dekk.assign(1, Dekk{});
        fillDekk(line + ";");
        EXPECT_EQ(dekk[0].num, static_cast<std::int32_t>(names.size())) << line;
        EXPECT_EQ(dekk[0].columns, names) << line;
    }
}

TEST_F(DecompositionReader, TracesEachSegmentWithItsComma) {
    dekNum = 2;
    dekk.assign(2, Dekk{});
    TraceCapture trace;
    fillDekk("A,B;B,C;");
    // The trace puts a comma after every name, the last included, so the segment "A,B" shows as
    // "A,B,".
    EXPECT_EQ(trace.text(), "sor=A,B,\nsor=B,C,\n");
    EXPECT_EQ(dekk[1].columns, (NameArray{"B", "C"}));
}

TEST_F(DecompositionReader, NeverWritesBeyondTheArray) {
    dekk.assign(1, Dekk{});
    fillDekk("A;B;C;");
    ASSERT_EQ(dekk.size(), 1u);
    // Three segments meet one slot: A fills it, B and C are dropped.
    EXPECT_EQ(dekk[0].columns, NameArray{"A"});
}

// A name is added only when first met: "C,A" gives C and A, then "B,A,D" adds B and D. Case
// matters, and the empty name is a column too.
TEST_F(DecompositionReader, ColumnNamesInOrderOfFirstAppearance) {
    struct Case {
        std::vector<std::string> components;
        std::vector<std::string> columns;
    };
    const std::vector<Case> cases = {
        {{"C,A", "B,A,D"}, {"C", "A", "B", "D"}},
        {{"A,A"}, {"A"}},
        {{"a", "A"}, {"a", "A"}},
        {{"A,,B", ",C"}, {"A", "", "B", "C"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one test body and so the same globals, which are cleared here before
        // each load.
        clearRecords();
        loadBlocks(c.components, {});
        EXPECT_EQ(columnNames, c.columns);
    }
}

class DependencyReader : public CleanState {};

TEST_F(DependencyReader, SidesOfOneLine) {
    struct Case {
        std::string line;
        NameArray left, right;
    };
    const std::vector<Case> cases = {
        {"A,B->C", {"A", "B"}, {"C"}},
        {"A->B,C", {"A"}, {"B", "C"}},
        {"AB", {}, {}},             // no arrow
        {"A->", {}, {}},            // nothing after the arrow: not an arrow
        {"->", {}, {}},
        {"->B", {""}, {"B"}},
        {"A->B,", {"A"}, {"B", ""}},
        {"A->B->C", {"A->B"}, {"C"}},  // the last arrow decides
        {"A->->", {"A"}, {"->"}},      // an arrow at the very end is none
        {"-->B", {"-"}, {"B"}},
    };
    for (const Case& c : cases) {
        // A fresh record, so that a line without an arrow shows empty sides and not those of the
        // case before.
        ff.assign(1, FF{});
        fillFF(c.line + ";");
        EXPECT_EQ(ff[0].left, c.left) << c.line;
        EXPECT_EQ(ff[0].right, c.right) << c.line;
        EXPECT_EQ(ff[0].leftNum, static_cast<std::int32_t>(c.left.size())) << c.line;
        EXPECT_EQ(ff[0].rightNum, static_cast<std::int32_t>(c.right.size())) << c.line;
    }
}

TEST_F(DependencyReader, TraceOfEveryArrow) {
    // Each arrow is traced as a split from left to right, though only the last one's sides stay in
    // the record.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A,B->C", "sor=A,B->C\nleftPart=A,B,\nrightPart=C,\n"},
        {"AB", "sor=AB\n"},
        {"A->B->C",
         "sor=A->B->C\nleftPart=A,\nrightPart=B->C,\nleftPart=A->B,\nrightPart=C,\n"},
    };
    for (const auto& [line, expected] : cases) {
        ff.assign(1, FF{});
        TraceCapture trace;
        fillFF(line + ";");
        EXPECT_EQ(trace.text(), expected);
    }
}

TEST_F(DependencyReader, RecordsInOrderAndNothingForAnEmptyText) {
    ff.assign(2, FF{});
    fillFF("A->B;C->D;");
    EXPECT_EQ(ff[0].right, NameArray{"B"});
    EXPECT_EQ(ff[1].left, NameArray{"C"});
    ff.assign(0, FF{});
    fillFF("");
    EXPECT_TRUE(ff.empty());
}

}  // namespace
