/*
 * Wraps the few system-dependent calls, chosen by platform macros at compile time.
 */
#include "main/platform.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <system_error>

bool isSameFile(const char* first, const char* second) {
    std::error_code error;
    const bool same = std::filesystem::equivalent(first, second, error);
    // An error counts as different files, so an output not yet created is accepted.
    return !error && same;
}

void pauseConsole() {
#ifdef _WIN32
    (void)std::system("PAUSE");
#endif
}

void ignoreWriteSignals() {
#ifdef SIGPIPE
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
}
