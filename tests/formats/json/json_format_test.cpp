/*
 * Checks the JSON format from both sides: documents are written and read back for equality, the
 * written text is held against a literal and against nlohmann's own dump, and malformed text must
 * be refused with a telling message. The tests reach the format through readJson and writeJson,
 * which convert between its own types and the plain documents being compared. Generated documents
 * come from numbered seeds, and a failing round prints its seed. The tests share no state, so they
 * can run in any order.
 */
#include "formats/json/json_format.h"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "tests/formats/awkward_documents.h"

namespace vantrell {
namespace {

using sdk::Document;
using sdk::Row;

// The view is copied by its length, so a NUL inside the text reaches the reader instead of cutting
// the text short; one of the refusal cases depends on that.
Document readJson(std::string_view text) { return sdk::toDocument(jsonformat::read(std::string(text))); }
std::string writeJson(const Document& document) { return jsonformat::write(sdk::viewOf(document)); }

TEST(JsonFormat, EveryDocumentReadsBackExactly) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    test::AwkwardDocuments generate(seed);
    Document written = generate.document(12);
    // Seeds 7, 14 and so on up to 294 end in a row with three empty texts, which has to come back
    // as a row and not be dropped.
    if (seed % 7 == 0) written.rows.push_back(Row{"", "", ""});
    const std::string json = writeJson(written);
    ASSERT_EQ(readJson(json), written) << "seed " << seed << "\n" << json;
    // Called by name, so this reader is held to the same result whichever way read takes.
    ASSERT_EQ(jsonformat::readReportingPositions(json), written) << "seed " << seed;
  }
}

TEST(JsonFormat, WritesTheShapeTheToolPrints) {
  // The initializer runs rows, program path, title, cmdow, increment, which is not the order of
  // the keys in the file. The increment 5 comes out as the text "5", and each single backslash as
  // two.
  const Document d{{Row{"Editor", "%PP%ed.exe", "/S"}, Row{"*", "reg.exe", ""}}, "%cdrom%\\Apps\\", "Set", true, 5};
  EXPECT_EQ(writeJson(d), R"({
  "title": "Set",
  "programPath": "%cdrom%\\Apps\\",
  "cmdow": true,
  "increment": "5",
  "rows": [
    {
      "description": "Editor",
      "programFile": "%PP%ed.exe",
      "parameters": "/S"
    },
    {
      "description": "*",
      "programFile": "reg.exe",
      "parameters": ""
    }
  ]
}
)");
}

TEST(JsonFormat, LaidOutAsTheLibraryDumpsIt) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    test::AwkwardDocuments generate(seed);
    const std::string json = writeJson(generate.document(seed % 5 == 0 ? 0 : 6));
    // ordered_json keeps the keys in the order they were read; the plain json type would sort them
    // and put "cmdow" first. dump ends without a line break, so one is added.
    ASSERT_EQ(json, nlohmann::ordered_json::parse(json).dump(2) + "\n") << "seed " << seed;
  }
  std::string everyAscii;
  // The counter is an int because a signed char cannot reach 0x80 to end the loop. The text starts
  // with NUL and also holds the quote, the backslash and DEL.
  for (int c = 0; c < 0x80; ++c) everyAscii += static_cast<char>(c);
  // The parameters are a lone 0xE9, which is no UTF-8. The library's parser would throw on it, so
  // the comparison also needs the writer to have converted it.
  const std::string json =
      writeJson(Document{{Row{everyAscii, everyAscii + "\xC3\xA9\xF0\x9F\x98\x80", "\xE9"}}, "", "", false, 1});
  EXPECT_EQ(json, nlohmann::ordered_json::parse(json).dump(2) + "\n");
}

TEST(JsonFormat, TextsThatAreNotUtf8AreWrittenAsWindows1252) {
  // In Windows-1252 0xE9 is é and 0x80 is the euro sign, hence the two and three bytes of UTF-8
  // expected below.
  const Document d{{Row{"Caf\xE9", "a.exe", "\x80"}}, "", "", false, 1};
  const Document read = readJson(writeJson(d));
  EXPECT_EQ(read.rows[0].description, "Caf\xC3\xA9");
  EXPECT_EQ(read.rows[0].parameters, "\xE2\x82\xAC");
  // Also after plain text long enough to go out in whole pieces.
  const std::string plain(40, 'a');
  // Only the description should change. The program file puts characters that need escaping
  // between two plain stretches, and the parameters are UTF-8 already, so decoding them again
  // would garble them.
  const Document longer{{Row{plain + "Caf\xE9", plain + "\"q\"\\\t" + plain, plain + "caf\xC3\xA9"}}, "", "", false, 1};
  const Document readLonger = readJson(writeJson(longer));
  EXPECT_EQ(readLonger.rows[0].description, plain + "Caf\xC3\xA9");
  EXPECT_EQ(readLonger.rows[0].programFile, longer.rows[0].programFile);
  EXPECT_EQ(readLonger.rows[0].parameters, longer.rows[0].parameters);
}

// The fast parser refuses a byte-order mark; the reader behind it takes it.
TEST(JsonFormat, ADocumentOnlyTheStrictReaderTakesReadsTheSame) {
  const Document d{{Row{"Editor", "ed.exe", "/S"}, Row{"*", "", "caf\xC3\xA9"}}, "%cdrom%\\", "Set", true, 5};
  EXPECT_EQ(readJson("\xEF\xBB\xBF" + writeJson(d)), d);
}

