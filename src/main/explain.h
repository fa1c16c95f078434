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

// argv[1] is the input, or --html and the input, or --help; the report, the
// page or the help goes to out. Returns the exit status; every failure
// writes its one message, a line that names the input where the input is
// at fault, to errors and nothing more to out, and waits for nothing:
// unlike lossless's messages, these never land in a report redirected to a
// file, nor hold up a script.
int runExplain(int argc, const char* const argv[], std::ostream& out, std::ostream& errors);

// Reads the input as runExplain does: the design, what the notes need of
// its lines (those on names taken while design.numbers is whole, which the
// problem then takes; inputNotes makes the rest) and, unless utf8 is null,
// whether the whole input is UTF-8.
RunResult readExplained(std::istream& input, Design& design, InputLines& lines, bool* utf8);

// The report (or, with html, the page) of an input already open, read as
// runExplain reads a file. Says whether the read or the report's write
// failed, and leaves the message to the caller, who knows what the input is
// called; the caller catches a lack of memory too.
RunResult explainInput(std::istream& input, bool html, std::ostream& report);
