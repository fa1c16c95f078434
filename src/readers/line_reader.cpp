#include "readers/line_reader.h"

#include <cstring>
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
    if (length_ == 0 && !exhausted_) return false;
    return started_ || inspectStart();
}

bool LineReader::inspectStart() {
    started_ = true;
    // The first block holds the whole chunk or the whole input, so a mark,
    // if there is one, is in it whole.
    const auto startsWith = [&](const char* mark, std::size_t size) {
        return length_ >= size && std::memcmp(buffer_.data(), mark, size) == 0;
    };
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) return false;
    if (startsWith("\xEF\xBB\xBF", 3)) markLength_ = 3;
    return true;
}
