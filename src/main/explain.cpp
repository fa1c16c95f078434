#include "main/explain.h"

#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

#include "explain/report.h"
#include "state/globals.h"

namespace {

// Where the copy of the input goes: nowhere. The report writes no file, but
// the input is read by the very loop that copies it for lossless.
class Discard : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

std::string noVerdict() { return std::string(); }

}  // namespace

int runExplain(int argc, const char* const argv[], Console console, std::ostream& report) {
    if (argc != 2) return fail(console, kUsageMessage, kExitUsage);
    return failOnLackOfMemory(console, [&]() -> int {
        std::ifstream input = openInput(argv[1]);
        if (!input) return fail(console, kNotFoundMessage, kExitFile);
        Discard discard;
        std::ostream copy(&discard);
        if (copyAndJudge(input, copy, noVerdict) != RunResult::kComplete)
            return fail(console, kReadMessage, kExitFile);
        explainState(report);
        report.flush();
        if (!report) return fail(console, kWriteMessage, kExitWrite);
        return kExitComplete;
    });
}
