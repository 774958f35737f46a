// Bytes collected to be sent. The storage only grows and is never cleared,
// so once a buffer has reached its working size, adding to it neither
// allocates nor zeroes anything: the writer asks for room, writes into it
// directly and then says how much it wrote.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace kesto {

class ByteBuffer {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* data() const { return storage_.data(); }
    std::span<const uint8_t> Bytes() const { return {storage_.data(), size_}; }

    // Room for n more bytes after the used ones, valid until the next call
    // that adds; Commit(k) keeps the first k written there.
    uint8_t* Room(size_t n) {
        if (storage_.size() - size_ < n) storage_.resize(std::max(size_ + n, 2 * storage_.size()));
        return storage_.data() + size_;
    }
    void Commit(size_t n) { size_ += n; }

    void Append(std::span<const uint8_t> bytes) {
        if (bytes.empty()) return;
        std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void Append(uint8_t byte) {
        *Room(1) = byte;
        ++size_;
    }
    void Clear() { size_ = 0; }
    // Forgets what came after the first n bytes.
    void CutTo(size_t n) { size_ = std::min(size_, n); }
    // Drops the first n bytes (those sent), keeping the rest in order.
    void DropFront(size_t n) {
        std::memmove(storage_.data(), storage_.data() + n, size_ - n);
        size_ -= n;
    }

private:
    std::vector<uint8_t> storage_;
    size_t size_ = 0;
};

}  // namespace kesto
