/*
 * Signs and checks text with a trailing signature line, and converts keys, signatures and digests
 * to and from text. appendSignature and splitSignature must agree on where the signed bytes end;
 * verifySignedText splits first, then decodes the signature and checks it over exactly those
 * bytes. The split and verified parts are views into the caller's text, which must outlive them.
 * Sha256 runs separately, fed block by block and finished once.
 */
#include "core/update/signature.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>

#include "core/localisation/message.h"

namespace vantrell::update {
namespace {

void ensureSodium() {
  // Runs once per process; sodium_init returns 1 when the library is already initialised, so only
  // a negative result is a failure, and that failure is remembered for later calls.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Message(res::kCryptoLibraryFailed);
}

bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

}  // namespace

std::string toBase64(const unsigned char* bytes, std::size_t size) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  // The encoded length counts the closing NUL: 32 bytes need 44 characters plus one, and the
  // resize below drops the extra.
  std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
  text.resize(std::strlen(text.c_str()));
  return text;
}

template <std::size_t N>
std::optional<std::array<unsigned char, N>> fromBase64(std::string_view text) {
  std::array<unsigned char, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at a foreign character without failing, so comparing
  // end with the text's end is what refuses trailing characters. The length test refuses a text
  // that decodes to too few bytes.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      length != N || end != text.data() + text.size())
    return std::nullopt;
  return bytes;
}

// The template body is visible only here, so other sources can link just the sizes instantiated
// below; a new size needs its own line.
template std::optional<PublicKey> fromBase64<32>(std::string_view);
template std::optional<SecretKey> fromBase64<64>(std::string_view);

std::string toHex(const Digest& digest) {
  std::string text(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), digest.data(), digest.size());
  text.pop_back();
  return text;
}

std::optional<Digest> digestFromHex(std::string_view text) {
  Digest digest{};
  std::size_t length = 0;
  const char* end = nullptr;
  // As in fromBase64, both length and end are checked: exactly 64 hex digits pass, in either
  // letter case.
  if (sodium_hex2bin(digest.data(), digest.size(), text.data(), text.size(), nullptr, &length, &end) != 0 ||
      length != digest.size() || end != text.data() + text.size())
    return std::nullopt;
  return digest;
}

PublicKey parsePublicKey(std::string_view base64) {
  ensureSodium();
  const auto key = fromBase64<32>(base64);
  if (!key) throw VerificationError(res::kPublicKeyMalformed);
  return *key;
}

KeyPair generateKeyPair() {
  ensureSodium();
  KeyPair pair;
  crypto_sign_keypair(pair.publicKey.data(), pair.secretKey.data());
  return pair;
}

// For "A\r\n;signature=X\r\n" the final break is dropped, the last line starts at 3, and the
// result is "A\r\n" and "X". The signed part keeps its own line break, because appendSignature
// signed it too. A second break after the signature makes the last line empty, so no signature is
// found.
SignedText splitSignature(std::string_view file) {
  std::string_view body = file;
  // One line break may end the signature line itself.
  if (body.ends_with("\r\n"))
    body.remove_suffix(2);
  else if (!body.empty() && isLineBreak(body.back()))
    body.remove_suffix(1);
  const auto lastBreak = body.find_last_of("\r\n");
  const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
  const std::string_view lastLine = body.substr(lineStart);
  if (!lastLine.starts_with(kSignaturePrefix)) return SignedText{file, {}};
  return SignedText{file.substr(0, lineStart), lastLine.substr(kSignaturePrefix.size())};
}

std::string appendSignature(std::string_view text, const SecretKey& key) {
  ensureSodium();
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // Only the text before the prefix is signed. Without a line break at its end the prefix would
  // join the last line, and splitSignature would not find it.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       key.data());
  std::string signedText(text);
  signedText += kSignaturePrefix;
  signedText += toBase64(signature.data(), signature.size());
  signedText += "\r\n";
  return signedText;
}

std::string_view verifySignedText(std::string_view file, const PublicKey& key) {
  ensureSodium();
  const SignedText parts = splitSignature(file);
  if (parts.signature.empty()) {
    // The file is refused either way; this only picks the message. The prefix counts at the start
    // of a line, not in the middle of one.
    const bool signedEarlier = file.starts_with(kSignaturePrefix) ||
                               file.find(std::string("\n") += kSignaturePrefix) != std::string_view::npos ||
                               file.find(std::string("\r") += kSignaturePrefix) != std::string_view::npos;
    throw VerificationError(signedEarlier ? res::kDataAfterSignature : res::kInfoFileNotSigned);
  }
  const auto signature = fromBase64<crypto_sign_BYTES>(parts.signature);
  if (!signature) throw VerificationError(res::kSignatureLineMalformed);
  if (crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(parts.signedPart.data()),
                                  parts.signedPart.size(), key.data()) != 0)
    throw VerificationError(res::kSignatureMismatch);
  return parts.signedPart;
}

void Sha256::FreeContext::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
  // If this throws, the context is still freed, since context_ is already constructed.
  if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) != 1)
    throw Message(res::kCryptoLibraryFailed);
}

void Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) throw Message(res::kCryptoLibraryFailed);
}

Digest Sha256::finish() {
  Digest digest{};
  unsigned int length = 0;
  // Finalising ends the context's use: no further update or finish may follow on the same object.
  if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 || length != digest.size())
    throw Message(res::kCryptoLibraryFailed);
  return digest;
}

Digest sha256(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

}  // namespace vantrell::update
