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
// Designs as 3NF synthesis makes them from a large dependency set, and the
// shapes that break dense tableaux (SCALE 1 is the size named; the synthesis
// workloads also take COMPONENTSxDEPENDENCIES, such as 661x4929):
//   synthesis-lossy    120 attributes, four of them (A0..A3) on no right side;
//                      4145*SCALE random components of 2 to 6 attributes,
//                      39357*SCALE dependencies of 1 to 3 random left
//                      attributes and one right attribute: no component holds
//                      the key, so not lossless
//   synthesis-lossless the same attributes; 22118*SCALE components, the first
//                      A0..A3 (the key), and 20117*SCALE dependencies each
//                      embedded in a random component: lossless
//   shared-lossy       4000*SCALE components: half of them H plus one Dj and
//                      one Ek, half one Ci, Dj and Ek (i < 10, j, k < 100);
//                      H->C0..C9, then 40000*SCALE dependencies Ci->Dj and
//                      Ci,Dj->Ek, so that the H rows share one symbol per Ci
//   shared-lossless    the same and the component D0,C0..C9 with D0->C0..C9
//   key-fan-lossy      components K,Ai for i < 4000*SCALE and Z;
//                      K->A0,...,Ai,...
//   key-fan-lossless   the same with K,Z instead of Z
//   empty-left-lossless components Ai for i < 8000*SCALE; ->A0,...,Ai,...
//   empty-left-lossy   the same and the components P and Q
//   proof-fan          the component A,X0..Xk-1,Y0..Yk-1 and the components
//                      A,Zi for i < k = 400*SCALE; A->X.., X..->Y.., Y..->Z..:
//                      lossless, and every row's steps are in the proof
//   private-wide       64 components of 16384*SCALE private attributes Cr_i;
//                      the 63 dependencies Cr_0->Cr+1_0: not lossless
//   bcnf-lossless      a wide relation split as BCNF splitting leaves it:
//                      blocks j < 1000*SCALE of eight attributes Bj, Aj_1..7
//                      with Bj->Aj_1..7, each block a component, and the key
//                      component K,B0,...; K->B0,..., then dependencies that
//                      cross the blocks: Bj->Bj' (kept in the key
//                      component), Bj->Aj'_i after Bj->Bj' (kept through the
//                      key component and block j'), Aj_i->Aj'_i' and
//                      Aj_i,Aj''_i''->Aj'_i' (lost, unless implied)
//   bcnf-lossy         the same without the key component and K's dependency
//   pair-keys          600*SCALE components K0,...,K29,Aj and the component
//                      Y; the 435 dependencies Ka,Kb->Y: every one lost, each
//                      its own run of the test over every component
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

// Components and dependencies of a synthesis workload: "CxD" or a fraction of
// the named size.
void synthesisCounts(const std::string& scale, double components, double dependencies,
                     std::size_t& componentCount, std::size_t& dependencyCount) {
    const std::size_t x = scale.find('x');
    if (x != std::string::npos) {
        componentCount = std::strtoul(scale.c_str(), nullptr, 10);
        dependencyCount = std::strtoul(scale.c_str() + x + 1, nullptr, 10);
    } else {
        componentCount = static_cast<std::size_t>(components * std::atof(scale.c_str()) + 0.5);
        dependencyCount = static_cast<std::size_t>(dependencies * std::atof(scale.c_str()) + 0.5);
    }
}

constexpr std::size_t kSynthesisAttributes = 120;
constexpr std::size_t kKeyAttributes = 4;

// 2 to 6 distinct random attributes.
std::vector<std::size_t> randomComponent(std::mt19937_64& random) {
    std::vector<std::size_t> picked;
    const std::size_t size = 2 + random() % 5;
    while (picked.size() < size) {
        const std::size_t a = random() % kSynthesisAttributes;
        if (std::find(picked.begin(), picked.end(), a) == picked.end()) picked.push_back(a);
    }
    return picked;
}

void writeList(std::ostream& out, const std::vector<std::size_t>& attributes) {
    for (std::size_t j = 0; j < attributes.size(); ++j) out << (j ? "," : "") << attribute(attributes[j]);
}

