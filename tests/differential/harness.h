// Runs the chase as written (the answer key) and the fast fixpoint on the
// same input and compares their verdicts. A disagreement is reported with the
// input as a file one can paste and run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace differential {

// The content of an input file.
using Input = std::string;

// Loads input into the shared state as the tool does, takes the verdict of
// the chase as written, of the fast fixpoint and of the full fixpoint alone,
// and describes any disagreement; nothing when they agree.
std::optional<std::string> disagreement(const Input& input);

// Every input over the attributes A, B, C with up to maxComponents
// components (nonempty attribute sets) and up to maxDependencies dependencies
// (a nonempty left set and one right attribute, or one of a few odd lines),
// both as multisets. Stops early when visit returns false.
void forEachSmallInput(int maxComponents, int maxDependencies,
                       const std::function<bool(const Input&)>& visit);

// A random input: few attributes, among them the empty name, names that name
// no column, bytes above 0x7F, blanks and tabs, ';' pieces, lines without an
// arrow and repeated dependencies.
Input randomInput(std::mt19937_64& random);

// A random input of a larger kind: a chain of components or many components
// over few attributes, where the fixpoint takes many steps.
Input randomLargerInput(std::mt19937_64& random);

}  // namespace differential