TEST(JsonFormat, IncrementMayBeANumberOrItsText) {
  // Left open after the last key, so each check supplies the value and the closing brace.
  const std::string head = R"({"title": "", "programPath": "", "cmdow": false, "rows": [], "increment": )";
  EXPECT_EQ(readJson(head + "7}").increment, 7);
  EXPECT_EQ(readJson(head + "\"12\"}").increment, 12);
  // What the writer saves the reader opens: the editor takes any whole number.
  for (const std::int32_t increment : {-5, std::numeric_limits<std::int32_t>::min()}) {
    const Document d{{Row{"Editor", "ed.exe", "/S"}}, "", "Set", false, increment};
    EXPECT_EQ(readJson(writeJson(d)), d);
    // The writer puts the increment in quotes, so the line above covers the text form and this one
    // the bare number.
    EXPECT_EQ(readJson(head + std::to_string(increment) + "}").increment, increment);
  }
}

TEST(JsonFormat, AnythingButTheShapeIsRefusedWithItsLineAndColumn) {
  const std::string good = R"({"title": "", "programPath": "", "cmdow": false, "increment": "1", "rows": [
  {"description": "d", "programFile": "p", "parameters": ""}
]})";
  // The message is a part the error must contain, not its whole text. Columns count from 1 and
  // point just past the token: with two blanks, the key, its colon and a blank, 3000000000 fills
  // columns 16 to 25, so the error names column 26.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"", "line 1, column 1"},
      {"{\"title\": \"a\",\n  \"title\"", "line 2"},
      {good.substr(0, good.size() - 1), "unexpected end of input"},
      {good + "x", "line 3"},
      {good + std::string(1, '\0') + "{\"title\": \"other\"", "line 3"},
      {"[1]", "the document holds a list"},
      {"{\"title\": 1}", "\"title\" holds a number"},
      {"{\"cmdow\": \"yes\"}", "\"cmdow\" holds a text"},
      {"{\"increment\": \"2x\"}", "no whole number"},
      {"{\"increment\": -2147483649}", "outside -2147483648 to 2147483647"},
      {"{\"increment\": 3000000000}", "outside -2147483648 to 2147483647"},
      {"{\"increment\": 18446744073709551616}", "is 18446744073709551616, outside"},
      // Beyond 63 bits the error names the number written, not the largest one the parser holds.
      {"{\"increment\": 9223372036854775808}", "is 9223372036854775808, outside"},
      {"{\"increment\": 18446744073709551615}", "is 18446744073709551615, outside"},
      {"{\"increment\": \"3000000000\"}", "is 3000000000, outside"},
      {"{\"increment\": \"-9223372036854775809\"}", "is -9223372036854775809, outside"},
      {"{\"increment\": \"99999999999999999999\"}", "is 99999999999999999999, outside"},
      {"{\"increment\": -9223372036854775809}", "is -9223372036854775809, outside"},
      {"{\"increment\": 1.5}", "a number with a fraction"},
      {"{\"cmdow\": 1e2}", "\"cmdow\" holds a number with a fraction or an exponent"},
      {"{\"cmdow\": 18446744073709551616}", "\"cmdow\" holds a number, which"},
      // A number is placed on its own line, though the parser reads past its end.
      {"{\n  \"title\": \"\",\n  \"increment\": 3000000000\n}\n", "(line 3, column 26)"},
      {"{\r  \"title\": \"\",\r  \"increment\": 3000000000\r}\r", "(line 3, column 26)"},
      {"{\n \"title\": \"\",\n \"cmdow\": 0\n}", "(line 3, column 12)"},
      {"{\"rows\": [\n  {\"description\": \"d\", \"programFile\": \"p\", \"parameters\": 5\n  }\n]}\n", "(line 2,"},
      {"{\"rows\": {}}", "\"rows\" holds an object"},
      {"{\"rows\": [\"x\"]}", "\"rows\" holds a text"},
      {"{\"rows\": [{\"description\": null}]}", "\"description\" of row 1 holds null"},
      {"{\"rows\": [{\"description\": [\"a\"]}]}", "of row 1 holds a list"},
      {"{\"rows\": [{\"colour\": \"red\"}]}", "unknown key \"colour\" in row 1"},
      {"{\"rows\": [{\"description\": \"a\", \"programFile\": \"p\"}]}", "row 1 has no \"parameters\""},
      {"{\"titel\": \"x\"}", "unknown key \"titel\" (line 1, column 9)"},
      {"{\"title\": \"a\", \"title\": \"b\"}", "\"title\" appears twice"},
      {"{\"title\": \"\"}", "the document has no \"programPath\""},
      // Placed right after the closing brace, as other faults after their token, not at the end of the file.
      {"{\n  \"title\": \"\"\n}\n\n", "the document has no \"programPath\" (line 3, column 2)"},
      {"{\"title\": \"\xE9\"}", "ill-formed UTF-8"},
      {"{\"title\": \"a\nb\"}", "line 2"},
  };
  for (const auto& c : cases) {
    try {
      // Reaching the next line means nothing was thrown. That failure does not stop the loop, so
      // the remaining cases still run.
      readJson(c.text);
      ADD_FAILURE() << "read: " << c.text;
    } catch (const std::runtime_error& error) {
      // Only std::runtime_error is caught. The library's own exceptions derive from std::exception
      // directly, so one that got out of the reader untranslated would fail the test.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << "\n" << error.what();
    }
  }
}

}  // namespace
}  // namespace vantrell
