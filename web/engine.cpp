// The engine's entry points for the page's worker, compiled to WebAssembly.
// The worker copies the input's bytes into memory from lossless_buffer, runs
// one of the two checks, and reads the result back through lossless_result
// and lossless_result_size before the next call replaces it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "main/in_memory_run.h"

namespace {

std::string input;
InMemoryRun result;

}  // namespace

extern "C" {

// Room for an input of size bytes; null when there is not enough memory.
EMSCRIPTEN_KEEPALIVE char* lossless_buffer(std::size_t size) {
    try {
        std::string().swap(input);
        result = InMemoryRun{};
        input.resize(size);
        return input.data();
    } catch (...) {
        std::string().swap(input);
        return nullptr;
    }
}

// The output file lossless writes for the input; returns the exit status.
EMSCRIPTEN_KEEPALIVE int lossless_check() {
    result = losslessInMemory(input);
    return result.status;
}

// The page lossless-explain --html writes for the input; returns the exit
// status. The input is released: the page is the last thing made of it.
EMSCRIPTEN_KEEPALIVE int lossless_explain_page() {
    result = explainPageInMemory(input);
    std::string().swap(input);
    return result.status;
}

// The last run's output file or page, or its message when it failed.
EMSCRIPTEN_KEEPALIVE const char* lossless_result() {
    return result.status == kExitComplete ? result.text.data() : result.message.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t lossless_result_size() {
    return result.status == kExitComplete ? result.text.size() : result.message.size();
}

}  // extern "C"
