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
//   1  not one of the three forms ("Hianyzo parameter vagy nulla hosszu blokk")
//   2  INPUT cannot be opened ("A megadott fajlt nem talalom!") or read
//      ("A bemeneti fajl olvasasa nem sikerult!")
//   3  standard output could not be written ("A kimeneti fajl irasa nem sikerult!")
//   4  not enough memory ("A feladathoz nincs eleg memoria!")
// Every failure writes its message without a line end and waits for a
// character on standard input before it ends.
#include <cstdlib>
#include <iostream>

#include "main/explain.h"
#include "main/platform.h"

int main(int argc, char* argv[]) {
    ignoreWriteSignals();
    // Reports can be large; the console streams need not keep pace with C's.
    std::ios::sync_with_stdio(false);
    const int status = runExplain(argc, argv, Console{std::cout, std::cin}, std::cout);
    if (status != kExitComplete) std::exit(status);
    return kExitComplete;
}
