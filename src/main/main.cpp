// lossless INPUT OUTPUT
//
// Decides by the chase whether the decomposition in INPUT is a lossless-join
// decomposition under the functional dependencies listed after it, and writes
// INPUT back into OUTPUT followed by a line end and the verdict.
//
// Exit statuses:
//   0  complete: OUTPUT holds the copy and the verdict
//   1  not exactly two arguments ("Hianyzo parameter vagy nulla hosszu blokk")
//   2  INPUT or OUTPUT cannot be opened ("A megadott fajlt nem talalom!"),
//      INPUT cannot be read or is UTF-16 text ("A bemeneti fajl olvasasa nem
//      sikerult!"), or both name the same file ("A bemeneti es a kimeneti fajl
//      ugyanaz!")
//   3  OUTPUT, or the trace build's standard output, could not be written
//      completely ("A kimeneti fajl irasa nem sikerult!")
//   4  not enough memory ("A feladathoz nincs eleg memoria!")
// Every failure writes its message without a line end and waits for a
// character on standard input before it ends.
#include <cstdlib>
#include <iostream>

#include "main/driver.h"
#include "main/platform.h"

int main(int argc, char* argv[]) {
    ignoreWriteSignals();
    const int status = runTool(argc, argv, Console{std::cout, std::cin});
    if (status != kExitComplete) std::exit(status);
    return kExitComplete;
}
