// The run of the tool: command line, files, the copy of the input, the two
// blocks, the verdict, the exit paths.
#pragma once

#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "readers/block_syntax.h"

// Exit statuses of the tool.
enum ExitStatus : int {
    kExitComplete = 0,  // the output file holds the copy and the verdict
    kExitUsage = 1,     // not exactly two arguments
    kExitFile = 2,      // an input or output file that cannot be opened or read,
                        // or the same file named twice
    kExitWrite = 3,     // the output file (or the trace) could not be written completely
    kExitMemory = 4,    // the input needs more memory than there is
};

// The console the messages go to and the character wait reads from.
struct Console {
    std::ostream& out;
    std::istream& in;
};

// The messages, each written without a line end.
extern const char kUsageMessage[];
extern const char kNotFoundMessage[];
extern const char kReadMessage[];
extern const char kSameFileMessage[];
extern const char kWriteMessage[];
extern const char kMemoryMessage[];

// Writes the message, waits for a character from console.in (at once at its
// end) and returns status.
int fail(Console console, const char* message, int status);

// Runs body, which returns an exit status; a lack of memory on the way ends
// in lacking(), which returns the status instead, once what body held is let
// go.
template <class Body, class Lacking>
int statusUnlessLackOfMemory(Body&& body, Lacking&& lacking) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return lacking();
}

// statusUnlessLackOfMemory with the tool's message and status for the lack.
template <class Body>
int failOnLackOfMemory(Console console, Body&& body) {
    return statusUnlessLackOfMemory(body, [&] { return fail(console, kMemoryMessage, kExitMemory); });
}

// The input file, opened the way every executable of the tool reads it.
std::ifstream openInput(const char* path);

enum class RunResult { kComplete, kReadFailed, kWriteFailed };

// Reads the input line by line: each line as read, then a line end, goes to
// copy (when not null), and the line without its blanks and tabs to the
// blocks (block_syntax.h). Stops at the first failed read or write.
RunResult readBlocks(std::istream& input, std::ostream* copy, BlockSink& sink);

// What a run reads the blocks into, and how it comes to its verdict once
// they are read.
class Judge {
public:
    virtual ~Judge() = default;
    virtual BlockSink& reader() = 0;
    virtual std::string verdict() = 0;
    // The verdict has been written after the copy.
    virtual void verdictWritten(const std::string& verdict) { (void)verdict; }
};

// Everything between opening and closing the two files: every input line is
// copied to output, the judge reads the blocks and gives the verdict, and a
// line end and the verdict follow the copy. Stops at the first failed read
// or write.
RunResult copyAndJudge(std::istream& input, std::ostream& output, Judge& judge);

// The tool's own judge: the numbers of the names, the fast engines.
std::unique_ptr<Judge> verdictJudge();
// The trace build's: the records in the shared state (dekk, ff,
// columnNames), the chase as written, its trace.
std::unique_ptr<Judge> recordsJudge();

// The message and status of a run that did not complete: its read or its
// write failed.
int failedRun(Console console, RunResult result);

// The whole run for argv[1] (input) and argv[2] (output), judged by what
// makeJudge makes; returns the exit status. Every failure writes its one
// message, without a line end, and waits for a character from console.in
// before returning.
int runProgram(int argc, const char* const argv[], Console console,
               const std::function<std::unique_ptr<Judge>()>& makeJudge);

// runProgram with the judge of the build: the records and the chase as
// written for the trace, the fast engines otherwise.
int runTool(int argc, const char* const argv[], Console console);
