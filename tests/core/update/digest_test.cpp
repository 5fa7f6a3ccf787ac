// SHA-256 digests of downloaded files: the published values they are checked
// against come from other machines, so the digest must be the standard one,
// however the bytes arrive.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/update/signature.h"
#include "tests/common/temp_dir.h"

namespace {

using vantrell::update::Sha256;
using vantrell::update::sha256;
using vantrell::update::toHex;

struct KnownDigest {
  std::string bytes;
  const char* hex;
};

// The standard's own examples, and a message that fills a block exactly.
const KnownDigest kKnownDigests[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, GivesTheStandardDigests) {
  for (const KnownDigest& known : kKnownDigests) EXPECT_EQ(toHex(sha256(known.bytes)), known.hex) << known.bytes.size();
}

std::string randomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Downloads arrive in pieces of any size, also across the 64-byte blocks.
TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string bytes = randomBytes(100'003);
  const std::string whole = toHex(sha256(bytes));
  for (const std::size_t piece : {1u, 63u, 64u, 65u, 4096u, 99'999u}) {
    Sha256 hasher;
    for (std::size_t at = 0; at < bytes.size(); at += piece) hasher.update(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(toHex(hasher.finish()), whole) << piece;
  }
}

TEST(Sha256, AgreesWithTheSystemsSha256sum) {
  vantrell::test::TempDir dir;
  const std::string bytes = randomBytes(3'000'017);
  vantrell::test::writeFile(dir / "file.bin", bytes);
  const std::string command = "sha256sum '" + (dir / "file.bin").string() + "'";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[65] = {};
  ASSERT_EQ(std::fread(line, 1, 64, pipe), 64u);
  ::pclose(pipe);
  EXPECT_EQ(toHex(sha256(bytes)), std::string(line, 64));
}

}  // namespace
