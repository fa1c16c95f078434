// The two runs of the tool on an input held in memory rather than in a file:
// what the browser page does with the bytes it is given. A run keeps
// nothing of its own past its end, so that runs one after another in one
// process answer as separate processes do.
#pragma once

#include <string>
#include <string_view>

#include "main/driver.h"

struct InMemoryRun {
    int status = kExitComplete;  // the tool's exit status for this input
    std::string message;         // what the tool writes to the console on a failure
    std::string text;            // the output file or the page; empty on a failure
};

// What lossless writes into its output file, with the line ends of a Unix
// system: the copy of the input, a line end and the verdict.
InMemoryRun losslessInMemory(std::string_view input);

// The output file's verdict: its last line.
std::string_view verdictOf(std::string_view output);

// What lossless-explain --html writes, and its status; a failure's message
// is lossless's for that status.
InMemoryRun explainPageInMemory(std::string_view input);

