// lossless-check INPUT REPORT: checks that REPORT, as lossless-explain wrote
// it for INPUT, is a valid certificate of its verdict, trusting no engine.
// Exit status 0 when it holds; 1 with the reason on standard error when it
// does not; 2 when a file cannot be read.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "checker.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::cerr << "usage: lossless-check INPUT REPORT\n";
        return 2;
    }
    std::ifstream inputFile(argv[1], std::ios::binary);
    std::ifstream reportFile(argv[2]);
    if (!inputFile || !reportFile) {
        std::cerr << "lossless-check: cannot read the input or the report\n";
        return 2;
    }
    const std::string input{std::istreambuf_iterator<char>(inputFile), std::istreambuf_iterator<char>()};
    const std::string report{std::istreambuf_iterator<char>(reportFile), std::istreambuf_iterator<char>()};
    if (const auto problem = certificate::checkCertificate(input, report)) {
        std::cerr << "lossless-check: " << *problem << "\n";
        return 1;
    }
    return 0;
}
