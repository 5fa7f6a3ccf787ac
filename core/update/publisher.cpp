#include "core/update/publisher.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/profile_file.h"

namespace vantrell::update {
namespace {

void writeNewFile(const std::filesystem::path& path, const std::string& content, std::filesystem::perms perms) {
  if (std::filesystem::exists(path)) throw std::runtime_error(path.string() + " already exists; it is not replaced");
  {
    std::ofstream create(path, std::ios::binary);
    if (!create) throw std::runtime_error("cannot create " + path.string());
  }
  // The permissions are narrowed before the key is written into the file.
  std::filesystem::permissions(path, perms, std::filesystem::perm_options::replace);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

std::string digestOfFile(const std::filesystem::path& path, std::uint64_t& length) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  Sha256 hasher;
  std::vector<char> buffer(1 << 20);
  length = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    hasher.update(std::string_view(buffer.data(), got));
    length += got;
  }
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return toHex(hasher.finish());
}

std::vector<std::string> filesBelow(const std::filesystem::path& folder, const std::string& infoFileName) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    if (name != infoFileName) names.push_back(name);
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
  using std::filesystem::perms;
  writeNewFile(secretKeyFile, toBase64(pair.secretKey.data(), pair.secretKey.size()) + "\n",
               perms::owner_read | perms::owner_write);
  writeNewFile(publicKeyFile, publicText + "\n",
               perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  return publicText;
}

SecretKey readSecretKey(const std::filesystem::path& secretKeyFile) {
  std::string text;
  if (!readWholeFile(secretKeyFile, text)) throw std::runtime_error("no secret key file " + secretKeyFile.string());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const auto key = fromBase64<64>(text);
  if (!key) throw std::runtime_error(secretKeyFile.string() + " holds no Ed25519 secret key");
  return *key;
}

std::string signedInfoFor(const std::filesystem::path& folder, const Publication& publication, const SecretKey& key) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error(folder.string() + " is not a folder");
  std::string text;
  auto set = [&text](std::string_view section, std::string_view name, std::string_view value) {
    text = withProfileValue(text, section, name, value);
  };
  set("Location", "URL", publication.location);
  set("Version", "Program", publication.program);
  set("Version", "Database", publication.database);
  set("Version", "Serial", std::to_string(publication.serial));
  set("Notes", "Notes", publication.notes);
  const std::vector<std::string> names = filesBelow(folder, publication.infoFileName);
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
  return appendSignature(text, key);
}

}  // namespace vantrell::update
