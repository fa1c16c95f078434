#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/page.h"
#include "explain/page_text.h"
#include "main/driver.h"
#include "main/explain.h"
#include "page_check.h"
#include "problem/problem.h"
#include "support.h"

namespace {

using namespace std::string_literals;

std::string code(const std::string& text, const std::string& title) {
    return "<span class=\"code\" title=\"" + title + "\">" + text + "</span>";
}

TEST(PageText, NamesAreEscapedAndDecoded) {
    struct Case {
        std::string bytes;
        bool utf8;
        std::string html;
    } const cases[] = {
        {"A", false, "A"},
        {"", false, code("\xE2\x88\x85", "the empty name")},
        {"", true, code("\xE2\x88\x85", "the empty name")},
        {"<script>x</script>", false, "&lt;script&gt;x&lt;/script&gt;"},
        {"a&b\"c'd", true, "a&amp;b&quot;c&#39;d"},
        // Windows-1250: the letters of Hungarian and its neighbours.
        {"N\xE9v", false, "N\xC3\xA9v"},
        {"\xF5\xFB\xD5\xDB", false, "\xC5\x91\xC5\xB1\xC5\x90\xC5\xB0"},
        {"\x80\x8A\x9E\xA3\xFF", false, "\xE2\x82\xAC\xC5\xA0\xC5\xBE\xC5\x81\xCB\x99"},
        // No character, control, no-break space, soft hyphen: their codes.
        {"\x81\x83\x88\x90\x98", false,
         code("\\x81", "byte 0x81") + code("\\x83", "byte 0x83") + code("\\x88", "byte 0x88") +
             code("\\x90", "byte 0x90") + code("\\x98", "byte 0x98")},
        {"A\0B"s, false, "A" + code("\\x00", "byte 0x00") + "B"},
        {"\r\x1F\x7F", true, code("\\x0D", "byte 0x0D") + code("\\x1F", "byte 0x1F") + code("\\x7F", "byte 0x7F")},
        {"\xA0\xAD", false, code("\\xA0", "byte 0xA0") + code("\\xAD", "byte 0xAD")},
        // UTF-8: kept as it is, but for what would not show as itself.
        {"N\xC3\xA9v\xF0\x9F\x98\x80", true, "N\xC3\xA9v\xF0\x9F\x98\x80"},
        {"x\xE2\x80\xAEy", true, "x" + code("U+202E", "character") + "y"},
        {"\xC2\x85\xEF\xBB\xBF", true, code("U+0085", "character") + code("U+FEFF", "character")},
        // Read as UTF-8 but cut short: the bytes by their codes.
        {"a\xC3", true, "a" + code("\\xC3", "byte 0xC3")},
        {"\xE2\x80", true, code("\\xE2", "byte 0xE2") + code("\\x80", "byte 0x80")},
    };
    for (const Case& c : cases) {
        std::string html;
        appendName(html, c.bytes, c.utf8);
        EXPECT_EQ(html, c.html) << "bytes " << ::testing::PrintToString(c.bytes) << (c.utf8 ? " as UTF-8" : "");
    }
}

TEST(PageText, Utf8CheckTakesTheWholeInputInPieces) {
    struct Case {
        std::vector<std::string> pieces;
        bool valid;
    } const cases[] = {
        {{}, true},
        {{"A,B\n"}, true},
        {{"N\xC3", "\xA9v"}, true},  // a character cut between two pieces
        {{"\xF0\x9F", "\x98", "\x80"}, true},
        {{"\xEF\xBB\xBF"
          "A"},
         true},                         // the byte order mark
        {{"N\xE9v"}, false},            // Windows-1250
        {{"\xC3"}, false},              // cut short at the end
        {{"\xC0\x80"}, false},          // an overlong NUL
        {{"\xE0\x80\xAF"}, false},      // an overlong slash
        {{"\xED\xA0\x80"}, false},      // a surrogate
        {{"\xF4\x90\x80\x80"}, false},  // past U+10FFFF
        {{"\x80"}, false},              // a lone continuation byte
        {{"\xF5\x80\x80\x80"}, false},
    };
    for (const Case& c : cases) {
        Utf8Check check;
        std::string all;
        for (const std::string& piece : c.pieces) {
            check.feed(piece);
            all += piece;
        }
        EXPECT_EQ(check.valid(), c.valid) << ::testing::PrintToString(all);
    }
}

class Page : public ::testing::Test {
protected:
    std::string page(const std::string& input, const PageLimits& limits = {}) {
        Design design = support::designOf(input);
        const Explanation explanation = explain(takeProblem(design.numbers));
        Utf8Check utf8;
        utf8.feed(input);
        std::ostringstream out;
        writePage(out, design, explanation, utf8.valid(), limits);
        const std::string text = out.str();
        if (const auto wrong = support::checkPage(text, explanation.certificate.lossless))
            ADD_FAILURE() << *wrong << "\n" << text;
        return text;
    }
    std::string report(const std::string& input) { return support::reportOf(input); }
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The text of markup, with the one entity a sentence needs ("R1's").
    static std::string withoutTags(const std::string& html) {
        std::string text;
        bool inTag = false;
        for (std::size_t i = 0; i < html.size(); ++i) {
            const char c = html[i];
            if (!inTag && html.compare(i, 5, "&#39;") == 0) {
                text += '\'';
                i += 4;
            } else if (c == '<')
                inTag = true;
            else if (c == '>')
                inTag = false;
            else if (!inTag)
                text += c;
        }
        return text;
    }
    // What lies between each open and the close after it.
    static std::vector<std::string> pieces(const std::string& html, const std::string& open, const std::string& close) {
        std::vector<std::string> found;
        for (std::size_t at = html.find(open); at != std::string::npos; at = html.find(open, at + 1)) {
            const std::size_t end = html.find(close, at);
            found.push_back(html.substr(at + open.size(), end - at - open.size()));
        }
        return found;
    }
};

// Inputs whose pages the browser test does not open: the edge cases of the
// model, each well-formed with its verdict.
TEST_F(Page, EveryShapeOfCertificateIsWellFormed) {
    const std::string inputs[] = {
        "\nA->B\n",                  // no components: no attributes
        "A,B,C\nA\n\nA->B\n",        // a component holds every attribute
        "A,B\nA,B\nB,C\n\nB->C\n",   // twins
        "A,B\nC,D\n\n",              // lossy without dependencies
        "A,B\nB,C\n\nB->C;AB;->\n",  // records without an arrow
        "A,,B\n,C\n\n->C\n",         // the empty name
        "<b>,&x;\n&x;,\"'\n\n&x;-><b>\n",
        "x\xFF\xFE\x00\x01,\x7F\n\x01\n\n\x01->\xFF\n"s,
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        page(input);
    }
}

// The page's counterexample is the report's, cell for cell: rows of the
// chased tableau, and rows that hold "a" on what several components
// determine together (no superkey: R1 stands for R1 and R3).
TEST_F(Page, CounterexampleRowsAreTheReports) {
    const std::string inputs[] = {
        "A,B\nA,C\nC,D\n\nA->D\nC->B\n",
        "C,D\nA,E\nB,C\nE\n\nC,E->B\nE,B->C\nE->D\nB,D->A\n",
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        const std::string html = page(input);
        const std::string text = report(input);
        std::vector<std::string> reportRows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 1 && line[0] == 'R' && line.find('\t') != std::string::npos) reportRows.push_back(line);
        const std::size_t table = html.find("id=\"counterexample-table\"");
        ASSERT_NE(table, std::string::npos);
        const std::string body = html.substr(table, html.find("</table>", table) - table);
        std::vector<std::string> pageRows;
        for (const std::string& row : pieces(body, "<tr><th scope=\"row\">", "</tr>")) {
            std::string cells = withoutTags(row.substr(0, row.find("</th>")));
            for (const std::string& cell : pieces(row, "<td", "</td>"))
                cells += "\t" + withoutTags("<td" + cell);
            pageRows.push_back(cells);
        }
        EXPECT_EQ(pageRows, reportRows);
        EXPECT_FALSE(reportRows.empty());
    }
}

