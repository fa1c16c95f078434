/*
 * Turns lists of lines into test input, either parsed into the shared records or joined as file
 * text.
 */
#include "test_support.h"

#include "readers/decomposition_reader.h"
#include "readers/dependency_reader.h"

void loadBlocks(const std::vector<std::string>& components,
                const std::vector<std::string>& dependencies) {
    std::string text;
    // Ends every line with a semicolon, the last included: "a", "b" gives "a;b;".
    for (const std::string& line : components) text += line + ";";
    dekNum = static_cast<std::int32_t>(components.size());
    dekk.assign(components.size(), Dekk{});
    fillDekk(text);
    determineColumnNames();
    // Without this, fillFF would also receive the component lines.
    text.clear();
    for (const std::string& line : dependencies) text += line + ";";
    ffNum = static_cast<std::int32_t>(dependencies.size());
    ff.assign(dependencies.size(), FF{});
    fillFF(text);
}

std::string lines(const std::vector<std::string>& each) {
    std::string text;
    for (const std::string& line : each) text += line + "\n";
    return text;
}

std::string inputOf(const std::vector<std::string>& components, const std::vector<std::string>& dependencies) {
    // Each component line already ends in a line feed, so one more makes the empty line.
    return lines(components) + "\n" + lines(dependencies);
}
