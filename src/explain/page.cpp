/*
 * Turns one explanation into a single HTML document that carries its own styles. writePage runs
 * the section writers in reading order over one Page, which escapes text and hands the bytes to
 * the stream in pieces. Long lists and the problem's tableaux are cut at the given limits, with a
 * note of what was left out. Tableaux of problem rows go through writeTableau, which asks
 * callables for symbols, marks and row classes; the hand chase has a table writer of its own. The
 * proof keeps a running state: a step's cells are read, the step is taken, and they are read
 * again.
 */
#include "explain/page.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "explain/page_text.h"
#include "analysis/preservation.h"
#include "explain/chase_text.h"
#include "explain/proof.h"
#include "explain/step_replay.h"

namespace {

// Page text that is markup, not to be escaped.
struct Markup {
    // A view, not a copy: the text has to live until the << that takes it returns, as a literal or
    // a temporary in the same expression does.
    std::string_view text;
};

// The page's bytes, gathered and handed to the stream in large pieces. Text
// put in with << is escaped; markup goes in through raw, names through name.
class Page {
public:
    // Holds references to the stream and the names, so both must outlive the page. The reserve
    // goes past the piece size because the buffer is tested after an append, not before: the
    // append that crosses the mark then usually fits without a reallocation.
    Page(std::ostream& out, bool utf8, const std::vector<std::string>& attributes)
        : out_(out), utf8_(utf8), attributes_(attributes) {
        buffer_.reserve(kPiece + 4096);
    }
    // A copy would carry the bytes not yet flushed, and both pages would write them.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    Page& operator<<(std::string_view text) {
        appendEscaped(buffer_, text);
        return spill();
    }
    // A literal converts to string_view and to std::string alike, so without this overload a plain
    // text literal after << would be ambiguous.
    Page& operator<<(const char* text) { return *this << std::string_view(text); }
    Page& operator<<(const std::string& text) { return *this << std::string_view(text); }
    // Restricted to integers, so that pointers and class types go to the overloads for text. A
    // char counts as a number here: 'a' comes out as 97, not as a letter.
    template <class Number, class = std::enable_if_t<std::is_integral_v<Number>>>
    Page& operator<<(Number number) {
        // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot
        // run out of room and its error code is not looked at.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        buffer_.append(digits, static_cast<std::size_t>(end - digits));
        return spill();
    }
    Page& operator<<(Markup markup) { return raw(markup.text); }
    // Nothing is escaped, so input text must not come this way. What follows with << on the
    // returned page is escaped again, which is why a closing tag later in the same chain is
    // wrapped in Markup.
    Page& raw(std::string_view markup) {
        buffer_ += markup;
        return spill();
    }
    Page& name(std::string_view bytes) {
        buffer_ += "<span class=\"name\">";
        appendName(buffer_, bytes, utf8_);
        buffer_ += "</span>";
        return spill();
    }
    // A column's name where the element around it says what it is (a
    // header cell, a sentence): without a span of its own, which on a proof
    // that names thousands of columns would be most of the page.
    Page& column(Index column) {
        // The column is a place in the design's attributes, and the problem's column numbers are
        // used as such places; it must lie within them, as no bound is tested.
        appendName(buffer_, attributes_[static_cast<std::size_t>(column)], utf8_);
        return spill();
    }

    // Has to be called once after the last piece: there is no destructor that does it, and
    // whatever is still below the piece size would be lost.
    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    // 131072 bytes. As the test comes after the append, each piece that spill hands over is at
    // least this long; the final flush may write less.
    static constexpr std::size_t kPiece = std::size_t{1} << 17;
    Page& spill() {
        if (buffer_.size() >= kPiece) flush();
        return *this;
    }
    std::ostream& out_;
    bool utf8_;
    const std::vector<std::string>& attributes_;
    std::string buffer_;
};

// A free function, so that ProofCells can pass it to writeStep as the way to write a column's
// name.
void writeColumnName(Page& page, Index column) { page.column(column); }

// The page's look. Marks never rest on colour alone: a changed cell is also
// bold with a star, a left-side cell underlined and framed, the step's rows
// carry an arrow and the full row a check mark, so a black-and-white print
// shows them as well.
constexpr std::string_view kHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>lossless-explain: ";
// Begins by closing the title that the head leaves open, so the verdict's words go between the two
// strings, and ends with the body open, which the last piece of writePage closes.
constexpr std::string_view kStyle =
    "</title>\n"
    "<style>\n"
    "body{font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,Arial,sans-serif;margin:1.5em auto;"
    "max-width:72em;padding:0 1em;color:#111;background:#fff;line-height:1.4}\n"
    "h1{font-size:1.5em}h2{font-size:1.2em;border-bottom:1px solid #999;margin-top:1.6em}"
    "h3{font-size:1em}\n"
    ".label{font-weight:bold}\n"
    ".name{font-family:ui-monospace,Menlo,Consolas,monospace}\n"
    ".code{font-family:ui-monospace,Menlo,Consolas,monospace;font-size:.85em;border:1px dashed #555;"
    "padding:0 .15em;margin:0 .05em;color:#333;background:#f3f3f3}\n"
    ".none{font-style:italic;color:#444}\n"
    ".note{font-style:italic;border-left:3px solid #888;padding-left:.6em}\n"
    ".verdict{font-size:1.15em}\n"
    ".verdict strong{font-size:1.1em}\n"
    ".scroll{overflow-x:auto}\n"
    "table.tableau{border-collapse:collapse;margin:.4em 0 1em;font-family:ui-monospace,Menlo,Consolas,monospace}\n"
    ".tableau th,.tableau td{border:1px solid #777;padding:.15em .5em;text-align:center;min-width:2em}\n"
    ".tableau caption{font-family:system-ui,-apple-system,\"Segoe UI\",Roboto,Arial,sans-serif;text-align:left;"
    "white-space:nowrap;font-weight:bold;padding-bottom:.2em}\n"
    ".tableau thead th{background:#eee}\n"
    ".tableau tbody th{text-align:left;white-space:nowrap}\n"
    ".tableau td.a{color:#000}\n"
    ".tableau td.b{color:#555}\n"
    ".tableau th.lhs{text-decoration:underline}\n"
    ".tableau td.lhs{outline:2px dashed #000;outline-offset:-4px;text-decoration:underline}\n"
    ".tableau td.chg{font-weight:bold;background:#ffd84d}\n"
    ".tableau td.chg::after{content:\"*\";font-weight:bold}\n"
    ".tableau td.own{font-weight:bold;background:#dfeefd}\n"
    ".tableau tr.pair th::before{content:\"\\25B6\\00A0\"}\n"
    ".tableau tr.full th::after{content:\"\\00A0\\2713\"}\n"
    ".tableau tr.full td{border-top:3px double #000;border-bottom:3px double #000}\n"
    "ol.steps{list-style:none;padding-left:0}ol.steps>li{margin-bottom:1em;break-inside:avoid}\n"
    ".sentence{margin:.2em 0}\n"
    "dl.legend dt{display:inline;font-weight:bold}dl.legend dd{display:inline;margin:0 1em 0 .3em}\n"
    "@media print{body{max-width:none;margin:0}.scroll{overflow:visible}"
    ".tableau td.chg{background:none}.tableau td.own{background:none}section{break-inside:auto}}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