void synthesisLossy(std::ostream& out, const std::string& scale) {
    std::mt19937_64 random(5);
    std::size_t components = 0;
    std::size_t dependencies = 0;
    synthesisCounts(scale, 4145, 39357, components, dependencies);
    for (std::size_t c = 0; c < components; ++c) {
        std::vector<std::size_t> component = randomComponent(random);
        // No component holds the whole key.
        std::size_t keys = 0;
        for (std::size_t a : component) keys += a < kKeyAttributes;
        if (keys == kKeyAttributes) component.erase(component.begin());
        writeList(out, component);
        out << "\n";
    }
    out << "\n";
    for (std::size_t d = 0; d < dependencies; ++d) {
        std::vector<std::size_t> left;
        const std::size_t size = 1 + random() % 3;
        while (left.size() < size) left.push_back(random() % kSynthesisAttributes);
        writeList(out, left);
        out << "->" << attribute(kKeyAttributes + random() % (kSynthesisAttributes - kKeyAttributes)) << "\n";
    }
}

void synthesisLossless(std::ostream& out, const std::string& scale) {
    std::mt19937_64 random(6);
    std::size_t components = 0;
    std::size_t dependencies = 0;
    synthesisCounts(scale, 22118, 20117, components, dependencies);
    std::vector<std::vector<std::size_t>> all;
    all.push_back({0, 1, 2, 3});
    while (all.size() < components) all.push_back(randomComponent(random));
    for (const auto& component : all) {
        writeList(out, component);
        out << "\n";
    }
    out << "\n";
    for (std::size_t d = 0; d < dependencies; ++d) {
        // Embedded: both sides inside one component, the right side no key
        // attribute.
        const auto& component = all[1 + random() % (all.size() - 1)];
        std::vector<std::size_t> nonKey;
        for (std::size_t a : component)
            if (a >= kKeyAttributes) nonKey.push_back(a);
        if (nonKey.empty()) {
            --d;
            continue;
        }
        const std::size_t right = nonKey[random() % nonKey.size()];
        std::vector<std::size_t> left;
        const std::size_t size = 1 + random() % 3;
        for (std::size_t j = 0; j < size; ++j) {
            const std::size_t a = component[random() % component.size()];
            if (a != right) left.push_back(a);
        }
        if (left.empty()) left.push_back(component[0] == right ? component[1] : component[0]);
        writeList(out, left);
        out << "->" << attribute(right) << "\n";
    }
}

void shared(std::ostream& out, double scale, bool lossless) {
    std::mt19937_64 random(7);
    const auto components = static_cast<std::size_t>(4000 * scale);
    const auto dependencies = static_cast<std::size_t>(40000 * scale);
    auto c = [](std::size_t i) { return "C" + std::to_string(i); };
    auto d = [](std::size_t i) { return "D" + std::to_string(i); };
    auto e = [](std::size_t i) { return "E" + std::to_string(i); };
    for (std::size_t r = 0; r < components; ++r) {
        if (r % 2 == 0) out << "H," << d(random() % 100) << "," << e(random() % 100) << "\n";
        else out << c(random() % 10) << "," << d(random() % 100) << "," << e(random() % 100) << "\n";
    }
    if (lossless) {
        out << d(0);
        for (std::size_t i = 0; i < 10; ++i) out << "," << c(i);
        out << "\n";
    }
    out << "\nH->";
    for (std::size_t i = 0; i < 10; ++i) out << (i ? "," : "") << c(i);
    out << "\n";
    for (std::size_t k = 0; k < dependencies; ++k) {
        if (k % 2 == 0) out << c(random() % 10) << "->" << d(random() % 100) << "\n";
        else out << c(random() % 10) << "," << d(random() % 100) << "->" << e(random() % 100) << "\n";
    }
    if (lossless) {
        out << d(0) << "->";
        for (std::size_t i = 0; i < 10; ++i) out << (i ? "," : "") << c(i);
        out << "\n";
    }
}

void keyFan(std::ostream& out, double scale, bool lossless) {
    const auto n = static_cast<std::size_t>(4000 * scale);
    for (std::size_t i = 0; i < n; ++i) out << "K," << attribute(i) << "\n";
    out << (lossless ? "K,Z" : "Z") << "\n\nK->";
    for (std::size_t i = 0; i < n; ++i) out << (i ? "," : "") << attribute(i);
    out << "\n";
}

void emptyLeft(std::ostream& out, double scale, bool lossless) {
    const auto n = static_cast<std::size_t>(8000 * scale);
    for (std::size_t i = 0; i < n; ++i) out << attribute(i) << "\n";
    if (!lossless) out << "P\nQ\n";
    out << "\n->";
    for (std::size_t i = 0; i < n; ++i) out << (i ? "," : "") << attribute(i);
    out << "\n";
}

