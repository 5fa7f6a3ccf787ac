// List commands on a 100,000-row document: each should stay far below a millisecond.
#include <benchmark/benchmark.h>

#include "core/document/document.h"

namespace {

using vantrell::CommandRow;
using vantrell::Document;

// Times pairs of edits that cancel out, so each iteration starts with the same number of rows and
// the figures do not drift with the iteration count. Each benchmark builds its own document before
// the timed loop and counts two items per iteration, one for each edit.
constexpr std::size_t kRows = 100'000;

Document bigDocument() {
  Document document;
  for (std::size_t i = 0; i < kRows; ++i)
    document.append(
        {"Program " + std::to_string(i), "%cdrom%\\Apps\\setup" + std::to_string(i) + ".exe", "/S /norestart"});
  return document;
}

void BM_AddThenDeleteInTheMiddle(benchmark::State& state) {
  Document document = bigDocument();
  const CommandRow row{"Added", "added.exe", "/qn"};
  for (auto _ : state) {
    // The row is removed at the index add returns, with no assumption about where it landed.
    const std::size_t at = document.add(kRows / 2, row);
    document.remove(at);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AddThenDeleteInTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_AddThenDeleteAtTheTop(benchmark::State& state) {
  Document document = bigDocument();
  const CommandRow row{"Added", "added.exe", "/qn"};
  for (auto _ : state) {
    const std::size_t at = document.add(0, row);
    document.remove(at);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_AddThenDeleteAtTheTop)->Unit(benchmark::kMicrosecond);

void BM_MoveUpAndDown(benchmark::State& state) {
  Document document = bigDocument();
  std::size_t row = kRows / 2;
  for (auto _ : state) {
    // Each move starts from the index the previous one returned, so the same row goes up and back
    // down; starting in the middle keeps it away from both ends.
    row = document.moveUp(row);
    row = document.moveDown(row);
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MoveUpAndDown)->Unit(benchmark::kMicrosecond);

void BM_DuplicateThenDeleteLast(benchmark::State& state) {
  Document document = bigDocument();
  for (auto _ : state) document.remove(document.duplicate(0));
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DuplicateThenDeleteLast)->Unit(benchmark::kMicrosecond);

}  // namespace
