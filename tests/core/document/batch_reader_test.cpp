/*
 * Checks how a batch file of REG ADD, SET and cmdow lines is turned back into a document's header
 * and command rows. A BatchReader is bound to a Document and writes into it as text arrives
 * through readLine or feed, so the tests compare the Document itself. State carries from line to
 * line: a /VE line starts a row, a following value 1 fills it, and the PP value set earlier
 * decides how backslashes after %PP% are read. finishFile closes a file: it completes a last line
 * that has no line end and drops that file's program path, while rows stay. The last tests go
 * through file arguments instead and check which ones are read and when reading stops.
 */
#include "core/document/batch_reader.h"

#include <gtest/gtest.h>

#include "core/document/split_string.h"
#include "tests/common/printers.h"
#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

using namespace std::string_view_literals;

using test::TempDir;
using test::writeFile;

// Leading and doubled separators give empty pieces, but one separator at the very end closes the
// last piece without adding another: "a b " gives two pieces, "a b  " gives three with the last
// one empty. Empty text gives no piece, whereas a lone separator gives one empty piece.
TEST(SplitString, PiecesAtEverySeparator) {
  const struct {
    std::string text;
    TSplitArray pieces;
  } cases[] = {
      {"a  b", {"a", "", "b"}}, {" a", {"", "a"}}, {"a b ", {"a", "b"}}, {"a b  ", {"a", "b", ""}}, {"", {}},
      {"abc", {"abc"}},         {" ", {""}},       {"  ", {"", ""}},
  };
  // The quotes put around the text make leading and trailing spaces visible in a failure message.
  for (const auto& c : cases) EXPECT_EQ(SplitString(c.text, " "), c.pieces) << '"' << c.text << '"';
  // A separator of several characters is matched as a whole, and the rule for a separator at the
  // end holds for it too.
  EXPECT_EQ(SplitString("a--b--", "--"), (TSplitArray{"a", "b"}));
}

// One input line with the complete state expected after it. Header and rows are full copies, so a
// line that changes something it should leave alone fails at that very step.
struct Step {
  std::string line;
  DocumentHeader header;
  std::vector<CommandRow> rows;
};

// The third field, "1", is set by no line of the example, so each step also checks that reading
// leaves it alone.
DocumentHeader startHeader() { return DocumentHeader{"Stored title", "", "1", false}; }

void expectDocument(const Document& d, const DocumentHeader& header, const std::vector<CommandRow>& rows,
                    const std::string& context) {
  EXPECT_EQ(d.header(), header) << context;
  // The count must match before rows are indexed. ASSERT leaves only this helper, so the calling
  // test carries on with its next check.
  ASSERT_EQ(d.rowCount(), rows.size()) << context;
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(d.row(i), rows[i]) << context << " row " << i;
}

TEST(BatchReader, WorkedExampleLineByLine) {
  DocumentHeader h = startHeader();
  std::vector<CommandRow> rows;
  std::vector<Step> steps;
  // h and rows are captured by reference and copied at the moment of the call. A change to them
  // must therefore stand before the step whose line causes it.
  auto step = [&](std::string line) { steps.push_back({std::move(line), h, rows}); };
  h.cmdow = true;
  step("cmdow @ /HID");
  step("ECHO OFF");
  h.programPath = "%CDROM%\\Install\\";
  step("SET PP=%CDROM%\\Install\\");
  h.title = "Installing Programs";
  step("REG ADD %KEY% /V TITLE /D \"Installing Programs\" /f");
  // The /VE line alone makes the row, with the description set and both command fields still
  // empty.
  rows.push_back({"Text Editor", "", ""});
  step("REG ADD %KEY%\\005 /VE /D \"Text Editor\" /f");
  // Value 1 completes the row just started instead of adding one. The command is cut at spaces:
  // the first piece is the program, and each later piece is put back with a space after it, hence
  // the space that ends "/S /NORESTART ".
  rows[0] = {"Text Editor", "%PP%editor.exe", "/S /NORESTART "};
  step("REG ADD %KEY%\\005 /V 1 /D \"%PP%editor.exe /S /NORESTART\" /f");
  rows.push_back({"Media Codecs", "", ""});
  step("REG ADD %KEY%\\010 /VE /D \"Media Codecs\" /f");
  rows[1] = {"Media Codecs", "%PP%codecs.msi", "/qn "};
  step("REG ADD %KEY%\\010 /V 1 /D \"%PP%codecs.msi /qn\" /f");
  // Value 2 has no description of its own, so it adds a row described as "*" and leaves the row of
  // value 1 as it was.
  rows.push_back({"*", "REGEDIT", "/S %PP%codecs.reg "});
  step("REG ADD %KEY%\\010 /V 2 /D \"REGEDIT /S %PP%codecs.reg\" /f");
  step("EXIT");

  Document document;
  document.setHeader(startHeader());
  // Set beforehand so that the check after finishFile proves the flag was cleared, not merely
  // never set.
  document.setUnsavedChanges(true);
  BatchReader reader(document);
  for (const auto& s : steps) {
    reader.readLine(s.line);
    expectDocument(document, s.header, s.rows, s.line);
  }
  reader.finishFile();
  EXPECT_FALSE(document.unsavedChanges());
}

