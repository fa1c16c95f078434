#include "readers/decomposition_reader.h"

#include <ostream>
#include <string_view>

#include "state/globals.h"
#include "text/name_index.h"
#include "text/toolkit.h"

void fillDekk(std::string text) {
    std::size_t b = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size() && k < dekk.size(); ++i) {
        if (text[i] != ';') continue;
        std::string s = text.substr(b, i - b);
        s += ',';
        if (isDebugEnabled()) {
            traceOut() << "sor=" << s;
            traceLineEnd();
        }
        b = i + 1;
        dekk[k].num = countElements(s);
        dekk[k].columns = fillTomb(std::move(s), dekk[k].num);
        ++k;
    }
}

void determineColumnNames() {
    // An index beside the list: a relation of many thousand attributes would
    // make the comparison with every entry quadratic.
    NameIndex seen(columnNames);
    const std::size_t records = static_cast<std::size_t>(dekNum > 0 ? dekNum : 0);
    for (std::size_t i = 0; i < records && i < dekk.size(); ++i) {
        for (const std::string_view name : dekk[i].columns) {
            if (seen.find(name) >= 0) continue;
            columnNames.emplace_back(name);
            seen.add(columnNames.size() - 1);
        }
    }
}