// The tool's verdict, here in UTF-8 (é is C3 A9), as the page is.
const char* verdictText(bool lossless) { return lossless ? "vesztes\xC3\xA9gmentes" : "nem vesztes\xC3\xA9gmentes"; }

// A list of names, cut at limit with a note of how many more there are.
template <class Names>
void writeNames(Page& page, const Names& names, std::size_t count, std::size_t limit) {
    // An empty list is spelled out, since an empty left side or component would otherwise look
    // like a gap in the page.
    if (count == 0) {
        page.raw("<span class=\"none\" title=\"no names\">(none)</span>");
        return;
    }
    std::size_t at = 0;
    for (const std::string_view name : names) {
        // Tested before a name is written, so the note comes only when a further name exists. With
        // 5 names and a limit of 3, three are written and then "and 2 more"; with exactly 3 there
        // is no note. The count must be the true length of the list for this to add up.
        if (at == limit) {
            page << " \xE2\x80\xA6 and " << count - limit << " more";
            break;
        }
        if (at > 0) page << ", ";
        page.name(name);
        ++at;
    }
}

// After a list cut at limit, how many of count it leaves out.
void writeUnlisted(Page& page, std::size_t count, std::size_t limit, const char* what) {
    // Also keeps the unsigned subtraction below from wrapping. The limit must be the one the
    // caller's loop stopped at: 120 records cut at 100 give "20 more".
    if (count <= limit) return;
    page.raw("<p class=\"note\">") << count - limit << " more " << what
                                   << " are not listed; the text report lists every one." << Markup{"</p>\n"};
}

void writeInput(Page& page, const Design& design, const PageLimits& limits) {
    const std::vector<std::string>& attributes = design.attributes();
    const std::vector<NameArray>& components = design.components;
    const std::vector<Dependency>& dependencies = design.dependencies;
    page.raw("<section id=\"input\">\n<h2>The input as read</h2>\n<p><span class=\"label\">Attributes</span> (")
        << attributes.size() << Markup{"): <span id=\"attributes\">"};
    writeNames(page, attributes, attributes.size(), limits.names);
    page.raw("</span></p>\n<h3>Components</h3>\n<ol id=\"components\">\n");
    // Numbered from 1 in input order, so R1 is component 0; the labels elsewhere on the page rely
    // on the same numbering. Identical components are listed apart here, though they share one row
    // in the problem's tableaux.
    for (std::size_t i = 0; i < components.size() && i < limits.records; ++i) {
        page.raw("<li><span class=\"label\">R") << i + 1;
        page.raw("</span>: ");
        writeNames(page, components[i], components[i].size(), limits.names);
        page.raw("</li>\n");
    }
    page.raw("</ol>\n");
    writeUnlisted(page, components.size(), limits.records, "components");
    page.raw("<h3>Dependencies</h3>\n");
    // The list is opened only when there is something to put in it; the test after the loop must
    // stay the same as this one, or the tags no longer pair up.
    if (dependencies.empty())
        page.raw("<p class=\"none\">No dependencies.</p>\n");
    else
        page.raw("<ol id=\"dependencies\">\n");
    for (std::size_t d = 0; d < dependencies.size() && d < limits.records; ++d) {
        page.raw("<li><span class=\"label\">F") << d + 1;
        page.raw("</span>: ");
        writeNames(page, dependencies[d].left, dependencies[d].left.size(), limits.names);
        page.raw(" \xE2\x86\x92 ");  // the arrow
        writeNames(page, dependencies[d].right, dependencies[d].right.size(), limits.names);
        page.raw("</li>\n");
    }
    if (!dependencies.empty()) page.raw("</ol>\n");
    writeUnlisted(page, dependencies.size(), limits.records, "dependencies");
    page.raw("</section>\n");
}

// The report's notes on the input, before the verdict and its tableaux.
void writeNotes(Page& page, const std::vector<InputNote>& notes, const PageLimits& limits) {
    page.raw("<section id=\"notes\">\n<h2>Notes on the input</h2>\n");
    // This branch closes the section itself, because it returns before the common end.
    if (notes.empty()) {
        page.raw("<p class=\"none\" id=\"notes-none\">None: the input reads as a textbook writes a design.</p>\n"
                 "</section>\n");
        return;
    }
    page.raw("<p id=\"notes-summary\">") << notes.size()
                                         << " findings: the input holds what the tool reads otherwise than a textbook"
                                            " writes it. The verdict is that of the input as read."
                                         << Markup{"</p>\n<ol id=\"note-list\">\n"};
    for (std::size_t n = 0; n < notes.size() && n < limits.records; ++n) {
        // The line number is written twice: in an attribute, where a script or a test can read it
        // without parsing the words, and in the visible label.
        page.raw("<li data-line=\"") << notes[n].line << Markup{"\"><span class=\"label\">L"} << notes[n].line;
        page.raw("</span>: ");
        for (const NotePart& part : notes[n].parts) {
            // Parts taken from the input go through name, which knows the input's encoding and
            // sets them off from the tool's own words; the rest is plain text and is escaped.
            if (part.input) page.name(part.text);
            else page << part.text;
        }
        page.raw("</li>\n");
    }
    page.raw("</ol>\n");
    writeUnlisted(page, notes.size(), limits.records, "notes");
    page.raw("</section>\n");
}

void writeVerdict(Page& page, bool lossless) {
    // The attribute carries the same words as the sentence, so the verdict can be read from the
    // markup alone. Both come from the one flag, as does the quoted text of the tool.
    page.raw("<section id=\"verdict-section\">\n<h2>Verdict</h2>\n<p class=\"verdict\" id=\"verdict\" data-verdict=\"")
        << (lossless ? "lossless" : "not lossless") << Markup{"\">The decomposition is <strong>"}
        << (lossless ? "lossless" : "not lossless");
    page.raw("</strong>: the join of the components gives back ")
        << (lossless ? "exactly the relation" : "more rows than the relation held") << ". The tool writes "
        << Markup{"<q lang=\"hu\" id=\"verdict-text\">"};
    page << verdictText(lossless);
    page.raw("</q>.</p>\n</section>\n");
}

