/*
 * Runs the plain chase from records to verdict: the tableau is built and marked, chased in place,
 * then tested. Both entry points share that path; one reads the shared records and returns text,
 * the other makes its own records from a design and hands back the tableau too.
 */
#include "chase/do_chase.h"

#include <ostream>
#include <vector>

#include "chase/chase_loop.h"
#include "chase/tableau.h"
#include "state/globals.h"

namespace {

bool chaseOf(const ChaseRecords& records, Tableau& tableau, ChaseLoopWatch* watch = nullptr) {
    tableau = buildMarkedTableau(records);
    // One more than the rows held, as the loop takes the header into its count and subtracts it
    // again.
    const auto rowCount = static_cast<std::int32_t>(tableau.rows.size() + 1);
    const auto columnCount = static_cast<std::int32_t>(tableau.header.size());
    runChaseLoop(tableau, rowCount, columnCount, records, watch);
    // Read from the tableau as it stands, even where a watch stopped the loop part way.
    return isVesztesegmentes(tableau, rowCount, columnCount);
}

}  // namespace

std::string doChase() {
    Tableau tableau;
    if (chaseOf(sharedRecords(), tableau)) {
        if (isDebugEnabled()) {
            traceOut() << "-----VESZTESEGMENTES-----";
            traceLineEnd();
            traceLineEnd();
        }
        return kLossless;
    }
    return kNotLossless;
}

PlainChase chaseAsWritten(const Design& design, ChaseLoopWatch* watch) {
    // The records as the readers would make them, as copies.
    std::vector<Dekk> components;
    components.reserve(design.components.size());
    for (const NameArray& names : design.components)
        components.push_back(Dekk{static_cast<std::int32_t>(names.size()), names});
    std::vector<FF> dependencies;
    dependencies.reserve(design.dependencies.size());
    for (const Dependency& dependency : design.dependencies)
        dependencies.push_back(FF{static_cast<std::int32_t>(dependency.left.size()),
                                  static_cast<std::int32_t>(dependency.right.size()), dependency.left,
                                  dependency.right});
    // Dependencies keep the design's order, so the index a watch is told is also the index in
    // design.dependencies.
    const ChaseRecords records{design.attributes(), components, static_cast<std::int32_t>(components.size()),
                               dependencies, static_cast<std::int32_t>(dependencies.size())};
    PlainChase chase;
    chase.lossless = chaseOf(records, chase.tableau, watch);
    return chase;
}
