// Helpers shared by the unit tests: a clean shared state for every test of
// the code that reads it (the readers, the chase as written, the trace
// build's run), the trace captured into a string, and the shared records
// loaded from block lines the way the driver loads them.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "readers/design.h"
#include "state/globals.h"
#include "support.h"

class CleanState : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

private:
    static void reset() {
        clearRecords();
        debug = false;
        redirectTrace(nullptr);
    }
};

// Turns the trace on and collects it for as long as it lives.
class TraceCapture {
public:
    TraceCapture() {
        debug = true;
        redirectTrace(&out_);
    }
    ~TraceCapture() {
        debug = false;
        redirectTrace(nullptr);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    std::string text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// Fills dekk, columnNames and ff from stripped component and dependency lines
// (each line one record), as the driver would.
void loadBlocks(const std::vector<std::string>& components,
                const std::vector<std::string>& dependencies);

// Lines joined by a line feed after each.
std::string lines(const std::vector<std::string>& each);

using support::designOf;

// The input file of these component and dependency lines, an empty line
// between the blocks.
std::string inputOf(const std::vector<std::string>& components, const std::vector<std::string>& dependencies);