// What one tableau on the page shows: some rows and columns of the problem,
// with its marks.
struct View {
    // Both lists hold the problem's own indices, not places on the page. A cell's place i in a
    // view is r * columns.size() + c, the layout that the arrays of symbols and changes made for a
    // view share with writeTableau.
    std::vector<Index> rows;
    std::vector<Index> columns;
};

// Sorted first because unique drops only equal neighbours: {3, 1, 3} becomes {1, 3}.
void sortUnique(std::vector<Index>& items) {
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The count must not be negative: cast to an unsigned size it would ask for an enormous vector.
// Zero gives an empty list.
std::vector<Index> allOf(Index count) {
    std::vector<Index> items(static_cast<std::size_t>(count));
    for (Index i = 0; i < count; ++i) items[static_cast<std::size_t>(i)] = i;
    return items;
}

// A symbol in the textbook's way: a, or b with the row's number below.
void writeSymbol(Page& page, Index number) {
    // The chase_text templates find this overload through the type Page, so it has to stay in the
    // same namespace as that class; elsewhere they would write the symbol as plain text.
    if (number == 0)
        page.raw("a");
    else
        page.raw("b<sub>") << number << Markup{"</sub>"};
}

// Independent flags, each adding a class of its own, so one cell can be on the left side and
// changed at once. The defaults mean an unmarked cell. The proof sets left and changed, the
// counterexample sets own.
struct CellMarks {
    bool left = false;
    bool changed = false;
    bool own = false;
};

// One tableau: a header of attributes, a row per view row. symbol(row,
// column) gives the cell's symbol number (0 for "a"), marks(row, column, i)
// its marks (i: the cell's place in the view, row-major).
template <class SymbolOf, class MarksOf, class RowClass>
void writeTableau(Page& page, const Problem& problem, const View& view, const char* id, const char* caption,
                  const std::vector<char>& leftColumn, const SymbolOf& symbol, const MarksOf& marks,
                  const RowClass& rowClass) {
    page.raw("<div class=\"scroll\"><table class=\"tableau\"");
    // A null id writes no attribute. The step tableaux pass null, as many of them stand on one
    // page and an id may occur once.
    if (id) page.raw(" id=\"") << id << Markup{"\""};
    page.raw(">\n<caption>") << caption;
    page.raw("</caption>\n<thead><tr><th scope=\"col\">row</th>");
    for (const Index column : view.columns) {
        // The flags are indexed by the problem's column, not by the place in the view, so they
        // must span every column of the problem. An empty vector means that no left side is to be
        // shown.
        page.raw(leftColumn.empty() || !leftColumn[static_cast<std::size_t>(column)]
                     ? "<th scope=\"col\">"
                     : "<th scope=\"col\" class=\"lhs\">");
        page.column(column);
        page.raw("</th>");
    }
    page.raw("</tr></thead>\n<tbody>\n");
    // Counts cells row by row across the whole table and goes up once per cell, so it equals r *
    // columns + c. The marks of a proof step index their array of changes with it; skipping a cell
    // without counting it would shift every mark after it.
    std::size_t cell = 0;
    for (const Index row : view.rows) {
        // An empty string, not null, stands for no class, since its first character is read below.
        // With "pair" the tag is opened up to its attribute's quote, the class and closing quote
        // follow, and the next raw ends the tag for both cases.
        const char* kind = rowClass(row);
        page.raw(*kind ? "<tr class=\"" : "<tr");
        if (*kind) page.raw(kind) << Markup{"\""};
        page.raw("><th scope=\"row\">") << rowLabel(problem, row);
        page.raw("</th>");
        for (const Index column : view.columns) {
            const Index number = symbol(row, column);
            const CellMarks mark = marks(row, column, cell++);
            // The class list is left open here, so that each mark can add its name with a space
            // before it: an "a" cell on the left side that has changed ends up with "a lhs chg".
            page.raw(number == 0 ? "<td class=\"a" : "<td class=\"b");
            if (mark.left) page.raw(" lhs");
            if (mark.changed) page.raw(" chg");
            if (mark.own) page.raw(" own");
            page.raw("\">");
            writeSymbol(page, number);
            page.raw("</td>");
        }
        page.raw("</tr>\n");
    }
    page.raw("</tbody></table></div>\n");
}

void writeLegend(Page& page) {
    // The arrow, the check mark, the frame and the star named here are drawn by the pair, full,
    // lhs and chg rules of kStyle. A change to one of them has to be made in both places.
    page.raw(
        "<dl class=\"legend\"><dt>a</dt><dd>the distinguished symbol: the row knows the attribute's value</dd>"
        "<dt>b<sub>k</sub></dt><dd>an unknown value, shared with row R<sub>k</sub></dd>"
        "<dt>\xE2\x96\xB6</dt><dd>the step's two rows</dd>"
        "<dt><u>underlined, framed</u></dt><dd>their cells on the dependency's left side</dd>"
        "<dt><b>bold*</b></dt><dd>a cell the step changed</dd>"
        "<dt>\xE2\x9C\x93</dt><dd>the row that ends with a in every column</dd></dl>\n");
}

// The tableau as the proof's steps change it, step by step, with each
// step's sentence. When every step only spreads "a" (Proof::spreadsOnly) a
// cell holds "a" once a step gave it one, and the sentence needs no replay,
// as in the report: a flag per cell reached is all it takes.
class ProofCells {
public:
    // The initialisers build on one another: cells_ needs the problem, and gotA_ needs cells_ and
    // spreads_. Members are initialised in the order they are declared, so the declarations below
    // must keep that order. Both factors are widened before multiplying, since 100000 rows of
    // 100000 columns make 10000000000 cells, past 32 bits.
    ProofCells(const Problem& problem, const Proof& proof)
        : problem_(problem),
          spreads_(proof.spreadsOnly),
          cells_(static_cast<std::uint64_t>(problem.rows.size()) * static_cast<std::uint64_t>(problem.columns)),
          gotA_(cells_, spreads_ ? cellsTouched(proof) : 0) {
        // The replay is made only when symbols other than "a" can move between rows; for proofs
        // that spread "a" alone the flags answer every question, and the pointer stays null.
        if (!spreads_) replay_ = std::make_unique<StepReplay>(problem, cellsTouched(proof));
    }

    Index symbol(Index row, Index column) {
        // Answers for the state after the steps taken so far, so the same cell can give different
        // symbols before and after a call of take.
        if (!spreads_) return symbolNumber(problem_, replay_->cell(row, column));
        // An "a" is there from the start or came with a step. No step of such a proof moves a b,
        // so a cell with neither still holds the b of its own row.
        if (isMarked(problem_, row, column) || gotA_.get(cellKey(problem_, row, column)) != 0) return 0;
        return componentNumber(problem_, row);
    }

    void take(Page& page, std::size_t number, const ProofStep& step) {
        // Steps have to be taken in proof order, each once, as the sentence and the later symbols
        // depend on the ones before. writeStep is handed the replay, or null when "a" alone
        // spreads; this class does nothing else to move the replay on.
        writeStep(page, writeColumnName, problem_, replay_.get(), number, step);
        if (spreads_)
            for (const Index y : step.columns) gotA_.set(cellKey(problem_, step.step.later, y), 1);
    }

private:
    const Problem& problem_;
    bool spreads_;
    std::uint64_t cells_;
    // Holds what the steps gave, not what the marked tableau started with; symbol asks isMarked
    // for the latter. Keyed by cell, so it can be sized by the cells the proof touches and not by
    // the full tableau.
    CellMap<std::uint8_t> gotA_;
    // Null exactly when spreads_ holds; symbol tests the flag before it reaches through this
    // pointer.
    std::unique_ptr<StepReplay> replay_;
};

void writeProof(Page& page, const Certificate& certificate, const PageLimits& limits) {
    const Problem& problem = certificate.problem();
    const Proof& proof = certificate.proof;
    page.raw("<section id=\"proof\">\n<h2>Proof: the chase, step by step</h2>\n");
    // A negative row means a relation without attributes. This must come before the row is used as
    // an index below.
    if (certificate.fullRow < 0) {
        page.raw("<p id=\"proof-summary\">") << "The relation has no attributes, so nothing can be lost.";
        page.raw("</p>\n</section>\n");
        return;
    }
    const auto rows = static_cast<Index>(problem.rows.size());
    // Both sizes have to be within their limit: with limits of 20 rows and 30 columns, a tableau
    // of 12 by 40 does not fit.
    const auto fits = [&](std::size_t r, std::size_t c) {
        return r <= static_cast<std::size_t>(limits.rows) && c <= static_cast<std::size_t>(limits.columns);
    };
    // The rows and columns the proof touches: the steps' pairs, their left
    // sides and the columns they change; marked in flags rather than sorted,
    // as a long proof names its columns millions of times.
    std::vector<char> rowTouched(static_cast<std::size_t>(rows), 0);
    std::vector<char> columnTouched(static_cast<std::size_t>(problem.columns), 0);
    // Set apart from the steps, because a proof without steps names no row, and the full row is
    // still the one to show.
    rowTouched[static_cast<std::size_t>(certificate.fullRow)] = 1;
    for (const ProofStep& step : proof.steps) {
        // Both rows of a pair count, though a step may change just one of them: the reader needs
        // the other to see that they agree.
        rowTouched[static_cast<std::size_t>(step.step.earlier)] = 1;
        rowTouched[static_cast<std::size_t>(step.step.later)] = 1;
        const auto d = static_cast<std::size_t>(step.step.dependency);
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            columnTouched[static_cast<std::size_t>(*x)] = 1;
        for (const Index y : step.columns) columnTouched[static_cast<std::size_t>(y)] = 1;
    }
    // Collected from the flags in index order, so both lists are increasing and free of duplicates
    // without a sort.
    View touched;
    for (Index r = 0; r < rows; ++r)
        if (rowTouched[static_cast<std::size_t>(r)]) touched.rows.push_back(r);
    for (Index c = 0; c < problem.columns; ++c)
        if (columnTouched[static_cast<std::size_t>(c)]) touched.columns.push_back(c);
    // How much is drawn. With limits of 20 rows and 30 columns, a 12 by 18 tableau is drawn whole;
    // one of 500 by 400 whose proof touches 9 rows and 15 columns shows those in each drawing; if
    // the proof touches 60 rows, each step gets a view of its own and whole serves for the marked
    // tableau alone.
    enum class Shown { kAll, kTouched, kEachStep } shown = Shown::kAll;
    View whole;
    if (fits(static_cast<std::size_t>(rows), static_cast<std::size_t>(problem.columns))) {
        whole.rows = allOf(rows);
        whole.columns = allOf(problem.columns);
    } else if (fits(touched.rows.size(), touched.columns.size())) {
        shown = Shown::kTouched;
        whole = touched;
    } else {
        shown = Shown::kEachStep;
        // The first touched rows and columns up to the limits. This cut may leave out the full
        // row, which the view of the last step brings back.
        whole.rows.assign(touched.rows.begin(),
                          touched.rows.begin() +
                              std::min<std::ptrdiff_t>(limits.rows, static_cast<std::ptrdiff_t>(touched.rows.size())));
        whole.columns.assign(
            touched.columns.begin(),
            touched.columns.begin() +
                std::min<std::ptrdiff_t>(limits.columns, static_cast<std::ptrdiff_t>(touched.columns.size())));
    }

    page.raw(
        "<h3>The marked tableau</h3>\n<p>One row per component, one column per attribute: a row holds "
        "<b>a</b> in the columns of its component's attributes and its own b elsewhere.");
    // There is one rowOfComponent entry per component but one row per distinct component: five
    // components of which two are equal make four rows.
    if (problem.rows.size() < problem.rowOfComponent.size())
        page << " A component identical to an earlier one is left out: its twin stands for it.";
    page.raw("</p>\n");
    if (shown == Shown::kTouched)
        page.raw("<p class=\"note\" id=\"partial\">")
            << "The tableau has " << rows << " rows and " << problem.columns << " columns; this page shows only the "
            << whole.rows.size() << " rows and " << whole.columns.size()
            << " columns that the proof touches. The text report (lossless-explain without --html) names every step."
            << Markup{"</p>\n"};
    if (shown == Shown::kEachStep)
        page.raw("<p class=\"note\" id=\"partial\">")
            << "The tableau has " << rows << " rows and " << problem.columns << " columns, and the proof touches "
            << touched.rows.size() << " rows and " << touched.columns.size()
            << " columns; the marked tableau below shows the first " << whole.rows.size() << " and "
            << whole.columns.size()
            << " of them, and each step shows only its own two rows and the columns of "
               "its dependency. The text report (lossless-explain without --html) names every step."
            << Markup{"</p>\n"};
    const std::vector<char> noLeft;
    // Computed from the problem alone, so the marked tableau can be drawn before any proof state
    // exists.
    const auto marked = [&](Index row, Index column) {
        return isMarked(problem, row, column) ? 0 : componentNumber(problem, row);
    };
    const auto noMarks = [](Index, Index, std::size_t) { return CellMarks{}; };
    // Without steps the marked tableau is also the last one, so the check mark goes here;
    // otherwise it waits for the tableau of the last step.
    const auto fullWhenEmpty = [&](Index row) {
        return proof.steps.empty() && row == certificate.fullRow ? "full" : "";
    };
    writeTableau(page, problem, whole, "marked", "The marked tableau", noLeft, marked, noMarks, fullWhenEmpty);

    // Returns before the step list and its legend are opened, so just the section is left to
    // close.
    if (proof.steps.empty()) {
        page.raw("<p id=\"proof-summary\">")
            << rowLabel(problem, certificate.fullRow)
            << " holds a in every column from the start: its component holds every attribute.";
        page.raw("</p>\n</section>\n");
        return;
    }
    page.raw("<h3>The steps</h3>\n<p id=\"proof-summary\">")
        << rowLabel(problem, certificate.fullRow) << " holds a in every column after the " << proof.steps.size()
        << (proof.steps.size() == 1 ? " chase step" : " chase steps")
        << " below. In each, two rows that agree on the left side of a dependency get equal symbols in its right "
           "side (a wins, else the b of the row listed first); the tableau after each step shows what it changed.";
    if (!proof.wholeSteps)
        page << " The right sides are too wide to follow whole here, so each step names and shows only the cells "
                "the full row needs of it.";
    page.raw("</p>\n");
    writeLegend(page);
    page.raw("<ol class=\"steps\">\n");

    ProofCells state(problem, proof);
    // One flag per column of the problem, kept across steps: each drawn step sets the flags of its
    // left side and clears them again afterwards. The next step relies on finding them all zero.
    std::vector<char> leftColumn(static_cast<std::size_t>(problem.columns), 0);
    std::vector<Index> before;
    std::vector<char> changed;
    // Two limits work together. With 1000 sentences and 50 tables, steps 1 to 50 have both, 51 to
    // 1000 have words alone, and later ones are neither written nor taken.
    const std::size_t listed = std::min(proof.steps.size(), limits.stepSentences);
    for (std::size_t s = 0; s < listed; ++s) {
        const ProofStep& step = proof.steps[s];
        const auto d = static_cast<std::size_t>(step.step.dependency);
        const bool drawn = s < limits.stepTables;
        View own;
        // Points either at the view shared by the steps or at own, which lives in the same turn of
        // the loop, so it stays valid for as long as it is used.
        const View* view = &whole;
        std::size_t stepColumns = 0;  // the step's own columns, when it shows only those
        if (drawn && shown == Shown::kEachStep) {
            // min and max put the pair in row order whichever of the two has the smaller index.
            own.rows = {std::min(step.step.earlier, step.step.later), std::max(step.step.earlier, step.step.later)};
            // In the last step the full row is added when it is not one of the pair, because that
            // tableau is where it gets its check mark.
            if (certificate.fullRow != own.rows[0] && certificate.fullRow != own.rows[1] && s + 1 == proof.steps.size())
                own.rows.push_back(certificate.fullRow);
            sortUnique(own.rows);
            // Past the limit, the columns the step changes come first, with
            // at least a quarter of the room for its left side.
            const auto room = static_cast<std::size_t>(limits.columns);
            const std::size_t leftSize = problem.left.length(d);
            // With room for 12, a left side of 5 and 20 changed columns: the changed ones would
            // leave nothing, so a quarter of the room, 3, goes to the left side and 9 to the
            // changes. With 4 changed columns, 8 are free for the left side and all 5 + 4 are
            // shown. The inner min keeps the unsigned subtraction from going below zero.
            const std::size_t leftTaken =
                std::min(leftSize, std::max(room / 4, room - std::min(room, step.columns.size())));
            // leftTaken is at most room, as both arms of the max above are, so this difference
            // cannot wrap.
            const std::size_t changedTaken = std::min(step.columns.size(), room - leftTaken);
            own.columns.assign(problem.left.begin(d), problem.left.begin(d) + leftTaken);
            own.columns.insert(own.columns.end(), step.columns.begin(),
                               step.columns.begin() + static_cast<std::ptrdiff_t>(changedTaken));
            // Back in increasing order, so that the header follows the order of the attributes
            // whichever list a column came from.
            sortUnique(own.columns);
            stepColumns = leftSize + step.columns.size();
            view = &own;
        }
        // The cells that can change are those of the step's columns; what
        // they hold before the step, to find which changed.
        const std::size_t cells = view->rows.size() * view->columns.size();
        if (drawn) {
            // The step has not been taken yet, so state still gives the old symbols. -1 stays
            // where the step cannot change the column; symbol numbers are not negative, so it
            // cannot be taken for one. The binary search needs the step's columns in increasing
            // order.
            before.assign(cells, -1);
            for (std::size_t r = 0; r < view->rows.size(); ++r)
                for (std::size_t c = 0; c < view->columns.size(); ++c)
                    if (std::binary_search(step.columns.begin(), step.columns.end(), view->columns[c]))
                        before[r * view->columns.size() + c] = state.symbol(view->rows[r], view->columns[c]);
        }
        page.raw("<li class=\"step\" id=\"step-") << s + 1;
        page.raw("\">\n<p class=\"sentence\">");
        // Writes the sentence and moves the state on, so it has to stand between the two readings
        // of the cells. It also runs for steps without a tableau, as the sentences that follow
        // build on the state it leaves.
        state.take(page, s + 1, step);
        page.raw("</p>\n");
        if (!drawn) {
            page.raw("</li>\n");
            continue;
        }
        changed.assign(cells, 0);
        std::vector<Index> after(cells, 0);
        for (std::size_t r = 0; r < view->rows.size(); ++r)
            for (std::size_t c = 0; c < view->columns.size(); ++c) {
                const std::size_t i = r * view->columns.size() + c;
                after[i] = state.symbol(view->rows[r], view->columns[c]);
                // A cell that went from 3 to 0 is changed; one with -1 before was not read and is
                // not, whatever it holds now. A cell of the step's columns that kept its symbol
                // stays unmarked.
                changed[i] = before[i] >= 0 && before[i] != after[i];
            }
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            leftColumn[static_cast<std::size_t>(*x)] = 1;
        const bool last = s + 1 == proof.steps.size();
        const auto inPair = [&](Index row) { return row == step.step.earlier || row == step.step.later; };
        const auto symbolAfter = [&](Index row, Index column) { return state.symbol(row, column); };
        const auto marks = [&](Index row, Index column, std::size_t i) {
            CellMarks mark;
            // In the body the left side is marked for the two rows of the pair, while the header
            // marks the column as a whole.
            mark.left = inPair(row) && leftColumn[static_cast<std::size_t>(column)];
            // Looked up by the place in the view and not by row and column, so the table must be
            // drawn from the same view that the array was filled for.
            mark.changed = changed[i] != 0;
            return mark;
        };
        const auto rowClass = [&](Index row) {
            // The full row of the last step may also be one of the pair; it then carries both
            // classes, and so both the arrow and the check mark.
            if (last && row == certificate.fullRow) return inPair(row) ? "pair full" : "full";
            return inPair(row) ? "pair" : "";
        };
        // Kept in a variable of its own, since writeTableau takes a pointer into it that must stay
        // valid during the call.
        std::string caption = "After step " + std::to_string(s + 1);
        // stepColumns is 0 unless the step has a view of its own, so the shared views get no
        // remark. A step with 25 columns of which 12 are shown reads "(12 of its 25 columns)".
        if (stepColumns > view->columns.size())
            caption +=
                " (" + std::to_string(view->columns.size()) + " of its " + std::to_string(stepColumns) + " columns)";
        writeTableau(page, problem, *view, nullptr, caption.c_str(), leftColumn, symbolAfter, marks, rowClass);
        // Clears just the flags set above, so a step costs its left side and not every column of
        // the problem.
        for (const Index* x = problem.left.begin(d); x != problem.left.end(d); ++x)
            leftColumn[static_cast<std::size_t>(*x)] = 0;
        page.raw("</li>\n");
    }
    page.raw("</ol>\n");
    if (proof.steps.size() > limits.stepTables)
        page.raw("<p class=\"note\">") << "Steps after step " << limits.stepTables
                                       << " are given in words only, to keep the page a page." << Markup{"</p>\n"};
    if (listed < proof.steps.size())
        page.raw("<p class=\"note\" id=\"steps-cut\">")
            << "The proof has " << proof.steps.size() << " steps; this page lists the first " << listed
            << ". The text report (lossless-explain without --html) names every one." << Markup{"</p>\n"};
    // Holds for the proof as a whole, so it is written even when the list above was cut before the
    // last step.
    page.raw("<p id=\"full-row\">After the last step ")
        << rowLabel(problem, certificate.fullRow)
        << " (marked \xE2\x9C\x93) holds a in every column: the join of the components' projections can hold no row "
           "that the relation lacks.";
    page.raw("</p>\n</section>\n");
}

void writeCounterexample(Page& page, const Certificate& certificate, const PageLimits& limits) {
    const Problem& problem = certificate.problem();
    const std::vector<Index>& rows = certificate.counterexampleRows;
    View view;
    // Cut from the front, so the r-th row of the view is also the r-th row of the counterexample.
    // counterexampleSymbol below is asked by that position, not by the row's index.
    view.rows.assign(rows.begin(),
                     rows.begin() + std::min<std::ptrdiff_t>(limits.rows, static_cast<std::ptrdiff_t>(rows.size())));
    // The first columns without gaps, so a column's index is also its place in the view. The
    // lookup of cells below relies on this.
    view.columns = allOf(std::min(problem.columns, limits.columns));
    // The marked tableau first, which the chase turned into the
    // counterexample: the same rows and columns.
    page.raw("<section id=\"counterexample\">\n<h2>Counterexample</h2>\n<h3>The marked tableau</h3>\n<p>")
        << "One row per component, one column per attribute: a row holds a in the columns of its component's "
           "attributes and its own b elsewhere. "
        << (certificate.run->decidedBy() == Stage::kSuperkeys
                ? "No component's attributes determine every attribute, so no row can end with a in every column: "
                  "each row below holds a on what its component determines, or what the components it stands "
                  "for determine together, and its own b elsewhere."
            : certificate.run->decidedBy() == Stage::kAgreementBound
                ? "No row can end with a in every column, and this shows without running the chase to its end: "
                  "the rows below hold equal values in a column wherever the chase could make them equal, and "
                  "in more places, and still they satisfy every dependency."
                : "The chase, taken to its end, gives the tableau after it.")
        << Markup{"</p>\n"};
    // 0 for "a", otherwise the number that the row's own b shows.
    const auto marked = [&](Index row, Index column) {
        return isMarked(problem, row, column) ? 0 : componentNumber(problem, row);
    };
    const auto noMarks = [](Index, Index, std::size_t) { return CellMarks{}; };
    const auto plainRow = [](Index) { return ""; };
    View markedView;
    // These are the problem's rows from the first on, not the counterexample's. With a limit of 20
    // and a counterexample of rows 3 and 40, this table holds rows 0 to 19 and the next one rows 3
    // and 40.
    markedView.rows = allOf(std::min(static_cast<Index>(problem.rows.size()), limits.rows));
    markedView.columns = view.columns;
    // The counterexample has no more rows than the problem, so whenever it is cut the marked
    // tableau is cut too, and one test of the rows serves for both.
    if (markedView.rows.size() < problem.rows.size() || view.columns.size() < static_cast<std::size_t>(problem.columns))
        page.raw("<p class=\"note\" id=\"partial\">")
            << "The tableau has " << problem.rows.size() << " rows and " << problem.columns
            << " columns, the counterexample " << rows.size() << " of those rows; this page shows the first "
            << markedView.rows.size() << " rows of the one and " << view.rows.size() << " of the other, in their first "
            << view.columns.size() << " columns. The text report (lossless-explain without --html) holds the "
               "counterexample whole."
            << Markup{"</p>\n"};
    writeTableau(page, problem, markedView, "marked", "The marked tableau", std::vector<char>(), marked, noMarks,
                 plainRow);
    page.raw("<h3>The counterexample</h3>\n<p id=\"why\">")
        << "No row below holds a in every column. Read as a relation (a and each b" << Markup{"<sub>k</sub>"}
        << " are values), the rows satisfy every dependency, and each component has a row holding a on all of its "
           "attributes (bold and shaded: each row's own component; a row may cover other components too), so "
           "their projections onto the components join back to the row of a, which they do not hold: the "
           "decomposition loses information.";
    page.raw("</p>\n");
    if (problem.rows.size() < problem.rowOfComponent.size())
        page.raw("<p>") << "A component identical to an earlier one is left out: its twin stands for it."
                        << Markup{"</p>\n"};
    // Only the shown cells: a row of the chased tableau can have a million
    // columns.
    std::vector<Index> cells(view.rows.size() * view.columns.size());
    for (std::size_t r = 0; r < view.rows.size(); ++r)
        for (std::size_t c = 0; c < view.columns.size(); ++c) {
            // The certificate answers 0 for "a" or a row index plus one, so 3 means the b of row
            // 2. It is turned into that row's component number, which can differ from the row's
            // own once identical components have been merged.
            const Index symbol = certificate.counterexampleSymbol(r, view.columns[c]);
            cells[r * view.columns.size() + c] = symbol == 0 ? 0 : componentNumber(problem, symbol - 1);
        }
    std::size_t place = 0;
    // The way back from a problem row to its place in the view: rows {2, 5} give placeOf[2] = 0
    // and placeOf[5] = 1. The other entries stay -1 and are not read, as writeTableau asks for
    // rows of the view alone.
    std::vector<Index> placeOf(static_cast<std::size_t>(problem.rows.size()), -1);
    for (const Index row : view.rows) placeOf[static_cast<std::size_t>(row)] = static_cast<Index>(place++);
    const std::vector<char> noLeft;
    const auto symbol = [&](Index row, Index column) {
        // With ten columns shown, the row at place 1 and column 3 read cells[13].
        return cells[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(row)]) * view.columns.size() +
                     static_cast<std::size_t>(column)];
    };
    const auto marks = [&](Index row, Index column, std::size_t) {
        CellMarks mark;
        // Marks what the row's own component holds, so an "a" without shading is one the row did
        // not start with.
        mark.own = isMarked(problem, row, column);
        return mark;
    };
    const auto rowClass = [](Index) { return ""; };
    writeTableau(page, problem, view, "counterexample-table", "The counterexample, read as a relation", noLeft, symbol,
                 marks, rowClass);
    page.raw("</section>\n");
}

