#include "main/explain.h"

#include <cstring>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/input_notes.h"
#include "explain/explanation.h"
#include "explain/page.h"
#include "explain/page_text.h"
#include "explain/report.h"
#include "problem/problem.h"
#include "readers/design.h"

namespace {

// Where the copy of the input goes: not to a file, but to what the report
// learns from the input as written. The report writes no file, but the input
// is read by the very loop that copies it for lossless. The copy is the
// input's bytes (less carriage returns before line feeds, which are ASCII),
// each line followed by a line feed: the page learns from it whether the
// whole input is UTF-8, the notes take its lines before blanks and tabs are
// removed.
class InputCopy : public std::streambuf {
public:
    // check: null when the run needs no answer.
    InputCopy(Utf8Check* check, InputLines& lines) : check_(check), lines_(lines) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        take(std::string_view(bytes, static_cast<std::size_t>(count)));
        return count;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const char byte = traits_type::to_char_type(ch);
            take(std::string_view(&byte, 1));
        }
        return traits_type::not_eof(ch);
    }

private:
    void take(std::string_view bytes) {
        if (check_) check_->feed(bytes);
        for (std::size_t from = 0; from < bytes.size();) {
            const std::size_t feed = bytes.find('\n', from);
            if (feed == std::string_view::npos) {
                line_.append(bytes.substr(from));
                return;
            }
            line_.append(bytes.substr(from, feed - from));
            lines_.line(line_);
            line_.clear();
            from = feed + 1;
        }
    }

    Utf8Check* check_;
    InputLines& lines_;
    std::string line_;  // the line so far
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
    "read, notes on what the input holds that a textbook would write otherwise\n"
    "(a name no component lists, a missing arrow, ...), the verdict, for small\n"
    "inputs the chase pass by pass as it is run by hand, its certificate (for a\n"
    "lossless decomposition the chase steps that fill a row with a, for a lossy\n"
    "one a counterexample: the final tableau, or a few rows that satisfy every\n"
    "dependency and cover every component) and whether each dependency is\n"
    "preserved. The page shows the same: the input, the notes, the chase, the\n"
    "marked tableau and the tableau after each step with the cells it changed,\n"
    "or the counterexample as a table. The page is self-contained and needs no\n"
    "network; save it and open it in a browser.\n"
    "A file whose name starts with -- is given as ./--name.\n"
    "\n"
    "Messages go to standard error. Exit status: 0 complete, 1 wrong arguments,\n"
    "2 INPUT cannot be opened or read, 3 standard output cannot be written,\n"
    "4 not enough memory.\n";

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

RunResult readExplained(std::istream& input, Design& design, InputLines& lines, bool* utf8) {
    Utf8Check check;
    InputCopy sink(utf8 ? &check : nullptr, lines);
    std::ostream copy(&sink);
    DesignReader reader(design);
    const RunResult result = readBlocks(input, &copy, reader);
    if (result != RunResult::kComplete) return result;
    lines.end();
    lines.noteUnlistedNames(design);
    if (utf8) *utf8 = check.valid();
    return result;
}

RunResult explainInput(std::istream& input, bool html, std::ostream& report) {
    Design design;
    InputLines lines;
    bool utf8 = false;
    if (const RunResult read = readExplained(input, design, lines, html ? &utf8 : nullptr); read != RunResult::kComplete)
        return read;
    Explanation explanation = explain(design, takeProblem(design.numbers));
    explanation.notes = inputNotes(design, *explanation.problem, std::move(lines));
    if (html) writePage(report, design, explanation, utf8);
    else writeReport(report, design, explanation);
    report.flush();
    return report ? RunResult::kComplete : RunResult::kWriteFailed;
}
