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
//
// The chase's hard cases, with the chain's components Ai,Ai+1 for i < n,
// n = 30000*SCALE, unless said:
//   back-chain-lossy   the dependencies Ai->Ai+1 from i = n-1 down to 0,
//                      the middle one (i = n/2) left out
//   back-chain-lossless the same with none left out
//   chain-gap-last-lossy the same with the chain's last link, An-1->An,
//                      left out (the first one listed)
//   chain-pointing-back-lossless the dependencies Ai+1->Ai from i = 0 up
//   chain-pointing-back-lossy the same, the middle one left out
//   shuffled-chain-lossy the dependencies Ai->Ai+1 in a random order, the
//                      middle one left out
//   shuffled-chain-lossless the same with none left out
//   random-local-lossy for i < 16000*SCALE the component Ai,Ai+d and the
//                      dependency Ai->Ai+e, d and e random in 1..3, both
//                      lists shuffled (dependencies whose right attribute
//                      no component lists are dropped)
//   random-local-lossless the same and a key component in a random place:
//                      the attributes that no dependency lying in one
//                      component has on its right, and as many more as its
//                      row needs to end with "a" everywhere
//   key-last-chain-lossless n = 120000*SCALE, the dependencies Ai->Ai+1 in
//                      order, the components in order with A0,A1 last
//   key-pairs-lossy    for i < p = 4000*SCALE the components Ki,U2i and
//                      Ki,U2i+1, then X,Y0,...,Yp-1; Ki->X and X->Yj
//   skipping-ring-lossy for i < n = 16000*SCALE the components Ai,Ai+1 mod n
//                      and Ai->Ai+2 mod n
//   skipping-ring-lossless the same over n = 16000*SCALE + 1 components:
//                      one cycle, lossless through shared symbols
//   skipping-chain-lossy the same without the ring: Ai,Ai+1 and Ai->Ai+2
//                      for i < n = 16000*SCALE
//   skipping-common-lossy the skipping chain with B in every component and
//                      on every left side (Ai,Ai+1,B and Ai,B->Ai+2)
//   crowded            n = 16000*SCALE components of 4 random attributes out
//                      of n/50 (at least 20), n dependencies of 2 random left
//                      attributes and 1 random right one (about one in 160
//                      names a left attribute and is dropped): a hundred
//                      dependencies on each attribute's left side, "a"
//                      spreading mostly through shared symbols (lossless at
//                      the sizes the benchmark takes)
//   crowded-thin       the same with components of 3 attributes, another
//                      seed: fewer "a" cells to start from, so that more of
//                      them come through shared symbols
//   dense-lossless     the same with components of 5 attributes out of n/30,
//                      another seed: at 12,000 components (SCALE 0.75)
//                      lossless only through symbols three rows share,
//                      which no pair of rows shows, and lossless by the
//                      quick closure at a quarter of that
//   dense-lossy        components of 4 attributes out of n/30, another
//                      seed: lossy at 12,000 components, just past where the
//                      design turns from lossless to lossy, lossless
//                      through a pair of rows at a quarter of that
//
// The sweep's designs, sweep-SHAPE-lossy and sweep-SHAPE-lossless, take the
// number of rows (components) instead of SCALE, and a seed of their own for
// each size. Every dependency of the lossless ones lies in a component or a
// key component is added; each lossy one has attributes on no right side
// that no component holds together, which the generator checks.
//   local              random-local at that size
//   dense              n components of 2 to 4 attributes out of n/4 + 2, n
//                      dependencies of 1 to 3 left attributes: random
//                      (lossy) or each in a random component (lossless)
//   ring               Ai,Ai+1 mod n, Ai->Ai+1 mod n; two links left out
//   tree               a random tree, deep paths and wide fans, a component
//                      and a dependency parent->child for each edge; one
//                      left out
//   grid               a square grid of n/2 cells, steps right and down; the
//                      two into the middle cell left out
//   fan                about sqrt(n) hubs in a chain, each with its leaves:
//                      hub->all its leaves, hub->next hub; the middle hub
//                      link left out
//   chain              Ai,Ai+1 and Ai->Ai+1; a random link left out
//   back-chain         Ai,Ai+1 and Ai+1->Ai; a random link left out
// Both lists of every sweep design are shuffled.
//
// SCALE is a decimal fraction (1, 10, 0.1). Every workload uses a fixed seed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <utility>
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

