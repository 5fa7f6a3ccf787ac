#pragma once
// Memory for many small row blocks that live as long as the whole list: large
// chunks handed out front to back, so that reading a long file costs one
// allocation per chunk instead of one per row. Blocks are never freed one by
// one; everything goes when the arena is cleared.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vantrell {

class RowArena {
 public:
  RowArena() = default;
  RowArena(RowArena&& other) noexcept;
  RowArena& operator=(RowArena&& other) noexcept;

  // A block of at least size bytes, aligned for the row header; nullptr when
  // the block is too large to share a chunk (the caller allocates it alone).
  char* allocate(std::size_t size) {
    size = aligned(size);
    if (static_cast<std::size_t>(end_ - next_) < size) return allocateInNewChunk(size);
    last_ = next_;
    next_ += size;
    return last_;
  }
  // Grows the block handed out last to newSize bytes where it stands, when
  // the chunk has room; false otherwise (the block is unchanged).
  bool extendLast(const char* block, std::size_t newSize) {
    newSize = aligned(newSize);
    if (block == nullptr || block != last_ || static_cast<std::size_t>(end_ - last_) < newSize) return false;
    next_ = last_ + newSize;
    return true;
  }
  void clear();

 private:
  // Row blocks start with 32-bit lengths.
  static constexpr std::size_t kAlignment = alignof(std::uint32_t);
  static std::size_t aligned(std::size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }
  char* allocateInNewChunk(std::size_t size);

  std::vector<std::unique_ptr<char[]>> chunks_;
  char* last_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace vantrell