// A tableau of the hand chase: every row and column, the cells that changed
// (changed, row by row; empty for none) marked as a step's are.
void writeChaseTableau(Page& page, const Design& design, const std::vector<std::vector<Symbol>>& rows,
                       const char* id, const std::string& caption, const std::vector<std::vector<char>>& changed) {
    // The rows are complete and lie in memory, so there is no view and no callable: cells are read
    // by position, and row r is labelled R and r + 1 directly.
    page.raw("<div class=\"scroll\"><table class=\"tableau\"");
    if (id) page.raw(" id=\"") << id << Markup{"\""};
    page.raw(">\n<caption>") << caption;
    page.raw("</caption>\n<thead><tr><th scope=\"col\">row</th>");
    for (std::size_t c = 0; c < design.attributes().size(); ++c) {
        page.raw("<th scope=\"col\">");
        page.column(static_cast<Index>(c));
        page.raw("</th>");
    }
    page.raw("</tr></thead>\n<tbody>\n");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        page.raw("<tr><th scope=\"row\">R") << r + 1;
        page.raw("</th>");
        // The header runs over the design's attributes and the body over the row's cells; each row
        // must have one cell per attribute for the two to line up.
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Symbol symbol = rows[r][c];
            page.raw(symbol == kDistinguished ? "<td class=\"a" : "<td class=\"b");
            // The empty test comes first because callers pass an empty vector for no marks.
            // Otherwise the flags must have the same shape as rows.
            if (!changed.empty() && changed[r][c]) page.raw(" chg");
            page.raw("\">");
            writeSymbol(page, symbol);
            page.raw("</td>");
        }
        page.raw("</tr>\n");
    }
    page.raw("</tbody></table></div>\n");
}

