// The trace switch. The build compiles this file once per executable: the
// plain tool with LOSSLESS_TRACE_ON 0, the trace tool with 1. Nothing at run
// time changes it.
#include "state/globals.h"

#ifndef LOSSLESS_TRACE_ON
#define LOSSLESS_TRACE_ON 0
#endif

bool debug = LOSSLESS_TRACE_ON != 0;
