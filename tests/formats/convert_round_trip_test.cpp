// Documents through the shipped plug-ins with the real vantrell-tool convert:
// A -> B -> A gives back what B can hold.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "formats/json/json_format.h"
#include "tests/common/temp_dir.h"
#include "tests/formats/awkward_documents.h"

namespace vantrell {
namespace {

using sdk::Document;
using sdk::Row;

Document readJson(std::string_view text) { return sdk::toDocument(jsonformat::read(std::string(text))); }
std::string writeJson(const Document& document) { return jsonformat::write(sdk::viewOf(document)); }

// Runs the tool through the shell and returns an empty string when it exits with 0, so a test
// compares with "" and a mismatch prints the tool's own words. stderr is joined to stdout because
// popen reads only stdout. The paths stand in single quotes and so must hold none themselves.
std::string convert(const std::filesystem::path& in, const std::filesystem::path& out, const char* from,
                    const char* to) {
  const std::string command = std::string(VANTRELL_TOOL_PATH) + " convert '" + in.string() + "' '" + out.string() +
                              "' --from " + from + " --to " + to + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  const int status = ::pclose(pipe);
  // WEXITSTATUS means something only after a normal exit. A tool ended by a signal fails the
  // WIFEXITED test first and counts as failed too.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : "failed: " + output;
}

// The batch file has no line breaks and at most 999 entries, refuses a Program Path with a double
// quote (no folder name holds one), and the tool saves an increment of 0 as 1.
Document forBatchFiles(Document d) {
  if (d.increment == 0) d.increment = 1;
  std::erase(d.programPath, '"');
  return d;
}

TEST(ConvertRoundTrip, JsonThroughEveryOtherFormatAndBack) {
  test::TempDir dir;
  for (unsigned seed = 1; seed <= 25; ++seed) {
    test::AwkwardDocuments generate(seed);
    const Document original = forBatchFiles(generate.document(8));
    test::writeFile(dir / "a.json", writeJson(original));

    // The file names stay the same from seed to seed. ASSERT ends the test at the first failed
    // conversion, since going on would compare what the previous seed left behind.
    ASSERT_EQ(convert(dir / "a.json", dir / "b.cmd", "im_json.dll", "ex_cmd.dll"), "");
    ASSERT_EQ(convert(dir / "b.cmd", dir / "c.json", "im_cmd.dll", "ex_json.dll"), "");
    ASSERT_EQ(readJson(test::readFile(dir / "c.json")), original) << "seed " << seed;

    // The answer file keeps the command lines, with the Program Path written out, and the descriptions.
    std::filesystem::remove(dir / "b.xml");
    // With b.xml removed, nothing of the previous seed's answer file can find its way into this
    // one.
    ASSERT_EQ(convert(dir / "a.json", dir / "b.xml", "im_json.dll", "ex_unattend.dll"), "");
    ASSERT_EQ(convert(dir / "b.xml", dir / "c.json", "im_unattend.dll", "ex_json.dll"), "");
    const Document back = readJson(test::readFile(dir / "c.json"));
    // The original's commands are expanded with its own Program Path. The document read back gets
    // an empty one, as its commands already hold the path.
    ASSERT_EQ(test::commandLines(back, ""), test::commandLines(original, original.programPath)) << "seed " << seed;
  }
}

TEST(ConvertRoundTrip, BatchFileThroughJsonAndBackIsTheSameFile) {
  test::TempDir dir;
  for (unsigned seed = 100; seed <= 110; ++seed) {
    test::AwkwardDocuments generate(seed);
    const Document original = forBatchFiles(generate.document(8));
    test::writeFile(dir / "a.json", writeJson(original));
    ASSERT_EQ(convert(dir / "a.json", dir / "a.cmd", "im_json.dll", "ex_cmd.dll"), "");
    ASSERT_EQ(convert(dir / "a.cmd", dir / "b.json", "im_cmd.dll", "ex_json.dll"), "");
    ASSERT_EQ(convert(dir / "b.json", dir / "b.cmd", "im_json.dll", "ex_cmd.dll"), "");
    // Compares the text of the files, not the documents in them, so a difference in wording or
    // layout that would read back the same is caught as well.
    ASSERT_EQ(test::readFile(dir / "b.cmd"), test::readFile(dir / "a.cmd")) << "seed " << seed;
  }
}

TEST(ConvertRoundTrip, AnswerFileThroughJsonAndBackKeepsItsCommands) {
  test::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(VANTRELL_FORMAT_DATA) / "autounattend-amd64-x86.xml", dir / "a.xml");
  ASSERT_EQ(convert(dir / "a.xml", dir / "a.json", "im_unattend.dll", "ex_json.dll"), "");
  // The export then meets an existing answer file under its output name, where the seeded test
  // above always starts without one.
  std::filesystem::copy_file(dir / "a.xml", dir / "b.xml");
  ASSERT_EQ(convert(dir / "a.json", dir / "b.xml", "im_json.dll", "ex_unattend.dll"), "");
  ASSERT_EQ(convert(dir / "b.xml", dir / "b.json", "im_unattend.dll", "ex_json.dll"), "");
  EXPECT_EQ(readJson(test::readFile(dir / "b.json")), readJson(test::readFile(dir / "a.json")));
  // Two empty documents would be equal as well, so the number of commands is checked too.
  EXPECT_EQ(readJson(test::readFile(dir / "a.json")).rows.size(), 3u);
}

TEST(ConvertRoundTrip, WingetListBecomesABatchFile) {
  test::TempDir dir;
  ASSERT_EQ(convert(std::filesystem::path(VANTRELL_FORMAT_DATA) / "winget-export.json", dir / "a.cmd", "im_winget.dll",
                    "ex_cmd.dll"),
            "");
  // The first package must become value 1 of entry 001, its whole command inside one pair of
  // quotes. Searching for this one line leaves the rest of the file open.
  EXPECT_NE(test::readFile(dir / "a.cmd")
                .find("REG ADD %KEY%\\001 /V 1 /D \"winget install --id Mozilla.Firefox --exact --silent "
                      "--accept-package-agreements --accept-source-agreements --source winget\" /f"),
            std::string::npos);
}

// The answer-file reader parses the file where it read it, which overwrites
// line feeds; the place of an error is still that in the file as written.
TEST(ConvertRoundTrip, AReaderErrorReachesTheUserAndWritesNothing) {
  const struct {
    const char* file;
    const char* text;
    const char* reader;
    const char* message;
  } cases[] = {
      {"bad.json", "{\"title\": \"x\",\n  \"colour\": 1}", "im_json.dll", "unknown key \"colour\" (line 2, column 11)"},
      {"bad.xml", "<FirstLogonCommands\n><b\n/>\n<c\nx=1/></FirstLogonCommands>", "im_unattend.dll",
       "Not an answer file: Error parsing element attribute (line 5, column 3)"},
  };
  // Each case gets a folder of its own, so an out.cmd found at the end could only come from the
  // conversion that failed.
  for (const auto& c : cases) {
    test::TempDir dir;
    test::writeFile(dir / c.file, c.text);
    const std::string result = convert(dir / c.file, dir / "out.cmd", c.reader, "ex_cmd.dll");
    EXPECT_NE(result.find(c.message), std::string::npos) << result;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cmd"));
  }
}

}  // namespace
}  // namespace vantrell
