// lossless-check: whether a report of lossless-explain is a certificate of
// its verdict for an input, trusting nothing of the tool. It reads the input
// with a reader of its own and shares no code with the tool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input.h"

namespace checker {

struct Finding {
    std::optional<std::string> wrong;  // what is wrong with the certificate, or nothing when it holds
    bool lossless = false;             // when it holds: the verdict it proves
};

// What report proves for the input's records, or what is wrong with it.
Finding check(const Input& input, std::string_view report);

// What is wrong with report as a certificate for the input file's bytes, or
// nothing when it holds.
std::optional<std::string> checkCertificate(std::string_view input, std::string_view report);

}  // namespace checker
