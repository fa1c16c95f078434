#include "main/driver.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "chase/do_chase.h"
#include "chase/pipeline.h"
#include "chase/tableau.h"
#include "main/platform.h"
#include "problem/problem.h"
#include "readers/decomposition_reader.h"
#include "readers/dependency_reader.h"
#include "readers/design.h"
#include "readers/line_reader.h"
#include "state/globals.h"
#include "text/toolkit.h"

const char kUsageMessage[] = "Hianyzo parameter vagy nulla hosszu blokk";
const char kNotFoundMessage[] = "A megadott fajlt nem talalom!";
const char kReadMessage[] = "A bemeneti fajl olvasasa nem sikerult!";
const char kSameFileMessage[] = "A bemeneti es a kimeneti fajl ugyanaz!";
const char kWriteMessage[] = "A kimeneti fajl irasa nem sikerult!";
const char kMemoryMessage[] = "A feladathoz nincs eleg memoria!";

namespace {

class VerdictJudge : public Judge {
public:
    BlockSink& reader() override { return reader_; }

    std::string verdict() override {
        // The numbers become the problem, and nothing else is kept of them.
        const Problem problem = takeProblem(numbers_);
        numbers_ = DesignNumbers();
        return decide(problem).lossless() ? kLossless : kNotLossless;
    }

private:
    DesignNumbers numbers_;
    NumbersReader reader_{numbers_};
};

// Counts the records of one stripped line: every ';'-piece of the line
// becomes a record of its own, so count pieces, not lines.
void countRecords(std::int32_t& count, std::string_view line) {
    const auto pieces = 1 + std::count(line.begin(), line.end(), kRecordSeparator);
    if (pieces > std::numeric_limits<std::int32_t>::max() - count) throw std::bad_alloc();
    count += static_cast<std::int32_t>(pieces);
}

// Appends one stripped line and its ';' to a block's text, which the readers
// take whole, as the trace shows them do.
void appendRecordLine(std::string& text, std::string_view line) {
    text += line;
    text += kRecordSeparator;
}

template <class Names>
void traceNames(const Names& names) {
    for (const std::string_view name : names) traceOut() << name << " ";
    traceLineEnd();
}

void traceDump() {
    traceOut() << "________________________________________________";
    traceLineEnd();
    traceOut() << "dekk.columns:";
    traceLineEnd();
    for (const Dekk& record : dekk) traceNames(record.columns);
    traceOut() << "left.columns:";
    traceLineEnd();
    for (const FF& record : ff) traceNames(record.left);
    traceOut() << "right.columns:";
    traceLineEnd();
    for (const FF& record : ff) traceNames(record.right);
    traceOut() << "columnnames:";
    traceLineEnd();
    traceNames(columnNames);
}

// The records of the shared state, made as the blocks are read: each
// block's text whole, then its reader.
class RecordsReader : public BlockSink {
public:
    // A run starts from the shared records' values before a first run, as
    // a process's only run does; runs one after another in one process (the
    // tests) start there too.
    RecordsReader() { clearRecords(); }

    void componentLine(std::string_view line) override {
        countRecords(dekNum, line);
        appendRecordLine(decompositionText_, line);
        if (isDebugEnabled()) {
            traceOut() << line;
            traceLineEnd();
        }
    }

    void componentsEnd() override {
        dekk.assign(static_cast<std::size_t>(dekNum), Dekk{});
        fillDekk(decompositionText_);
        std::string().swap(decompositionText_);
        determineColumnNames();
    }

    void dependencyLine(std::string_view line) override {
        countRecords(ffNum, line);
        appendRecordLine(dependencyText_, line);
    }

    void inputEnd(std::string_view lastLine) override {
        if (isDebugEnabled()) traceOut() << "ffTemp" << dependencyText_;
        ff.assign(static_cast<std::size_t>(ffNum), FF{});
        fillFF(dependencyText_);
        std::string().swap(dependencyText_);
        if (isDebugEnabled()) {
            traceOut() << lastLine;
            traceLineEnd();
        }
    }

private:
    std::string decompositionText_;
    std::string dependencyText_;
};

class RecordsJudge : public Judge {
public:
    BlockSink& reader() override { return reader_; }

