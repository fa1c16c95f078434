/*
 * Scans a page once from front to back and returns a message for the first problem met, or nullopt
 * when there is none. At each position it takes an entity, a tag or a single byte of text, and a
 * stack of open element names ties closing tags to opening ones. The encoding and the doctype are
 * tested before the scan, and the verdict is searched for only once the stack has come out empty.
 */
#include "page_check.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "explain/page_text.h"

namespace support {

namespace {

constexpr std::string_view kElements[] = {"html", "head", "title", "style", "body", "h1", "h2", "h3", "section",
                                          "p", "span", "ol", "ul", "li", "strong", "q", "div", "table",
                                          "caption", "thead", "tbody", "tr", "th", "td", "sub", "dl", "dt",
                                          "dd", "u", "b", "footer"};
constexpr std::string_view kVoid[] = {"meta"};
constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

template <class List>
bool among(const List& list, std::string_view item) {
    return std::find(std::begin(list), std::end(list), item) != std::end(list);
}

// Quotes up to 80 bytes of the page, from 40 before at: byte 100 gives bytes 60 to 139. Below 40
// the window starts at 0, as the unsigned subtraction would wrap.
std::string where(std::string_view page, std::size_t at) {
    const std::size_t from = at < 40 ? 0 : at - 40;
    return " at byte " + std::to_string(at) + ": ..." + std::string(page.substr(from, 80)) + "...";
}

}  // namespace

std::optional<std::string> checkPage(std::string_view page, bool lossless) {
    Utf8Check utf8;
    utf8.feed(page);
    if (!utf8.valid()) return "the page is not valid UTF-8";
    constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
    if (page.substr(0, kDoctype.size()) != kDoctype) return "the page does not start with the doctype";
    std::vector<std::string_view> open;
    // The scan starts behind the doctype, which it would itself refuse: "!" is no letter, so the
    // name read there would be empty.
    for (std::size_t at = kDoctype.size(); at < page.size();) {
        const char c = page[at];
        if (c == '&') {
            const std::size_t end = page.find(';', at);
            if (end == std::string_view::npos || !among(kEntities, page.substr(at, end + 1 - at)))
                return "an entity the page does not write" + where(page, at);
            at = end + 1;
            continue;
        }
        if (c == '>') return "a raw > in text" + where(page, at);
        if (c != '<') {
            ++at;
            continue;
        }
        const bool closing = page.substr(at, 2) == "</";
        const std::size_t nameFrom = at + (closing ? 2 : 1);
        // Letters, then digits 1 to 6, so h2 is read whole. An upper-case tag gives an empty name,
        // which is in neither list.
        std::size_t nameTo = nameFrom;
        while (nameTo < page.size() && page[nameTo] >= 'a' && page[nameTo] <= 'z') ++nameTo;
        while (nameTo < page.size() && page[nameTo] >= '1' && page[nameTo] <= '6') ++nameTo;
        const std::string_view name = page.substr(nameFrom, nameTo - nameFrom);
        const std::size_t end = page.find('>', at);
        if (end == std::string_view::npos) return "a tag that does not end" + where(page, at);
        if (!among(kElements, name) && !(among(kVoid, name) && !closing))
            return "a raw < or a tag the page does not write" + where(page, at);
        // Inside a tag: attributes in double quotes, whose values hold no
        // raw <, > or quote.
        const std::string_view tag = page.substr(nameTo, end - nameTo);
        if (tag.find('<') != std::string_view::npos) return "a < inside a tag" + where(page, at);
        // end is the first ">", so one inside a quoted value cuts the tag short and leaves an odd
        // count: of title="a>b" only title="a is seen.
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) return "an odd quote in a tag" + where(page, at);
        if (closing) {
            if (open.empty() || open.back() != name) return "a closing tag out of order" + where(page, at);
            open.pop_back();
        } else if (!among(kVoid, name)) {
            open.push_back(name);
        }
        at = end + 1;
        if (name == "style" && !closing) {
            // The style sheet is the writer's own text.
            const std::size_t close = page.find("</style>", at);
            if (close == std::string_view::npos) return "the style sheet does not end";
            // Stops on the closing tag, not after it, so that the next turn pops style from the
            // stack.
            at = close;
        }
    }
    if (!open.empty()) return "unclosed <" + std::string(open.back()) + ">";
    const std::string verdict = lossless ? "vesztes\xC3\xA9gmentes" : "nem vesztes\xC3\xA9gmentes";
    // The text right before the verdict matters: the shorter verdict is the tail of the longer
    // one, so a search for it alone would also match a page that says "nem".
    if (page.find("<title>lossless-explain: " + verdict + "</title>") == std::string_view::npos)
        return "the title does not carry the verdict";
    if (page.find(std::string("data-verdict=\"") + (lossless ? "lossless" : "not lossless") + "\"") ==
        std::string_view::npos)
        return "the verdict line does not carry the verdict";
    if (page.find("id=\"verdict-text\">" + verdict + "</q>") == std::string_view::npos)
        return "the verdict is not written as the tool writes it";
    return std::nullopt;
}

}  // namespace support
