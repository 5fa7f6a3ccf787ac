#include "core/update/publisher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/profile_file.h"
#include "core/update/listed_path.h"
#include "core/update/update_info.h"

namespace vantrell::update {
namespace {

// Made with its permissions from the first moment, so that nobody else can
// open it meanwhile; an existing file or link of that name is never replaced
// or followed.
void writeNewFile(const std::filesystem::path& path, std::string_view content, mode_t mode) {
  // With O_CREAT and O_EXCL the check for an existing name and the creation are one step, so no
  // other process can slip a file in between.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) throw std::runtime_error(path.string() + " already exists; it is not replaced");
    throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  bool written = true;
  // One write may take fewer bytes than asked, so the rest is offered again: of 100 bytes with 60
  // taken, the next call gets 40. An interrupted call is repeated; a result of 0 counts as
  // failure, which keeps the loop from spinning.
  for (std::string_view rest = content; written && !rest.empty();) {
    const ssize_t got = ::write(fd, rest.data(), rest.size());
    if (got < 0 && errno == EINTR) continue;
    written = got > 0;
    if (written) rest.remove_prefix(static_cast<std::size_t>(got));
  }
  // Without the sync, a disk error that shows up after write returned would go unnoticed.
  written = written && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    // A partial file left behind would make the next attempt fail as "already exists".
    std::filesystem::remove(path);
    throw std::runtime_error("cannot write " + path.string());
  }
}

// Length and digest come from the same pass over the file, so they describe the same bytes. An
// empty file gives length 0 and the digest of no bytes.
std::string digestOfFile(const std::filesystem::path& path, std::uint64_t& length) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  Sha256 hasher;
  std::vector<char> buffer(1 << 20);
  length = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and sets the fail bit, yet its bytes count: a file of
    // 1.5 MiB arrives as 1048576 and then 524288 bytes.
    const auto got = static_cast<std::size_t>(in.gcount());
    hasher.update(std::string_view(buffer.data(), got));
    length += got;
  }
  // Reaching the end of the file also stops the loop; the bad bit tells a real read error from
  // that.
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return toHex(hasher.finish());
}

// A name the updater fetches and installs as it stands: no control
// character (the info file holds one name a line) and no backslash (which
// the updater takes for a folder separator).
bool isPublishableName(std::string_view name) {
  // The cast matters where char is signed: bytes of UTF-8 letters would be negative there and pass
  // for control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\\'; });
}

// An update reads no more of a value than a profile read returns, and would
// fetch a longer name or address cut.
void requireReadableWhole(std::string_view value, const std::string& what) {
  if (value.size() > kProfileValueLimit)
    throw std::runtime_error(what + " cannot be published: it is longer than the " +
                             std::to_string(kProfileValueLimit) + " characters an update reads");
}

// The regular files below the folder. A link is refused rather than followed:
// it could publish what lies outside the folder, the secret key among it.
std::vector<std::string> filesBelow(const std::filesystem::path& folder, const Publication& publication) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::filesystem::file_status status = entry.symlink_status();
    if (std::filesystem::is_directory(status)) continue;
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    if (std::filesystem::is_symlink(status))
      throw std::runtime_error(entry.path().string() + " is a link; only the folder's own files are published");
    if (!std::filesystem::is_regular_file(status))
      throw std::runtime_error(entry.path().string() + " is no regular file; it cannot be published");
    if (!isPublishableName(name))
      throw std::runtime_error(entry.path().string() +
                               " cannot be published: its name holds a control character or a backslash");
    requireReadableWhole(name, entry.path().string());
    // A name the updater refuses (a drive letter, the staging folder) would
    // stop every update at that file.
    localPathOf(folder, name);
    if (!publication.secretKeyFile.empty() && std::filesystem::equivalent(entry.path(), publication.secretKeyFile))
      throw std::runtime_error(entry.path().string() + " is the secret key; it is never published");
    if (name != publication.infoFileName) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::string writeKeyPair(const std::filesystem::path& secretKeyFile, const std::filesystem::path& publicKeyFile) {
  if (std::filesystem::exists(publicKeyFile))
    throw std::runtime_error(publicKeyFile.string() + " already exists; it is not replaced");
  const KeyPair pair = generateKeyPair();
  const std::string publicText = toBase64(pair.publicKey.data(), pair.publicKey.size());
  writeNewFile(secretKeyFile, toBase64(pair.secretKey.data(), pair.secretKey.size()) + "\n", 0600);
  try {
    writeNewFile(publicKeyFile, publicText + "\n", 0644);
  } catch (...) {
    // A secret key whose public key nobody has is of no use, and would refuse the next try.
    std::error_code ignored;
    std::filesystem::remove(secretKeyFile, ignored);
    throw;
  }
  return publicText;
}

SecretKey readSecretKey(const std::filesystem::path& secretKeyFile) {
  std::string text;
  if (!readWholeFile(secretKeyFile, text)) throw std::runtime_error("no secret key file " + secretKeyFile.string());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // The text must decode to exactly 64 bytes. Line ends and spaces were trimmed above because the
  // decoder accepts nothing after the base64.
  const auto key = fromBase64<64>(text);
  if (!key) throw std::runtime_error(secretKeyFile.string() + " holds no Ed25519 secret key");
  return *key;
}

std::string signedInfoFor(const std::filesystem::path& folder, const Publication& publication, const SecretKey& key) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error(folder.string() + " is not a folder");
  requireReadableWhole(publication.location, "the location " + publication.location);
  std::string text;
  auto set = [&text](std::string_view section, std::string_view name, std::string_view value) {
    text = withProfileValue(text, section, name, value);
  };
  set("Location", "URL", publication.location);
  set("Version", "Program", publication.program);
  set("Version", "Database", publication.database);
  set("Version", "Serial", std::to_string(publication.serial));
  set("Notes", "Notes", publication.notes);
  const std::vector<std::string> names = filesBelow(folder, publication);
  set("Files", "NumOfFiles", std::to_string(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    std::uint64_t length = 0;
    const std::string digest = digestOfFile(folder / names[i], length);
    set("Files", "File" + number, names[i]);
    set("Files", "File" + number + "Length", std::to_string(length));
    set("Files", "File" + number + "SHA256", digest);
  }
  if (!text.ends_with('\n')) text += "\r\n";
  std::string signedText = appendSignature(text, key);
  if (signedText.size() > kInfoFileLimit)
    throw std::runtime_error("the update-info file would be " + std::to_string(signedText.size()) +
                             " bytes, longer than the " + std::to_string(kInfoFileLimit) +
                             " bytes an update reads; publish fewer files");
  return signedText;
}

}  // namespace vantrell::update
