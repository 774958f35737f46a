// Arbitrary template files through the template reader against a copy of a
// record set in guard bytes: the reader must end, never write outside the
// record's 512 bytes, and stop at the file's end, Ctrl-Z or a 0 byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "userlog/template_reader.h"

namespace {

using namespace kesto;

constexpr size_t kGuard = 512;
constexpr uint8_t kGuardByte = 0xA5;

// Counts what the reader takes, so a read past the end of the file shows.
class CountingSource final : public TemplateSource {
public:
    explicit CountingSource(std::span<const uint8_t> text) : inner_(text), size_(text.size()) {}
    uint8_t Next() override {
        ++reads_;
        // Once ended, the reader may ask again a few times, never on and on.
        if (reads_ > size_ + 16) std::abort();
        return inner_.Next();
    }

private:
    TextTemplateSource inner_;
    size_t size_;
    size_t reads_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::array<uint8_t, kGuard + kUserRecordSize + kGuard> memory;
    memory.fill(kGuardByte);
    std::span<uint8_t, kUserRecordSize> record(memory.data() + kGuard, kUserRecordSize);
    // A plausible record to start from: the bytes of the input's tail, or zeros.
    for (size_t i = 0; i < kUserRecordSize; ++i) record[i] = size > 0 ? data[(i * 7) % size] : 0;
    const std::array<uint8_t, kUserRecordSize> before = [&] {
        std::array<uint8_t, kUserRecordSize> copy{};
        for (size_t i = 0; i < kUserRecordSize; ++i) copy[i] = record[i];
        return copy;
    }();

    CountingSource source({data, size});
    const TemplateOutcome outcome = ReadTemplate(source, UserRecordView{record});

    for (size_t i = 0; i < kGuard; ++i) {
        if (memory[i] != kGuardByte || memory[kGuard + kUserRecordSize + i] != kGuardByte) std::abort();
    }
    // No entry stored: the record is as it was.
    if (!outcome.changed) {
        for (size_t i = 0; i < kUserRecordSize; ++i)
            if (record[i] != before[i]) std::abort();
    }
    return 0;
}
