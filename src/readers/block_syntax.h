// The syntax of the input file's two blocks, written once: every reader of
// the tool (the records of the trace build, the design of lossless-explain,
// the numbers of the tool's own run) takes its lines apart through here.
//
// A line reaches a block with its blanks and tabs removed. The first line
// that is then empty ends the decomposition block; later empty lines are
// skipped. Each ';'-piece of a block's line is one record. A component is
// its names, split at each ','; a dependency is split at its last "->" that
// has at least one character after it into a left and a right list of
// names, and a piece without such an arrow has no names on either side.
#pragma once

#include <cstddef>
#include <string_view>

constexpr char kRecordSeparator = ';';
constexpr char kNameSeparator = ',';

// Calls part(p) for each part of text between separators: n separators
// make n + 1 parts, the empty ones included.
template <class Part>
void forEachPart(std::string_view text, char separator, Part&& part) {
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(separator, from);
        if (end == std::string_view::npos) {
            part(text.substr(from));
            return;
        }
        part(text.substr(from, end - from));
        from = end + 1;
    }
}

// Each ';'-piece of a line, and each name of a list.
template <class Piece>
void forEachPiece(std::string_view line, Piece&& piece) {
    forEachPart(line, kRecordSeparator, piece);
}
template <class Name>
void forEachName(std::string_view list, Name&& name) {
    forEachPart(list, kNameSeparator, name);
}

// Calls segment(k, s) for each ';'-terminated segment s of a block's text
// (every line followed by ';'), k counting from 0, for at most limit of
// them: text after the last ';' is no segment.
template <class Segment>
void forEachSegment(std::string_view text, std::size_t limit, Segment&& segment) {
    std::size_t from = 0;
    for (std::size_t k = 0; k < limit; ++k) {
        const std::size_t end = text.find(kRecordSeparator, from);
        if (end == std::string_view::npos) return;
        segment(k, text.substr(from, end - from));
        from = end + 1;
    }
}

// The two sides of a dependency piece. Without an arrow both are absent:
// no names at all, not one empty name.
struct DependencySides {
    bool arrow = false;
    std::string_view left;
    std::string_view right;
};

// Where the arrow that splits a piece stands: the last "->" with at least
// one character after it, or npos.
inline std::size_t splittingArrow(std::string_view piece) {
    if (piece.size() < 3) return std::string_view::npos;
    return piece.rfind("->", piece.size() - 3);
}

// Whether an arrow stands at position j of a piece and would split it: the
// trace of the dependency reader shows every such arrow, of which only the
// last decides.
inline bool arrowAt(std::string_view piece, std::size_t j) {
    return j + 2 < piece.size() && piece[j] == '-' && piece[j + 1] == '>';
}

inline DependencySides sidesOf(std::string_view piece) {
    const std::size_t arrow = splittingArrow(piece);
    if (arrow == std::string_view::npos) return DependencySides{};
    return DependencySides{true, piece.substr(0, arrow), piece.substr(arrow + 2)};
}

// What a reader does with the blocks' lines, in input order.
class BlockSink {
public:
    virtual ~BlockSink() = default;
    // A line of the decomposition block that is not empty.
    virtual void componentLine(std::string_view line) = 0;
    // The decomposition block has ended: at its separator line, or at the
    // end of an input that has none.
    virtual void componentsEnd() = 0;
    // A line of the dependency block that is not empty.
    virtual void dependencyLine(std::string_view line) = 0;
    // The input has ended; lastLine is the last line read.
    virtual void inputEnd(std::string_view lastLine) { (void)lastLine; }
};

// Hands each line (blanks and tabs removed) to the sink as the block it
// belongs to.
class Blocks {
public:
    explicit Blocks(BlockSink& sink) : sink_(sink) {}

    void line(std::string_view line) {
        if (inComponents_) {
            if (!line.empty()) {
                sink_.componentLine(line);
            } else {
                inComponents_ = false;
                sink_.componentsEnd();
            }
        } else if (!line.empty()) {
            sink_.dependencyLine(line);
        }
    }

    void end(std::string_view lastLine) {
        if (inComponents_) {
            inComponents_ = false;
            sink_.componentsEnd();
        }
        sink_.inputEnd(lastLine);
    }

private:
    BlockSink& sink_;
    bool inComponents_ = true;
};