// The chase as run by hand, in the report's words, each tableau drawn; or
// why it is not shown.
void writeHandChase(Page& page, const Design& design, const HandChase& chase) {
    // Without attributes no section is written at all; the other reasons for not showing the chase
    // get a section that states them.
    if (chase.shown == HandChase::Shown::kNoAttributes) return;
    page.raw("<section id=\"chase\">\n<h2>The chase, pass by pass</h2>\n");
    if (chase.shown != HandChase::Shown::kFull) {
        page.raw("<p class=\"note\" id=\"chase-not-shown\">") << "The chase is not shown pass by pass here: ";
        chase_text::writeWhyNotShown(page, design, chase);
        page << ".";
        page.raw("</p>\n</section>\n");
        return;
    }
    // Handed to the chase_text functions as the way to write one side of a dependency: each name
    // in its own span, with commas between them.
    const auto names = [](Page& to, const NameArray& list) {
        bool first = true;
        for (const std::string_view name : list) {
            if (!first) to << ", ";
            to.name(name);
            first = false;
        }
    };
    const auto column = [](Page& to, std::size_t c) { to.column(static_cast<Index>(c)); };
    const std::vector<std::vector<char>> none;
    // 0 means that no pass is open yet, as the passes count from 1. openPass uses it to tell
    // whether there is a list to close first.
    std::size_t pass = 0;
    const auto openPass = [&](std::size_t number) {
        if (pass != 0) page.raw("</ol>\n");
        pass = number;
        page.raw("<h3>Pass ") << number;
        page.raw("</h3>\n<p class=\"pass\">pass ") << number;
        chase_text::writePassOpening(page, number);
        page.raw("</p>\n");
        // The marked tableau belongs to the start of the first pass; a later pass goes on from a
        // tableau drawn already.
        if (number == 1) writeChaseTableau(page, design, chase.marked, nullptr, "The marked tableau", none);
        page.raw("<ol class=\"steps\">\n");
    };
    // The tableau that the next changing turn is compared with: the marked one at first, then the
    // last one drawn.
    const std::vector<std::vector<Symbol>>* before = &chase.marked;
    std::vector<std::vector<char>> changed;
    for (const HandChase::Turn& turn : chase.turns) {
        // Turns are stored pass by pass, so a new number means that the pass before is finished.
        if (turn.pass != pass) openPass(turn.pass);
        page.raw("<li class=\"turn\">\n");
        // Without pairs forEachPairLine calls nothing, so the sentence for this case is written
        // here, and a turn gets one kind of line or the other.
        if (turn.firstPair == turn.endPair) {
            page.raw("<p class=\"sentence\">turn ");
            chase_text::writeDependency(page, names, design, turn.dependency);
            chase_text::writeNoPair(page, names, design, turn.dependency);
            page.raw("</p>\n");
        }
        chase_text::forEachPairLine(chase, turn, [&](const HandChase::Pair* from, const HandChase::Pair* to) {
            page.raw("<p class=\"sentence\">turn ");
            chase_text::writeDependency(page, names, design, turn.dependency);
            // Testing the first pair is enough: a group holds either pairs that all change nothing
            // or one single pair that changes cells, which is why writePair is given just the
            // first.
            if (from->firstRewrite == from->endRewrite)
                chase_text::writeUnchangedPairs(page, names, design, turn.dependency, from, to);
            else
                chase_text::writePair(page, names, column, design, chase, turn.dependency, *from);
            page.raw("</p>\n");
        });
        // Negative when the turn left the tableau as it was: nothing is drawn then, and before
        // keeps pointing at the last tableau.
        if (turn.after >= 0) {
            const std::vector<std::vector<Symbol>>& after = chase.tableaux[static_cast<std::size_t>(turn.after)];
            changed.assign(after.size(), std::vector<char>());
            for (std::size_t r = 0; r < after.size(); ++r) {
                changed[r].assign(after[r].size(), 0);
                // Compares whole tableaux and not just the rows of the pairs, so a cell elsewhere
                // that changed along with them is marked as well. Both must have the same shape.
                for (std::size_t c = 0; c < after[r].size(); ++c) changed[r][c] = after[r][c] != (*before)[r][c];
            }
            writeChaseTableau(page, design, after, nullptr,
                              "After turn F" + std::to_string(turn.dependency + 1) + " of pass " +
                                  std::to_string(turn.pass),
                              changed);
            // Points into chase.tableaux, which is constant here and outlives the loop, so the
            // address stays good for later turns.
            before = &after;
        }
        page.raw("</li>\n");
    }
    // The last pass may have no turn in the list, as when there are no dependencies. It is opened
    // here so that its heading exists and the list closed next has been opened; if it is the first
    // pass, this also draws the marked tableau.
    if (pass != chase.passes) openPass(chase.passes);
    page.raw("</ol>\n<p class=\"pass\">pass ") << chase.passes;
    chase_text::writeChaseEnd(page);
    page.raw("</p>\n");
    writeChaseTableau(page, design, chase.finalTableau, "final", "The final tableau", none);
    page.raw("</section>\n");
}