TEST_F(Page, StepsSayWhatTheReportSaysAndMarkTheCellsTheyChange) {
    // Step 2 makes a row symbol win: "F of R5 becomes b3".
    const std::string input = "C,D,F\nD\nC,E\nA,C,D\nA,E\n\nE->F\nF->E,F\nF->C,A\nD->A,C\nA,C->C,E\n";
    const std::string html = page(input);
    const std::string text = report(input);
    std::vector<std::string> reportSteps;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("step ", 0) == 0) reportSteps.push_back(line);
    ASSERT_EQ(reportSteps.size(), 4u);
    std::vector<std::string> pageSteps;
    for (const std::string& sentence : pieces(html, "<p class=\"sentence\">", "</p>"))
        pageSteps.push_back(withoutTags(sentence));
    EXPECT_EQ(pageSteps, reportSteps);
    // The cells the sentences name (two in step 3), the b that wins shown
    // as b with 3 below.
    EXPECT_EQ(count(html, " chg\""), 5u);
    EXPECT_NE(html.find("<td class=\"b chg\">b<sub>3</sub></td>"), std::string::npos);
    EXPECT_EQ(count(html, "<tr class=\"pair full\">"), 1u);
}

TEST_F(Page, LargeTableauxAreShownInPartWithANote) {
    // Twelve components on a chain: the proof touches every row and column.
    std::string chain;
    for (int i = 0; i < 12; ++i) chain += "A" + std::to_string(i) + ",A" + std::to_string(i + 1) + "\n";
    chain += "\n";
    for (int i = 11; i >= 0; --i) chain += "A" + std::to_string(i) + "->A" + std::to_string(i + 1) + "\n";
    PageLimits limits;
    limits.rows = 4;
    limits.columns = 5;
    limits.names = 3;
    limits.stepTables = 2;
    limits.stepSentences = 10;
    const std::string html = page(chain, limits);
    EXPECT_NE(html.find("id=\"partial\""), std::string::npos);
    EXPECT_GT(count(report(chain), "\nstep "), 10u);
    EXPECT_EQ(count(html, "<li class=\"step\""), 10u);
    EXPECT_NE(html.find("id=\"steps-cut\""), std::string::npos);
    EXPECT_EQ(count(html, "<caption>After step"), 2u);
    EXPECT_NE(html.find("and 10 more"), std::string::npos) << "the attribute list cut at 3 names";
    // No drawn row holds more cells than the limit.
    for (const std::string& row : pieces(html, "<tr", "</tr>")) EXPECT_LE(count(row, "<td"), 5u);

    // A lossy one: the first rows and columns of the counterexample.
    std::string wide;
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) wide += (i ? "," : "") + ("C" + std::to_string(r) + "_" + std::to_string(i));
        wide += "\n";
    }
    const std::string lossy = page(wide + "\n", limits);
    EXPECT_NE(lossy.find("The tableau has 8 rows and 64 columns, the counterexample 8 of those rows; this page"
                         " shows the first 4 rows of the one and 4 of the other, in their first 5 columns."),
              std::string::npos);
    EXPECT_EQ(count(lossy, "<th scope=\"row\">"), 8u) << "4 rows of the marked tableau, 4 of the counterexample";
}

