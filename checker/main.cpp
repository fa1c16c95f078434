// lossless-check INPUT REPORT: whether REPORT, as lossless-explain wrote it
// for INPUT, is a certificate of its verdict. Status 0 and "certificate
// holds: ..." on standard output when it is; 1 and the reason on standard
// error when it is not; 2 on wrong arguments, a file that cannot be read or
// standard output that cannot be written.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "checker/check.h"
#include "checker/input.h"

namespace {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, got);
    // Room for the rest of a regular file at once (the report may be far
    // larger than the input, and a string grown by doubling holds two
    // copies at times); a pipe cannot tell, and nothing moves.
    if (got == sizeof buffer && std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (std::fseek(file, static_cast<long>(got), SEEK_SET) != 0) {
            std::fclose(file);
            return std::nullopt;
        }
        if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    }
    while (!std::ferror(file) && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: lossless-check INPUT REPORT\n";
        return 2;
    }
    std::optional<checker::Input> input;
    {
        // The records copy what they keep of the bytes.
        const std::optional<std::string> bytes = readFile(argv[1]);
        if (!bytes) {
            std::cerr << "lossless-check: cannot read the input " << argv[1] << "\n";
            return 2;
        }
        input = checker::readInput(*bytes);
        if (!input) {
            std::cerr << "lossless-check: " << checker::kUtf16Refused << "\n";
            return 2;
        }
    }
    const std::optional<std::string> report = readFile(argv[2]);
    if (!report) {
        std::cerr << "lossless-check: cannot read the report " << argv[2] << "\n";
        return 2;
    }
    const checker::Finding finding = checker::check(*input, *report);
    if (finding.wrong) {
        std::cerr << "lossless-check: " << *finding.wrong << "\n";
        return 1;
    }
    std::cout << (finding.lossless ? "certificate holds: lossless\n" : "certificate holds: not lossless\n");
    if (!std::cout.flush()) {
        std::cerr << "lossless-check: cannot write standard output\n";
        return 2;
    }
    return 0;
}
