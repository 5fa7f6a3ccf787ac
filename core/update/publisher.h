#pragma once
// The publisher's side of signed updates: a key pair, and the signed
// update-info file for the files of a folder.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/update/signature.h"

namespace vantrell::update {

// Writes the secret key (base64, readable by its owner only) and the public
// key (base64, the value of [Update] PublicKey). Refuses to replace either
// file. Returns the public key's text.
std::string writeKeyPair(const std::filesystem::path& secretKeyFile, const std::filesystem::path& publicKeyFile);

SecretKey readSecretKey(const std::filesystem::path& secretKeyFile);

struct Publication {
  std::string infoFileName;  // written into the folder
  std::string location;      // [Location] URL: the address the folder's files are served from
  std::string program;
  std::string database;
  std::string notes;
  std::uint64_t serial = 0;
  // The key the text is signed with, which no listed file may be.
  std::filesystem::path secretKeyFile;
};

// The signed update-info text listing every regular file below `folder`
// (sub-folders as "help/x.chm", in name order, the info file itself left out)
// with its length and SHA-256 digest.
std::string signedInfoFor(const std::filesystem::path& folder, const Publication& publication, const SecretKey& key);

}  // namespace vantrell::update
