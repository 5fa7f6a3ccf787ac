#pragma once
// Lowers the limit on the size of the files this process writes, as a full
// disk would stop them.

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace vantrell::test {

// The returned call lifts the limit again.
inline std::function<void()> fileSizeLimit(rlim_t bytes) {
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit lowered{bytes, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &lowered);
  return [old, previousHandler] {
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
  };
}

}  // namespace vantrell::test
