/*
 * Turns raw attribute names into HTML text that shows every byte, in one pass that appends to the
 * caller's string. Utf8Check gathers its verdict over all the input, so it has to be fed to the
 * end before valid() can choose the utf8 flag that appendName takes. appendName then copies plain
 * ASCII in runs and decodes the rest character by character; what has no visible form goes to the
 * code boxes, and markup characters become entities. Apart from Utf8Check nothing here keeps state
 * between calls.
 */
#include "explain/page_text.h"

#include <cstdio>

// The state outlives the call, so a character may be split between pieces: after a piece ending in
// C3, pending_ is 1 and valid() is false until the next piece brings, say, A9. Once broken_ is
// set, nothing clears it.
void Utf8Check::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (broken_) return;
        const auto byte = static_cast<unsigned char>(c);
        if (pending_ > 0) {
            if (byte < low_ || byte > high_) {
                broken_ = true;
                return;
            }
            --pending_;
            // Only the second byte has narrowed bounds. Putting both back here also serves the
            // next lead byte, which sets just the bound it changes.
            low_ = 0x80;
            high_ = 0xBF;
            continue;
        }
        if (byte < 0x80) continue;
        // The second byte's bounds rule out overlong forms, surrogates and
        // code points past U+10FFFF.
        if (byte >= 0xC2 && byte <= 0xDF) {
            pending_ = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            pending_ = 2;
            if (byte == 0xE0) low_ = 0xA0;
            // ED A0 80 would decode to U+D800, the first surrogate, so the second byte stops at
            // 9F.
            if (byte == 0xED) high_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            pending_ = 3;
            if (byte == 0xF0) low_ = 0x90;
            if (byte == 0xF4) high_ = 0x8F;
        } else {
            // Lands here for 80 to C1 (a continuation byte with no lead, or a lead that could only
            // begin an overlong form) and for F5 to FF.
            broken_ = true;
        }
    }
}

std::uint32_t windows1250(unsigned char byte) {
    static const std::uint16_t high[128] = {
        0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021,
        0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
        0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
        0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
        0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
        0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
        0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
    };
    // Byte 0x00 gives 0 as well, so a caller can't tell it from a byte with no character;
    // appendName shows both by their byte code.
    return byte < 0x80 ? byte : high[byte - 0x80];
}

void appendEscaped(std::string& out, std::string_view text) {
    // Runs of plain text at once: most of a page's text needs no escape.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            case '\'': entity = "&#39;"; break;
            default: continue;
        }
        // For "a<b" this appends "a" at i = 1, then the entity, and from becomes 2; the append
        // after the loop adds "b".
        out.append(text.data() + from, i - from);
        out += entity;
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

namespace {

// U+0151 takes the second branch: 0xC0 | 5 and 0x80 | 0x11 give C5 91. Surrogates are not checked
// for, so c must not be one.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters that would not show as themselves: controls (C0, DEL, C1), the
// no-break and soft hyphen that look like nothing or a blank, zero-width and
// direction marks and overrides (which could reorder what is around them),
// the byte order mark.
bool shownByCode(std::uint32_t c) {
    // The range from 0x2028 also covers the line and paragraph separators. An ordinary space,
    // 0x20, is left to show as itself.
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// Neither text nor title is escaped here, so callers must pass strings free of markup, as the
// literals and hex digits below are.
void appendCode(std::string& out, const char* text, const char* title) {
    out += "<span class=\"code\" title=\"";
    out += title;
    out += "\">";
    out += text;
    out += "</span>";
}

void appendByteCode(std::string& out, unsigned char byte) {
    char text[8];
    char title[16];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    std::snprintf(title, sizeof title, "byte 0x%02X", byte);
    appendCode(out, text, title);
}

void appendCharacterCode(std::string& out, std::uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    appendCode(out, text, "character");
}

void appendCharacter(std::string& out, std::uint32_t c) {
    switch (c) {
        case '&': out += "&amp;"; return;
        case '<': out += "&lt;"; return;
        case '>': out += "&gt;"; return;
        case '"': out += "&quot;"; return;
        case '\'': out += "&#39;"; return;
        default: appendUtf8(out, c);
    }
}

}  // namespace

void appendName(std::string& out, std::string_view name, bool utf8) {
    if (name.empty()) {
        appendCode(out, "\xE2\x88\x85", "the empty name");  // U+2205, the empty set
        return;
    }
    // Each path through the loop moves i on by at least one byte, which is what ends it.
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const auto plain = [](unsigned char b) {
            return b >= 0x20 && b < 0x7F && b != '&' && b != '<' && b != '>' && b != '"' && b != '\'';
        };
        if (plain(byte)) {
            std::size_t end = i + 1;
            while (end < name.size() && plain(static_cast<unsigned char>(name[end]))) ++end;
            out.append(name.data() + i, end - i);
            i = end;
            continue;
        }
        // With utf8 set, only ASCII that is not plain comes this way, and windows1250 returns it
        // unchanged, so one branch serves both encodings.
        if (!utf8 || byte < 0x80) {
            const std::uint32_t c = windows1250(byte);
            if (c == 0 || shownByCode(c)) appendByteCode(out, byte);
            else appendCharacter(out, c);
            ++i;
            continue;
        }
        // Valid UTF-8: the whole input passed Utf8Check, and a name is a
        // piece of it cut at ASCII bytes.
        // Checked all the same, so that a caller's mistake shows as codes.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // C5 91, c starts as 5 and becomes 5 << 6 | 0x11 = 0x151.
        std::uint32_t c = byte & (0x3Fu >> (length - 1));
        // Tested before the loop reads ahead, so a sequence cut off by the end of the name is
        // never read past it.
        bool whole = i + length <= name.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            whole = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (!whole) {
            // Only the lead byte is used up, and the next byte is read afresh: C5 41 gives a box
            // for C5, then a plain "A".
            appendByteCode(out, byte);
            ++i;
            continue;
        }
        if (shownByCode(c)) appendCharacterCode(out, c);
        else out.append(name.data() + i, length);
        i += length;
    }
}