// The counterexample that the final tableau of the hand chase is.
void writeFinalCounterexample(Page& page) {
    // Uses the same section and paragraph ids as writeCounterexample; they stay unique because
    // writePage calls one of the two at most.
    page.raw("<section id=\"counterexample\">\n<h2>Counterexample</h2>\n<p id=\"why\">")
        << chase_text::kFinalCounterexample;
    page.raw("</p>\n</section>\n");
}

void writePreservation(Page& page, const Preservation& preservation, const PageLimits& limits) {
    page.raw("<section id=\"preservation\">\n<h2>Are the dependencies preserved?</h2>\n<p id=\"preservation-summary\">")
        << (preservation.everyKept
                ? "Every dependency is preserved: each can be checked inside the components, without joining them."
                : "Not every dependency is preserved: a lost one can be checked only on the join of the components.");
    page.raw("</p>\n");
    // The summary is enough when there are no dependencies; the section is closed here because the
    // list is not opened.
    if (preservation.kinds.empty()) {
        page.raw("</section>\n");
        return;
    }
    page.raw("<ul id=\"preservation-list\">\n");
    for (std::size_t r = 0; r < preservation.kinds.size() && r < limits.records; ++r) {
        // What the items mean depends on the kind: the component that holds both sides, the
        // components to go through in order, or the columns on which the two rows agree. They are
        // to be read under the right case alone.
        const Index* item = preservation.begin(r);
        const Index* end = preservation.end(r);
        const Preservation::Kind kind = preservation.kinds[r];
        page.raw(kind == Preservation::Kind::kLost ? "<li class=\"lost\"><span class=\"label\">lost F"
                                                   : "<li class=\"kept\"><span class=\"label\">kept F")
            << r + 1;
        page.raw("</span>: ");
        switch (kind) {
            case Preservation::Kind::kTrivial: page << "trivially: its right side lies in its left side"; break;
            // Reads the first item without a test, so this kind must come with at least one.
            case Preservation::Kind::kInComponent: page << "in R" << *item + 1 << ", which holds both its sides"; break;
            case Preservation::Kind::kVia:
                page << "via ";
                // The comparison with the beginning puts a comma before each component but the
                // first: items 0, 2 and 4 read "R1, R3, R5".
                for (; item != end; ++item) page << (item == preservation.begin(r) ? "R" : ", R") << *item + 1;
                page << ": it follows from what holds inside these components, taken in this order";
                break;
            case Preservation::Kind::kLost: {
                page << "agree on ";
                std::size_t shown = 0;
                // item moves on with the count, so what is left up to end is what the note below
                // counts: 8 columns with a limit of 5 give five names and "and 3 more".
                for (; item != end && shown < limits.names; ++item, ++shown) {
                    if (shown > 0) page << ", ";
                    page.column(*item);
                }
                if (item != end) page << " \xE2\x80\xA6 and " << end - item << " more";
                page << "; two rows that agree on exactly these attributes satisfy every dependency that holds inside "
                        "the components, and break F"
                     << r + 1;
                break;
            }
        }
        page.raw("</li>\n");
    }
    page.raw("</ul>\n");
    writeUnlisted(page, preservation.kinds.size(), limits.records, "dependencies");
    page.raw("</section>\n");
}

}  // namespace

