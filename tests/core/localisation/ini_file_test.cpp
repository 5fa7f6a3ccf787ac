/*
 * Pins down how language files are parsed, mostly from text in memory and once from disk. Section
 * and key names ignore letter case, the first match wins, and values keep their quotes. The typed
 * reads return the caller's default when the text is not a number.
 */
#include "core/localisation/ini_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

using Keys = std::vector<std::string>;

// Both Caption and caption are listed, though a lookup finds only the first. The entry before any
// section and the one with an empty key are dropped.
TEST(TbsINIFile, ReadsSectionsAndEntriesByTheLineRules) {
  const auto file = TbsINIFile::fromText(
      "Before=ignored\r\n"
      "[TfrmMain]\r"
      "  Caption = 'Main'  \n"
      "; comment=1\n"
      "\t\n"
      "no equals sign\n"
      "Left=10\n"
      "caption='second'\n"
      "[ Other ]\n"
      "=empty key\n"
      "A=1\n"
      "[tfrmmain]\n"
      "Top=5\n");
  EXPECT_EQ(file.ReadSection("TfrmMain"), (Keys{"Caption", "Left", "caption"}));
  EXPECT_EQ(file.ReadString("TFRMMAIN", "CAPTION", "d"), "'Main'");  // the first occurrence
  EXPECT_EQ(file.ReadString("TfrmMain", "Top", "d"), "d");           // a repeated section is never read
  EXPECT_EQ(file.ReadSection("Other"), (Keys{"A"}));
  EXPECT_EQ(file.ReadString("", "Before", "d"), "d");
  EXPECT_EQ(file.ReadInteger("TfrmMain", "Left", 0), 10);
}

// The mark hides the opening bracket, so the first section is lost while the second is still
// found.
TEST(TbsINIFile, AByteOrderMarkBelongsToTheFirstLine) {
  const auto file = TbsINIFile::fromText("\xEF\xBB\xBF[TfrmMain]\nCaption='x'\n[TfrmAdd]\nCaption='y'\n");
  EXPECT_EQ(file.FindSection("TfrmMain"), nullptr);
  EXPECT_EQ(file.ReadString("TfrmAdd", "Caption", ""), "'y'");
}

TEST(TbsINIFile, AZeroByteEndsTheText) {
  // The length of 13 is given so that the zero byte and the B entry after it are part of the
  // string.
  const auto file = TbsINIFile::fromText(std::string("[S]\nA=1\n\0B=2\n", 13));
  EXPECT_EQ(file.ReadSection("S"), (Keys{"A"}));
}

// 0x1F and $1F are both 31; a comma is not accepted as the decimal point.
TEST(TbsINIFile, TypedReadsFallBackOnWhatIsNoNumber) {
  const auto file = TbsINIFile::fromText("[S]\nHex=0x1F\nDollar=$1F\nWord=abc\nF=2.5\nG=2,5\n");
  EXPECT_EQ(file.ReadInteger("S", "Hex", 7), 31);
  EXPECT_EQ(file.ReadInteger("S", "Dollar", 7), 31);
  EXPECT_EQ(file.ReadInteger("S", "Word", 7), 7);
  EXPECT_EQ(file.ReadFloat("S", "F", 0), 2.5);
  EXPECT_EQ(file.ReadFloat("S", "G", -1), -1);
}

TEST(TbsINIFile, ReadsAFileAndNeverWritesIt) {
  test::TempDir dir;
  const std::string text = "[S]\nA=1\n";
  test::writeFile(dir / "English.lng", text);
  {
    const TbsINIFile file(dir / "English.lng");
    EXPECT_EQ(file.ReadString("S", "A", ""), "1");
    // Removed while the object still exists, so a write from its destructor would bring the file
    // back.
    std::filesystem::remove(dir / "English.lng");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "English.lng"));  // not re-created from memory
  const TbsINIFile missing(dir / "Missing.lng");
  EXPECT_TRUE(missing.Sections().empty());
}

}  // namespace
}  // namespace vantrell
