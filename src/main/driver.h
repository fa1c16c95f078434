// The run of the tool: command line, files, the copy of the input, the two
// blocks, the readers, the chase and the verdict.
#pragma once

#include <fstream>
#include <iosfwd>
#include <new>
#include <stdexcept>
#include <string>

#include "chase/do_chase.h"
#include "state/globals.h"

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

// Runs body, which returns an exit status; a lack of memory on the way
// clears the shared state and ends in its message and status instead.
template <class Body>
int failOnLackOfMemory(Console console, Body&& body);

// The input file, opened the way every executable of the tool reads it.
std::ifstream openInput(const char* path);

enum class RunResult { kComplete, kReadFailed, kWriteFailed };

// Everything between opening and closing the two files: every input line is
// copied to output, the two blocks are read, the chase decides, and a line end
// and the verdict follow the copy. Stops at the first failed read or write.
// Uses and fills the shared state, which must be as before a run. judge
// gives the verdict from the filled state; benchmarks and tests may pass
// another way to it.
//
// What is kept of the blocks: the records (dekk, ff and columnNames), which
// the trace, lossless-explain, the chase as written and the tests read, or,
// for a judge that needs only the numeric problem (doChaseVerdictOnly),
// the numbers of their names (NumberedRecords) and columnNames, which cost
// a fraction of the records and are made at a fraction of their cost. The
// trace always keeps the records.
using Judge = std::string (*)();
enum class Keep { kRecords, kNumbers };
RunResult copyAndJudge(std::istream& input, std::ostream& output, Judge judge = doChase,
                       Keep keep = Keep::kRecords);

// The message and status of a run that did not complete: its read or its
// write failed.
int failedRun(Console console, RunResult result);

// The whole run for argv[1] (input) and argv[2] (output); returns the exit
// status. Every failure writes its one message, without a line end, and waits
// for a character from console.in before returning. Without a judge, the
// tool's own: the run needs nothing but the verdict, so it keeps only the
// numbers of the names (Keep::kNumbers, or the records for the trace) and
// frees them once the chase has its problem.
int runProgram(int argc, const char* const argv[], Console console, Judge judge = nullptr);

template <class Body>
int failOnLackOfMemory(Console console, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        resetRunState();
    } catch (const std::length_error&) {
        resetRunState();
    }
    return fail(console, kMemoryMessage, kExitMemory);
}