void proofFan(std::ostream& out, double scale) {
    const auto k = static_cast<std::size_t>(400 * scale);
    auto names = [&](const char* prefix) {
        std::string list;
        for (std::size_t i = 0; i < k; ++i) list += (i ? "," : "") + std::string(prefix) + std::to_string(i);
        return list;
    };
    out << "A," << names("X") << "," << names("Y") << "\n";
    for (std::size_t i = 0; i < k; ++i) out << "A,Z" << i << "\n";
    out << "\nA->" << names("X") << "\n" << names("X") << "->" << names("Y") << "\n"
        << names("Y") << "->" << names("Z") << "\n";
}

void privateWide(std::ostream& out, double scale) {
    const auto width = static_cast<std::size_t>(16384 * scale);
    auto name = [](std::size_t r, std::size_t i) { return "C" + std::to_string(r) + "_" + std::to_string(i); };
    for (std::size_t r = 0; r < 64; ++r) {
        for (std::size_t i = 0; i < width; ++i) out << (i ? "," : "") << name(r, i);
        out << "\n";
    }
    out << "\n";
    for (std::size_t r = 0; r + 1 < 64; ++r) out << name(r, 0) << "->" << name(r + 1, 0) << "\n";
}

void bcnfSplit(std::ostream& out, double scale, bool lossless) {
    std::mt19937_64 random(5);
    const auto blocks = static_cast<std::size_t>(1000 * scale);
    auto key = [](std::size_t j) { return "B" + std::to_string(j); };
    auto member = [](std::size_t j, std::size_t i) { return "A" + std::to_string(j) + "_" + std::to_string(i); };
    auto members = [&](std::size_t j) {
        std::string list;
        for (std::size_t i = 1; i < 8; ++i) list += (i > 1 ? "," : "") + member(j, i);
        return list;
    };
    auto block = [&] { return static_cast<std::size_t>(random() % blocks); };
    auto anyMember = [&](std::size_t j) { return member(j, 1 + random() % 7); };
    for (std::size_t j = 0; j < blocks; ++j) out << key(j) << "," << members(j) << "\n";
    if (lossless) {
        out << "K";
        for (std::size_t j = 0; j < blocks; ++j) out << "," << key(j);
        out << "\n";
    }
    out << "\n";
    for (std::size_t j = 0; j < blocks; ++j) out << key(j) << "->" << members(j) << "\n";
    if (lossless) {
        out << "K->";
        for (std::size_t j = 0; j < blocks; ++j) out << (j ? "," : "") << key(j);
        out << "\n";
    }
    for (std::size_t n = 0; n < 2 * blocks; ++n) {
        const std::size_t from = block(), to = block();
        out << key(from) << "->" << key(to) << "\n";
        out << key(from) << "->" << anyMember(to) << "\n";
        out << anyMember(from) << "->" << anyMember(to) << "\n";
        if (n % 2 == 0) out << anyMember(from) << "," << anyMember(block()) << "->" << anyMember(to) << "\n";
    }
}

void pairKeys(std::ostream& out, double scale) {
    const auto components = static_cast<std::size_t>(600 * scale);
    std::string keys;
    for (std::size_t k = 0; k < 30; ++k) keys += (k ? ",K" : "K") + std::to_string(k);
    for (std::size_t j = 0; j < components; ++j) out << keys << "," << attribute(j) << "\n";
    out << "Y\n\n";
    for (std::size_t a = 0; a < 30; ++a)
        for (std::size_t b = a + 1; b < 30; ++b) out << "K" << a << ",K" << b << "->Y\n";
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
    else if (workload == "synthesis-lossy") synthesisLossy(out, argv[2]);
    else if (workload == "synthesis-lossless") synthesisLossless(out, argv[2]);
    else if (workload == "shared-lossy") shared(out, scale, false);
    else if (workload == "shared-lossless") shared(out, scale, true);
    else if (workload == "key-fan-lossy") keyFan(out, scale, false);
    else if (workload == "key-fan-lossless") keyFan(out, scale, true);
    else if (workload == "empty-left-lossless") emptyLeft(out, scale, true);
    else if (workload == "empty-left-lossy") emptyLeft(out, scale, false);
    else if (workload == "private-wide") privateWide(out, scale);
    else if (workload == "bcnf-lossless") bcnfSplit(out, scale, true);
    else if (workload == "bcnf-lossy") bcnfSplit(out, scale, false);
    else if (workload == "pair-keys") pairKeys(out, scale);
    else if (workload == "proof-fan") proofFan(out, scale);
    else {
        std::cerr << "unknown workload " << workload << "\n";
        return 2;
    }
    out.close();
    return out ? 0 : 1;
}
