// The run of lossless-explain: the input read exactly as lossless reads it,
// then the report of the verdict and its certificate, as text or as a page,
// on an output stream.
#pragma once

#include <iosfwd>

#include "analysis/input_notes.h"
#include "readers/design.h"

#include "main/driver.h"

// What --help prints.
extern const char kExplainHelp[];

// argv[1] is the input, or --html and the input, or --help; the report or
// the page goes to report, the help to console.out. Returns the exit status;
// every failure writes its one message to console.out, without a line end,
// and waits for a character from console.in.
int runExplain(int argc, const char* const argv[], Console console, std::ostream& report);

// Reads the input as runExplain does: the design, what the notes need of
// its lines (those on names taken while design.numbers is whole, which the
// problem then takes; inputNotes makes the rest) and, unless utf8 is null,
// whether the whole input is UTF-8.
RunResult readExplained(std::istream& input, Design& design, InputLines& lines, bool* utf8);

// The report (or, with html, the page) of an input already open, read as
// runExplain reads a file; the caller catches a lack of memory.
int explainInput(std::istream& input, bool html, Console console, std::ostream& report);
