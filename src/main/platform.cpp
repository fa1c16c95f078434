#include "main/platform.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

bool isSameFile(const char* first, const char* second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(first, second, error);
    return !error && same;
}

void pauseConsole() {
#ifdef _WIN32
    (void)std::system("PAUSE");
#endif
}
