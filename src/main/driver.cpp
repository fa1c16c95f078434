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
#include "state/globals.h"
#include "main/line_reader.h"
#include "main/platform.h"
#include "readers/decomposition_reader.h"
#include "readers/dependency_reader.h"
#include "text/toolkit.h"

const char kUsageMessage[] = "Hianyzo parameter vagy nulla hosszu blokk";
const char kNotFoundMessage[] = "A megadott fajlt nem talalom!";
const char kReadMessage[] = "A bemeneti fajl olvasasa nem sikerult!";
const char kSameFileMessage[] = "A bemeneti es a kimeneti fajl ugyanaz!";
const char kWriteMessage[] = "A kimeneti fajl irasa nem sikerult!";
const char kMemoryMessage[] = "A feladathoz nincs eleg memoria!";

namespace {

// Counts the records of one stripped line: every ';'-piece of the line
// becomes a record of its own, so count pieces, not lines.
void countRecords(std::int32_t& count, const std::string& line) {
    const auto pieces = 1 + std::count(line.begin(), line.end(), ';');
    if (pieces > std::numeric_limits<std::int32_t>::max() - count) throw std::bad_alloc();
    count += static_cast<std::int32_t>(pieces);
}

// Appends one stripped line and its ';' to a block's text, which the trace
// build keeps whole, since its readers' trace lines follow the block's.
void appendRecordLine(std::string& text, const std::string& line) {
    text += line;
    text += ';';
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

}  // namespace

int fail(Console console, const char* message, int status) {
    console.out << message << std::flush;
    char typed = 0;
    console.in >> typed;  // the character wait; ends at once at end of input
    return status;
}

RunResult copyAndJudge(std::istream& input, std::ostream& output, Judge judge, Keep keep) {
    LineReader reader(input);
    std::string line;
    std::string decompositionText;
    std::string dependencyText;
    bool inDecomposition = true;
    bool firstLine = true;

    // Without the trace, each line's records (or numbers) are made as it
    // comes in, and no text of a block is kept.
    const bool keepText = isDebugEnabled();
    const bool numbersOnly = !keepText && keep == Keep::kNumbers;
    std::unique_ptr<ComponentNumbering> numbering;
    if (numbersOnly) numbering = std::make_unique<ComponentNumbering>();

    auto endDecomposition = [&] {
        if (keepText) {
            dekk.assign(static_cast<std::size_t>(dekNum), Dekk{});
            fillDekk(decompositionText);
            std::string().swap(decompositionText);
        }
        inDecomposition = false;
        if (numbersOnly) numbering.reset();
        else determineColumnNames();
    };

    while (!reader.atEnd()) {
        // The copy goes out as the line comes in; only the stripped line,
        // which is what the readers need, is kept.
        line.clear();
        const bool read = reader.readLine([&](const char* bytes, std::size_t count) {
            output.write(bytes, static_cast<std::streamsize>(count));
            appendWithoutBlanks(line, std::string_view(bytes, count));
        });
        if (!read) return RunResult::kReadFailed;
        // The copy keeps a byte order mark, the readers never see it. Its
        // bytes are neither blanks nor tabs, so they still open the line.
        if (firstLine) line.erase(0, reader.byteOrderMarkLength());
        firstLine = false;
        output.put('\n');
        if (!output) return RunResult::kWriteFailed;
        if (inDecomposition) {
            if (!line.empty()) {
                countRecords(dekNum, line);
                if (keepText) {
                    appendRecordLine(decompositionText, line);
                    traceOut() << line;
                    traceLineEnd();
                } else if (numbersOnly) {
                    numbering->addLine(line);
                } else {
                    appendComponents(line);
                }
            } else {
                endDecomposition();
            }
        } else if (!line.empty()) {
            countRecords(ffNum, line);
            if (keepText) appendRecordLine(dependencyText, line);
            else if (numbersOnly) numberDependencies(line);
            else appendDependencies(line);
        }
    }
    // An input that ends inside the decomposition block ends the block too.
    if (inDecomposition) endDecomposition();

    if (keepText) {
        traceOut() << "ffTemp" << dependencyText;
        ff.assign(static_cast<std::size_t>(ffNum), FF{});
        fillFF(dependencyText);
        std::string().swap(dependencyText);
        traceOut() << line;
        traceLineEnd();
    }

    const std::string verdict = judge();
    if (isDebugEnabled()) {
        traceOut() << verdict;
        traceLineEnd();
    }
    output.put('\n');
    output.write(verdict.data(), static_cast<std::streamsize>(verdict.size()));
    if (isDebugEnabled()) traceDump();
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

int runProgram(int argc, const char* const argv[], Console console, Judge judge) {
    if (argc != 3) return fail(console, kUsageMessage, kExitUsage);
    const Keep keep = judge ? Keep::kRecords : Keep::kNumbers;
    if (!judge) judge = doChaseVerdictOnly;
    const int status = failOnLackOfMemory(console, [&]() -> int {
        std::ifstream input = openInput(argv[1]);
        // Opening the output empties it, so a file named twice would be lost
        // before it is read.
        if (isSameFile(argv[1], argv[2])) return fail(console, kSameFileMessage, kExitFile);
        std::ofstream output(argv[2]);
        if (!input || !output) return fail(console, kNotFoundMessage, kExitFile);

        if (const RunResult result = copyAndJudge(input, output, judge, keep); result != RunResult::kComplete)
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
