// Reads the input file line by line the way the driver's loop needs it: a
// line ends at a line feed, which is consumed and not stored, or at the end of
// the input, which is then flagged; a read that finds nothing left gives an
// empty line. One carriage return right before the line feed, or at the very
// end of the input, is dropped, so a file made on Windows reads the same here.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

class LineReader {
public:
    explicit LineReader(std::istream& input);

    // Replaces line by the next line. False when the stream failed for a
    // reason other than reaching its end; line is then unspecified.
    bool next(std::string& line);

    // True once a read has reached the end of the input.
    bool atEnd() const { return atEnd_; }

private:
    bool refill();  // false on a read failure

    std::istream& input_;
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool atEnd_ = false;
    bool exhausted_ = false;  // the stream has nothing more to give
};
