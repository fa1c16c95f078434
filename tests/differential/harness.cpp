#include "harness.h"

#include <sstream>

#include "chase/do_chase.h"
#include "chase/fast_chase.h"
#include "chase/tableau.h"
#include "main/driver.h"
#include "state/globals.h"

namespace differential {

namespace {

// A shell command that writes the input file, byte for byte.
std::string pasteable(const Input& input) {
    std::ostringstream out;
    out << "input file: printf '%b' '";
    for (unsigned char ch : input) {
        if (ch == '\n') {
            out << "\\n";
        } else if (ch == '\\' || ch == '\'' || ch < 0x20 || ch >= 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out << "\\x" << hex[ch >> 4] << hex[ch & 15];
        } else {
            out << ch;
        }
    }
    out << "' > input.txt\n";
    return out.str();
}

std::string verdictName(bool lossless) { return lossless ? "lossless" : "not lossless"; }

}  // namespace

std::optional<std::string> disagreement(const Input& input) {
    const bool wasDebug = debug;
    debug = false;
    resetRunState();
    std::istringstream in(input);
    std::ostringstream out;
    const RunResult result = copyAndJudge(in, out);
    std::optional<std::string> problem;
    if (result != RunResult::kComplete) {
        problem = "the run did not complete\n";
    } else {
        const bool plain = doChasePlain() == kLossless;
        using Fixpoint = FastChaseOptions::Fixpoint;
        const struct {
            const char* name;
            FastChaseOptions options;
        } ways[] = {
            {"fast", {}},
            {"word sets alone", {false, Fixpoint::kWordSets}},
            {"closure over a cells, then congruence closure", {true, Fixpoint::kCongruence}},
            {"congruence closure alone", {false, Fixpoint::kCongruence}},
            {"congruence closure with hashed cells", {false, Fixpoint::kCongruenceHashed}},
        };
        std::string verdicts;
        bool differs = false;
        for (const auto& way : ways) {
            const bool lossless = fastChaseIsLossless(way.options);
            differs = differs || lossless != plain;
            verdicts += std::string("; ") + way.name + ": " + verdictName(lossless);
        }
        const std::string written = out.str();
        const std::string expectedTail = std::string("\n") + (plain ? kLossless : kNotLossless);
        if (differs) {
            problem = "chase as written: " + verdictName(plain) + verdicts + "\n";
        } else if (written.size() < expectedTail.size() ||
                   written.compare(written.size() - expectedTail.size(), expectedTail.size(),
                                   expectedTail) != 0) {
            problem = "the output file does not end with the verdict\n";
        }
    }
    resetRunState();
    debug = wasDebug;
    if (problem) *problem += pasteable(input);
    return problem;
}

void forEachSmallInput(int maxComponents, int maxDependencies,
                       const std::function<bool(const Input&)>& visit) {
    const char* const attributes[] = {"A", "B", "C"};
    std::vector<std::string> components;
    for (int set = 1; set < 8; ++set) {
        std::string line;
        for (int a = 0; a < 3; ++a)
            if (set & (1 << a)) line += std::string(line.empty() ? "" : ",") + attributes[a];
        components.push_back(line);
    }
    std::vector<std::string> dependencies;
    for (std::size_t left = 0; left < components.size(); ++left)
        for (const char* right : attributes) dependencies.push_back(components[left] + "->" + right);
    dependencies.push_back("AB");      // no arrow: every pair agrees, nothing changes
    dependencies.push_back("->C");     // one empty name on the left: every pair agrees
    dependencies.push_back("A->B,C");  // two right columns for one agreement

    // Multisets as non-decreasing index sequences.
    std::function<bool(const std::vector<std::string>&, int, std::size_t, std::vector<std::size_t>&,
                       const std::function<bool(const std::vector<std::size_t>&)>&)>
        multisets = [&](const std::vector<std::string>& pool, int maxSize, std::size_t from,
                        std::vector<std::size_t>& chosen,
                        const std::function<bool(const std::vector<std::size_t>&)>& each) {
            if (!each(chosen)) return false;
            if (static_cast<int>(chosen.size()) == maxSize) return true;
            for (std::size_t i = from; i < pool.size(); ++i) {
                chosen.push_back(i);
                const bool goOn = multisets(pool, maxSize, i, chosen, each);
                chosen.pop_back();
                if (!goOn) return false;
            }
            return true;
        };

    std::vector<std::size_t> chosenComponents;
    multisets(components, maxComponents, 0, chosenComponents, [&](const std::vector<std::size_t>& cs) {
        std::string head;
        for (std::size_t c : cs) head += components[c] + "\n";
        head += "\n";
        std::vector<std::size_t> chosenDependencies;
        return multisets(dependencies, maxDependencies, 0, chosenDependencies,
                         [&](const std::vector<std::size_t>& ds) {
                             std::string input = head;
                             for (std::size_t d : ds) input += dependencies[d] + "\n";
                             return visit(input);
                         });
    });
}

Input randomInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::vector<std::string> names = {
        "A", "B", "C", "D", "E", "", "a", "b", "\xE9", "X", std::string(1, '\0'), "A B", "\r"};
    const std::size_t alphabet = 2 + below(names.size() - 1);
    auto name = [&]() -> const std::string& { return names[below(alphabet)]; };
    auto list = [&](std::size_t maxNames) {
        std::string text;
        const std::size_t count = 1 + below(maxNames);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0) text += below(8) == 0 ? " , " : ",";
            text += name();
        }
        return text;
    };
    std::string input;
    const std::size_t components = below(7);
    for (std::size_t i = 0; i < components; ++i) {
        input += list(4);
        if (below(12) == 0) input += ";" + list(3);
        input += below(10) == 0 ? "\t\n" : "\n";
    }
    if (below(10) != 0) input += below(4) == 0 ? " \t\n" : "\n";
    std::vector<std::string> lines;
    const std::size_t dependencies = below(9);
    for (std::size_t i = 0; i < dependencies; ++i) {
        std::string line;
        switch (below(14)) {
            case 0: line = list(3); break;                         // no arrow
            case 1: line = "->" + list(2); break;                  // empty left name
            case 2: line = list(2) + "->"; break;                  // arrow at the end
            case 3: line = list(2) + "->" + list(2) + "->" + list(2); break;
            case 4: line = lines.empty() ? list(2) + "->" + list(1) : lines[below(lines.size())]; break;
            case 5: line = list(2) + "->" + list(1) + ";" + list(2) + "->" + list(1); break;
            case 6: line = ""; break;                              // a skipped separator
            default: line = list(3) + " -> " + list(2); break;
        }
        lines.push_back(line);
        input += line + "\n";
    }
    if (below(5) == 0 && !input.empty()) input.pop_back();  // no final line feed
    return input;
}

