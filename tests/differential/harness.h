// Runs the chase as written (the answer key) and every way of the fast
// fixpoint on the same input and compares their verdicts; checks the step
// log and the chased tableau that a certificate takes from the fast engines.
// A disagreement is reported with the input as a file one can paste and run.
//
// Which inputs reach which path, each with both verdicts (PathTally checks
// that every path but the first two saw both):
//
// | path                                      | reached by                                  |
// |-------------------------------------------|---------------------------------------------|
// | quick closure finds a full row            | chains, "a" spreading from a witness row:   |
// |                                           | lossless by nature                          |
// | marking                                   | a component of every attribute (lossless),  |
// |                                           | one distinct row or no dependency (lossy)   |
// | quick closure, no full row                | randomSharedInput: lossless through a       |
// |                                           | shared symbol only, or lossy                |
// | quick closure over budget                 | every input, with a budget of one step      |
// |   (threshold: chosen above 64 rows)        | and the closure forced; the chosen way on   |
// |                                           | wide inputs and randomSharedInput's star    |
// | full fixpoint alone                       | every input the marking leaves open         |
// | sets in bits (threshold: 2 rows a word)   | the chosen shape on more than 64 rows or    |
// |                                           | sets of 3+ rows on up to 64, forced bits    |
// | sets in lists only                        | forced lists; few rows; randomSharedInput's |
// |                                           | star (lossless with all sets small)         |
// | shared symbols                            | rows agreeing on a left side without "a" in |
// |                                           | a right column: randomSharedInput for the   |
// |                                           | lossless ones, every generator for lossy    |
// | shared symbols in bits                    | forced bits; randomSharedInput with many    |
// |                                           | widened rows; wide random inputs            |
// | a signature met on a left side of several | randomSignatureInput (lossless only through |
// |   columns, changes split into signatures  | it, or lossy), every generator for lossy;   |
// |   (row by row / class by class)           | the split on every batch by its ways        |
// | a signature found through its smallest    | every input with shared symbols on a left   |
// |   class; a class grown past that size     | side of several columns; the way that goes  |
// |   looked up again                         | through classes of two rows only            |
// | a long log read as its whole column       | the way that reads every log whole; wide    |
// |                                           | random inputs on the chosen ways            |
// | a right column repeated within a round    | randomSharedInput with b->c,d (lossless),   |
// |                                           | every generator for lossy                   |
// | a dependency repeating an earlier one     | every generator (the small inputs repeat    |
// |   left out; dependencies of one left side |   dependencies and left sides)              |
// |   looked at as one                        |                                             |
// | empty left sides                          | "->C" in the small inputs, "->" + names in  |
// |                                           | the random ones                             |
// | quick closure took linked columns         | randomCycleInput: a cycle of one-column     |
// |                                           | left sides, lossless through it alone, or   |
// |                                           | lossy by a column no row can get            |
// | rows apart, so not lossless               | every generator (lossy by nature)           |
// | closure over pairs of rows finds a full   | randomSharedInput and the small inputs with |
// |   row                                     | the quick closure cut off (lossless by      |
// |                                           | nature)                                     |
// | closure over pairs of rows, no full row   | lossless through symbols three rows share   |
// |   (any way); the full fixpoint after it   | (rare: a few in the small inputs with the   |
// |   (any way after pairs of rows)           | quick closure cut off), or lossy; the way   |
// |                                           | that cuts both closures off                 |
// | preservation: trivially, in (one          | every generator; each report's section is   |
// |   component), via (components), lost      | compared with Ullman's test as written      |
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace differential {

// The content of an input file.
using Input = std::string;

// For each path of each way, how many inputs reached it with each verdict.
class PathTally {
public:
    void add(const std::string& path, bool lossless);
    // A path that must see both verdicts, reached or not.
    void expect(const std::string& path);
    // The table, one path a line.
    std::string table() const;
    // The paths that saw one verdict only, except the quick closure's full
    // row, which is lossless by nature.
    std::vector<std::string> oneSided() const;

private:
    struct Counts {
        long lossless = 0;
        long lossy = 0;
    };
    std::map<std::string, Counts> counts_;
};

// Reads input as the tool does, takes the verdict of the chase as written
// and of each way of the fast engines, checks each
// way's step log and chased tableau against the chase as written, and
// describes any disagreement; nothing when they agree. Counts the paths
// taken into tally when given.
std::optional<std::string> disagreement(const Input& input, PathTally* tally = nullptr);

// Every input over the attributes A, B, C with up to maxComponents
// components (nonempty attribute sets) and up to maxDependencies dependencies
// (a nonempty left set and one right attribute, or one of a few odd lines),
// both as multisets. Stops early when visit returns false.
void forEachSmallInput(int maxComponents, int maxDependencies,
                       const std::function<bool(const Input&)>& visit);

// A random input: few attributes, among them the empty name, names that name
// no column, bytes above 0x7F, blanks and tabs, ';' pieces, lines without an
// arrow and repeated dependencies.
Input randomInput(std::mt19937_64& random);

// A random input of a larger kind: a chain of components or many components
// over few attributes, where the fixpoint takes many steps.
Input randomLargerInput(std::mt19937_64& random);

// A random input of hundreds of components over a dozen attributes: many
// identical components, groups that share a symbol, empty left sides and
// names in no component, so that sets turn into bits on the chosen shape.
Input randomWideInput(std::mt19937_64& random);

// A random input built around a design that is lossless only through a
// shared symbol (components a,c a,d b,c,d; a->b b->c b->d c,d->b: the first
// two rows share a symbol in b, swap c and d through it, and then get "a"
// in b), now and then with b->c,d beside them (a right column repeated on
// one left column), with attributes renamed, rows widened by private attributes that
// "->" hands to every row or by a star of over 128 rows whose sets stay
// lists, a template dependency dropped now and then, and
// noise components and dependencies: both verdicts, on lists and on bits.
Input randomSharedInput(std::mt19937_64& random);

// A random input built around a design that is lossless only through two
// rows meeting on a left side of two columns, one of them a shared symbol
// (components a,c,p a,b,c p,b,e; a->e e,c->b p,b->e: the rows holding a
// share a symbol in e, agree on e,c, so a,c,p takes "a" in b from a,b,c and
// then e from p,b,e), with attributes renamed, the first row repeated with private
// attributes that "->" hands to every row, so that the rows agreeing are
// many, a template dependency dropped now and then, and noise: both
// verdicts. Half the time e,c->b is e,c,x->b and p,b->e is p,b->e,x, with
// the two rows agreeing on x or not, so that signatures of three columns
// meet, or differ in one column only.
Input randomSignatureInput(std::mt19937_64& random);

// The ring that skips a component over an odd number of columns, Ai,Ai+1
// and Ai->Ai+2 round it, which only the partitions shared round the cycle
// make lossless; with a few dependencies two columns wide, a column no
// dependency gives, or noise; sometimes over 64 rows, where the tool's own
// way runs the quick closure.
Input randomCycleInput(std::mt19937_64& random);

// The report of lossless-explain for input, put to the checker, and its
// preservation section compared with Ullman's test as written, as is the
// test run with its tables kept tiny; for inputs too large for the chase as
// written. Nothing when all hold.
std::optional<std::string> preservationDisagreement(const Input& input);

// A random input of a hundred and more components along a line, where few
// components hold each attribute, with dependencies along it, across it and
// with an empty left side, some of them twice, and twin components.
Input randomSparseInput(std::mt19937_64& random);

}  // namespace differential
