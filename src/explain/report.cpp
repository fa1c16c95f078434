/*
 * Turns a finished explanation into the text report: the input records and notes, the verdict, the
 * hand chase, the proof or counterexample, and last what becomes of each dependency. writeReport
 * puts an Output buffer before the caller's stream and passes it through writeVerdict and then
 * writePreservation. The writers share no state but that buffer, so the order of the calls is the
 * order of the text. Nothing is decided here: the verdict, proof steps, chase turns and
 * preservation kinds are read from the explanation and only worded and laid out. The final flush
 * is needed, because Output has no destructor that writes out what it still holds.
 */
#include "explain/report.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <cstdint>
#include <ostream>
#include <type_traits>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/preservation.h"
#include "explain/chase_text.h"
#include "explain/proof.h"
#include "explain/step_replay.h"

namespace {

// The report's bytes, handed to the stream in large pieces: a counterexample
// of millions of cells put through the stream cell by cell costs several
// times what writing it does. A failed write stays in the stream's state,
// where the caller looks for it.
class Output {
public:
    // The buffer is left uninitialised on purpose: only the first used_ bytes are ever handed to
    // the stream.
    explicit Output(std::ostream& out) : out_(out), buffer_(new char[kPiece]) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(std::string_view text) {
        // used_ never exceeds kPiece, so the subtraction cannot wrap. Flushing before the direct
        // write keeps earlier bytes ahead of a text too long for the buffer; a text of exactly
        // kPiece bytes still goes through the buffer.
        if (text.size() > kPiece - used_) {
            flush();
            if (text.size() > kPiece) {
                out_.write(text.data(), static_cast<std::streamsize>(text.size()));
                return *this;
            }
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    Output& operator<<(const char* text) { return *this << std::string_view(text); }
    Output& operator<<(const std::string& text) { return *this << std::string_view(text); }
    Output& operator<<(char c) {
        if (used_ == kPiece) flush();
        buffer_[used_++] = c;
        return *this;
    }
    // A char argument takes the non-template overload above and is written as a character, while
    // other integers come here as decimal digits.
    template <class Number, class = std::enable_if_t<std::is_integral_v<Number>>>
    Output& operator<<(Number number) {
        // A 64-bit integer needs at most 20 characters, sign included, so the conversion cannot
        // run out of space and its error code is not looked at.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

    // Room for up to size bytes (at most a piece), to be filled from the
    // pointer returned and handed back with commit.
    char* room(std::size_t size) {
        // After a flush the whole piece is free, which is why size may not be larger than one.
        // Nothing else may be written between this call and commit, since it would land on the
        // same bytes.
        if (size > kPiece - used_) flush();
        return buffer_.get() + used_;
    }
    // Takes the position after the last byte filled, not a length, so a caller may reserve for the
    // worst case and use less.
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void flush() {
        out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kPiece = std::size_t{1} << 17;
    std::ostream& out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// A cell takes at most 12 bytes, rounded up here to 16. A full run of 4096 cells then reserves
// 65536 bytes, half of the 131072 in a piece.
constexpr std::size_t kCellBytes = 16;
constexpr std::size_t kCellsAtOnce = 4096;  // kCellBytes of each fit a piece of Output

// The separator goes before each name but the first, so an empty list writes nothing and a single
// name stands alone.
template <class Names>
void writeJoined(Output& out, const Names& names, const char* separator) {
    bool first = true;
    for (const std::string_view name : names) {
        if (!first) out << separator;
        out << name;
        first = false;
    }
}

// The header line has no field above the row labels: with three attributes it has three fields,
// and each row has four. Rows are labelled by their position, counted from 1.
void writeChaseTableau(Output& out, const Design& design, const std::vector<std::vector<Symbol>>& rows) {
    writeJoined(out, design.attributes(), "\t");
    out << '\n';
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out << "R" << r + 1;
        for (const Symbol symbol : rows[r]) {
            out << '\t';
            chase_text::writeSymbol(out, symbol);
        }
        out << '\n';
    }
}

// The chase as run by hand, or why it is not shown: after the verdict,
// before the proof or the counterexample.
void writeHandChase(Output& out, const Design& design, const HandChase& chase) {
    if (chase.shown == HandChase::Shown::kNoAttributes) return;
    if (chase.shown != HandChase::Shown::kFull) {
        out << "chase: not shown: ";
        chase_text::writeWhyNotShown(out, design, chase);
        out << '\n';
        return;
    }
    // These two lambdas tell the chase_text functions how to print a list of names and a single
    // column, so the wording there does not depend on this report's layout.
    const auto names = [](Output& to, const NameArray& list) { writeJoined(to, list, ", "); };
    const auto column = [&design](Output& to, std::size_t c) { to << design.attributes()[c]; };
    out << "chase:\n";
    // Zero stands for no pass opened yet, so the first turn, in pass 1, opens its heading and
    // prints the marked tableau the chase starts from. Later passes print only a heading.
    std::size_t pass = 0;
    for (const HandChase::Turn& turn : chase.turns) {
        if (turn.pass != pass) {
            pass = turn.pass;
            out << "pass " << pass;
            chase_text::writePassOpening(out, pass);
            out << '\n';
            if (pass == 1) writeChaseTableau(out, design, chase.marked);
        }
        // A turn with an empty pair range still gets a line, so a dependency that found nothing to
        // compare is seen to have had its turn.
        if (turn.firstPair == turn.endPair) {
            out << "turn ";
            chase_text::writeDependency(out, names, design, turn.dependency);
            chase_text::writeNoPair(out, names, design, turn.dependency);
            out << '\n';
        }
        // One line may cover several pairs: when the first has no rewrites, the range from..to is
        // reported together as unchanged. A pair with rewrites is written from its own record
        // alone.
        chase_text::forEachPairLine(chase, turn, [&](const HandChase::Pair* from, const HandChase::Pair* to) {
            out << "turn ";
            chase_text::writeDependency(out, names, design, turn.dependency);
            if (from->firstRewrite == from->endRewrite)
                chase_text::writeUnchangedPairs(out, names, design, turn.dependency, from, to);
            else
                chase_text::writePair(out, names, column, design, chase, turn.dependency, *from);
            out << '\n';
        });
        // A negative index means that no tableau is printed after this turn.
        if (turn.after >= 0) writeChaseTableau(out, design, chase.tableaux[static_cast<std::size_t>(turn.after)]);
    }
    if (pass != chase.passes) {
        // A pass without turns: there are no dependencies.
        out << "pass " << chase.passes;
        chase_text::writePassOpening(out, chase.passes);
        out << '\n';
        writeChaseTableau(out, design, chase.marked);
    }
    out << "pass " << chase.passes;
    chase_text::writeChaseEnd(out);
    out << "\nfinal tableau:\n";
    writeChaseTableau(out, design, chase.finalTableau);
}

// What the input holds that the format reads otherwise than a textbook
// writes it, right after the records it explains.
void writeNotes(Output& out, const std::vector<InputNote>& notes) {
    if (notes.empty()) {
        out << "notes: none\n";
        return;
    }
    out << "notes: " << notes.size() << " findings\n";
    for (const InputNote& note : notes) {
        out << "note L" << note.line << ": ";
        for (const NotePart& part : note.parts) out << part.text;
        out << '\n';
    }
}

// Writes the records first, because everything after refers to them by the numbers given here: R1,
// R2 for components and F1, F2 for dependencies, in design order and counted from 1.
void writeVerdict(Output& out, const Design& design, const Explanation& explanation) {
    const Certificate& certificate = explanation.certificate;
    const HandChase& chase = explanation.handChase;
    const Problem& problem = certificate.problem();
    const std::vector<std::string>& attributes = design.attributes();
    auto writeColumnName = [&](Output& to, Index column) { to << attributes[static_cast<std::size_t>(column)]; };
    out << "attributes: ";
    writeJoined(out, attributes, ", ");
    out << '\n';
    for (std::size_t i = 0; i < design.components.size(); ++i) {
        out << "R" << i + 1 << ": ";
        writeJoined(out, design.components[i], ", ");
        out << '\n';
    }
    for (std::size_t d = 0; d < design.dependencies.size(); ++d) {
        out << "F" << d + 1 << ": ";
        writeJoined(out, design.dependencies[d].left, ", ");
        out << " -> ";
        writeJoined(out, design.dependencies[d].right, ", ");
        out << '\n';
    }
    writeNotes(out, explanation.notes);

    if (certificate.lossless) {
        out << "verdict: lossless\n";
        writeHandChase(out, design, chase);
        // This has to come before the row is labelled below, as a negative fullRow is no row at
        // all.
        if (certificate.fullRow < 0) {
            out << "proof: no attributes: the relation has no column, so nothing can be lost\n";
            return;
        }
        out << "proof: " << rowLabel(problem, certificate.fullRow) << " holds \"a\" in every column";
        if (certificate.proof.steps.empty()) {
            out << " from the start: its component holds every attribute\n";
            return;
        }
        out << " after the " << certificate.proof.steps.size()
            << (certificate.proof.steps.size() == 1 ? " chase step" : " chase steps")
            << " below; in each, two rows that agree on the left side of a dependency"
               " get equal symbols in its right side (\"a\" wins, else the b of the row listed first)";
        if (!certificate.proof.wholeSteps)
            out << "; the right sides are too wide to follow whole here, so each step names only the cells"
                   " the full row needs of it";
        out << '\n';
        // The replay stays null when the proof only spreads "a", since each step's effect is then
        // known from the step itself. Otherwise one replay serves all the steps, which are written
        // in proof order because each relies on the ones before it.
        std::unique_ptr<StepReplay> replay;
        if (!certificate.proof.spreadsOnly) {
            replay = std::make_unique<StepReplay>(problem, cellsTouched(certificate.proof));
        }
        for (std::size_t s = 0; s < certificate.proof.steps.size(); ++s) {
            writeStep(out, writeColumnName, problem, replay.get(), s + 1, certificate.proof.steps[s]);
            out << '\n';
        }
        return;
    }

    out << "verdict: not lossless\n";
    writeHandChase(out, design, chase);
    // The final tableau of a hand chase shown in full already is the counterexample, so one line
    // points to it and the rows are not printed again.
    if (chase.shown == HandChase::Shown::kFull) {
        out << "counterexample: " << chase_text::kFinalCounterexample << '\n';
        return;
    }
    out << "counterexample: No row below holds a in every column. Read as a relation, the rows satisfy every"
           " dependency, and each component has a row holding a on all of its attributes, so their projections"
           " onto the components join back to the row of a, which they do not hold. (R<i>: a row holding a on"
           " component R<i>'s attributes; b<k>: one value wherever it stands in a column, named after row R<k>)\n";
    writeJoined(out, attributes, "\t");
    out << '\n';
    // Runs of consecutive rows in blocks of up to 64 (a word of a row set),
    // of about a million cells at most.
    const auto columns = static_cast<std::size_t>(problem.columns);
    // With 65536 columns a block has 16 rows. Beyond 1048576 columns the quotient is 0 and is
    // raised to 1, so a block always holds at least one row.
    const auto block = static_cast<Index>(std::clamp<std::size_t>((std::size_t{1} << 20) / columns, 1, 64));
    std::vector<Index> symbols;
    const std::vector<Index>& shown = certificate.counterexampleRows;
    Index first = 0;  // the first row of the block in symbols
    Index count = 0;  // how many rows it holds
    for (std::size_t s = 0; s < shown.size(); ++s) {
        const Index row = shown[s];
        // With count at 0 the first row always loads a block. For shown rows 4, 5, 6, 9 the first
        // load takes 4 to 6, the next two rows are served from it, and 9 loads another.
        if (row < first || row >= first + count) {
            first = row;
            count = 1;
            // The bound on s + count must be tested before the element is read.
            while (count < block && s + static_cast<std::size_t>(count) < shown.size() &&
                   shown[s + static_cast<std::size_t>(count)] == row + count)
                ++count;
            symbols.resize(static_cast<std::size_t>(count) * columns);
            // The block is asked for by its position s in the list of shown rows, not by row
            // number.
            certificate.counterexampleSymbols(s, count, symbols.data());
        }
        const Index inBlock = row - first;
        out << rowLabel(problem, row);
        // Most cells of a wide tableau hold the row's own symbol.
        const std::string own = "\tb" + std::to_string(componentNumber(problem, row));
        const Index* cells = symbols.data() + static_cast<std::size_t>(inBlock) * columns;
        // Space is reserved once per run of cells, so the inner loop needs no check per cell. A
        // row of 10000 columns goes out in runs of 4096, 4096 and 1808.
        for (const Index* from = cells; from != cells + columns;) {
            // A tab, b and the ten digits of an Index at most, per cell.
            const Index* to =
                from + std::min<std::size_t>(kCellsAtOnce, static_cast<std::size_t>(cells + columns - from));
            char* at = out.room(kCellBytes * static_cast<std::size_t>(to - from));
            for (; from != to; ++from) {
                const Index symbol = *from;
                // Symbol 0 is a, and symbol k above 0 is the b of row k - 1. In row 2, symbol 3 is
                // therefore the row's own and uses the text prepared above.
                if (symbol == 0) {
                    *at++ = '\t';
                    *at++ = 'a';
                } else if (symbol == row + 1) {
                    std::memcpy(at, own.data(), own.size());
                    at += own.size();
                } else {
                    *at++ = '\t';
                    *at++ = 'b';
                    // The number printed is that of the component the symbol's row belongs to,
                    // counted from 1, not the row's place in the tableau.
                    at = std::to_chars(at, at + 11, problem.component[static_cast<std::size_t>(symbol - 1)] + 1).ptr;
                }
            }
            out.commit(at);
        }
        out << '\n';
    }
}

// Whether each dependency can be checked inside the components: a line per
// record, in record order, after one that says whether all can.
void writePreservation(Output& out, const Design& design, const Preservation& preservation) {
    if (preservation.everyKept) {
        out << "preservation: every dependency is preserved; each can be checked inside the components,"
               " without joining them\n";
    } else {
        out << "preservation: not every dependency is preserved; a lost one can be checked only on the"
               " join of the components\n";
    }
    for (std::size_t r = 0; r < preservation.kinds.size(); ++r) {
        // What the items mean depends on the kind: component indices for kInComponent and kVia,
        // column indices for kLost. kTrivial reads none.
        const Index* item = preservation.begin(r);
        const Index* end = preservation.end(r);
        switch (preservation.kinds[r]) {
            case Preservation::Kind::kTrivial: out << "kept F" << r + 1 << ": trivially\n"; break;
            case Preservation::Kind::kInComponent: out << "kept F" << r + 1 << ": in R" << *item + 1 << '\n'; break;
            case Preservation::Kind::kVia:
                out << "kept F" << r + 1 << ": via ";
                // Items 0 and 2 give "via R1, R3"; comparing with the start of the range tells
                // which item goes without a comma.
                for (; item != end; ++item) out << (item == preservation.begin(r) ? "R" : ", R") << *item + 1;
                out << '\n';
                break;
            case Preservation::Kind::kLost:
                out << "lost F" << r + 1 << ": agree on ";
                for (; item != end; ++item)
                    out << (item == preservation.begin(r) ? "" : ", ")
                        << design.attributes()[static_cast<std::size_t>(*item)];
                out << "; two rows that agree on exactly these attributes satisfy every dependency that holds"
                       " inside the components, and break F"
                    << r + 1 << '\n';
                break;
        }
    }
}

}  // namespace

void writeReport(std::ostream& out, const Design& design, const Explanation& explanation) {
    Output buffered(out);
    writeVerdict(buffered, design, explanation);
    writePreservation(buffered, design, explanation.preservation);
    buffered.flush();
}
