// An independent check of lossless-explain's report: it trusts no engine,
// only the records read from the input (dekk, ff, columnNames in the shared
// state). A proof is replayed step by step with a union-find of cells per
// column; a counterexample is checked to be a relation that satisfies every
// dependency, holds a row of "a" on each component's attributes, and lacks
// the row of "a" in every column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace certificate {

// What is wrong with the report, or nothing when it holds.
std::optional<std::string> checkReport(const std::string& report);

}  // namespace certificate

namespace certificate {

// checkReport of the report of this input.
std::optional<std::string> checkCertificate(const std::string& input, const std::string& report);

}  // namespace certificate
