/*
 * Checks how winget package lists in JSON become rows of install commands, and how bad lists are
 * refused. Text, from a data file or written inline, goes through one helper that reads it and
 * converts the result to a document, whose rows are compared with rows built by a second helper.
 * Refusals are expected as std::runtime_error, and where the wording matters a fragment of the
 * message is searched for, so the rest of the text may change freely.
 */
#include "formats/winget/winget_format.h"

#include <gtest/gtest.h>

#include "core/base/text_codec.h"
#include "tests/common/temp_dir.h"
#include "tests/formats/awkward_documents.h"

namespace vantrell {
namespace {

using sdk::Row;

// Starts with a space because it is appended straight to the identifier.
constexpr const char* kFlags = " --exact --silent --accept-package-agreements --accept-source-agreements";

sdk::Document readWinget(const std::string& text) { return sdk::toDocument(wingetformat::read(text)); }

std::string dataFile(const char* name) { return test::readFile(std::filesystem::path(VANTRELL_FORMAT_DATA) / name); }

// Builds the expected row. An empty source leaves out the whole --source option: install("A.B",
// "") ends with the agreement flags, while install("A.B", "winget") goes on with " --source
// winget".
Row install(const std::string& id, const std::string& source) {
  return Row{"Installing " + id, "winget",
             "install --id " + id + kFlags + (source.empty() ? "" : " --source " + source)};
}

TEST(WingetFormat, ReadsAnExportWithEverySource) {
  const sdk::Document d = readWinget(dataFile("winget-export.json"));
  // Vector equality also fixes the order of the rows and their number, across both sources.
  EXPECT_EQ(d.rows, (std::vector<Row>{install("Mozilla.Firefox", "winget"), install("7zip.7zip", "winget"),
                                      install("Notepad++.Notepad++", "winget"), install("9WZDNCRFJ3TJ", "msstore")}));
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(d.programPath, "");
  // The tolerant reader has to give the same document as the strict path for a list without
  // mistakes.
  EXPECT_EQ(wingetformat::readTolerantly(dataFile("winget-export.json")), d);
}

// A list saved as "Unicode" reads as the same list in UTF-8; broken UTF-16 is
// refused.
TEST(WingetFormat, AListInUtf16IsReadAsInUtf8) {
  const std::string utf8 = dataFile("winget-export.json");
  const sdk::Document expected = readWinget(utf8);
  for (const bool bigEndian : {false, true}) {
    const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    EXPECT_EQ(readWinget(mark + utf8ToUtf16(utf8, bigEndian)), expected) << bigEndian;
    // The extra byte leaves half a UTF-16 code unit at the end, which must be refused and not
    // dropped.
    EXPECT_THROW(readWinget(mark + utf8ToUtf16(utf8, bigEndian) + "x"), std::runtime_error) << bigEndian;
  }
}

TEST(WingetFormat, TakesAHandEditedListAsItIs) {
  const sdk::Document d = readWinget(dataFile("winget-hand-edited.json"));
  EXPECT_EQ(d.rows, (std::vector<Row>{install("Git.Git", "winget"), install("VideoLAN.VLC", "winget"),
                                      install("Contoso.Tool", "")}));
}

// Old editors end lines with a bare CR: a line comment ends there too, and a
// mistake is placed on the line the editor shows, also past a comment of
// several lines.
TEST(WingetFormat, EveryKindOfLineBreakEndsALine) {
  for (const std::string lineBreak : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(lineBreak));
    // If a break did not end the line comment, the package after "the tools" would be swallowed.
    // The comma before "last" is a trailing one, with a comment and a break between it and the
    // bracket.
    const std::string text = std::string(R"({"Sources": [{"Packages": [ // the tools)") + lineBreak +
                             R"({"PackageIdentifier": "A.B"}, // last)" + lineBreak + "]}]}" + lineBreak;
    EXPECT_EQ(readWinget(text).rows, std::vector<Row>{install("A.B", "")});
    const struct {
      std::string text;
      const char* place;
    } mistakes[] = {
        {"{ // a list" + lineBreak + "/* one" + lineBreak + "two */ \"Sources\": [" + lineBreak + "{]}",
         "line 4, column 2"},
        {"{" + lineBreak + lineBreak + '\0', "line 3, column 1"},
    };
    for (const auto& mistake : mistakes) {
      try {
        readWinget(mistake.text);
        // Without this, a text that is read without an exception would pass unnoticed. It does not
        // stop the test, so the remaining mistakes are still tried.
        ADD_FAILURE() << "read: " << mistake.text;
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(mistake.place), std::string::npos) << error.what();
      }
    }
  }
}

