// lossless-explain INPUT
// lossless-explain --html INPUT
// lossless-explain --help
//
// Reads INPUT exactly as lossless does and writes to standard output the
// records as read, the verdict and its certificate: for a lossless
// decomposition the chase steps that give a row "a" in every column, for a
// lossy one a counterexample of a few rows; then whether each
// dependency is preserved. With --html the same, from the same run, as one
// self-contained HTML page. --help prints a short usage. Writes no file, and
// does not end with the Windows PAUSE: the report is as often redirected to
// a file as read in the console. Any other argument that starts with -- is
// no option but a usage error, so a file of such a name is given as ./--name.
//
// Exit statuses:
//   0  the report or page is complete, or the help was printed
//   1  not one of the three forms
//   2  INPUT cannot be opened or read
//   3  standard output could not be written
//   4  not enough memory
// Every failure writes one line to standard error ("lossless-explain: ",
// what went wrong and the input's name where it is at fault) and ends at
// once: standard output is the report, often a file, and no key is waited
// for. lossless's Hungarian messages and its wait stay lossless's own.
#include <cstdlib>
#include <iostream>

#include "main/explain.h"
#include "main/platform.h"

int main(int argc, char* argv[]) {
    ignoreWriteSignals();
    // Reports can be large; the console streams need not keep pace with C's.
    std::ios::sync_with_stdio(false);
    const int status = runExplain(argc, argv, std::cout, std::cerr);
    if (status != kExitComplete) std::exit(status);
    return kExitComplete;
}
