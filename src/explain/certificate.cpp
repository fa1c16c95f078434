#include "explain/certificate.h"

#include <algorithm>
#include <memory>

#include "explain/proof.h"

// PLACEHOLDER until the fast engine offers its step log: a naive chase on the
// problem that logs its steps.
Certificate certify(const Problem& problem) {
    Certificate certificate;
    const auto rows = static_cast<Index>(problem.rows.size());
    const Index columns = problem.columns;
    if (columns == 0) {
        certificate.lossless = true;
        return certificate;
    }
    auto cells = std::make_shared<std::vector<Index>>(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    auto at = [&](Index r, Index c) -> Index& { return (*cells)[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]; };
    for (Index r = 0; r < rows; ++r) {
        for (Index c = 0; c < columns; ++c) at(r, c) = r + 1;
        for (const Index* c = problem.rows.begin(static_cast<std::size_t>(r)); c != problem.rows.end(static_cast<std::size_t>(r)); ++c) at(r, *c) = 0;
    }
    std::vector<ChaseStep> log;
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t d = 0; d < problem.dependencies(); ++d) {
            for (Index p = 0; p < rows; ++p) {
                for (Index q = p + 1; q < rows; ++q) {
                    bool agree = true;
                    for (const Index* x = problem.left.begin(d); x != problem.left.end(d) && agree; ++x) agree = at(p, *x) == at(q, *x);
                    if (!agree) continue;
                    bool stepChanged = false;
                    for (const Index* y = problem.right.begin(d); y != problem.right.end(d); ++y) {
                        const Index s = at(p, *y), t = at(q, *y);
                        if (s == t) continue;
                        const Index winner = (s == 0 || (t != 0 && s < t)) ? s : t;
                        const Index loser = winner == s ? t : s;
                        for (Index r = 0; r < rows; ++r) if (at(r, *y) == loser) at(r, *y) = winner;
                        stepChanged = true;
                    }
                    if (stepChanged) {
                        changed = true;
                        log.push_back({static_cast<Index>(d), p, q});
                    }
                }
            }
        }
    }
    for (Index r = 0; r < rows; ++r) {
        bool full = true;
        for (Index c = 0; c < columns && full; ++c) full = at(r, c) == 0;
        if (full) {
            certificate.lossless = true;
            certificate.fullRow = r;
            certificate.steps = sliceProof(problem, log, r);
            return certificate;
        }
    }
    certificate.symbolOf = [cells, columns](Index r, Index c) { return (*cells)[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]; };
    return certificate;
}
