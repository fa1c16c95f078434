/*
 * Runs the whole tool on in-memory text and on temporary files, and checks the bytes it writes,
 * the status it returns and the records it leaves. Most tests go through copyAndJudge, which
 * copies the input to the output while a Judge's reader takes in the lines, then appends the
 * judge's verdict. The Driver fixture runs each input with two judges and expects equal output;
 * the second one fills the shared records, which several tests inspect afterwards. Stream buffers
 * that fail on purpose cover read and write errors, and the last tests compare the different
 * readers on the same input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "chase/do_chase.h"
#include "chase/tableau.h"
#include "main/driver.h"
#include "main/explain.h"
#include "main/in_memory_run.h"
#include "problem/problem.h"
#include "readers/design.h"
#include "state/globals.h"
#include "test_support.h"

namespace {

using namespace std::string_literals;

// Held as std::string, so that a literal can be joined in front of them with +.
const std::string V = kLossless;
const std::string N = kNotLossless;

class Driver : public CleanState {
protected:
    // The output file a run writes for this input: the tool's own run, and
    // the same bytes from the trace build's run on the shared records, which
    // it leaves filled.
    std::string outputFor(const std::string& input) {
        // The verdict judge runs first and the records are cleared after it, so what a test finds
        // in dekk, ff and columnNames after this call comes from the second run alone.
        const std::string output = outputOf(input, *verdictJudge());
        clearRecords();
        EXPECT_EQ(outputOf(input, *recordsJudge()), output) << "the two runs differ on " << input;
        return output;
    }

    static std::string outputOf(const std::string& input, Judge& judge) {
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_EQ(copyAndJudge(in, out, judge), RunResult::kComplete);
        return out.str();
    }
};

// Each line is copied with a line feed, even the empty one after a final line feed; then come one
// more line feed and the verdict, which has none of its own. So "B->C" at the end of the input is
// followed by two line feeds in the output, and "B->C\n" by three. Empty input counts as one empty
// line and gives two.
TEST_F(Driver, BlocksRecordsAndCopy) {
    struct Case {
        const char* what;
        std::string input, output;
    };
    // Literals with a NUL carry the s suffix, since a string made from a plain pointer would stop
    // at the NUL. The byte order mark is a literal of its own because a hex escape takes in every
    // hex digit after it, and the A of the first name is one.
    const std::vector<Case> cases = {
        {"worked example", "A,B\nB, C\n\nB->C\n", "A,B\nB, C\n\nB->C\n\n\n" + V},
        {"no final line feed", "A,B\nB, C\n\nB->C", "A,B\nB, C\n\nB->C\n\n" + V},
        {"empty input", "", "\n\n" + V},
        {"block ends with the input", "A,B\nB,C", "A,B\nB,C\n\n" + N},
        {"carriage returns before line feeds", "A,B\r\nB,C\r\n\r\nB->C\r", "A,B\nB,C\n\nB->C\n\n" + V},
        {"other carriage returns stay", "A,B\rX\nB,C\n\nB->C\n", "A,B\rX\nB,C\n\nB->C\n\n\n" + N},
        {"only one carriage return is dropped", "A,B\r\r\n", "A,B\r\n\n\n" + V},
        {"NUL and 0xE9 are name bytes", "\xE9\0,B\nB,C\n\nB->C\n"s, "\xE9\0,B\nB,C\n\nB->C\n\n\n"s + V},
        // A byte order mark kept in the first name would make two attributes
        // named A, and this input not lossless.
        {"a UTF-8 mark is copied but is no name", "\xEF\xBB\xBF" "A,B\nA,C\n\nA->B\n",
         "\xEF\xBB\xBF" "A,B\nA,C\n\nA->B\n\n\n" + V},
        {"a mark alone is an empty first line", "\xEF\xBB\xBF\nA->B\n", "\xEF\xBB\xBF\nA->B\n\n\n" + V},
        {"a mark after a blank is name bytes", " \xEF\xBB\xBF" "A,B\nA,C\n\nA->B\n",
         " \xEF\xBB\xBF" "A,B\nA,C\n\nA->B\n\n\n" + N},
        {"a mark on a later line is name bytes", "A,C\n\xEF\xBB\xBF" "A,B\n\nA->B\n",
         "A,C\n\xEF\xBB\xBF" "A,B\n\nA->B\n\n\n" + N},
        {"two bytes of a mark are name bytes", "\xEF\xBB" "A,B\nA,C\n\nA->B\n",
         "\xEF\xBB" "A,B\nA,C\n\nA->B\n\n\n" + N},
    };
    for (const Case& c : cases) EXPECT_EQ(outputFor(c.input), c.output) << c.what;
}

TEST_F(Driver, TheTraceShowsTheFirstLineWithoutItsMark) {
    TraceCapture trace;
    outputFor("\xEF\xBB\xBF" "A, B\n\n");
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(trace.text().rfind("A,B\nsor=A,B,\n", 0), 0u) << trace.text();
    EXPECT_EQ(columnNames, (std::vector<std::string>{"A", "B"}));
}

TEST_F(Driver, AUtf16InputIsNotRead) {
    struct Case {
        std::string input;
        bool utf16;
    };
    // Only the first two bytes of the input decide, and both must fit: FF alone, FF FF, and a mark
    // that comes after other bytes are read as ordinary names.
    const std::vector<Case> cases = {
        {"\xFF\xFE" "A\0,\0B\0\n\0"s, true},   // little-endian, as PowerShell 5 writes it
        {"\xFE\xFF" "\0A\0,\0B\0\n"s, true},   // big-endian
        {"\xFF\xFE", true},
        {"\xFF", false},
        {"\xFE\n\xFF\xFE", false},
        {"\xFF\xFF", false},
        {"A\n\xFF\xFE", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        const RunResult result = copyAndJudge(in, out, *verdictJudge());
        if (c.utf16) {
            EXPECT_EQ(result, RunResult::kReadFailed) << c.input;
            EXPECT_EQ(out.str(), "") << "nothing of a UTF-16 input is copied";
        } else {
            EXPECT_EQ(result, RunResult::kComplete) << c.input;
        }
    }
}

// The browser page's runs: the same bytes as the file runs, whatever ran
// before them in the process, and the shared records left alone.
TEST_F(Driver, InMemoryRunsAnswerAsFreshProcesses) {
    struct Case {
        const char* what;
        std::string input;
        int status;
        std::string verdict;
    };
    const std::vector<Case> cases = {
        {"lossless", "A,B\nB, C\n\nB->C\n", kExitComplete, V},
        {"lossy", "A,B\nA,C\nC,D\n\nA->D\nC->B\n", kExitComplete, N},
        {"empty", "", kExitComplete, V},
        {"name bytes", "\xE9\0,B\r\nB,C\r\n\r\nB->C"s, kExitComplete, V},
        {"UTF-16", "\xFF\xFE" "A\0,\0B\0\n\0"s, kExitFile, ""},
    };
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lossless-in-memory.txt";
    // The second round makes every case run after every other one, so an answer that depended on
    // an earlier run would show up.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Left over from a run of the trace build.
            clearRecords();
            // A count of 3 over an empty dekk matches no real input, so a run that used or reset
            // the shared records would be noticed below.
            dekNum = 3;
            columnNames.assign({"A", "B"});

            const InMemoryRun run = losslessInMemory(c.input);
            EXPECT_EQ(run.status, c.status);
            EXPECT_TRUE(dekk.empty() && ff.empty() && dekNum == 3 && ffNum == 0 &&
                        columnNames == std::vector<std::string>({"A", "B"}));
            if (c.status == kExitComplete) {
                // outputFor fills the shared records, so it may be called only after the check
                // that the in-memory run left them alone.
                EXPECT_EQ(run.text, outputFor(c.input));
                EXPECT_EQ(verdictOf(run.text), c.verdict);
                EXPECT_EQ(run.message, "");
            } else {
                EXPECT_EQ(run.text, "");
                EXPECT_EQ(run.message, kReadMessage);
            }

            { std::ofstream(file, std::ios::binary) << c.input; }
            // A named string, because argv holds a pointer into it until runExplain returns.
            const std::string path = file.string();
            const char* const argv[] = {"lossless-explain", "--html", path.c_str()};
            std::ostringstream page;
            std::ostringstream errors;
            const int status = runExplain(3, argv, page, errors);
            const InMemoryRun pageRun = explainPageInMemory(c.input);
            EXPECT_EQ(pageRun.status, status);
            EXPECT_EQ(pageRun.text, page.str());
            // Told beside the verdict, in the verdict's words.
            EXPECT_EQ(pageRun.message, run.message);
        }
    }
    std::filesystem::remove(file);
}

// What follows the last line feed counts: nothing when the text ends with one, and the whole text
// when it has none.
TEST(VerdictOf, IsTheLastLine) {
    EXPECT_EQ(verdictOf("A,B\n\n\nx"), "x");
    EXPECT_EQ(verdictOf("\n"), "");
    EXPECT_EQ(verdictOf("x"), "x");
}

TEST_F(Driver, CarriageReturnAtTheEndOfAReadBuffer) {
    // The reader takes the input in blocks of 64 KiB; a carriage return that
    // ends one block belongs to the line end only if a line feed opens the next.
    const std::string name(65535 - 2, 'x');
    // "A," and the 65533 bytes of the name make 65535, so the carriage return is byte 65536, the
    // last of the first block. The three runs differ in what comes next: a line feed, another
    // byte, or the end of the input. The first and the last drop the carriage return; the middle
    // one keeps it inside a name, which leaves a single component.
    EXPECT_EQ(outputFor("A," + name + "\r\nB\n"), "A," + name + "\nB\n\n\n" + N);
    EXPECT_EQ(outputFor("A," + name + "\rB\n"), "A," + name + "\rB\n\n\n" + V);
    EXPECT_EQ(outputFor("A," + name + "\r"), "A," + name + "\n\n" + V);
}

// With no blank line the dependency block never starts, so both lines are components and no
// dependency is recorded.
TEST_F(Driver, EndOfInputEndsTheDecompositionBlock) {
    outputFor("A,B\nB,C");
    ASSERT_EQ(dekNum, 2);
    ASSERT_EQ(dekk.size(), 2u);
    EXPECT_EQ(columnNames, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(ffNum, 0);
}

// The empty piece between two semicolons takes a place of its own, so A->B is the third
// dependency, at index 2.
TEST_F(Driver, EverySemicolonPieceIsARecord) {
    outputFor("A,B;B,C\n\nB->C;;A->B\n");
    EXPECT_EQ(dekNum, 2);
    EXPECT_EQ(dekk[1].columns, (NameArray{"B", "C"}));
    EXPECT_EQ(ffNum, 3);
    ASSERT_EQ(ff.size(), 3u);
    EXPECT_EQ(ff[1].leftNum, 0);  // the empty piece: no arrow
    EXPECT_EQ(ff[2].left, NameArray{"A"});
}

// A line of blanks and tabs separates like an empty one. The first ends the components; the later
// ones neither add a record nor end the dependencies.
TEST_F(Driver, SeparatorLinesAfterTheFirstAreSkipped) {
    outputFor("A\n \t\nA->B\n\n  \nB->C\n");
    EXPECT_EQ(dekNum, 1);
    EXPECT_EQ(ffNum, 2);
}

// A stream buffer that holds nothing back and fails the n-th write it is
// handed, and every write after it.
class FailingBuffer : public std::streambuf {
public:
    // With failAt 0 no write fails, and the buffer only counts.
    explicit FailingBuffer(int failAt) : failAt_(failAt) {}
    int writes() const { return writes_; }

protected:
    // No put area is ever set, so each single character arrives here and each run of characters in
    // xsputn. Returning end-of-file, or a short count there, makes the stream set its bad bit.
    int_type overflow(int_type ch) override {
        if (!accept()) return traits_type::eof();
        if (!traits_type::eq_int_type(ch, traits_type::eof())) text_ += traits_type::to_char_type(ch);
        return traits_type::not_eof(ch);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (!accept()) return 0;
        text_.append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    // Counts before it compares, so the refused write is counted too: with failAt_ 3, writes 1 and
    // 2 pass, and the third and all later ones fail.
    bool accept() { return ++writes_ < failAt_ || failAt_ <= 0; }
    int failAt_;
    int writes_ = 0;
    std::string text_;
};

TEST_F(Driver, AFailedWriteAnywhereIsReported) {
    const std::string input = "A,B\nB,C\n\nB->C\nA->B\n";
    // This first run finds out how many writes the input causes; the loop below then repeats the
    // run once for each of them, failing that write.
    FailingBuffer counting(0);
    {
        std::istringstream in(input);
        std::ostream out(&counting);
        ASSERT_EQ(copyAndJudge(in, out, *verdictJudge()), RunResult::kComplete);
    }
    // Makes sure that the loop has writes to fail, as it would pass without a check if the count
    // were zero.
    ASSERT_GT(counting.writes(), 10);
    for (int n = 1; n <= counting.writes(); ++n) {
        std::istringstream in(input);
        FailingBuffer failing(n);
        std::ostream out(&failing);
        EXPECT_EQ(copyAndJudge(in, out, *verdictJudge()), RunResult::kWriteFailed) << "write " << n << " failed";
    }
}

// A stream buffer whose reads fail after giving some bytes, like a directory
// opened for reading, or a disk that stops answering.
class BrokenInput : public std::streambuf {
public:
    // The read area points into first_, so it is set in the body, when the member already holds
    // its final text.
    explicit BrokenInput(std::string first) : first_(std::move(first)) {
        setg(first_.data(), first_.data(), first_.data() + first_.size());
    }

protected:
    // Called once the given bytes are used up. The istream catches the exception and sets its bad
    // bit, which is what tells a failed read from a plain end of input.
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string first_;
};

// The read fails at once, after a complete line, and in the middle of a line. The last must not
// pass for an input that merely lacks its final line feed.
TEST_F(Driver, AFailedReadStopsTheRun) {
    for (const std::string& before : {""s, "A,B\n"s, "A,B\n\nA->B"s}) {
        BrokenInput broken(before);
        std::istream in(&broken);
        std::ostringstream out;
        EXPECT_EQ(copyAndJudge(in, out, *verdictJudge()), RunResult::kReadFailed) << before;
        // The negative verdict contains the positive one as its ending, so looking for V alone
        // rules out both.
        EXPECT_EQ(out.str().find(V), std::string::npos) << "no verdict after a failed read";
    }
}

// A file in the temporary folder, removed when the test ends.
class TemporaryFile {
public:
    // The random number keeps test processes that run at the same time from sharing a file.
    explicit TemporaryFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("lossless-driver-test-" + std::to_string(std::random_device{}()) + "-" + name))
                    .string()) {}
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    ~TemporaryFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // A copy would remove the file while the other object still uses it.
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const char* path() const { return path_.c_str(); }
    // The unnamed stream is closed at the end of the statement, so the content is in the file
    // before the tool opens it. Binary mode keeps line ends as given.
    void write(const std::string& content) const {
        std::ofstream(path_, std::ios::binary) << content;
    }
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

TEST_F(Driver, ATraceThatCannotBeWrittenFailsTheRunAfterTheOutputFile) {
    TemporaryFile input("in.txt");
    TemporaryFile output("out.txt");
    input.write("A,B\nB,C\n\nB->C\n");
    for (const bool traceFails : {false, true}) {
        std::ostringstream trace;
        // With the bad bit set beforehand, everything written to the trace fails while the output
        // file stays writable.
        if (traceFails) trace.setstate(std::ios::badbit);
        debug = true;
        redirectTrace(&trace);
        std::ostringstream console;
        std::istringstream keyboard;
        const char* argv[] = {"lossless-trace", input.path(), output.path()};
        const int status = runTool(3, argv, Console{console, keyboard});
        // The trace stream lives only for this round, so the global pointer to it is taken back
        // before it goes, and before any check.
        debug = false;
        redirectTrace(nullptr);
        clearRecords();
        EXPECT_EQ(status, traceFails ? kExitWrite : kExitComplete);
        EXPECT_EQ(console.str(), traceFails ? "A kimeneti fajl irasa nem sikerult!" : "");
        EXPECT_EQ(output.read(), "A,B\nB,C\n\nB->C\n\n\n" + V) << "the output file is complete";
    }
}

TEST_F(Driver, WrongArgumentCountWaitsAndCreatesNothing) {
    std::ostringstream console;
    std::istringstream keyboard("x");
    const char* argv[] = {"lossless", "only-one"};
    // The count includes the program's name: 2 means one file name where the tool wants two.
    EXPECT_EQ(runTool(2, argv, Console{console, keyboard}), kExitUsage);
    EXPECT_EQ(console.str(), "Hianyzo parameter vagy nulla hosszu blokk");
    // Either the stream has hit its end or nothing is left to peek at; both mean that the x was
    // consumed.
    EXPECT_TRUE(keyboard.eof() || keyboard.peek() == std::char_traits<char>::eof())
        << "the character wait read the typed character";
}

// Every reader of the tool reads one design: the trace build's records,
// the design of lossless-explain with its numbers, and the numbers alone of
// the tool's own run, whose problem must be the design's, name for name, on
// every odd way of writing a line.
void expectSameLists(const Lists& a, const Lists& b, const char* what, const std::string& input) {
    // The items lie end to end in one array and start tells where each list begins, so both must
    // match: the lists A,B and C have the same items as A and B,C.
    EXPECT_EQ(a.items, b.items) << what << " of " << input;
    EXPECT_EQ(a.start, b.start) << what << " of " << input;
}

// Gathers the numbers as the input is read and leaves them open to the test. The verdict is only
// there to complete the run and is not looked at.
class NumbersOnly : public Judge {
public:
    BlockSink& reader() override { return reader_; }
    std::string verdict() override { return "x"; }
    DesignNumbers numbers;

private:
    // Holds a reference to numbers, which is declared before it and is therefore built first.
    NumbersReader reader_{numbers};
};

// Reads the input three times, into the records, into a Design and into bare numbers, and uses the
// Design as the common measure: its names are compared with the records, and the problem built
// from it with the one taken from the numbers. A failed ASSERT ends only this function, so the
// caller goes on with its next input.
void expectSameReading(const std::string& input) {
    clearRecords();
    {
        std::istringstream in(input);
        std::ostringstream out;
        ASSERT_EQ(copyAndJudge(in, out, *recordsJudge()), RunResult::kComplete);
    }
    const Design design = designOf(input);
    EXPECT_EQ(design.attributes(), columnNames) << input;
    // The sizes are settled first, because the loops index both sides by the length of the
    // records.
    ASSERT_EQ(design.components.size(), dekk.size()) << input;
    for (std::size_t i = 0; i < dekk.size(); ++i) EXPECT_EQ(design.components[i], dekk[i].columns) << input;
    ASSERT_EQ(design.dependencies.size(), ff.size()) << input;
    for (std::size_t d = 0; d < ff.size(); ++d) {
        EXPECT_EQ(design.dependencies[d].left, ff[d].left) << input;
        EXPECT_EQ(design.dependencies[d].right, ff[d].right) << input;
    }
    clearRecords();

    NumbersOnly numbersOnly;
    std::istringstream in(input);
    std::ostringstream out;
    ASSERT_EQ(copyAndJudge(in, out, numbersOnly), RunResult::kComplete);
    EXPECT_EQ(numbersOnly.numbers.attributes, design.attributes()) << input;
    const Problem fromDesign = buildProblem(design);
    const Problem fromNumbers = takeProblem(numbersOnly.numbers);
    EXPECT_EQ(fromDesign.columns, fromNumbers.columns) << input;
    expectSameLists(fromDesign.rows, fromNumbers.rows, "rows", input);
    expectSameLists(fromDesign.left, fromNumbers.left, "left sides", input);
    expectSameLists(fromDesign.right, fromNumbers.right, "right sides", input);
    EXPECT_EQ(fromDesign.component, fromNumbers.component) << input;
    EXPECT_EQ(fromDesign.record, fromNumbers.record) << input;
    EXPECT_EQ(fromDesign.rowOfComponent, fromNumbers.rowOfComponent) << input;
    EXPECT_EQ(fromDesign.listedDependencies, fromNumbers.listedDependencies) << input;
}

TEST_F(Driver, EveryReaderReadsTheSameDesign) {
    const std::vector<std::string> cases = {
        "",
        "A,B\n",
        "A,B\nB,C\n\nA->B\nB->C\n",
        "A , B\t,C\n\n A -> B \n",             // blanks and tabs
        "A,,B\n,C\nA,\n\n->B\n,->A\nA->B,\n",  // empty names
        "A,B;B,C;\nA;;\n\nA->B;B->C;\n;\n",    // several records on a line
        "A,B\nB,A\nA,B,A\nA,A\n\nA->B\n",      // repeated components and names
        "A,B\n\nA->B->C\nA->->\n-->B\nAB\n->\nA->\nX->A\nA->X,Y,B\n",  // arrows
        "A,B\r\nB,C\r\n\r\nB->C\r\n",          // carriage returns
        "\xEF\xBB\xBF" "A,B\n\nA->B\n",        // a byte order mark
        "A\0B,C\n\nA\0B->C\n"s,                // any byte
        "A,B\nB,C\n",                          // no dependency block
        "A,B\n\n\nA->B\n\nB->A\n",             // blank lines among the dependencies
    };
    for (const std::string& input : cases) expectSameReading(input);

    // Seeded random lines of a few names and every separator.
    std::mt19937 random(17);
    // The comma is listed twice, so it is drawn twice as often as any other piece. Separate "-"
    // and ">" make broken arrows, and also whole ones when they meet.
    const std::vector<std::string> pieces = {"A", "B", "C", "AB", ",", ",", ";", "->", " ", "\t", "-", ">"};
    // The generator has a fixed seed and is used with plain remainders, so the 300 inputs are the
    // same on every run. Each has 0 to 11 lines; about one line in five is empty, the rest have 1
    // to 8 pieces.
    for (int n = 0; n < 300; ++n) {
        std::string input;
        const int lineCount = static_cast<int>(random() % 12);
        for (int l = 0; l < lineCount; ++l) {
            if (random() % 5 == 0) {
                input += "\n";
                continue;
            }
            const int length = 1 + static_cast<int>(random() % 8);
            for (int k = 0; k < length; ++k) input += pieces[random() % pieces.size()];
            input += "\n";
        }
        expectSameReading(input);
    }
}

}  // namespace
