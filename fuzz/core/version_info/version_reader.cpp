// The version reader over arbitrary bytes: PE headers, resource directories
// and ELF section tables that point anywhere must give a version or none.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/version_info/file_version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto version = vantrell::version_info::readVersion(vantrell::version_info::readFromMemory({data, size}));
  if (version) (void)vantrell::version_info::formatVersion(version);
  return 0;
}
