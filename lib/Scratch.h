// Scratch memory for the bands of a pass (lib/Rowbands.h). A band's row buffers take a few hundred KB:
// made afresh they are mappings of their own (blocks that size get one, w32::PrepareProcess), which the
// system faults in and zeroes page by page in every band. So each thread keeps the last few blocks its
// scratches gave back, each up to kKeptScratch bytes, and hands the smallest that fits to its next one.
#pragma once

#include <cstddef>

namespace _TK {

// The largest block a thread keeps between its scratches.
constexpr std::size_t kKeptScratch = std::size_t(4) << 20;

class AScratch {
public:
    // At least bytes bytes, 64-byte aligned, of unspecified content; throws std::bad_alloc.
    explicit AScratch(std::size_t bytes);
    ~AScratch();
    AScratch(const AScratch&) = delete;
    AScratch& operator=(const AScratch&) = delete;

    void* Data() const { return data_; }

private:
    void* data_;
    std::size_t size_;
};

} // namespace _TK