// The chain A0,A1 ... An-1,An of the chase's worst cases, n = 30000*SCALE.
std::size_t chainLength(double scale) { return static_cast<std::size_t>(30000 * scale); }

void chainComponents(std::ostream& out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out << attribute(i) << "," << attribute(i + 1) << "\n";
    out << "\n";
}

void link(std::ostream& out, std::size_t from, std::size_t to) {
    out << attribute(from) << "->" << attribute(to) << "\n";
}

void backChain(std::ostream& out, double scale, bool lossless) {
    const std::size_t n = chainLength(scale);
    chainComponents(out, n);
    for (std::size_t i = n; i-- > 0;)
        if (lossless || i != n / 2) link(out, i, i + 1);
}

void chainGapLast(std::ostream& out, double scale) {
    const std::size_t n = chainLength(scale);
    chainComponents(out, n);
    // Listed from the far end, the first link listed is the one left out.
    for (std::size_t i = n - 1; i-- > 0;) link(out, i, i + 1);
}

void chainPointingBack(std::ostream& out, double scale, bool lossless) {
    const std::size_t n = chainLength(scale);
    chainComponents(out, n);
    for (std::size_t i = 0; i < n; ++i)
        if (lossless || i != n / 2) link(out, i + 1, i);
}

void shuffledChain(std::ostream& out, double scale, bool lossless) {
    std::mt19937_64 random(8);
    const std::size_t n = chainLength(scale);
    chainComponents(out, n);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (lossless || i != n / 2) order.push_back(i);
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) link(out, i, i + 1);
}

void chainKeyLast(std::ostream& out, double scale) {
    const auto n = static_cast<std::size_t>(120000 * scale);
    for (std::size_t i = 1; i < n; ++i) out << attribute(i) << "," << attribute(i + 1) << "\n";
    out << attribute(0) << "," << attribute(1) << "\n\n";
    for (std::size_t i = 0; i < n; ++i) link(out, i, i + 1);
}

void keyPairs(std::ostream& out, double scale) {
    const auto p = static_cast<std::size_t>(4000 * scale);
    const std::size_t m = p;
    for (std::size_t i = 0; i < p; ++i)
        out << "K" << i << ",U" << 2 * i << "\nK" << i << ",U" << 2 * i + 1 << "\n";
    out << "X";
    for (std::size_t j = 0; j < m; ++j) out << ",Y" << j;
    out << "\n\n";
    for (std::size_t i = 0; i < p; ++i) out << "K" << i << "->X\n";
    for (std::size_t j = 0; j < m; ++j) out << "X->Y" << j << "\n";
}

// The ring whose dependencies skip a component: Ai,Ai+1 mod n and
// Ai->Ai+2 mod n. Each dependency makes two rows share a symbol two columns
// on, and those shared symbols make more rows agree, so the chased tableau
// holds a quadratic number of shared cells, none of them "a".
// With odd, one more component makes n odd: the dependencies then run
// round every column in one cycle, which links every row's two columns,
// and every row ends full, through shared symbols alone.
void skippingRing(std::ostream& out, double scale, bool odd) {
    const auto n = static_cast<std::size_t>(16000 * scale) + (odd ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i) out << "A" << i << ",A" << (i + 1) % n << "\n";
    out << "\n";
    for (std::size_t i = 0; i < n; ++i) out << "A" << i << "->A" << (i + 2) % n << "\n";
}

// The same without the ring (Ai,Ai+1 and Ai->Ai+2 for i < n, n =
// 16000*SCALE), and, with common, every component holding B too and every
// left side naming it: B links every row, so no row is ruled out before the
// fixpoint, which keeps the quadratic number of shared symbols.
void skippingChain(std::ostream& out, double scale, bool common) {
    const auto n = static_cast<std::size_t>(16000 * scale);
    const char* const extra = common ? ",B" : "";
    for (std::size_t i = 0; i < n; ++i) out << "A" << i << ",A" << i + 1 << extra << "\n";
    out << "\n";
    for (std::size_t i = 0; i + 1 < n; ++i) out << "A" << i << extra << "->A" << i + 2 << "\n";
}

