// Any bytes as an update-info file: splitting off the signature, checking it
// and reading every key never crash, a signature made over the bytes always
// verifies, and every listed name is either refused or lands inside the
// program folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/update/listed_path.h"
#include "core/update/signature.h"
#include "core/update/update_info.h"

namespace {

namespace update = vantrell::update;

const update::KeyPair& keys() {
  static const update::KeyPair pair = update::generateKeyPair();
  return pair;
}

void readEverything(std::string_view text) {
  const update::UpdateInfo info(text);
  (void)info.location();
  (void)info.programVersion();
  (void)info.databaseVersion();
  (void)info.notes();
  (void)info.serial();
  const std::int32_t count = info.numberOfFiles();
  const std::filesystem::path folder = "/nonexistent-program-folder";
  for (std::int32_t i = 1; i <= count && i <= 64; ++i) {
    const update::ListedFile file = info.listedFile(i);
    try {
      // "..x" is a name like any other; only a ".." part leaves the folder.
      const auto relative = update::localPathOf(folder, file.name).lexically_relative(folder);
      if (relative.empty() || *relative.begin() == "..") std::abort();
    } catch (const std::runtime_error&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  readEverything(text);
  try {
    readEverything(update::verifySignedText(text, keys().publicKey));
  } catch (const update::VerificationError&) {
  }
  // Whatever the bytes, their own signature line makes them verify, unless the
  // bytes do not end a line (then the signature line would join the last one).
  if (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
    const std::string signedText = update::appendSignature(text, keys().secretKey);
    if (update::verifySignedText(signedText, keys().publicKey) != text) std::abort();
  }
  return 0;
}
