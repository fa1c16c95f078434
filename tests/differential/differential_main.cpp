// lossless-differential: the fast fixpoint against the chase as written.
//
//   lossless-differential [--components N] [--dependencies N] [--random N] [--seed S]
//
// Checks every small input over three attributes (up to N components and N
// dependencies, 3 and 3 by default), then N random inputs from seed S (one in
// two hundred of hundreds of components, one in ten lossless only through a
// shared symbol, one in twenty only through two rows meeting on a left side
// of two columns). Prints the first disagreement as a
// pasteable input file and exits 1. Then prints how many inputs reached each
// path of each way with each verdict, and exits 1 when a path saw only one
// verdict; exits 0 when all agree and every path saw both.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "harness.h"

int main(int argc, char* argv[]) {
    int components = 3;
    int dependencies = 3;
    long randomCount = 20000;
    unsigned long long seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--components") components = std::atoi(value);
        else if (option == "--dependencies") dependencies = std::atoi(value);
        else if (option == "--random") randomCount = std::atol(value);
        else if (option == "--seed") seed = std::strtoull(value, nullptr, 10);
        else {
            std::cerr << "unknown option " << option << "\n";
            return 2;
        }
    }

    long checked = 0;
    bool failed = false;
    differential::PathTally tally;
    differential::forEachSmallInput(components, dependencies, [&](const std::string& input) {
        ++checked;
        if (auto problem = differential::disagreement(input, &tally)) {
            std::cout << *problem;
            failed = true;
        }
        return !failed;
    });
    std::cout << "small inputs: " << checked << (failed ? ", disagreement found\n" : ", all agree\n");
    if (failed) return 1;

    std::mt19937_64 random(seed);
    for (long i = 0; i < randomCount; ++i) {
        const std::string input = i % 200 == 199 ? differential::randomWideInput(random)
                                  : i % 10 == 5 ? differential::randomSharedInput(random)
                                  : i % 20 == 7 ? differential::randomSignatureInput(random)
                                  : i % 20 == 13 ? differential::randomCycleInput(random)
                                  : i % 4 == 3  ? differential::randomLargerInput(random)
                                               : differential::randomInput(random);
        if (auto problem = differential::disagreement(input, &tally)) {
            std::cout << "random input " << i << " (seed " << seed << "): " << *problem;
            return 1;
        }
    }
    std::cout << "random inputs: " << randomCount << " from seed " << seed << ", all agree\n";
    // Preservation alone on designs too large for the chase as written.
    for (long i = 0; i < randomCount / 100; ++i)
        if (auto problem = differential::preservationDisagreement(differential::randomSparseInput(random))) {
            std::cout << "random sparse input " << i << " (seed " << seed << "): " << *problem;
            return 1;
        }
    std::cout << "random sparse inputs: " << randomCount / 100 << ", preservation agrees\n";
    std::cout << tally.table();
    const std::vector<std::string> oneSided = tally.oneSided();
    for (const std::string& path : oneSided) std::cout << "only one verdict reached: " << path << "\n";
    return oneSided.empty() ? 0 : 1;
}
