#pragma once
// Reports how a measured operation compares with a floor measured in the same
// run on the same data: the best of several rounds of each, alternating so
// that both see the same machine load.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace vantrell::bench {

template <typename Subject, typename Floor>
void reportRatio(benchmark::State& state, Subject subject, Floor floor, int rounds = 15, int repeats = 20) {
  using Clock = std::chrono::steady_clock;
  auto best = [repeats](auto& fn, double current) {
    const auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) fn();
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repeats;
    return std::min(current, ns);
  };
  double subjectNs = std::numeric_limits<double>::max();
  double floorNs = std::numeric_limits<double>::max();
  for (int r = 0; r < rounds; ++r) {
    floorNs = best(floor, floorNs);
    subjectNs = best(subject, subjectNs);
  }
  state.counters["floor_ns"] = floorNs;
  state.counters["x_floor"] = subjectNs / floorNs;
}

}  // namespace vantrell::bench
