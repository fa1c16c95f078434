#include "main/line_reader.h"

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
    return true;
}

bool LineReader::next(std::string& line) {
    line.clear();
    for (;;) {
        if (position_ == length_) {
            if (!refill()) return false;
            if (length_ == 0) {
                atEnd_ = true;
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
        const char* start = buffer_.data() + position_;
        const std::size_t available = length_ - position_;
        const void* feed = std::memchr(start, '\n', available);
        if (feed) {
            const auto taken = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
            line.append(start, taken);
            position_ += taken + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line.append(start, available);
        position_ = length_;
    }
}
