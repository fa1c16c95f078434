// Reads the input file line by line the way the driver's loop needs it: a
// line ends at a line feed, which is consumed and not stored, or at the end of
// the input, which is then flagged; a read that finds nothing left gives an
// empty line. One carriage return right before the line feed, or at the very
// end of the input, is dropped, so a file made on Windows reads the same here.
// The input is meant to be opened in binary mode: this is the one place that
// drops a carriage return, on every platform.
//
// Editors on Windows may open a file with a byte order mark. The UTF-8 one
// (EF BB BF) is handed over with the first line, as the copy keeps every byte
// read, but it is no part of that line's text (byteOrderMarkLength). A UTF-16
// mark (FF FE or FE FF) means text in two-byte units, which read as bytes
// would give names full of NUL bytes: such an input is not read at all.
//
// A line is handed over in pieces as it arrives, so that a line of many
// megabytes is never held whole.
#pragma once

#include <cstring>
#include <iosfwd>
#include <vector>

class LineReader {
public:
    explicit LineReader(std::istream& input);

    // Hands the next line, in order, to piece(const char* bytes, size_t
    // count), possibly in several calls or none. False when the stream failed
    // for a reason other than reaching its end, or opens with a UTF-16 mark
    // (known before the first piece).
    template <class PieceSink>
    bool readLine(PieceSink&& piece);

    // True once a read has reached the end of the input.
    bool atEnd() const { return atEnd_; }

    // How many bytes at the start of the first line are the UTF-8 byte order
    // mark: 3 or 0, known once the first line has been read.
    std::size_t byteOrderMarkLength() const { return markLength_; }

private:
    bool refill();        // false on a read failure
    bool inspectStart();  // false for a UTF-16 input

    std::istream& input_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::size_t markLength_ = 0;
    bool started_ = false;  // the first block has been read and inspected
    bool atEnd_ = false;
    bool exhausted_ = false;  // the stream has nothing more to give
};

template <class PieceSink>
bool LineReader::readLine(PieceSink&& piece) {
    // A carriage return at the end of a buffer is held back until it is
    // known whether the line ends right after it.
    bool heldReturn = false;
    for (;;) {
        if (position_ == length_) {
            if (!refill()) return false;
            if (length_ == 0) {
                atEnd_ = true;
                return true;
            }
        }
        const char* start = buffer_.data() + position_;
        const std::size_t available = length_ - position_;
        const char* feed = static_cast<const char*>(std::memchr(start, '\n', available));
        std::size_t count = feed ? static_cast<std::size_t>(feed - start) : available;
        if (count > 0) {
            if (heldReturn) piece("\r", std::size_t{1});
            heldReturn = start[count - 1] == '\r';
            if (heldReturn) --count;
            if (count > 0) piece(start, count);
        }
        if (feed) {
            position_ += static_cast<std::size_t>(feed - start) + 1;
            return true;
        }
        position_ = length_;
    }
}