TEST(WingetFormat, TrailingCommasGoEvenBeforeCommentsAndInsideTextsStay) {
  const sdk::Document d = readWinget(
      R"({"Note": ",]", "Sources": [{"SourceDetails": {"Name": "winget", "Argument": "a,}"},
          "Packages": [{"PackageIdentifier": "A.B"},]},]})");
  // Two commas had to go, the one after the package and the one after the source.
  EXPECT_EQ(d.rows, std::vector<Row>{install("A.B", "winget")});

  // The usual way to leave out the last package is to comment it out.
  const sdk::Document commented = readWinget(R"({"Sources": [{"Packages": [
      {"PackageIdentifier": "A.B"},
      // {"PackageIdentifier": "C.D"}, "quotes" in a comment
      /* {"PackageIdentifier": "E.F"} */
    ], /* "]" */ "SourceDetails": {"Name": "winget"}}]})");
  // The comma after A.B is trailing only once both comments are skipped, while the one before the
  // "]" comment separates two members and must stay. The source name also has to reach the rows
  // although it stands after the packages.
  EXPECT_EQ(commented.rows, std::vector<Row>{install("A.B", "winget")});
}

TEST(WingetFormat, AWrongShapeIsAClearError) {
  // Sources and packages are counted from 1 in the messages. The source name cases have empty
  // package lists, so a bad name is refused even when no row would use it. The text is a
  // std::string so that it can carry a zero byte.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "line 1, column 1"},
      // The parser would stop at a zero byte and read only what stands before it.
      {std::string("{\"Sources\": [{\"Packages\": [{\"PackageIdentifier\": \"A.B\"}]}]}\n") + '\0' +
           ", {\"Packages\": [{\"PackageIdentifier\": \"C.D\"}]}]}",
       "a zero byte, which JSON cannot hold, stands at line 2, column 1"},
      {"{\"Sources\": [\n{]}", "line 2"},
      {"[]", "the file holds no object"},
      {"{}", "no \"Sources\" list"},
      {"{\"Sources\": {}}", "no \"Sources\" list"},
      {"{\"Sources\": [1]}", "source 1 is no object"},
      {"{\"Sources\": [{\"Packages\": {}}]}", "\"Packages\" of source 1 are no list"},
      {"{\"Sources\": [{\"Packages\": [{}]}]}", "package 1 of source 1 has no \"PackageIdentifier\""},
      {"{\"Sources\": [{\"Packages\": [{\"PackageIdentifier\": 5}]}]}", "has no \"PackageIdentifier\" text"},
      {"{\"Sources\": [{\"Packages\": [{\"PackageIdentifier\": \"a & del *\"}]}]}",
       "holds characters an identifier cannot hold."},
      {"{\"Sources\": [{\"Packages\": [{\"PackageIdentifier\": \"\"}]}]}", "\"\" of package 1 of source 1 is empty."},
      // winget would take these for options of its own.
      {"{\"Sources\": [{\"Packages\": [{\"PackageIdentifier\": \"--override\"}]}]}",
       "\"--override\" of package 1 of source 1 starts with a hyphen, which winget would take for an option."},
      {"{\"Sources\": [{\"SourceDetails\": {\"Name\": \"-h\"}, \"Packages\": []}]}",
       "\"-h\" starts with a hyphen, which winget would take for an option."},
      {"{\"Sources\": [{\"SourceDetails\": {\"Name\": \"x\\\"y\"}, \"Packages\": []}]}",
       "holds characters a source name cannot hold."},
      {"{\"Sources\": [{\"SourceDetails\": []}]}", "\"SourceDetails\" of source 1 are no object"},
      {"{\"Sources\": [], \"Size\": 1e999}", "number overflow"},
  };
  for (const auto& c : cases) {
    try {
      readWinget(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const std::runtime_error& error) {
      // A failure prints the input along with the message, as the loop gives no other hint which
      // case it was.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << "\n" << error.what();
    }
  }
}

}  // namespace
}  // namespace vantrell
