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

// The report of lossless-explain for the records in the shared state, put to
// checkReport: what is wrong with it, or nothing when it holds. With a
// budget, the certificate keeps the agreement bound's cells only within it
// (0: never, so that the chased tableau is the counterexample).
std::optional<std::string> explainAndCheck(std::optional<std::uint64_t> boundCellsBudget = std::nullopt);

}  // namespace certificate
