// Operations on the bits of a 64-bit word, and a hint to the memory system,
// each as the compiler's builtin where that is one instruction and by hand
// elsewhere. The hand-written forms are named too (portable*), so that the
// tests hold each builtin to its fallback on the machine they run on.
#pragma once

#include <cstdint>

namespace bits {

inline int portablePopcount(std::uint64_t m) {
    m = m - ((m >> 1) & 0x5555555555555555ULL);
    m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((m * 0x0101010101010101ULL) >> 56);
}

// m is not 0 in the two below.
inline int portableLowestBit(std::uint64_t m) {
    int n = 0;
    for (; (m & 0xFFFFFFFFULL) == 0; m >>= 32) n += 32;
    for (; (m & 1) == 0; m >>= 1) ++n;
    return n;
}
inline int portableHighestBit(std::uint64_t m) {
    int n = 0;
    for (; m >> 32; m >>= 32) n += 32;
    for (; m >> 1; m >>= 1) ++n;
    return n;
}

// The number of bits set in m. Where the target has no such instruction
// (x86-64 without a flag that says it has one), the builtin is a library
// call per word, slower than the few operations by hand.
inline int popcount(std::uint64_t m) {
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__POPCNT__) || defined(__wasm__) || defined(__aarch64__))
    return __builtin_popcountll(m);
#else
    return portablePopcount(m);
#endif
}

// The index of the lowest set bit of m (its count of trailing zeros), the
// index of its highest (63 less its count of leading zeros); m is not 0.
// And prefetch: asks for the cache line at address to be loaded, so that a
// run of lookups at scattered places waits for memory once rather than
// once each; only a hint, which a compiler without the builtin loses.
#if defined(__GNUC__) || defined(__clang__)
inline int lowestBit(std::uint64_t m) { return __builtin_ctzll(m); }
inline int highestBit(std::uint64_t m) { return 63 - __builtin_clzll(m); }
inline void prefetch(const void* address) { __builtin_prefetch(address); }
#else
inline int lowestBit(std::uint64_t m) { return portableLowestBit(m); }
inline int highestBit(std::uint64_t m) { return portableHighestBit(m); }
inline void prefetch(const void*) {}
#endif

}  // namespace bits
