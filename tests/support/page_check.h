// A check of lossless-explain's page that needs no browser: every tag is one
// the page writer uses, opened and closed in order; text holds no raw "<"
// and only the entities the writer makes; the whole page is valid UTF-8;
// and the page carries the verdict it should, in its title and its verdict
// line. What a name could break (markup, an entity, a byte) shows here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace support {

std::optional<std::string> checkPage(std::string_view page, bool lossless);

}  // namespace support
