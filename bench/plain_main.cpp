// lossless-plain INPUT OUTPUT: the tool with the chase run exactly as
// written, pass by pass, and no trace; the benchmark's point of comparison.
#include <cstdlib>
#include <iostream>

#include "chase/do_chase.h"
#include "main/driver.h"

int main(int argc, char* argv[]) {
    const int status = runProgram(argc, argv, Console{std::cout, std::cin}, doChasePlain);
    if (status != kExitComplete) std::exit(status);
    return kExitComplete;
}
