// lossless-plain INPUT OUTPUT: the tool with the chase run exactly as
// written, pass by pass, and no trace; the benchmark's point of comparison.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "chase/do_chase.h"
#include "chase/tableau.h"
#include "main/driver.h"
#include "readers/design.h"

namespace {

class PlainJudge : public Judge {
public:
    BlockSink& reader() override { return reader_; }
    std::string verdict() override { return chaseAsWritten(design_).lossless ? kLossless : kNotLossless; }

private:
    Design design_;
    DesignReader reader_{design_};
};

}  // namespace

int main(int argc, char* argv[]) {
    const int status =
        runProgram(argc, argv, Console{std::cout, std::cin}, [] { return std::make_unique<PlainJudge>(); });
    if (status != kExitComplete) std::exit(status);
    return kExitComplete;
}
