// The publisher's side of updates: a key pair, and the signed update-info
// file for a folder of files to serve.
#include "programs/vantrell-tool/publish_command.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/profile_file.h"
#include "core/update/publisher.h"
#include "core/update/update_info.h"
#include "programs/vantrell-tool/usage_error.h"

namespace vantrell::tool {
namespace {

constexpr std::string_view kDefaultInfoName = "update.ini";

// NAME is a prefix for both files and may hold a folder: "keys/a" gives keys/a.key and keys/a.pub.
// Only the public key's text is printed; for the secret key just the file name is shown.
int keygen(const std::vector<std::string>& args) {
  if (args.size() > 1) throw UsageError("publish keygen takes at most one NAME");
  const std::string name = args.empty() ? "publisher" : args[0];
  const std::string publicKey = update::writeKeyPair(name + ".key", name + ".pub");
  std::cout << "secret key: " << name << ".key (keep it private; never publish it)\n"
            << "public key: " << name << ".pub\n"
            << "settings of the updater, in Vantrell.ini:\n[Update]\nPublicKey=" << publicKey << '\n';
  return 0;
}

// "--name VALUE" pairs; every name must be known.
std::map<std::string, std::string> options(const std::vector<std::string>& args, std::size_t from,
                                           std::initializer_list<std::string_view> known) {
  std::map<std::string, std::string> values;
  // Walks in steps of two from `from`, which lets sign skip its FOLDER. The name is checked before
  // its value, so a stray word in a name's place is reported as an unknown option. A repeated name
  // keeps its last value.
  for (std::size_t i = from; i < args.size(); i += 2) {
    if (std::find(known.begin(), known.end(), args[i]) == known.end()) throw UsageError("unknown option " + args[i]);
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    values[args[i]] = args[i + 1];
  }
  return values;
}

std::string required(const std::map<std::string, std::string>& values, const std::string& name) {
  const auto found = values.find(name);
  if (found == values.end()) throw UsageError("publish sign needs " + name);
  return found->second;
}

// Tells whether `file` is somewhere below `folder`. Both are made canonical first, so links and
// ".." in the parts that exist don't hide the answer. The added "/" keeps a sibling apart:
// /srv/files-old/a.key does not start with /srv/files/.
bool lies(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const auto f = std::filesystem::weakly_canonical(file).string();
  const auto d = std::filesystem::weakly_canonical(folder).string() + "/";
  return f.starts_with(d);
}

int sign(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("publish sign needs a FOLDER");
  const std::filesystem::path folder = args[0];
  const auto values =
      options(args, 1, {"--key", "--location", "--program", "--database", "--notes", "--serial", "--info"});
  const std::filesystem::path keyFile = required(values, "--key");
  if (lies(keyFile, folder))
    throw std::runtime_error("the secret key lies inside " + folder.string() + "; move it out");

  update::Publication publication;
  // Written as the folder's files are named ("./update.ini" is "update.ini"),
  // so that the info file a previous signing left is never listed as a file.
  publication.infoFileName = values.contains("--info")
                                 ? std::filesystem::path(values.at("--info")).lexically_normal().generic_string()
                                 : std::string(kDefaultInfoName);
  publication.location = required(values, "--location");
  publication.program = required(values, "--program");
  publication.database = required(values, "--database");
  // The updater compares them as whole numbers and refuses anything else.
  for (const char* name : {"--program", "--database"})
    if (!parseProfileInteger(values.at(name))) throw UsageError(std::string(name) + " needs a whole number");
  publication.secretKeyFile = keyFile;
  publication.notes = values.contains("--notes") ? values.at("--notes") : "";
  if (values.contains("--serial")) {
    const auto serial = update::parseUnsigned(values.at("--serial"));
    if (!serial) throw UsageError("--serial needs a whole number");
    publication.serial = *serial;
  } else {
    // Seconds since 1970: every later publication carries a greater serial.
    publication.serial = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  }
  const std::string text = update::signedInfoFor(folder, publication, update::readSecretKey(keyFile));
  replaceFileAtomically(folder / publication.infoFileName, text);
  std::cout << "wrote " << (folder / publication.infoFileName).string() << " (serial " << publication.serial << ")\n";
  return 0;
}

}  // namespace

int publishCommand(std::span<char*> raw) {
  std::vector<std::string> args(raw.begin(), raw.end());
  if (args.empty()) throw UsageError("publish needs keygen or sign");
  // Copied, not referenced: erasing the first element moves the others down, and a reference would
  // then show the next argument.
  const std::string what = args.front();
  args.erase(args.begin());
  if (what == "keygen") return keygen(args);
  if (what == "sign") return sign(args);
  throw UsageError("publish needs keygen or sign, not " + what);
}

}  // namespace vantrell::tool
