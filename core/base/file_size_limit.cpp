#include "core/base/file_size_limit.h"

#include <csignal>

namespace vantrell {

void failWritesPastTheFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vantrell