    std::string verdict() override {
        std::string verdict = doChase();
        if (isDebugEnabled()) {
            traceOut() << verdict;
            traceLineEnd();
        }
        return verdict;
    }

    void verdictWritten(const std::string&) override {
        if (isDebugEnabled()) traceDump();
    }

private:
    RecordsReader reader_;
};

}  // namespace

std::unique_ptr<Judge> verdictJudge() { return std::make_unique<VerdictJudge>(); }
std::unique_ptr<Judge> recordsJudge() { return std::make_unique<RecordsJudge>(); }

int fail(Console console, const char* message, int status) {
    console.out << message << std::flush;
    char typed = 0;
    console.in >> typed;  // the character wait; ends at once at end of input
    return status;
}

RunResult readBlocks(std::istream& input, std::ostream* copy, BlockSink& sink) {
    LineReader reader(input);
    Blocks blocks(sink);
    std::string line;
    bool firstLine = true;
    while (!reader.atEnd()) {
        // The copy goes out as the line comes in; only the stripped line,
        // which is what the readers need, is kept.
        line.clear();
        const bool read = reader.readLine([&](const char* bytes, std::size_t count) {
            if (copy) copy->write(bytes, static_cast<std::streamsize>(count));
            appendWithoutBlanks(line, std::string_view(bytes, count));
        });
        if (!read) return RunResult::kReadFailed;
        // The copy keeps a byte order mark, the readers never see it. Its
        // bytes are neither blanks nor tabs, so they still open the line.
        if (firstLine) line.erase(0, reader.byteOrderMarkLength());
        firstLine = false;
        if (copy) {
            copy->put('\n');
            if (!*copy) return RunResult::kWriteFailed;
        }
        blocks.line(line);
    }
    // An input that ends inside the decomposition block ends the block too.
    blocks.end(line);
    return RunResult::kComplete;
}

RunResult copyAndJudge(std::istream& input, std::ostream& output, Judge& judge) {
    if (const RunResult read = readBlocks(input, &output, judge.reader()); read != RunResult::kComplete) return read;
    const std::string verdict = judge.verdict();
    output.put('\n');
    output.write(verdict.data(), static_cast<std::streamsize>(verdict.size()));
    judge.verdictWritten(verdict);
    return output ? RunResult::kComplete : RunResult::kWriteFailed;
}

int failedRun(Console console, RunResult result) {
    return result == RunResult::kReadFailed ? fail(console, kReadMessage, kExitFile)
                                            : fail(console, kWriteMessage, kExitWrite);
}

std::ifstream openInput(const char* path) {
    // Binary, so that the line reader alone decides what a carriage return
    // means, and the byte 0x1A is a byte on every platform.
    return std::ifstream(path, std::ios::binary);
}

int runProgram(int argc, const char* const argv[], Console console,
               const std::function<std::unique_ptr<Judge>()>& makeJudge) {
    if (argc != 3) return fail(console, kUsageMessage, kExitUsage);
    const int status = failOnLackOfMemory(console, [&]() -> int {
        std::ifstream input = openInput(argv[1]);
        // Opening the output empties it, so a file named twice would be lost
        // before it is read.
        if (isSameFile(argv[1], argv[2])) return fail(console, kSameFileMessage, kExitFile);
        std::ofstream output(argv[2]);
        if (!input || !output) return fail(console, kNotFoundMessage, kExitFile);

        const std::unique_ptr<Judge> judge = makeJudge();
        if (const RunResult result = copyAndJudge(input, output, *judge); result != RunResult::kComplete)
            return failedRun(console, result);
        input.close();
        output.close();
        if (!output) return fail(console, kWriteMessage, kExitWrite);
        // The trace is what the trace build is for: one that did not reach
        // standard output completely fails the run, though the output file
        // is complete. The message may not reach anyone; the status does.
        if (isDebugEnabled() && !traceOut().flush()) return fail(console, kWriteMessage, kExitWrite);
        return kExitComplete;
    });
    if (status == kExitComplete) pauseConsole();
    return status;
}

int runTool(int argc, const char* const argv[], Console console) {
    return runProgram(argc, argv, console, isDebugEnabled() ? recordsJudge : verdictJudge);
}
