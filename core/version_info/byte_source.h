#pragma once
// Reading an executable file in small pieces at given offsets, with every
// read checked against the end of the data: hostile headers may point anywhere.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vantrell::version_info {

// Fills `out` from `offset`; false when the data ends before the last byte.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// Little-endian unsigned numbers of 2, 4 or 8 bytes.
template <typename T>
std::optional<T> readLittleEndian(const ReadAt& read, std::uint64_t offset) {
  std::uint8_t bytes[sizeof(T)];
  if (!read(offset, bytes)) return std::nullopt;
  T value = 0;
  for (std::size_t i = sizeof(T); i-- > 0;) value = static_cast<T>((value << 8) | bytes[i]);
  return value;
}

// A ReadAt over bytes held in memory.
inline ReadAt readFromMemory(std::span<const std::uint8_t> data) {
  return [data](std::uint64_t offset, std::span<std::uint8_t> out) {
    if (offset > data.size() || out.size() > data.size() - offset) return false;
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
    return true;
  };
}

}  // namespace vantrell::version_info