struct EdgeCase {
  // Serves as the test's name and as the context of a failure, so it must be unique and use only
  // letters, digits and underscores, as GoogleTest requires.
  const char* name;
  std::vector<std::string> lines;
  std::vector<CommandRow> rows;
};

class BatchReaderEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(BatchReaderEdges, ReadsRows) {
  Document document;
  BatchReader reader(document);
  // The lines go in without finishFile, and the header is compared with a default one. A case
  // added to the table must therefore leave the header unchanged, which is also how the lower case
  // "set pp=x" is shown to be ignored.
  for (const auto& line : GetParam().lines) reader.readLine(line);
  expectDocument(document, DocumentHeader{}, GetParam().rows, GetParam().name);
}

// Ends in a space, so a case can append /VE or /V directly.
const std::string kEntry = "REG ADD %KEY%\\005 ";

// Some results are easy to misjudge. "x /a  /b" keeps both spaces because the empty piece between
// them also gets its space: "/a " + " " + "/b ". Value 10 fills the row as value 1 does, and its
// opening quote stays in the program. One line can act twice: a description containing /V 1 /D
// first makes the row and then fills its command. A second value 1 does not replace a command
// already there. The sv suffix keeps the NUL byte, at which a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Table, BatchReaderEdges,
    ::testing::Values(
        EdgeCase{"value_01_is_value_1",
                 {kEntry + "/VE /D \"A\" /f", kEntry + "/V 01 /D \"a.exe /s\" /f", kEntry + "/V 02 /D \"b.exe\" /f"},
                 {{"A", "a.exe", "/s "}, {"*", "b.exe", ""}}},
        EdgeCase{"value_10_counts_as_first_and_keeps_a_quote",
                 {kEntry + "/VE /D \"A\" /f", kEntry + "/V 10 /D \"a.exe /s\" /f"},
                 {{"A", "\"a.exe", "/s "}}},
        EdgeCase{"command_without_spaces",
                 {kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D \"%PP%tool.exe\" /f"},
                 {{"T", "%PP%tool.exe", ""}}},
        EdgeCase{"two_spaces_keep_both",
                 {kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D \"x /a  /b\" /f"},
                 {{"T", "x", "/a  /b "}}},
        EdgeCase{"path_with_space_is_split",
                 {kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D \"C:\\Program Files\\x.exe /s\" /f"},
                 {{"T", "C:\\Program", "Files\\x.exe /s "}}},
        EdgeCase{"second_value_1_changes_nothing",
                 {kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D \"a.exe\" /f", kEntry + "/V 1 /D \"b.exe\" /f"},
                 {{"T", "a.exe", ""}}},
        EdgeCase{"empty_description_is_not_star", {kEntry + "/VE /D \"\" /f"}, {{"", "", ""}}},
        EdgeCase{"caret_form_is_read_without_its_carets",
                 {kEntry + "/VE /D ^\"R^&D^\" /f", kEntry + "/V 1 /D ^\"cmd /c a ^& b ^^ c^\" /f"},
                 {{"R&D", "cmd", "/c a & b ^ c "}}},
        EdgeCase{"description_escapes_for_cmd_and_reg_undone",
                 {kEntry + "/VE /D \"100%% \\\"x\\\" C:\\\\\" /f"},
                 {{"100% \"x\" C:\\", "", ""}}},
        EdgeCase{"unquoted_description_is_no_description", {kEntry + "/VE /D x /f"}, {}},
        EdgeCase{"description_that_looks_like_a_value",
                 {kEntry + "/VE /D \"/V 1 /D \"x.exe /q\" /f\" /f"},
                 {{"/V 1 /D \"x.exe /q\" /f", "x.exe", "/q "}}},
        EdgeCase{"lower_case_and_leading_space_ignored",
                 {"set pp=x", " REG ADD %KEY%\\005 /VE /D \"A\" /f", "reg add %KEY%\\005 /VE /D \"B\" /f"},
                 {}},
        EdgeCase{"first_value_without_a_row_starts_one", {kEntry + "/V 1 /D \"a.exe /s\" /f"}, {{"*", "a.exe", "/s "}}},
        EdgeCase{"empty_command_gives_empty_fields",
                 {kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D \"\" /f"},
                 {{"T", "", ""}}},
        EdgeCase{"short_lines_are_cut_to_nothing",
                 {"REG ADD %KEY%\\", "REG ADD %KEY%\\005 /V ", "REG ADD %KEY%\\0"},
                 {{"*", "", ""}}},
        EdgeCase{"nul_and_invalid_utf8_kept_as_bytes",
                 {kEntry + "/VE /D \"caf\xE9\" /f", kEntry + std::string("/V 1 /D \"a\0b.exe \xFF\" /f"sv)},
                 {{"caf\xE9", std::string("a\0b.exe", 7), "\xFF "}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrittenCommand {
  const char* name;
  // Read before the value line. It usually sets PP, but two cases set VT_RUN1, whose value then
  // replaces %VT_RUN1% in the command.
  std::string programPathLine;
  std::string data;  // the /D argument of the value line, as written
  // Arguments end in the space that reading adds after each piece, which is why the raw strings
  // below close with a blank after the last backslash.
  CommandRow row;    // the editor's command, read as the reader reads it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WrittenCommand. Without it a failure would print the struct as raw bytes.
void PrintTo(const WrittenCommand& c, std::ostream* os) { *os << c.name; }

class BatchReaderCommands : public ::testing::TestWithParam<WrittenCommand> {};

// For reg the writer doubles the backslashes before a quote and at the end of
// a command's data, also those the Program Path brings where %PP% expands
// just before; reading gives back the command the editor had.
TEST_P(BatchReaderCommands, ReadsTheCommandTheEditorHad) {
  Document document;
  BatchReader reader(document);
  // The order matters: the path must be known before the value line, where its closing backslashes
  // count towards the run, and the /VE line must have made the row that value 1 fills.
  for (const std::string& line :
       {GetParam().programPathLine, kEntry + "/VE /D \"T\" /f", kEntry + "/V 1 /D " + GetParam().data + " /f"})
    reader.readLine(line);
  ASSERT_EQ(document.rowCount(), 1u);
  EXPECT_EQ(document.row(0), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BatchReaderCommands,
    ::testing::Values(
        WrittenCommand{"trailing_backslash", R"(SET "PP=")", R"("xcopy C:\Data\\")", {"T", "xcopy", R"(C:\Data\ )"}},
        WrittenCommand{
            "two_trailing_backslashes", R"(SET "PP=")", R"("robocopy C:\a\\\\")", {"T", "robocopy", R"(C:\a\\ )"}},
        WrittenCommand{"backslash_before_a_quote",
                       R"(SET "PP=")",
                       R"(^"a.exe /d \^"C:\x\\\^"^")",
                       {"T", "a.exe", R"(/d \"C:\x\\" )"}},
        WrittenCommand{"two_backslashes_before_a_quote",
                       R"(SET "PP=")",
                       R"(^"a.exe /p \\\\\^"x^")",
                       {"T", "a.exe", R"(/p \\\"x )"}},
        WrittenCommand{
            "path_at_the_end", R"(SET "PP=C:\Apps\")", R"("xcopy.exe /Y %PP%\")", {"T", "xcopy.exe", "/Y %PP% "}},
        WrittenCommand{"path_ending_in_two_backslashes_at_the_end",
                       R"(SET "PP=C:\Apps\\")",
                       R"("xcopy.exe /Y %PP%\\")",
                       {"T", "xcopy.exe", "/Y %PP% "}},
        WrittenCommand{"path_and_a_backslash_at_the_end",
                       R"(SET "PP=C:\Apps\")",
                       R"("xcopy.exe /Y %PP%\\\")",
                       {"T", "xcopy.exe", R"(/Y %PP%\ )"}},
        WrittenCommand{"path_before_a_quote",
                       R"(SET "PP=C:\Apps\")",
                       R"(^"msiexec /i \^"%PP%\\^" /qn^")",
                       {"T", "msiexec", R"(/i \"%PP%\" /qn )"}},
        WrittenCommand{"path_alone", R"(SET "PP=C:\Apps\")", R"("%PP%\")", {"T", "%PP%", ""}},
        WrittenCommand{"path_in_lower_case", R"(SET "PP=C:\Apps\")", R"("x.exe %pp%\")", {"T", "x.exe", "%pp% "}},
        WrittenCommand{
            "path_with_carets", R"(SET "PP=C:\R^&D\")", R"(^"xcopy.exe /Y %PP%\^")", {"T", "xcopy.exe", "/Y %PP% "}},
        WrittenCommand{"copy_of_a_value_known_when_the_file_runs",
                       R"(SET "VT_RUN1=%~dp0")",
                       R"("x.exe %VT_RUN1%a")",
                       {"T", "x.exe", "%~dp0a "}},
        WrittenCommand{"copy_set_in_lower_case",
                       R"(set "vt_run1=%~dp0")",
                       R"("x.exe %VT_RUN1%a")",
                       {"T", "x.exe", "%~dp0a "}},
        WrittenCommand{"path_from_the_old_line", R"(SET PP=C:\Apps\)", R"("x.exe %PP%\")", {"T", "x.exe", "%PP% "}},
        WrittenCommand{"doubled_percent_sign_is_no_path",
                       R"(SET "PP=C:\Apps\")",
                       R"("echo 100%%PP%\\")",
                       {"T", "echo", R"(100%%PP%\ )"}},
        WrittenCommand{"plain_command", R"(SET "PP=C:\Apps\")", R"("%PP%setup.exe /S")", {"T", "%PP%setup.exe", "/S "}},
        WrittenCommand{"backslashes_inside_stay",
                       R"(SET "PP=C:\Apps\")",
                       R"("a.exe C:\a\\b \\x %PP%\b")",
                       {"T", "a.exe", R"(C:\a\\b \\x %PP%\b )"}},
        WrittenCommand{
            "bare_quotes_stay_bare", R"(SET "PP=C:\Apps\")", R"("a.exe "b" %PP%"")", {"T", "a.exe", R"("b" %PP%" )"}},
        // Written by hand: reg would take the last backslash of an odd run
        // with the closing quote; it is read as the backslash meant.
        WrittenCommand{
            "hand_written_trailing_backslash", R"(SET "PP=")", R"("xcopy C:\Data\")", {"T", "xcopy", R"(C:\Data\ )"}},
        WrittenCommand{"hand_written_odd_run", R"(SET "PP=")", R"("x C:\a\\\")", {"T", "x", R"(C:\a\\ )"}},
        // reg would keep half the run and take the quote as a delimiter; the
        // quote is kept as one.
        WrittenCommand{
            "hand_written_even_run_before_a_quote", R"(SET "PP=")", R"("x \\\\"y")", {"T", "x", R"(\\\"y )"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts from a filled header to show what each line replaces: the later title wins, an empty SET
// PP= clears "P0", and the third field and the ticked flag survive.
TEST(BatchReader, HeaderLinesOverwriteAndNeverUntick) {
  Document document;
  document.setHeader({"T0", "P0", "7", true});
  BatchReader reader(document);
  reader.readLine("REG ADD %KEY% /V TITLE /D \"First\" /f");
  reader.readLine("REG ADD %KEY% /V TITLE /D \"Second\" /f");
  reader.readLine("SET PP=");
  reader.readLine("cmdow @ /HID ");
  EXPECT_EQ(document.header(), (DocumentHeader{"Second", "", "7", true}));
}

// Copies the rows out as plain CommandRow values, so a test can compare the whole list at once,
// its length included.
std::vector<CommandRow> rowsOf(const Document& d) {
  std::vector<CommandRow> rows;
  for (std::size_t i = 0; i < d.rowCount(); ++i) rows.push_back(d.row(i).toRow());
  return rows;
}

// The same command line is read in two files by one reader. In the first, PP ends in a backslash,
// so the one written after %PP% is its doubling and is dropped. The second sets no PP, so the
// backslash is kept as part of the command. If the path outlived finishFile, both rows would read
// alike.
TEST(BatchReader, OnlyTheProgramPathOfTheFileBeingReadCounts) {
  Document document;
  BatchReader reader(document);
  const std::string command = kEntry + R"(/V 1 /D "x.exe %PP%\" /f)";
  reader.feed("SET \"PP=C:\\Apps\\\"\r\n" + kEntry + "/VE /D \"A\" /f\r\n" + command + "\r\n");
  reader.finishFile();
  reader.feed(kEntry + "/VE /D \"B\" /f\r\n" + command + "\r\n");
  reader.finishFile();
  EXPECT_EQ(rowsOf(document), (std::vector<CommandRow>{{"A", "x.exe", "%PP% "}, {"B", "x.exe", R"(%PP%\ )"}}));
}

TEST(BatchReader, EveryLineEndAndAnyChunkingReadTheSame) {
  // The empty line in the middle puts two line ends side by side, which must neither add a row nor
  // disturb the one before.
  const std::string lines[] = {"REG ADD %KEY%\\005 /VE /D \"A\" /f", "REG ADD %KEY%\\005 /V 1 /D \"a.exe /s\" /f", "",
                               "REG ADD %KEY%\\010 /VE /D \"B\" /f", "REG ADD %KEY%\\010 /V 1 /D \"b.exe\" /f"};
  const std::vector<CommandRow> expected = {{"A", "a.exe", "/s "}, {"B", "b.exe", ""}};
  for (const std::string end : {"\r\n", "\n", "\r"}) {
    std::string text;
    for (const auto& line : lines) text += line + end;
    // The second variant lacks the final line end, so the reader can know that the last line is
    // complete only when finishFile is called. Were that line lost, row B would have no command.
    for (const std::string& variant : {text, text.substr(0, text.size() - end.size())}) {
      // Chunks of one byte split every "\r\n" between two calls, which must still count as one
      // line end. The last size feeds the whole text at once.
      for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, variant.size()}) {
        Document document;
        BatchReader reader(document);
        for (std::size_t at = 0; at < variant.size(); at += chunk)
          reader.feed(std::string_view(variant).substr(at, chunk));
        reader.finishFile();
        EXPECT_EQ(rowsOf(document), expected) << "chunk " << chunk << " end " << end.size();
      }
    }
  }
}

// The ending is compared without regard to case and must include the dot: ".cmd" alone is enough,
// "cmd" is not. The empty argument and "a.cm" cover text too short to hold a longer name with that
// ending.
TEST(BatchReader, ArgumentsEndingInCmdAreRead) {
  const struct {
    const char* argument;
    bool read;
  } cases[] = {{"a.cmd", true}, {"LIST.CMD", true}, {"x.Cmd", true}, {".cmd", true},  {"list.txt", false},
               {"cmd", false},  {"a.cmdx", false},  {"", false},     {"a.cm", false}, {"dir/a.cmd", true}};
  for (const auto& c : cases) EXPECT_EQ(isBatchFileArgument(c.argument), c.read) << c.argument;
}

TEST(BatchReader, FilesAreReadInArgumentOrderAndAnUnreadableOneStopsTheRest) {
  TempDir dir;
  writeFile(dir / "a.cmd", "REG ADD %KEY% /V TITLE /D \"From A\" /f\r\nREG ADD %KEY%\\005 /VE /D \"A\" /f\r\n");
  // Adds no row of its own: its value 1 fills the row that a.cmd left without a command, which
  // works only if rows carry over between files and the files are read in the order given.
  writeFile(dir / "b.CMD", "REG ADD %KEY%\\005 /V 1 /D \"b.exe\" /f\nREG ADD %KEY% /V TITLE /D \"From B\" /f\n");
  // Would add a row "C" if it were read. Its name does not end in .cmd, so it is passed over
  // without an error.
  writeFile(dir / "c.txt", "REG ADD %KEY%\\005 /VE /D \"C\" /f\r\n");
  Document document;
  document.setUnsavedChanges(true);
  EXPECT_EQ(
      readBatchFileArguments(document, {(dir / "a.cmd").string(), (dir / "c.txt").string(), (dir / "b.CMD").string()}),
      std::nullopt);
  EXPECT_EQ(rowsOf(document), (std::vector<CommandRow>{{"A", "b.exe", ""}}));
  EXPECT_EQ(document.header().title, "From B");
  EXPECT_FALSE(document.unsavedChanges());

  // Reading stops at the missing file but keeps what came before it. Had b.CMD still been read,
  // the row would hold "b.exe" and the title would be "From B".
  Document partial;
  const auto error = readBatchFileArguments(
      partial, {(dir / "a.cmd").string(), (dir / "missing.cmd").string(), (dir / "b.CMD").string()});
  // Must be an ASSERT, because the next lines dereference the optional.
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("No such file or directory"), std::string::npos) << *error;
  EXPECT_NE(error->find("missing.cmd"), std::string::npos) << *error;
  EXPECT_EQ(rowsOf(partial), (std::vector<CommandRow>{{"A", "", ""}}));
  EXPECT_EQ(partial.header().title, "From A");

  // A directory can pass the name check. On Linux it can even be opened for reading and fails only
  // at the first read, so a check on opening alone would take it for an empty file.
  std::filesystem::create_directory(dir / "folder.cmd");
  Document folder;
  EXPECT_TRUE(readBatchFileArguments(folder, {(dir / "folder.cmd").string()}).has_value());
}

}  // namespace
}  // namespace vantrell