void crowded(std::ostream& out, double scale, std::size_t width = 4, std::size_t ratio = 50, std::uint64_t seed = 0) {
    std::mt19937_64 random(seed ? seed : width == 4 ? 11 : 12);
    const auto n = static_cast<std::size_t>(16000 * scale);
    const std::size_t m = std::max<std::size_t>(20, n / ratio);
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<std::size_t> component;
        while (component.size() < width) {
            const std::size_t a = random() % m;
            if (std::find(component.begin(), component.end(), a) == component.end()) component.push_back(a);
        }
        writeList(out, component);
        out << "\n";
    }
    out << "\n";
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = random() % m;
        std::size_t b = random() % m;
        while (b == a) b = random() % m;
        out << "A" << a << ",A" << b << "->A" << random() % m << "\n";
    }
}

// A design over attributes A0, A1, ... every one of which some component
// lists, so that each dependency's sides name attributes of the relation.
struct Design {
    std::size_t attributes = 0;
    std::vector<std::vector<std::size_t>> components;
    std::vector<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> dependencies;
};

void write(std::ostream& out, const Design& design) {
    for (const auto& component : design.components) {
        writeList(out, component);
        out << "\n";
    }
    out << "\n";
    for (const auto& dependency : design.dependencies) {
        writeList(out, dependency.first);
        out << "->";
        writeList(out, dependency.second);
        out << "\n";
    }
}

std::vector<bool> onSomeRightSide(const Design& design) {
    std::vector<bool> right(design.attributes, false);
    for (const auto& dependency : design.dependencies)
        for (std::size_t a : dependency.second) right[a] = true;
    return right;
}

// A lossy variant must be lossy by a reason that needs no chase: a column
// takes "a" from another row only as some dependency's right side, so a row
// can end with "a" everywhere only if its component holds every attribute
// that no right side names.
bool visiblyLossy(const Design& design) {
    const std::vector<bool> right = onSomeRightSide(design);
    const auto unnamed = static_cast<std::size_t>(std::count(right.begin(), right.end(), false));
    for (const auto& component : design.components) {
        std::size_t held = 0;
        std::vector<std::size_t> sorted = component;
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        for (std::size_t a : sorted) held += !right[a];
        if (held == unnamed) return false;
    }
    return true;
}

// Makes a design lossless by a component whose row ends with "a"
// everywhere. A dependency that lies in some component gives that row its
// right side as soon as the row holds its left side, since the component's
// own row holds both from the start; so the component is the attributes no
// such dependency has on its right, then, while their closure under these
// dependencies misses some attribute, the first one it misses. The closure
// grows as Beeri and Bernstein's does, each dependency counting the left
// attributes it still lacks. The component goes to a random place.
void addKey(Design& design, std::mt19937_64& random) {
    const std::size_t m = design.attributes;
    std::vector<std::vector<std::size_t>> sorted = design.components;
    std::vector<std::vector<std::size_t>> holding(m);
    for (std::size_t c = 0; c < sorted.size(); ++c) {
        std::sort(sorted[c].begin(), sorted[c].end());
        for (std::size_t a : sorted[c]) holding[a].push_back(c);
    }
    Design embedded;
    embedded.attributes = m;
    for (const auto& dependency : design.dependencies) {
        std::vector<std::size_t> both = dependency.first;
        both.insert(both.end(), dependency.second.begin(), dependency.second.end());
        const bool inOne = std::any_of(holding[both[0]].begin(), holding[both[0]].end(), [&](std::size_t c) {
            return std::all_of(both.begin(), both.end(), [&](std::size_t a) {
                return std::binary_search(sorted[c].begin(), sorted[c].end(), a);
            });
        });
        if (inOne) embedded.dependencies.push_back(dependency);
    }
    std::vector<std::vector<std::size_t>> waiting(m);
    std::vector<std::size_t> lacking(embedded.dependencies.size());
    for (std::size_t d = 0; d < embedded.dependencies.size(); ++d) {
        std::vector<std::size_t> left = embedded.dependencies[d].first;
        std::sort(left.begin(), left.end());
        left.erase(std::unique(left.begin(), left.end()), left.end());
        lacking[d] = left.size();
        for (std::size_t a : left) waiting[a].push_back(d);
    }
    std::vector<bool> closed(m, false);
    std::vector<std::size_t> queue;
    auto reach = [&](std::size_t a) {
        if (closed[a]) return;
        closed[a] = true;
        queue.push_back(a);
    };
    auto close = [&] {
        while (!queue.empty()) {
            const std::size_t a = queue.back();
            queue.pop_back();
            for (std::size_t d : waiting[a])
                if (--lacking[d] == 0)
                    for (std::size_t b : embedded.dependencies[d].second) reach(b);
        }
    };
    const std::vector<bool> right = onSomeRightSide(embedded);
    std::vector<std::size_t> key;
    for (std::size_t a = 0; a < m; ++a)
        if (!right[a]) {
            key.push_back(a);
            reach(a);
        }
    close();
    for (std::size_t a = 0; a < m; ++a)
        if (!closed[a]) {
            key.push_back(a);
            reach(a);
            close();
        }
    const std::size_t at = random() % (design.components.size() + 1);
    design.components.insert(design.components.begin() + static_cast<std::ptrdiff_t>(at), key);
}

