#pragma once
// What any correct Save or Open must do for the same document, used as the
// fair floor of the plug-in benchmarks:
// - a durable replacement: write the bytes to a new file, flush it, rename it
//   over the target and flush the folder, as the atomic save does;
// - the rows crossing the plug-in boundary: one block per row and one per
//   text, made and released through the contract.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "sdk/vantrell_plugin.hpp"

namespace vantrell::bench {

inline void durableWrite(const std::filesystem::path& target, const std::string& bytes) {
  const std::filesystem::path temporary = target.string() + ".floor";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
  ::fsync(fd);
  ::close(fd);
  std::rename(temporary.c_str(), target.c_str());
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(folder);
  ::close(folder);
}

// The naive floor of a save: the bytes written, nothing flushed.
inline void plainWrite(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::vector<sdk::Row> sdkRows(const Document& document) {
  std::vector<sdk::Row> rows;
  rows.reserve(document.rowCount());
  for (std::size_t i = 0; i < document.rowCount(); ++i) {
    const RowView row = document.row(i);
    rows.push_back({std::string(row.description), std::string(row.programFile), std::string(row.parameters)});
  }
  return rows;
}

inline void makeAndDropBlocks(const std::vector<sdk::Row>& rows) {
  TKolommen blocks = sdk::makeRows(rows);
  benchmark::DoNotOptimize(blocks);
  vt_rows_release(&blocks);
}

}  // namespace vantrell::bench