void writePage(std::ostream& out, const Design& design, const Explanation& explanation, bool utf8,
               const PageLimits& limits) {
    const Certificate& certificate = explanation.certificate;
    // The one writer for the whole document. It keeps references to the stream and the design's
    // attributes, which therefore must live until the flush at the end.
    Page page(out, utf8, design.attributes());
    page.raw(kHead) << verdictText(certificate.lossless);
    page.raw(kStyle);
    page.raw("<h1>Is the decomposition lossless? The chase, step by step</h1>\n");
    writeInput(page, design, limits);
    writeNotes(page, explanation.notes, limits);
    writeVerdict(page, certificate.lossless);
    writeHandChase(page, design, explanation.handChase);
    // Chooses the evidence for the verdict. A hand chase shown in full has already drawn its final
    // tableau, which is the counterexample, so a paragraph is enough; otherwise the certificate's
    // rows are drawn.
    if (certificate.lossless)
        writeProof(page, certificate, limits);
    else if (explanation.handChase.shown == HandChase::Shown::kFull)
        writeFinalCounterexample(page);
    else
        writeCounterexample(page, certificate, limits);
    writePreservation(page, explanation.preservation, limits);
    page.raw(
        "<footer><p>Made by lossless-explain --html; the text report of the same run holds the whole "
        "certificate, which lossless-check verifies.</p></footer>\n</body>\n</html>\n");
    // The last bytes, usually less than one piece, leave the buffer here; anything written to the
    // page after this would need another flush.
    page.flush();
}

