#pragma once
// Ed25519 signatures (libsodium) and SHA-256 digests (OpenSSL) for published
// updates.
//
// A signed update-info file ends with one comment line that profile readers
// skip: ";signature=" followed by the base64 of an Ed25519 signature over every
// byte before that line.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/localisation/message.h"

struct evp_md_ctx_st;

namespace vantrell::update {

inline constexpr std::string_view kSignaturePrefix = ";signature=";

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Digest = std::array<unsigned char, 32>;

// Raised for anything that fails a check of authenticity or integrity.
class VerificationError : public Message {
 public:
  using Message::Message;
};

std::string toBase64(const unsigned char* bytes, std::size_t size);
// The bytes of a base64 text of exactly `size` bytes, or nothing.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromBase64(std::string_view text);

std::string toHex(const Digest& digest);
std::optional<Digest> digestFromHex(std::string_view text);

// Throws VerificationError naming the setting when the text is no key.
PublicKey parsePublicKey(std::string_view base64);

struct KeyPair {
  PublicKey publicKey;
  SecretKey secretKey;
};
KeyPair generateKeyPair();

// A file split at its signature line. `signature` is empty when the last line
// is no signature line; then `signedPart` is the whole file.
struct SignedText {
  std::string_view signedPart;
  std::string_view signature;
};
SignedText splitSignature(std::string_view file);

// The text with its signature line appended (the text must end with a line break).
std::string appendSignature(std::string_view text, const SecretKey& key);

// Throws VerificationError when the file carries no valid signature by `key`.
// Returns the signed part.
std::string_view verifySignedText(std::string_view file, const PublicKey& key);

// SHA-256 through the cryptography library that uses the processor's own
// SHA instructions where it has them: every downloaded file is hashed, at
// several times the speed of a portable implementation.
class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  Digest finish();

 private:
  struct FreeContext {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, FreeContext> context_;
};

Digest sha256(std::string_view bytes);

}  // namespace vantrell::update
