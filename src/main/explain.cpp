#include "main/explain.h"

#include <cstring>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "explain/explanation.h"
#include "explain/page.h"
#include "explain/page_text.h"
#include "explain/report.h"
#include "problem/problem.h"
#include "readers/design.h"

namespace {

// Where the copy of the input goes: nowhere. The report writes no file, but
// the input is read by the very loop that copies it for lossless. The copy
// is the input's bytes (less carriage returns before line feeds, which are
// ASCII), so the page learns from it whether the whole input is UTF-8.
class Discard : public std::streambuf {
public:
    explicit Discard(Utf8Check* check) : check_(check) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (check_) check_->feed(std::string_view(bytes, static_cast<std::size_t>(count)));
        return count;
    }
    int_type overflow(int_type ch) override {
        if (check_ && !traits_type::eq_int_type(ch, traits_type::eof())) {
            const char byte = traits_type::to_char_type(ch);
            check_->feed(std::string_view(&byte, 1));
        }
        return traits_type::not_eof(ch);
    }

private:
    Utf8Check* check_;
};

bool isOption(const char* argument) { return std::strncmp(argument, "--", 2) == 0; }

// The messages' one form, as lossless-check writes its own: the tool's name,
// what went wrong and, where the input is at fault, its name as given.
int tell(std::ostream& errors, const char* what, const char* path, int status) {
    errors << "lossless-explain: " << what;
    if (path) errors << path;
    errors << '\n' << std::flush;
    return status;
}

}  // namespace

const char kExplainHelp[] =
    "Usage:\n"
    "  lossless-explain INPUT         the report, as text\n"
    "  lossless-explain --html INPUT  the same as one HTML page\n"
    "  lossless-explain --help        this help\n"
    "\n"
    "Reads INPUT as lossless does and writes to standard output the records as\n"
    "read, the verdict, its certificate (for a lossless decomposition the chase\n"
    "steps that fill a row with a, for a lossy one a counterexample: a few\n"
    "rows that satisfy every dependency and cover every component) and whether\n"
    "each dependency is preserved. The page shows the same: the input, the\n"
    "verdict, the marked tableau and the tableau after each step with the\n"
    "cells it changed, or the counterexample as a table.\n"
    "It is self-contained and needs no network; save it and open it in a browser.\n"
    "A file whose name starts with -- is given as ./--name.\n"
    "\n"
    "Exit status: 0 complete, 1 wrong arguments, 2 INPUT cannot be opened or\n"
    "read, 3 standard output cannot be written, 4 not enough memory.\n";

int runExplain(int argc, const char* const argv[], std::ostream& out, std::ostream& errors) {
    constexpr const char* kWriteFailed = "cannot write standard output";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        out << kExplainHelp;
        out.flush();
        return out ? kExitComplete : tell(errors, kWriteFailed, nullptr, kExitWrite);
    }
    const bool html = argc == 3 && std::strcmp(argv[1], "--html") == 0;
    if (!(argc == 2 || html) || isOption(argv[argc - 1]))
        return tell(errors,
                    "wrong arguments; usage: lossless-explain [--html] INPUT, or lossless-explain --help "
                    "(a file whose name starts with -- is given as ./--name)",
                    nullptr, kExitUsage);
    const char* path = argv[argc - 1];
    return statusUnlessLackOfMemory(
        [&]() -> int {
            std::ifstream input = openInput(path);
            if (!input) return tell(errors, "cannot open the input ", path, kExitFile);
            switch (explainInput(input, html, out)) {
                case RunResult::kComplete:
                    return kExitComplete;
                case RunResult::kReadFailed:
                    return tell(errors, "cannot read the input ", path, kExitFile);
                case RunResult::kWriteFailed:
                    break;
            }
            return tell(errors, kWriteFailed, nullptr, kExitWrite);
        },
        [&] { return tell(errors, "not enough memory for the input ", path, kExitMemory); });
}

RunResult explainInput(std::istream& input, bool html, std::ostream& report) {
    Utf8Check utf8;
    Discard discard(&utf8);
    std::ostream copy(&discard);
    Design design;
    DesignReader reader(design);
    if (const RunResult read = readBlocks(input, html ? &copy : nullptr, reader); read != RunResult::kComplete)
        return read;
    const Explanation explanation = explain(design, takeProblem(design.numbers));
    if (html) writePage(report, design, explanation, utf8.valid());
    else writeReport(report, design, explanation);
    report.flush();
    return report ? RunResult::kComplete : RunResult::kWriteFailed;
}
