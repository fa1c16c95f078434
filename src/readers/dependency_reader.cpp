#include "readers/dependency_reader.h"

#include <ostream>

#include "state/globals.h"
#include "text/toolkit.h"

namespace {

bool arrowAt(const std::string& g, std::size_t j) {
    return j + 2 < g.size() && g[j] == '-' && g[j + 1] == '>';
}

std::string sideText(const std::string& g, std::size_t from, std::size_t length) {
    std::string side = g.substr(from, length);
    side += ',';
    return side;
}

}  // namespace

void fillFF(std::string text) {
    std::size_t b = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < ff.size(); ++i) {
        if (text[i] != ';') continue;
        const std::string g = text.substr(b, i - b);
        b = i + 1;
        if (isDebugEnabled()) {
            traceOut() << "sor=" << g;
            traceLineEnd();
        }
        // Every arrow is traced, but only the last one decides: building both
        // sides at every arrow would be quadratic on a line of many arrows.
        std::size_t lastArrow = std::string::npos;
        for (std::size_t j = 0; j < g.size(); ++j) {
            if (!arrowAt(g, j)) continue;
            lastArrow = j;
            if (isDebugEnabled()) {
                traceOut() << "leftPart=" << sideText(g, 0, j);
                traceLineEnd();
                traceOut() << "rightPart=" << sideText(g, j + 2, g.size() - j - 2);
                traceLineEnd();
            }
        }
        std::string left;
        std::string right;
        if (lastArrow != std::string::npos) {
            left = sideText(g, 0, lastArrow);
            right = sideText(g, lastArrow + 2, g.size() - lastArrow - 2);
        }
        FF& record = ff[k];
        record.leftNum = countElements(left);
        record.rightNum = countElements(right);
        record.left = fillTomb(std::move(left), record.leftNum);
        record.right = fillTomb(std::move(right), record.rightNum);
        ++k;
    }
}
