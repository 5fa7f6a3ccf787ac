#include "core/localisation/str_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrell {
namespace {

TEST(DecodeValue, DecodesQuotedPartsCharacterCodesAndPlainText) {
  const struct {
    std::string value;
    std::string decoded;
  } cases[] = {
      {"'Caption text'", "Caption text"},
      {"X", ""},         // one character clears
      {"''", ""},        // two quotes clear
      {"'abc'def", ""},  // text after a closing quote is malformed
      {"'abc", ""},      // unterminated
      {"'a'#65", "aA"},
      {"It''s", "Its"},  // a doubled quote outside quotes vanishes
      {"'x'#9'y'", "x\ty"},
      {"'Don''t'", "Don't"},
      {"'Line one'#13#10'Line two'", "Line one\r\nLine two"},
      {"Plain text", "Plain text"},
      {"#321x", "Ax"},                 // low 8 bits of the code
      {"a#", "a\xC3\xBF"},             // no digits: code -1, the character 255
      {"a#99999999999", "a\xC3\xBF"},  // beyond 32 bits: code -1
      // A code beyond ASCII is the Windows-1252 character of that number, in
      // UTF-8 within a UTF-8 text and as its byte within a Windows-1252 one.
      {"'Gr\xC3\xB6\xC3\x9F\x65'#32#128", "Gr\xC3\xB6\xC3\x9F\x65 \xE2\x82\xAC"},
      {"'Gr\xC3\xB6\xC3\x9F\x65'#8364", "Gr\xC3\xB6\xC3\x9F\x65\xC2\xAC"},
      {"'Gr\xF6\xDF\x65'#233", "Gr\xF6\xDF\x65\xE9"},
      {"#233#13#10", "\xC3\xA9\r\n"},
      {"'#65'", "#65"},  // inside quotes "#" is plain
      {"ab'", ""},       // a quote opened at the end never closes
      {"'&Datei'", "&Datei"},
      {"'\xC3\xBC'", "\xC3\xBC"},  // bytes above ASCII pass through
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeValue(c.value), c.decoded) << c.value;
}

TEST(SplitListValue, SplitsAtCommasAndBlanksWithQuotedItems) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string value;
    Lines items;
  } cases[] = {
      {"a, 'b c', d", {"a", "b c", "d"}},
      {"a b", {"a", "b"}},
      {"a,", {"a", ""}},
      {"a,,b", {"a", "", "b"}},
      {"'It''s', x", {"It's", "x"}},
      {"  ", {}},
      {"", {}},
      {"'open", {"open"}},
      {"'/silent','/qb-'", {"/silent", "/qb-"}},
      {"'-p\\\"-s /v\\\"/qn\\\"\\\"'", {"-p\\\"-s /v\\\"/qn\\\"\\\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListValue(c.value), c.items) << c.value;
}

TEST(TextBeforeAndAfter, CutAtTheFirstSeparator) {
  EXPECT_EQ(TextBefore('.', "a.b.c"), "a");
  EXPECT_EQ(TextAfter('.', "a.b.c"), "b.c");
  EXPECT_EQ(TextBefore('.', "abc"), "abc");
  EXPECT_EQ(TextAfter('.', "abc"), "");
  EXPECT_EQ(TextAfter('.', "abc."), "");
}

TEST(LanguageNameOf, IsTheNameWithoutItsExtension) {
  EXPECT_EQ(LanguageNameOf("Deutsch.lng"), "Deutsch");
  EXPECT_EQ(LanguageNameOf("C:\\Lang\\Fran\xC3\xA7"
                           "ais.lng"),
            "Fran\xC3\xA7"
            "ais");
  EXPECT_EQ(LanguageNameOf("/opt/v/a.b.lng"), "a.b");
  EXPECT_EQ(LanguageNameOf(".lng"), "");
  EXPECT_EQ(LanguageNameOf("dir.d\\noextension"), "");
}

}  // namespace
}  // namespace vantrell