Input randomLargerInput(std::mt19937_64& random) {
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    std::string input;
    if (below(2) == 0) {
        // A chain A0,A1 A1,A2 ... with dependencies in a random order and
        // direction, some of them missing.
        const std::size_t n = 3 + below(10);
        for (std::size_t i = 0; i < n; ++i)
            input += "A" + std::to_string(i) + ",A" + std::to_string(i + 1) + "\n";
        input += "\n";
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < n; ++i) {
            if (below(6) == 0) continue;
            const std::string a = "A" + std::to_string(i);
            const std::string b = "A" + std::to_string(i + 1);
            lines.push_back(below(3) == 0 ? b + "->" + a : a + "->" + b);
        }
        std::shuffle(lines.begin(), lines.end(), random);
        for (const std::string& line : lines) input += line + "\n";
    } else {
        // Many components over few attributes; some around 64 distinct rows,
        // where the tableau stops fitting the bits of a word.
        const bool aroundAWord = below(4) == 0;
        const std::size_t attributes = aroundAWord ? 8 + below(3) : 3 + below(4);
        const std::size_t components = aroundAWord ? 60 + below(12) : 2 + below(9);
        auto attribute = [&] { return "A" + std::to_string(below(attributes)); };
        for (std::size_t i = 0; i < components; ++i) {
            const std::size_t size = 1 + below(aroundAWord ? 5 : 3);
            std::string line = attribute();
            for (std::size_t j = 1; j < size; ++j) line += "," + attribute();
            input += line + "\n";
        }
        input += "\n";
        const std::size_t dependencies = 1 + below(8);
        for (std::size_t i = 0; i < dependencies; ++i) {
            std::string left = attribute();
            if (below(2) == 0) left += "," + attribute();
            input += left + "->" + attribute() + "\n";
        }
    }
    return input;
}

}  // namespace differential
