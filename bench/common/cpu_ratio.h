#pragma once
// Like reportRatio, but compares the CPU time the calling thread spends (user
// and system), so that time spent waiting for the disk does not hide work.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <limits>
#include <string>

namespace vantrell::bench {

inline double threadCpuNs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

template <typename Subject, typename Floor>
void reportCpuRatio(benchmark::State& state, Subject subject, Floor floor, int rounds, int repeats,
                    const std::string& ratioName, const std::string& subjectName, const std::string& floorName) {
  auto best = [repeats](auto& fn, double current) {
    const double start = threadCpuNs();
    for (int i = 0; i < repeats; ++i) fn();
    return std::min(current, (threadCpuNs() - start) / repeats);
  };
  double subjectNs = std::numeric_limits<double>::max();
  double floorNs = std::numeric_limits<double>::max();
  for (int r = 0; r < rounds; ++r) {
    floorNs = best(floor, floorNs);
    subjectNs = best(subject, subjectNs);
  }
  state.counters[subjectName] = subjectNs;
  state.counters[floorName] = floorNs;
  state.counters[ratioName] = subjectNs / floorNs;
}

}  // namespace vantrell::bench
