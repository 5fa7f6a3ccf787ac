// Any bytes as a settings file: reads never fail, and setting one key changes
// exactly that key, which then reads back as written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/base/profile_file.h"
#include "core/base/text_codec.h"
#include "core/settings/settings.h"

namespace {

using vantrell::ProfileSnapshot;
namespace key = vantrell::settings::key;

// Keys the harness probes. kTitle is among them because it is read too, but the loop over the two
// snapshots skips it; the other entries must survive a write to kTitle unchanged.
constexpr vantrell::settings::Key kKeys[] = {
    key::kMax,
    key::kWidth,
    key::kHeight,
    key::kPosX,
    key::kPosY,
    key::kProgPath,
    key::kCmdow,
    key::kTitle,
    key::kIncrement,
    key::kLanguageFile,
    key::kFromDatabasePosX,
    key::kUpdateUrl,
};

// A long value reads back cut to the limit, before a character of UTF-8
// the limit would split.
std::string expectedReadBack(std::string_view value) {
  std::string expected(value);
  for (char& c : expected)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  if (expected.size() <= vantrell::kProfileValueLimit) return expected;
  std::size_t end = vantrell::kProfileValueLimit;
  if (vantrell::isValidUtf8(expected))
    while (end > 0 && (static_cast<unsigned char>(expected[end]) & 0xC0) == 0x80) --end;
  return expected.substr(0, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The last 0x01 byte divides the input, so the text may hold that byte but the value cannot:
  // "ab\x01c\x01d" gives the text "ab\x01c" and the value "d". Without one, substr(0, npos) takes
  // the whole input as text and the value is empty.
  const auto split = input.rfind('\x01');
  const std::string_view text = input.substr(0, split);
  const std::string_view value = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  const ProfileSnapshot before{std::string(text)};
  for (const auto& k : kKeys) {
    before.readInteger(k.section, k.name, 0);
    before.readBool(k.section, k.name, false);
  }

  const ProfileSnapshot after(vantrell::withProfileValue(text, key::kTitle.section, key::kTitle.name, value));
  if (after.readString(key::kTitle.section, key::kTitle.name, "<none>") != expectedReadBack(value)) std::abort();
  for (const auto& k : kKeys) {
    if (k.section == key::kTitle.section && k.name == key::kTitle.name) continue;
    if (before.readString(k.section, k.name, "<none>") != after.readString(k.section, k.name, "<none>")) std::abort();
  }
  return 0;
}
