// The report of lossless-explain: the input as the readers saw it, the
// verdict, and its certificate, in lines a person can follow and a checker
// can parse. Every line starts with a fixed part; what follows it on the line
// is free text that says in words what the line means.
#pragma once

#include <iosfwd>

#include "chase/problem.h"
#include "explain/certificate.h"

// Reads dekk, ff and columnNames for the names; the certificate must be the
// one certify gave for them.
void writeReport(std::ostream& out, const Certificate& certificate);

// The whole report for the records in the shared state: the fast fixpoint's
// certificate and the lines above.
void explainState(std::ostream& out);
