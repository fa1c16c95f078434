#include "text/name_array.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

template <class Names>
void NameArray::build(const Names& names, std::size_t count) {
    if (count == 0) return;
    std::size_t total = 0;
    for (std::string_view name : names) total += name.size();
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (count > kCountMask || total > kMax) throw std::bad_alloc();  // beyond what offsets can hold
    const std::size_t words = count + 2 + (total + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
    block_.reset(new std::uint32_t[words]);
    std::uint32_t* numbers = block_.get();
    numbers[0] = static_cast<std::uint32_t>(count);
    char* out = reinterpret_cast<char*>(numbers + count + 2);
    std::uint32_t offset = 0;
    std::size_t i = 0;
    for (std::string_view name : names) {
        numbers[1 + i++] = offset;
        if (!name.empty()) std::memcpy(out + offset, name.data(), name.size());
        offset += static_cast<std::uint32_t>(name.size());
    }
    for (; i <= count; ++i) numbers[1 + i] = offset;
}

NameArray::NameArray(std::size_t count) { build(std::vector<std::string_view>(), count); }

NameArray::NameArray(std::initializer_list<std::string_view> names) { build(names, names.size()); }

NameArray::NameArray(const std::vector<std::string_view>& names) { build(names, names.size()); }

std::uint32_t* NamePool::allocate(std::size_t words) {
    // A list larger than an eighth of a chunk gets a chunk of its own, so
    // that what is left of the current one is not thrown away.
    if (words > kChunkWords / 8) {
        chunks_.emplace_back(new std::uint32_t[words]);
        return chunks_.back().get();
    }
    if (words > left_) {
        chunks_.emplace_back(new std::uint32_t[kChunkWords]);
        next_ = chunks_.back().get();
        left_ = kChunkWords;
    }
    std::uint32_t* block = next_;
    next_ += words;
    left_ -= words;
    return block;
}

void NamePool::clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    next_ = nullptr;
    left_ = 0;
}

NameArray NameArray::split(std::string_view list, char separator, NamePool& pool) {
    const std::size_t separators = static_cast<std::size_t>(std::count(list.begin(), list.end(), separator));
    const std::size_t count = separators + 1;
    const std::size_t total = list.size() - separators;
    if (count > kCountMask || total > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    const std::size_t words = count + 2 + (total + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
    std::uint32_t* numbers = pool.allocate(words);
    numbers[0] = static_cast<std::uint32_t>(count) | kPooled;
    char* out = reinterpret_cast<char*>(numbers + count + 2);
    // Branch-free: names of a few bytes put a separator at every few bytes,
    // at no place a branch could learn. Each byte is written, and kept
    // unless it is a separator; each name's end is written until the next
    // one starts. Separators at the very end would be written past the
    // bytes, so they are ends only.
    std::size_t body = list.size();
    while (body > 0 && list[body - 1] == separator) --body;
    std::uint32_t* ends = numbers + 2;
    numbers[1] = 0;
    std::uint32_t offset = 0;
    for (const char byte : list.substr(0, body)) {
        const bool isSeparator = byte == separator;
        out[offset] = byte;
        *ends = offset;
        offset += static_cast<std::uint32_t>(!isSeparator);
        ends += isSeparator;
    }
    for (std::size_t k = body; k < list.size(); ++k) *ends++ = offset;
    *ends = offset;
    NameArray names;
    names.block_.reset(numbers);
    return names;
}

std::size_t NameArray::blockWords() const {
    if (!block_) return 0;
    const std::size_t count = size();
    const std::size_t total = header()[1 + count];
    return count + 2 + (total + sizeof(std::uint32_t) - 1) / sizeof(std::uint32_t);
}

NameArray::NameArray(const NameArray& other) {
    if (!other.block_) return;
    const std::size_t words = other.blockWords();
    block_.reset(new std::uint32_t[words]);
    std::memcpy(block_.get(), other.block_.get(), words * sizeof(std::uint32_t));
    block_[0] &= kCountMask;  // the copy's block is its own
}

NameArray& NameArray::operator=(const NameArray& other) {
    if (this != &other) *this = NameArray(other);
    return *this;
}

bool operator==(const NameArray& a, const NameArray& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void PrintTo(const NameArray& names, std::ostream* out) {
    *out << "{";
    for (std::size_t i = 0; i < names.size(); ++i) *out << (i ? ", \"" : " \"") << names[i] << "\"";
    *out << " }";
}
