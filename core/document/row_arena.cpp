/*
 * Carves small blocks off the front of 256 KiB chunks by moving a pointer forward, and keeps the
 * chunks until the arena is cleared, assigned over or destroyed. last_, next_ and end_ describe
 * the newest chunk alone: its latest block, first free byte and end. extendLast knows a block by
 * comparing it with last_, so a block can grow only until the next successful allocate.
 */
#include "core/document/row_arena.h"

#include <cstdint>
#include <utility>

namespace vantrell {
namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;
// Larger blocks get an allocation of their own, so a chunk never ends with
// much of it left unused.
constexpr std::size_t kLargestShared = kChunkBytes / 16;
// Row blocks start with 32-bit lengths.
constexpr std::size_t kAlignment = alignof(std::uint32_t);

// Rounds up to a multiple of kAlignment, which must be a power of two for the mask to work: with
// 4, a size of 5 becomes 8 and 8 stays 8.
std::size_t aligned(std::size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

}  // namespace

RowArena::RowArena(RowArena&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      last_(std::exchange(other.last_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)) {
  other.chunks_.clear();
}

RowArena& RowArena::operator=(RowArena&& other) noexcept {
  if (this != &other) {
    chunks_ = std::move(other.chunks_);
    other.chunks_.clear();
    last_ = std::exchange(other.last_, nullptr);
    next_ = std::exchange(other.next_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
  }
  return *this;
}

char* RowArena::allocate(std::size_t size) {
  size = aligned(size);
  if (size > kLargestShared) return nullptr;
  // Before the first chunk both pointers are null and the room is 0, so any non-zero request opens
  // one. What is left of the old chunk, less than size, is given up.
  if (static_cast<std::size_t>(end_ - next_) < size) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
    next_ = chunks_.back().get();
    end_ = next_ + kChunkBytes;
  }
  last_ = next_;
  next_ += size;
  return last_;
}

bool RowArena::extendLast(const char* block, std::size_t newSize) {
  newSize = aligned(newSize);
  if (block == nullptr || block != last_ || newSize > kLargestShared ||
      static_cast<std::size_t>(end_ - last_) < newSize)
    return false;
  next_ = last_ + newSize;
  return true;
}

void RowArena::clear() {
  chunks_.clear();
  last_ = next_ = end_ = nullptr;
}

}  // namespace vantrell
