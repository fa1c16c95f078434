// The notes lossless-explain writes on an input that the format reads
// otherwise than a textbook writes it: each mistake and its note, as the
// report writes it, and inputs written as meant that must give none. Every
// report is put to the checker, which finds each note's quote in its line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "checker/check.h"
#include "main/in_memory_run.h"
#include "page_check.h"
#include "support.h"

namespace {

using namespace std::string_literals;

// The note lines of a report, after checking the count its header gives.
std::vector<std::string> notesOf(const std::string& report) {
    std::vector<std::string> notes;
    // The line feed in the search text ties the match to the start of a line, so the same words
    // inside a longer line, such as a quote, are not taken for the header.
    std::size_t at = report.find("\nnotes: ");
    EXPECT_NE(at, std::string::npos) << report;
    // ASSERT_NE cannot stand in a function that returns a value, so the failure is recorded by
    // EXPECT_NE and the early return keeps npos out of the arithmetic below.
    if (at == std::string::npos) return notes;
    // The position is still that of the line feed before the header. Searching from one past it
    // finds the line feed that ends the header, and the notes start right after that one.
    at = report.find('\n', at + 1) + 1;
    // The loop ends at the first line that does not start with "note ", so the notes must follow
    // the header without a gap. A report that ends with its last note is fine: the position then
    // equals the length, and comparing the empty rest gives no match.
    while (report.compare(at, 5, "note ") == 0) {
        const std::size_t end = report.find('\n', at);
        notes.push_back(report.substr(at, end - at));
        at = end + 1;
    }
    // The header is searched for again because the position has moved past the notes by now.
    const std::string head = report.substr(report.find("\nnotes: ") + 1);
    // The count is held against the notes really collected: none must read "notes: none", two
    // "notes: 2 findings", and one keeps the plural, "notes: 1 findings". A note cut off from the
    // others by another line therefore shows up here as a wrong count.
    EXPECT_EQ(head.substr(0, head.find('\n')),
              notes.empty() ? "notes: none" : "notes: " + std::to_string(notes.size()) + " findings");
    return notes;
}

// These endings are std::string, not character arrays, so that the cases below can join them to
// literals with +. Each starts with the blank or comma that parts it from the quote or the F
// number before it.
const std::string kUnread = " names no attribute: no component lists it, so the dependency reads without it";
// Shared by two openings: a line that holds no arrow at all, and one whose arrow has nothing after
// it.
const std::string kNoArrow = ", so it is read as a dependency without names, which changes nothing";
// Follows the quoted character, and is given for each name that holds one. Commas split the line
// first, so R1(A,B,C) yields a note for "R1(A" and one for "C)", but none for B.
const std::string kNotation = ", read as part of a name: notation such as R1(A,B) or {A,B} is not read, only names and commas";
const std::string kEmptyName = " holds an empty name: nothing stands before, between or after its commas";
// Names are compared as a set: "B, A" counts as a repeat of "A,B", and so does "A,B," in spite of
// its empty name.
const std::string kTwice = ": the component is listed twice";

TEST(InputNotes, EachMistakeAndItsNote) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> notes;
    };
    // Some literals are split after a hex escape, as in "\x92" "C", because an escape takes in
    // every hex digit that follows and C would become part of it. Before ">" no split is needed.
    // One mistake can give several notes: "A B" is reported for its blank and again because the
    // joined name AB is listed nowhere.
    const std::vector<Case> cases = {
        {"attribute names written together", "A,B\nB,C\n\nAB->C\n",
         {"note L4: \"AB\" in F1" + kUnread + "; it is A and B written together: did you mean A,B?"}},
        {"on both sides, and three together", "A,B,C\n\nAB->C\nC->ABC\n",
         {"note L3: \"AB\" in F1" + kUnread + "; it is A and B written together: did you mean A,B?",
          "note L4: \"ABC\" in F2" + kUnread + "; it is A, B and C written together: did you mean A,B,C?"}},
        {"letter case", "A,B\nB,C\n\nB->c\n",
         {"note L4: \"c\" in F1" + kUnread + "; did you mean C? Letter case counts in a name"}},
        {"a name no component lists", "A,B\nB,C\n\nC->D\n", {"note L4: \"D\" in F1" + kUnread}},
        {"long runs of blanks and tabs, quoted as written",
         "A,B\nB,C\n  B  \t\t   ,\t \t    A \t\n\n A \t  \t   \t B  \t\t  ->  C\n",
         {"note L3: \"B  \t\t   ,\t \t    A\", R3, lists the same attributes as R1 on L1" + kTwice,
          "note L5: \"A \t  \t   \t B\" is read as one name, \"AB\": blanks and tabs are no part of a name, and a"
          " name ends only at a comma",
          "note L5: \"A \t  \t   \t B\" in F1" + kUnread + "; it is A and B written together: did you mean A,B?"}},
        {"a name split by a blank, quoted as written", "A,B\nB,C\n\nA B -> C\n",
         {"note L4: \"A B\" is read as one name, \"AB\": blanks and tabs are no part of a name, and a name ends"
          " only at a comma",
          "note L4: \"A B\" in F1" + kUnread + "; it is A and B written together: did you mean A,B?"}},
        {"a Unicode arrow", "A,B\nB,C\n\nB\xE2\x86\x92" "C\n",
         {"note L4: \"B\xE2\x86\x92" "C\" holds no \"->\"" + kNoArrow + "; its \"\xE2\x86\x92\" is likely meant as \"->\""}},
        {"=>", "A,B\nB,C\n\nB=>C\n", {"note L4: \"B=>C\" holds no \"->\"" + kNoArrow + "; its \"=>\" is likely meant as \"->\""}},
        {"a dash that is no hyphen", "A,B\nB,C\n\nB\xE2\x80\x94>C\n",
         {"note L4: \"B\xE2\x80\x94>C\" holds no \"->\"" + kNoArrow + "; its \"\xE2\x80\x94>\" is likely meant as \"->\""}},
        {"=", "A,B\nB,C\n\nB=C\n", {"note L4: \"B=C\" holds no \"->\"" + kNoArrow + "; its \"=\" is likely meant as \"->\""}},
        {"no arrow at all", "A,B\nB,C\n\nBC\n", {"note L4: \"BC\" holds no \"->\"" + kNoArrow}},
        {"an arrow with nothing after it", "A,B\nB,C\n\nB->\n", {"note L4: \"B->\" has nothing after its \"->\"" + kNoArrow}},
        {"a left side ending in -", "A,B\nB,C\n\nB-->C\n",
         {"note L4: \"B-->C\" reads as B- -> C: the arrow is the last \"->\", so the left side ends in \"-\"",
          "note L4: \"B-\" in F1" + kUnread}},
        {"no empty line before the dependencies", "A,B\nB,C\nB->C\n",
         {"note L3: \"B->C\" holds \"->\" but is read as a component, one of its names holding the arrow: the empty"
          " line before the dependencies is likely missing",
          "note L3: no dependency: the input ends before the empty line that the dependencies follow"}},
        {"textbook notation", "R1(A,B,C)\n{A,B}\n\nA->B\n",
         {"note L1: \"R1(A\" holds \"(\"" + kNotation, "note L1: \"C)\" holds \")\"" + kNotation,
          "note L2: \"{A\" holds \"{\"" + kNotation, "note L2: \"B}\" holds \"}\"" + kNotation,
          "note L4: \"A\" in F1" + kUnread}},
        {"= and : in a name", "R=A,B\nB,C:\n\nB->A\n",
         {"note L1: \"R=A\" holds \"=\"" + kNotation, "note L2: \"C:\" holds \":\"" + kNotation,
          "note L4: \"A\" in F1" + kUnread}},
        {"a name that blanks split", "student id,name\nname,x\n\nname->x\n",
         {"note L1: \"student id\" is read as one name, \"studentid\": blanks and tabs are no part of a name, and"
          " a name ends only at a comma"}},
        {"a tab inside a name", "A\tB,C\n\nC->AB\n",
         {"note L1: \"A\tB\" is read as one name, \"AB\": blanks and tabs are no part of a name, and a name ends"
          " only at a comma"}},
        {"empty names; the same names in another order are a twin", "A,,B\nA,B,\n\nA->B\n",
         {"note L1: \"A,,B\"" + kEmptyName, "note L2: \"A,B,\"" + kEmptyName,
          "note L2: \"A,B,\", R2, lists the same attributes as R1 on L1" + kTwice}},
        {"empty names in dependencies", "A,B\nB,C\n\n->C\nA,->C\n",
         {"note L4: \"->C\" has nothing before its \"->\": the left side is one empty name",
          "note L5: \"A,\"" + kEmptyName}},
        {"a component listed twice, quoted as written", "A,B\nB,C\nB, A\n\nA->C\n",
         {"note L3: \"B, A\", R3, lists the same attributes as R1 on L1" + kTwice}},
        {"; in either block", "A,B;B,C\n\nB->C;\n",
         {"note L1: \"A,B;B,C\" holds \";\", which splits the line into 2 records",
          "note L3: \"B->C;\" holds \";\", which splits the line into 2 records (1 of them empty)"}},
        {"a right side within the left", "A,B\nB,C\n\nA,B->A\n",
         {"note L4: \"A,B->A\" changes nothing: every name on its right stands on its left too"}},
        {"no components", "\nA->B\n",
         {"note L1: no component: no line before the first empty line lists one", "note L2: \"A\" in F1" + kUnread,
          "note L2: \"B\" in F1" + kUnread}},
        {"an empty input", "",
         {"note L1: no component: no line before the first empty line lists one",
          "note L1: no dependency: no line after this empty one lists one"}},
        {"no dependencies after the separator", "A,B\nB,C\n\n",
         {"note L3: no dependency: no line after this empty one lists one"}},
        {"no separator, no final line feed", "A,B\nB,C",
         {"note L2: no dependency: the input ends before the empty line that the dependencies follow"}},
        {"no separator: the line after the last line feed is none", "A,B\nB,C\n",
         {"note L2: no dependency: the input ends before the empty line that the dependencies follow"}},
        {"lines counted as the file's, empty ones included", "A,B\nB,C\n\n\nB->C\n\nX->C\n",
         {"note L7: \"X\" in F2" + kUnread}},
        {"a Windows file with a byte order mark", "\xEF\xBB\xBF" "A,B\r\nB,C\r\n\r\nB->c\r\n",
         {"note L4: \"c\" in F1" + kUnread + "; did you mean C? Letter case counts in a name"}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the label tells
    // which one failed.
    for (const Case& c : cases) {
        const std::string report = support::reportOf(c.input);
        // Whole vectors are compared, so a missing, extra or reordered note fails.
        EXPECT_EQ(notesOf(report), c.notes) << c.what;
        // The checker gets the input's own bytes beside the report, and an empty optional means it
        // has no objection.
        EXPECT_EQ(checker::checkCertificate(c.input, report), std::nullopt) << c.what;
    }
}

std::string example(const std::string& name) {
    // Binary mode keeps line endings as they are in the file on every platform. LOSSLESS_EXAMPLES
    // must be defined by the build as the directory's path.
    std::ifstream file(std::string(LOSSLESS_EXAMPLES) + "/" + name, std::ios::binary);
    // A file that does not open fails the test here, but the function goes on and returns an empty
    // string.
    EXPECT_TRUE(file) << name;
    // Stream buffer iterators copy every byte, whereas istream_iterator would skip blanks and line
    // feeds, which carry meaning in this format.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(InputNotes, NoneOnInputsWrittenAsMeant) {
    const std::vector<std::string> inputs = {
        example("road.txt"),
        example("chain.txt"),
        example("courses.txt"),
        example("lossy.txt"),
        // Digits and underscores, blanks around names and commas.
        "R1_id, a_2 ,b3\n  b3,c_4_\n\na_2 , b3->c_4_\nR1_id->a_2\n",
        // Hungarian names in UTF-8, and the same in Windows-1250.
        "N\xC3\xA9v,Sz\xC3\xBCl_\xC3\xA9v\nSz\xC3\xBCl_\xC3\xA9v,Ir\xC3\xA1ny\xC3\xADt\xC3\xB3sz\xC3\xA1m,"
        "F\xC5\x91v\xC3\xA1ros\n\nN\xC3\xA9v->Sz\xC3\xBCl_\xC3\xA9v\n"
        "Sz\xC3\xBCl_\xC3\xA9v->Ir\xC3\xA1ny\xC3\xADt\xC3\xB3sz\xC3\xA1m,F\xC5\x91v\xC3\xA1ros\n",
        "N\xE9v,Sz\xFCl_\xE9v\nSz\xFCl_\xE9v,Ir\xE1ny\xEDt\xF3sz\xE1m,F\xF5v\xE1ros\n\nN\xE9v->Sz\xFCl_\xE9v\n"
        "Sz\xFCl_\xE9v->Ir\xE1ny\xEDt\xF3sz\xE1m,F\xF5v\xE1ros\n",
    };
    for (const std::string& input : inputs) {
        const std::string report = support::reportOf(input);
        // An empty vector alone would not prove much, but notesOf also demands the header, which
        // must say "notes: none".
        EXPECT_EQ(notesOf(report), std::vector<std::string>()) << input;
    }
}

// The page shows the report's notes above the tableau; the quoted bytes are
// names there, escaped and decoded as every name is.
TEST(InputNotes, OnThePage) {
    const std::string input = "A,B\nB,<b>\xE9\n\nA<B>\xE9->B\n";
    const InMemoryRun run = explainPageInMemory(input);
    // A failed run ends the test at once, as the checks below all depend on the page's text.
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(support::checkPage(run.text, false), std::nullopt);
    const std::size_t notes = run.text.find("<section id=\"notes\">");
    ASSERT_NE(notes, std::string::npos);
    EXPECT_LT(notes, run.text.find("<table"));
    // The name must come out with its angle brackets escaped and E9 turned into C3 A9, the UTF-8
    // form of the same letter.
    EXPECT_NE(run.text.find("<li data-line=\"4\"><span class=\"label\">L4</span>: &quot;<span class=\"name\">"
                            "A&lt;B&gt;\xC3\xA9</span>&quot; in F1 names no attribute"),
              std::string::npos)
        << run.text;
    EXPECT_EQ(run.text.find("<b>"), std::string::npos);
    // None: the page says so.
    EXPECT_NE(explainPageInMemory(example("road.txt")).text.find("id=\"notes-none\""), std::string::npos);
}

}  // namespace
