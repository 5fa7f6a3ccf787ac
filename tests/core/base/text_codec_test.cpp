#include "core/base/text_codec.h"

#include <gtest/gtest.h>

namespace vantrell {
namespace {

// Input counts as UTF-8 only as a whole: ED A0 80 would encode a surrogate, so its bytes are
// converted one by one, 80 becoming the euro sign.
TEST(TextCodec, ValidUtf8IsKeptAndAnythingElseIsWindows1252) {
  const struct {
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"\xC3", "\xC3\x83"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUtf8(c.bytes), c.utf8);
    EXPECT_TRUE(isValidUtf8(toUtf8(c.bytes)));
  }
}

TEST(TextCodec, RejectsOverlongAndOutOfRangeSequences) {
  for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xE2\x82"})
    EXPECT_FALSE(isValidUtf8(bad)) << bad;
  EXPECT_TRUE(isValidUtf8("\xF0\x9F\x98\x80"));
}

// Plain ASCII is passed over in words of eight and sixteen bytes and a text's
// last few bytes in one load, so a sequence is tried at every place of texts
// around those lengths.
TEST(TextCodec, SequencesAreJudgedWhereverTheyStand) {
  const struct {
    std::string sequence;
    bool valid;
  } cases[] = {
      {"\xC3\xA9", true},          {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},             {"\x80", false},         {"\xE2\x82", false},
      {"\xED\xA0\x80", false},     {"\xC0\xAF", false},
  };
  for (const auto& c : cases)
    for (std::size_t length = 0; length <= 40; ++length)
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        text.insert(at, c.sequence);
        EXPECT_EQ(isValidUtf8(text), c.valid) << "length " << length << " at " << at;
      }
}

}  // namespace
}  // namespace vantrell
