// The report of lossless-explain: the input as the readers saw it, the
// verdict, and its certificate, in lines a person can follow and a checker
// can parse. Every line starts with a fixed part; what follows it on the line
// is free text that says in words what the line means.
#pragma once

#include <iosfwd>

#include "chase/problem.h"
#include "explain/certificate.h"

// Reads dekk, ff and columnNames for the names. The problem must be the one
// built from them, and the certificate the one certify gave for it.
void writeReport(std::ostream& out, const Problem& problem, const Certificate& certificate);

// The whole report for the records in the shared state: the problem built
// from them, the fast fixpoint's certificate, and the lines above.
void explainState(std::ostream& out);
