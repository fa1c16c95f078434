#include "main/line_reader.h"

#include <istream>

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

LineReader::LineReader(std::istream& input) : input_(input), buffer_(kChunk) {}

bool LineReader::refill() {
    position_ = 0;
    length_ = 0;
    if (exhausted_) return true;
    input_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (input_.bad()) return false;
    length_ = static_cast<std::size_t>(input_.gcount());
    if (input_.eof()) exhausted_ = true;
    // A stream that stops giving bytes without saying it has ended has failed.
    return length_ > 0 || exhausted_;
}
