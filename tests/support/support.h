// What the tests do again and again with an input file's bytes: read its
// design as the tool does, write lossless-explain's report of it, and put
// that report to lossless-check's checker, which shares no code with the
// tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "readers/design.h"

namespace support {

// The design the tool reads from the bytes of an input file; an input the
// tool cannot read gives what was read of it.
Design designOf(const std::string& input);

// lossless-explain's report of the input. boundCellsBudget: see certify.
std::string reportOf(const std::string& input, std::optional<std::uint64_t> boundCellsBudget = std::nullopt);

// The report put to the checker: what is wrong with it, with the report, or
// nothing when it holds.
std::optional<std::string> explainAndCheck(const std::string& input,
                                           std::optional<std::uint64_t> boundCellsBudget = std::nullopt);

// Every step of the report's proof taken again on the literal tableau (one
// row per component, twins included), the cells its sentence names, with
// what they become, compared with the cells the step changes there: what
// differs, or nothing. A proof whose right sides are too wide to follow
// whole names only what the full row needs, and is not compared.
std::optional<std::string> stepsAsReplayed(const std::string& input, const std::string& report);

}  // namespace support
