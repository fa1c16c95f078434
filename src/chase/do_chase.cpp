/*
 * Turns the debug switch into a choice between the plain chase loop and the fast chase, and maps
 * either result to one of two verdict texts.
 */
#include "chase/do_chase.h"

#include <ostream>

#include "chase/chase_loop.h"
#include "chase/fast_chase.h"
#include "chase/tableau.h"
#include "state/globals.h"

// Builds its own tableau, runs the loop on it and only then tests it.
std::string doChasePlain() {
    Tableau tableau = buildMarkedTableau();
    const auto rowCount = static_cast<std::int32_t>(tableau.rows.size() + 1);
    const auto columnCount = static_cast<std::int32_t>(tableau.header.size());
    runChaseLoop(tableau, rowCount, columnCount);
    if (isVesztesegmentes(tableau, rowCount, columnCount)) {
        if (isDebugEnabled()) {
            traceOut() << "-----VESZTESEGMENTES-----";
            traceLineEnd();
            traceLineEnd();
        }
        return kLossless;
    }
    return kNotLossless;
}

std::string doChaseFast() { return fastChaseIsLossless() ? kLossless : kNotLossless; }

std::string doChase() { return isDebugEnabled() ? doChasePlain() : doChaseFast(); }

std::string doChaseVerdictOnly() {
    // Tested before the option is set, so with the trace on this function asks for no release of
    // the records.
    if (isDebugEnabled()) return doChasePlain();
    FastChaseOptions options;
    options.releaseRecords = true;
    return fastChaseIsLossless(options) ? kLossless : kNotLossless;
}
