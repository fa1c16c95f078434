#include "main/in_memory_run.h"

#include <istream>
#include <sstream>
#include <streambuf>

#include "main/explain.h"

namespace {

// A read-only stream over bytes the caller keeps alive; a copy of a large
// input into a string stream would double its memory for nothing.
class HeldBytes : public std::streambuf {
public:
    explicit HeldBytes(std::string_view bytes) {
        // The get area is never written through; the cast only satisfies
        // streambuf's interface.
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

template <class Body>
InMemoryRun runFresh(Body&& body) {
    InMemoryRun run;
    std::ostringstream messages;
    std::istringstream noKeys;  // the failure's wait for a character ends at once
    std::ostringstream text;
    run.status = failOnLackOfMemory(Console{messages, noKeys}, [&] { return body(Console{messages, noKeys}, text); });
    run.message = messages.str();
    // These runs write to memory alone, so a write that failed is memory
    // that was refused: the output string could not grow.
    if (run.status == kExitWrite) {
        run.status = kExitMemory;
        run.message = kMemoryMessage;
    }
    if (run.status == kExitComplete) run.text = text.str();
    return run;
}

}  // namespace

InMemoryRun losslessInMemory(std::string_view input) {
    return runFresh([&](Console console, std::ostream& output) {
        HeldBytes bytes(input);
        std::istream stream(&bytes);
        // As the tool's own run: the verdict needs the numbers of the names only.
        const std::unique_ptr<Judge> judge = verdictJudge();
        const RunResult result = copyAndJudge(stream, output, *judge);
        return result == RunResult::kComplete ? static_cast<int>(kExitComplete) : failedRun(console, result);
    });
}

std::string_view verdictOf(std::string_view output) {
    const std::size_t lastLineEnd = output.rfind('\n');
    return lastLineEnd == std::string_view::npos ? output : output.substr(lastLineEnd + 1);
}

InMemoryRun explainPageInMemory(std::string_view input) {
    return runFresh([&](Console console, std::ostream& page) {
        HeldBytes bytes(input);
        std::istream stream(&bytes);
        // The page beside lossless's verdict tells a failure in lossless's
        // words, as the verdict does: the explain tool's lines name a file,
        // and this input is none.
        const RunResult result = explainInput(stream, true, page);
        return result == RunResult::kComplete ? static_cast<int>(kExitComplete) : failedRun(console, result);
    });
}
