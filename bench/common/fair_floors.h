#pragma once
// What any correct Save or Open must do for the same document, used as the
// fair floor of the plug-in benchmarks:
// - the plug-in loaded and unloaded: the contract loads it for every Save
//   and Open and unloads it right after; the floor's plug-in is one written
//   in C that does nothing (bench/common/empty_plugin.c);
// - the rows crossing the plug-in boundary: one block per row and one per
//   text, made and released through the contract;
// - Save: the file's bytes put together in fresh memory, then replaced
//   durably: written to a new file, flushed, renamed over the target and the
//   folder flushed, as the atomic save does;
// - Open: the file read in 64 KB pieces with its line breaks found, and the
//   rows' texts copied into the document's memory (FloorRows).

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/floor_rows.h"
#include "core/base/atomic_file.h"
#include "core/base/line_breaks.h"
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

inline void loadAndUnloadEmptyPlugin() {
  void* handle = ::dlopen(VANTRELL_EMPTY_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
  benchmark::DoNotOptimize(::dlsym(handle, "Load"));
  benchmark::DoNotOptimize(::dlsym(handle, "LastError"));
  ::dlclose(handle);
}

inline void saveFloor(const std::vector<sdk::Row>& rows, const std::string& bytes, const std::filesystem::path& target) {
  loadAndUnloadEmptyPlugin();
  makeAndDropBlocks(rows);
  const std::string written(bytes);
  durableWrite(target, written);
}

inline void openFloor(const std::filesystem::path& file, const std::vector<sdk::Row>& rows) {
  loadAndUnloadEmptyPlugin();
  std::size_t lines = 0;
  readFileInPieces(file, [&](std::string_view piece) {
    const char* end = piece.data() + piece.size();
    for (const char* p = piece.data(); (p = findLineBreak(p, static_cast<std::size_t>(end - p))) != end; ++p) ++lines;
  });
  benchmark::DoNotOptimize(lines);
  TKolommen blocks = sdk::makeRows(rows);
  FloorRows kept;
  for (const sdk::Row& row : rows) {
    kept.add(row.description);
    kept.add(row.programFile);
    kept.add(row.parameters);
  }
  benchmark::DoNotOptimize(kept.count());
  vt_rows_release(&blocks);
}

}  // namespace vantrell::bench