template <typename T>
void shuffle(std::vector<T>& items, std::mt19937_64& random) {
    std::shuffle(items.begin(), items.end(), random);
}

// Component Ai,Ai+d and dependency Ai->Ai+e for i < n, d and e in 1..3.
Design randomLocal(std::size_t n, std::mt19937_64& random) {
    Design design;
    design.attributes = n + 3;
    for (std::size_t i = 0; i < n; ++i) {
        design.components.push_back({i, i + 1 + random() % 3});
        design.dependencies.push_back({{i}, {i + 1 + random() % 3}});
    }
    // Attributes past the last component would name no attribute.
    std::vector<bool> listed(design.attributes, false);
    for (const auto& component : design.components)
        for (std::size_t a : component) listed[a] = true;
    design.dependencies.erase(std::remove_if(design.dependencies.begin(), design.dependencies.end(),
                                             [&](const auto& d) { return !listed[d.second[0]]; }),
                              design.dependencies.end());
    while (!listed[design.attributes - 1]) --design.attributes;
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// n components of 2 to 4 random attributes out of n/4 + 2 and n
// dependencies with 1 to 3 left attributes. Lossy: the dependencies' sides
// are random, A0 and A1 on no right side and no component holds both.
// Lossless: each dependency lies in a random component, as 3NF synthesis
// leaves them, and a key component is added.
Design randomDense(std::size_t n, bool lossless, std::mt19937_64& random) {
    Design design;
    design.attributes = n / 4 + 2;
    const std::size_t m = design.attributes;
    auto holds = [](const std::vector<std::size_t>& list, std::size_t a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (std::size_t c = 0; c < n; ++c) {
        std::vector<std::size_t> component{c % m};
        const std::size_t size = 2 + random() % 3;
        while (component.size() < size) {
            const std::size_t a = random() % m;
            if (!holds(component, a)) component.push_back(a);
        }
        if (!lossless && holds(component, 0) && holds(component, 1))
            component.erase(std::find(component.begin() + 1, component.end(), component[0] == 0 ? 1 : 0));
        design.components.push_back(component);
    }
    for (std::size_t d = 0; d < n; ++d) {
        std::vector<std::size_t> left(1 + random() % 3);
        if (lossless) {
            const auto& component = design.components[random() % n];
            const std::size_t right = component[random() % component.size()];
            for (std::size_t& a : left) {
                do a = component[random() % component.size()];
                while (a == right);
            }
            design.dependencies.push_back({left, {right}});
        } else {
            for (std::size_t& a : left) a = random() % m;
            design.dependencies.push_back({left, {2 + random() % (m - 2)}});
        }
    }
    shuffle(design.components, random);
    return design;
}

// Components Ai,Ai+1 mod n and dependencies Ai->Ai+1 mod n, shuffled; the
// lossy ring lacks two links far apart.
Design ring(std::size_t n, bool lossless, std::mt19937_64& random) {
    Design design;
    design.attributes = n;
    for (std::size_t i = 0; i < n; ++i) {
        design.components.push_back({i, (i + 1) % n});
        if (lossless || (i != 0 && i != n / 2)) design.dependencies.push_back({{i}, {(i + 1) % n}});
    }
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// A random tree over A0..An, half of its nodes hung near their predecessor
// (deep paths), half anywhere (wide fans): a component and a dependency
// from parent to child for each edge, shuffled; the lossy tree lacks the
// dependency into one node whose parent is not the root.
Design tree(std::size_t n, bool lossless, std::mt19937_64& random) {
    Design design;
    design.attributes = n + 1;
    std::vector<std::size_t> parent(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i)
        parent[i] = random() % 2 ? random() % i : i - 1 - random() % std::min<std::size_t>(i, 4);
    std::size_t cut = n;
    while (cut > 1 && parent[cut] == 0) --cut;
    for (std::size_t i = 1; i <= n; ++i) {
        design.components.push_back({parent[i], i});
        if (lossless || i != cut) design.dependencies.push_back({{parent[i]}, {i}});
    }
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// A square grid of about n/2 cells: a component and a dependency for each
// step right or down, shuffled; the lossy grid lacks both steps into its
// middle cell.
Design grid(std::size_t n, bool lossless, std::mt19937_64& random) {
    Design design;
    std::size_t side = 2;
    while ((side + 1) * (side + 1) * 2 <= n) ++side;
    design.attributes = side * side;
    const std::size_t middle = (side / 2) * side + side / 2;
    auto step = [&](std::size_t from, std::size_t to) {
        design.components.push_back({from, to});
        if (lossless || to != middle) design.dependencies.push_back({{from}, {to}});
    };
    for (std::size_t r = 0; r < side; ++r)
        for (std::size_t c = 0; c < side; ++c) {
            if (c + 1 < side) step(r * side + c, r * side + c + 1);
            if (r + 1 < side) step(r * side + c, (r + 1) * side + c);
        }
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// About sqrt(n) hubs in a chain, each with a fan of leaves: components
// hub,leaf and hub,next hub; one dependency from each hub to all its leaves
// and one to the next hub, shuffled; the lossy fan lacks the middle hub link.
Design fan(std::size_t n, bool lossless, std::mt19937_64& random) {
    Design design;
    std::size_t hubs = 1;
    while ((hubs + 1) * (hubs + 1) <= n) ++hubs;
    const std::size_t leaves = n / hubs;
    design.attributes = hubs * (leaves + 1);
    auto leaf = [&](std::size_t h, std::size_t t) { return hubs + h * leaves + t; };
    for (std::size_t h = 0; h < hubs; ++h) {
        std::vector<std::size_t> all;
        for (std::size_t t = 0; t < leaves; ++t) {
            design.components.push_back({h, leaf(h, t)});
            all.push_back(leaf(h, t));
        }
        design.dependencies.push_back({{h}, all});
        if (h + 1 < hubs) {
            design.components.push_back({h, h + 1});
            if (lossless || h != hubs / 2) design.dependencies.push_back({{h}, {h + 1}});
        }
    }
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// Components Ai,Ai+1 for i < n in a random order, dependencies Ai->Ai+1 (or
// Ai+1->Ai pointing back) in another; the lossy chain lacks a random link.
Design shuffledLinks(std::size_t n, bool back, bool lossless, std::mt19937_64& random) {
    Design design;
    design.attributes = n + 1;
    const std::size_t gap = random() % n;
    for (std::size_t i = 0; i < n; ++i) {
        design.components.push_back({i, i + 1});
        if (lossless || i != gap) {
            if (back) design.dependencies.push_back({{i + 1}, {i}});
            else design.dependencies.push_back({{i}, {i + 1}});
        }
    }
    shuffle(design.components, random);
    shuffle(design.dependencies, random);
    return design;
}

// The designs of the sweep: "sweep-SHAPE-lossy" or "sweep-SHAPE-lossless"
// with about ROWS components, each size its own seed.
bool sweepDesign(const std::string& workload, std::size_t rows, Design& design, bool& lossless) {
    const std::string prefix = "sweep-";
    if (workload.compare(0, prefix.size(), prefix) != 0) return false;
    std::string shape = workload.substr(prefix.size());
    if (shape.size() > 6 && shape.compare(shape.size() - 6, 6, "-lossy") == 0) {
        lossless = false;
        shape.resize(shape.size() - 6);
    } else if (shape.size() > 9 && shape.compare(shape.size() - 9, 9, "-lossless") == 0) {
        lossless = true;
        shape.resize(shape.size() - 9);
    } else {
        return false;
    }
    // FNV-1a, so that a name's seed does not depend on the library.
    std::uint64_t seed = 1469598103934665603ull;
    for (char ch : workload) seed = (seed ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    std::mt19937_64 random(seed + rows);
    if (shape == "local") design = randomLocal(rows, random);
    else if (shape == "dense") design = randomDense(rows, lossless, random);
    else if (shape == "ring") design = ring(rows, lossless, random);
    else if (shape == "tree") design = tree(rows, lossless, random);
    else if (shape == "grid") design = grid(rows, lossless, random);
    else if (shape == "fan") design = fan(rows, lossless, random);
    else if (shape == "chain") design = shuffledLinks(rows, false, lossless, random);
    else if (shape == "back-chain") design = shuffledLinks(rows, true, lossless, random);
    else return false;
    if (lossless && (shape == "local" || shape == "dense")) addKey(design, random);
    return true;
}

// Writes a design, lossy only where that needs no chase to see.
bool writeDesign(std::ostream& out, const Design& design, bool lossless) {
    if (!lossless && !visiblyLossy(design)) {
        std::cerr << "the lossy design has a row that might end with \"a\" everywhere\n";
        return false;
    }
    write(out, design);
    return true;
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
    bool lossless = false;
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
    else if (workload == "back-chain-lossy") backChain(out, scale, false);
    else if (workload == "back-chain-lossless") backChain(out, scale, true);
    else if (workload == "chain-gap-last-lossy") chainGapLast(out, scale);
    else if (workload == "chain-pointing-back-lossless") chainPointingBack(out, scale, true);
    else if (workload == "chain-pointing-back-lossy") chainPointingBack(out, scale, false);
    else if (workload == "shuffled-chain-lossy") shuffledChain(out, scale, false);
    else if (workload == "shuffled-chain-lossless") shuffledChain(out, scale, true);
    else if (workload == "random-local-lossy" || workload == "random-local-lossless") {
        lossless = workload == "random-local-lossless";
        std::mt19937_64 random(9);
        Design design = randomLocal(static_cast<std::size_t>(16000 * scale), random);
        if (lossless) addKey(design, random);
        if (!writeDesign(out, design, lossless)) return 1;
    }
    else if (workload == "key-last-chain-lossless") chainKeyLast(out, scale);
    else if (workload == "key-pairs-lossy") keyPairs(out, scale);
    else if (workload == "skipping-ring-lossy") skippingRing(out, scale, false);
    else if (workload == "skipping-ring-lossless") skippingRing(out, scale, true);
    else if (workload == "skipping-chain-lossy") skippingChain(out, scale, false);
    else if (workload == "skipping-common-lossy") skippingChain(out, scale, true);
    else if (workload == "crowded") crowded(out, scale);
    else if (workload == "crowded-thin") crowded(out, scale, 3);
    else if (workload == "dense-lossless") crowded(out, scale, 5, 30, 103);
    else if (workload == "dense-lossy") crowded(out, scale, 4, 30, 101);
    else if (Design design; sweepDesign(workload, std::strtoul(argv[2], nullptr, 10), design, lossless)) {
        if (!writeDesign(out, design, lossless)) return 1;
    }
    else {
        std::cerr << "unknown workload " << workload << "\n";
        return 2;
    }
    out.close();
    return out ? 0 : 1;
}
