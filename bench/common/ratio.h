#pragma once
// Reports how a measured operation compares with a floor measured in the same
// run on the same data: the best of several rounds of each, alternating so
// that both see the same machine load.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

namespace vantrell::bench {

// The ratio is reported as `ratioName`, the floor's time as `floorName`; a
// benchmark with a fair and a naive floor reports both under their own names.
template <typename Subject, typename Floor>
void reportRatio(benchmark::State& state, Subject subject, Floor floor, int rounds = 15, int repeats = 20,
                 const std::string& ratioName = "x_floor", const std::string& floorName = "floor_ns") {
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
  state.counters[floorName] = floorNs;
  state.counters[ratioName] = subjectNs / floorNs;
}

}  // namespace vantrell::bench
