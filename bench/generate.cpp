// lossless-generate WORKLOAD SCALE FILE: writes one benchmark input.
//
//   many-dependencies  200 attributes A0..A199; 40 components of 12 distinct
//                      random attributes, one component of the attributes no
//                      other has; 100000*SCALE dependencies of 2 to 4 random
//                      left attributes and 1 random right attribute
//   chain              components Ai,Ai+1 for i = 0..n-1, n = 3000*SCALE, and
//                      the dependencies Ai->Ai+1 from i = n-1 down to 0
//   many-components    20 attributes; 5000*SCALE components of 3 random
//                      attributes; 50 dependencies of 2 left and 1 right
//   blank-runs         component lines holding runs of millions of blanks
//                      and tabs, 8 MB * SCALE in all
//
// SCALE is a decimal fraction (1, 10, 0.1). Every workload uses a fixed seed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

std::string attribute(std::size_t i) { return "A" + std::to_string(i); }

void manyDependencies(std::ostream& out, double scale) {
    std::mt19937_64 random(1);
    const std::size_t attributes = 200;
    std::vector<bool> used(attributes, false);
    std::vector<std::size_t> all(attributes);
    std::iota(all.begin(), all.end(), 0);
    for (int c = 0; c < 40; ++c) {
        std::shuffle(all.begin(), all.end(), random);
        for (int j = 0; j < 12; ++j) {
            out << (j ? "," : "") << attribute(all[static_cast<std::size_t>(j)]);
            used[all[static_cast<std::size_t>(j)]] = true;
        }
        out << "\n";
    }
    bool first = true;
    for (std::size_t a = 0; a < attributes; ++a) {
        if (used[a]) continue;
        out << (first ? "" : ",") << attribute(a);
        first = false;
    }
    out << "\n\n";
    const auto dependencies = static_cast<std::size_t>(100000 * scale);
    for (std::size_t d = 0; d < dependencies; ++d) {
        const std::size_t left = 2 + random() % 3;
        for (std::size_t j = 0; j < left; ++j) out << (j ? "," : "") << attribute(random() % attributes);
        out << "->" << attribute(random() % attributes) << "\n";
    }
}

void chain(std::ostream& out, double scale) {
    const auto n = static_cast<std::size_t>(3000 * scale);
    for (std::size_t i = 0; i < n; ++i) out << attribute(i) << "," << attribute(i + 1) << "\n";
    out << "\n";
    for (std::size_t i = n; i-- > 0;) out << attribute(i) << "->" << attribute(i + 1) << "\n";
}

void manyComponents(std::ostream& out, double scale) {
    std::mt19937_64 random(3);
    const std::size_t attributes = 20;
    std::vector<std::size_t> all(attributes);
    std::iota(all.begin(), all.end(), 0);
    const auto components = static_cast<std::size_t>(5000 * scale);
    for (std::size_t c = 0; c < components; ++c) {
        std::shuffle(all.begin(), all.end(), random);
        out << attribute(all[0]) << "," << attribute(all[1]) << "," << attribute(all[2]) << "\n";
    }
    out << "\n";
    for (int d = 0; d < 50; ++d) {
        std::shuffle(all.begin(), all.end(), random);
        out << attribute(all[0]) << "," << attribute(all[1]) << "->" << attribute(all[2]) << "\n";
    }
}

void blankRuns(std::ostream& out, double scale) {
    std::mt19937_64 random(4);
    const auto total = static_cast<std::size_t>(8.0 * 1024 * 1024 * scale);
    std::size_t written = 0;
    std::size_t line = 0;
    std::string run;
    while (written < total) {
        // A component line A<i>, <run>, A<i+1> with a run of up to 2 MB of
        // blanks and tabs in random order.
        const std::size_t length = std::min<std::size_t>(total - written, 1 + random() % (2u << 20));
        run.resize(length);
        for (char& ch : run) ch = (random() & 1) ? ' ' : '\t';
        const std::string head = attribute(line) + ",";
        const std::string tail = "," + attribute(line + 1) + "\n";
        out << head << run << tail;
        written += head.size() + run.size() + tail.size();
        ++line;
    }
    out << "\nA0->A1\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::cerr << "usage: lossless-generate WORKLOAD SCALE FILE\n";
        return 2;
    }
    const std::string workload = argv[1];
    const double scale = std::atof(argv[2]);
    std::ofstream out(argv[3], std::ios::binary);
    if (workload == "many-dependencies") manyDependencies(out, scale);
    else if (workload == "chain") chain(out, scale);
    else if (workload == "many-components") manyComponents(out, scale);
    else if (workload == "blank-runs") blankRuns(out, scale);
    else {
        std::cerr << "unknown workload " << workload << "\n";
        return 2;
    }
    out.close();
    return out ? 0 : 1;
}
