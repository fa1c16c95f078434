#include "readers/dependency_reader.h"

#include <ostream>

#include "main/globals.h"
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
        std::string left;
        std::string right;
        if (isDebugEnabled()) {
            traceOut() << "sor=" << g;
            traceLineEnd();
            for (std::size_t j = 0; j < g.size(); ++j) {
                if (!arrowAt(g, j)) continue;
                left = sideText(g, 0, j);
                right = sideText(g, j + 2, g.size() - j - 2);
                traceOut() << "leftPart=" << left;
                traceLineEnd();
                traceOut() << "rightPart=" << right;
                traceLineEnd();
            }
        } else {
            // Only the last arrow decides; building both sides at every arrow
            // would be quadratic on a line of many arrows.
            for (std::size_t j = g.size(); j-- > 0;) {
                if (!arrowAt(g, j)) continue;
                left = sideText(g, 0, j);
                right = sideText(g, j + 2, g.size() - j - 2);
                break;
            }
        }
        FF& record = ff[k];
        record.leftNum = countElements(left);
        record.rightNum = countElements(right);
        record.left = fillTomb(std::move(left), record.leftNum);
        record.right = fillTomb(std::move(right), record.rightNum);
        ++k;
    }
}