// The report, the page and the help go to standard output; a failure is
// one line on standard error, naming the input where the input is at
// fault, and nothing of it lands in the report.
TEST_F(Page, CommandLine) {
    const std::string path = ::testing::TempDir() + "lossless-page-input.txt";
    const std::string utf16 = ::testing::TempDir() + "lossless-page-utf16.txt";
    std::ofstream(path, std::ios::binary) << "A,B\nB,C\n\nB->C\n";
    std::ofstream(utf16, std::ios::binary) << "\xFF\xFE" "A\0,\0B\0\n\0"s;
    const std::string usage =
        "lossless-explain: wrong arguments; usage: lossless-explain [--html] INPUT, or lossless-explain --help "
        "(a file whose name starts with -- is given as ./--name)\n";
    const std::string unwritable = "lossless-explain: cannot write standard output\n";
    struct Case {
        std::vector<const char*> args;
        bool outFails;    // standard output refuses every write
        int status;
        std::string out;  // what standard output gets, or the start of the page
        std::string errors;
    } const cases[] = {
        {{"--help"}, false, 0, kExplainHelp, ""},
        {{"--html", path.c_str()}, false, 0, "<!DOCTYPE html>\n", ""},
        {{path.c_str()}, false, 0, "attributes: A, B, C\n", ""},
        {{"--x"}, false, 1, "", usage},
        {{"--html"}, false, 1, "", usage},
        {{"--html", "--x"}, false, 1, "", usage},
        {{"--help", path.c_str()}, false, 1, "", usage},
        {{"--html", path.c_str(), path.c_str()}, false, 1, "", usage},
        {{"--html", "no-such-file.txt"}, false, 2, "", "lossless-explain: cannot open the input no-such-file.txt\n"},
        {{utf16.c_str()}, false, 2, "", "lossless-explain: cannot read the input " + utf16 + "\n"},
        {{"--html", utf16.c_str()}, false, 2, "", "lossless-explain: cannot read the input " + utf16 + "\n"},
        {{path.c_str()}, true, 3, "", unwritable},
        {{"--html", path.c_str()}, true, 3, "", unwritable},
        {{"--help"}, true, 3, "", unwritable},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"lossless-explain"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::ostringstream out;
        std::ostringstream errors;
        if (c.outFails) out.setstate(std::ios::badbit);
        const int status = runExplain(static_cast<int>(argv.size()), argv.data(), out, errors);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errors.str(), c.errors);
        if (c.status == 0) {
            EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        } else {
            EXPECT_EQ(out.str(), c.out);
        }
    }
    std::remove(path.c_str());
    std::remove(utf16.c_str());
}

}  // namespace
