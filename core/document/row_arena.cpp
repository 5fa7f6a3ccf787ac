#include "core/document/row_arena.h"

#include <utility>

namespace vantrell {
namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;
// Larger blocks get an allocation of their own, so a chunk never ends with
// much of it left unused.
constexpr std::size_t kLargestShared = kChunkBytes / 16;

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

char* RowArena::allocateInNewChunk(std::size_t size) {
  if (size > kLargestShared) return nullptr;
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunkBytes));
  last_ = chunks_.back().get();
  next_ = last_ + size;
  end_ = last_ + kChunkBytes;
  return last_;
}

void RowArena::clear() {
  chunks_.clear();
  last_ = next_ = end_ = nullptr;
}

}  // namespace vantrell
