#include "formats/cmd/cmd_format.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "core/base/batch_program_path.h"
#include "core/base/text_codec.h"
#include "core/document/batch_reader.h"
#include "core/plugins/plugin_host.h"
#include "tests/common/printers.h"
#include "tests/common/program_folder.h"
#include "tests/formats/cmd/backslash_documents.h"

namespace vantrell::sdk {
// GoogleTest looks for a printer in the namespace of the type, so this one would not be found from
// the unnamed namespace below.
inline void PrintTo(const Row& r, std::ostream* os) {
  *os << "{\"" << r.description << "\", \"" << r.programFile << "\", \"" << r.parameters << "\"}";
}
}  // namespace vantrell::sdk

namespace vantrell {
namespace {

using sdk::Document;
using sdk::Row;

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// The text with no reference to an argument of the batch file (%1, %*),
// which the writer refuses in commands: each such percent sign doubled.
std::string withoutArguments(std::string text) {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < text.size() && !changed;) {
      std::size_t backslashes = 0;
      const std::size_t token = percentToken(std::string_view(text).substr(i), 0, backslashes);
      if (token == 2 && (text[i + 1] == '*' || (text[i + 1] >= '0' && text[i + 1] <= '9'))) {
        text.insert(i, "%");
        changed = true;
      }
      i += token ? token : 1;
    }
  }
  return text;
}

// Texts made of the characters that trouble batch files: blanks, quotes,
// percent signs, backslashes, carets, ampersands and bytes above ASCII.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(unsigned seed) : random_(seed) {}

  // maxLength counts pieces, not bytes. Some pieces are themselves short sequences, such as a
  // quote with a backslash before it, and pieces drawn side by side form new ones. The lone byte
  // \xE9 is not valid UTF-8, which makes the writer convert the text.
  std::string text(std::size_t maxLength) {
    static const std::string kPieces[] = {"a",    "Z",    "9",        " ",  "  ", "\"", "\\", "\\\"", "%",
                                          "%PP%", "^",    "&",        "|",  "<",  ">",  "(",  ")",    "!",
                                          "'",    "\xE9", "\xC3\xA9", "/S", "*",  "=",  ";",  "\t",   "(x86)"};
    std::string out;
    const std::size_t pieces = pick(maxLength + 1);
    for (std::size_t i = 0; i < pieces; ++i) out += kPieces[pick(std::size(kPieces))];
    return out;
  }

  Document document(std::size_t maxRows) {
    Document d;
    d.title = text(6);
    std::string folder = text(2);
    std::erase(folder, '"');  // no folder name holds one
    static const std::string kPathStarts[] = {"%cdrom%\\", "%SystemDrive%\\Apps\\", "%~dp0", "%USERPROFILE%\\"};
    d.programPath = pick(3) == 0 ? "" : kPathStarts[pick(std::size(kPathStarts))] + folder;
    d.cmdow = pick(2) == 1;
    d.increment = 1 + static_cast<int>(pick(15));
    const std::size_t rows = pick(maxRows + 1);
    std::size_t valuesInEntry = 0;
    for (std::size_t i = 0; i < rows; ++i) {
      const bool continuation = pick(3) == 0 && valuesInEntry < cmdformat::kValueNames.size();
      const std::size_t entries = static_cast<std::size_t>(
          std::count_if(d.rows.begin(), d.rows.end(), [](const Row& r) { return r.description != "*"; }));
      if (!continuation && (entries + 1) * static_cast<std::size_t>(d.increment) > 999) break;
      std::string description = continuation ? "*" : text(4);
      if (description == "*" && !continuation) description = "x";
      valuesInEntry = continuation ? valuesInEntry + 1 : 1;
      d.rows.push_back(Row{description, withoutArguments(text(3)), withoutArguments(text(5))});
    }
    return d;
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  std::mt19937 random_;
};

// The document as the file holds it: texts in the Windows code page are
// written in UTF-8.
Document inUtf8(Document d) {
  d.title = toUtf8(d.title);
  d.programPath = toUtf8(d.programPath);
  // Each text is converted on its own and in place. The document was passed by value, so the
  // caller keeps the unconverted one for the writer.
  for (Row& row : d.rows)
    for (std::string* text : {&row.description, &row.programFile, &row.parameters}) *text = toUtf8(*text);
  return d;
}

TEST(CmdFormat, EveryWrittenDocumentReadsBackTheSame) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    DocumentGenerator generate(seed);
    // Every fiftieth seed allows up to 400 rows, so that long lists are met too; the other seeds
    // stay small and quick.
    const Document generated = generate.document(seed % 50 == 0 ? 400 : 12);
    const Document written = inUtf8(generated);
    // The writer gets the unconverted document while the comparison uses the converted one, so the
    // change to UTF-8 inside write is tested as well.
    const Document read = cmdformat::read(cmdformat::write(generated));
    ASSERT_EQ(read.rows, written.rows) << "seed " << seed << "\n" << cmdformat::write(written);
    ASSERT_EQ(read.title, written.title) << "seed " << seed;
    ASSERT_EQ(read.programPath, written.programPath) << "seed " << seed;
    ASSERT_EQ(read.cmdow, written.cmdow) << "seed " << seed;
    ASSERT_EQ(read.increment, written.increment) << "seed " << seed;
  }
}

// The lines the writer writes are read by a shortcut; the same lines in
// other letter case take the full parser, and must read the same. So must
// the copies of values known only when the file runs, edited by hand with a
// blank after their closing quote.
TEST(CmdFormat, WrittenLinesReadTheSameInAnyLetterCase) {
  int copyLines = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    DocumentGenerator generate(seed);
    const Document generated = generate.document(12);
    const Document written = inUtf8(generated);
    std::string text = cmdformat::write(generated);
    for (std::size_t at = text.find("REG ADD %KEY%\\"); at != std::string::npos; at = text.find("REG ADD %KEY%\\", at))
      text.replace(at, 13, "reg add %key%");
    for (auto at = text.find("SET \"VT_RUN"); at != std::string::npos; at = text.find("SET \"VT_RUN", at)) {
      text.replace(at, 11, "set \"vt_run");
      text.insert(text.find("\r\n", at), " ");
      ++copyLines;
    }
    const Document read = cmdformat::read(text);
    ASSERT_EQ(read.rows, written.rows) << "seed " << seed << "\n" << text;
    ASSERT_EQ(read.title, written.title) << "seed " << seed;
  }
  EXPECT_GT(copyLines, 0) << "no generated document made copies";
}

TEST(CmdFormat, LargestDocumentsTheFormatHolds) {
  Document d;
  d.increment = 1;
  // With an increment of 1 the last of 999 entries gets the number 999, the highest that fits. The
  // first entry also uses up all the value names; its own program takes the first of them, so the
  // added rows start at 1.
  for (int e = 0; e < 999; ++e) {
    d.rows.push_back(Row{"Entry " + std::to_string(e), "setup.exe", "/S"});
    if (e == 0)
      for (std::size_t v = 1; v < cmdformat::kValueNames.size(); ++v)
        d.rows.push_back(Row{"*", "x.exe", std::to_string(v)});
  }
  EXPECT_EQ(cmdformat::read(cmdformat::write(d)).rows, d.rows);
}

TEST(CmdFormat, WrittenFileHasTheExpectedLines) {
  const Document d{
      {{"Text Editor", "%PP%editor.exe", "/S"}, {"*", "REGEDIT", "/S %PP%ed.reg"}, {"Codecs", "c.msi", ""}},
      "%cdrom%\\Install\\",
      "Installing \"My\" 100% apps",
      true,
      5};
  EXPECT_EQ(cmdformat::write(d),
            "cmdow @ /HID\r\n"
            "@ECHO OFF\r\n"
            "SETLOCAL DISABLEDELAYEDEXPANSION\r\n"
            "SET KEY=HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\r\n"
            "SET INCREMENT=5\r\n"
            "IF NOT DEFINED cdrom FOR %%D IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) DO IF EXIST "
            "\"%%D:\\Install\\\" "
            "SET cdrom=%%D:\r\n"
            "SET \"PP=%cdrom%\\Install\\\"\r\n"
            // Quotes in a text: the whole data stays outside cmd's quotes, with carets.
            "REG ADD %KEY% /V TITLE /D ^\"Installing \\^\"My\\^\" 100%% apps^\" /f\r\n"
            "REG ADD %KEY%\\005 /VE /D \"Text Editor\" /f\r\n"
            "REG ADD %KEY%\\005 /V 1 /D \"%PP%editor.exe /S\" /f\r\n"
            "REG ADD %KEY%\\005 /V 2 /D \"REGEDIT /S %PP%ed.reg\" /f\r\n"
            "REG ADD %KEY%\\010 /VE /D \"Codecs\" /f\r\n"
            "REG ADD %KEY%\\010 /V 1 /D \"c.msi\" /f\r\n");
}

// Wherever it stands in a long text, one character cmd acts on puts the
// text's line outside cmd's quotes, with carets; a text without one keeps
// its plain quotes.
// Texts are looked at in pieces of up to sixteen bytes: every length around
// those pieces, with the character at every place.
constexpr std::size_t kTextLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40};

TEST(CmdFormat, ACharacterCmdActsOnAnywhereInALongTextGetsCarets) {
  for (const char special : std::string_view("^&|<>()!\""))
    for (const std::size_t length : kTextLengths)
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text[at] = special;
        const Document d{{Row{text, "setup.exe", text}}, "", "", false, 1};
        const std::string written = cmdformat::write(d);
        const std::string where =
            std::string(1, special) + " at " + std::to_string(at) + " of " + std::to_string(length);
        ASSERT_NE(written.find("\\001 /VE /D ^\""), std::string::npos) << where << "\n" << written;
        ASSERT_NE(written.find("\\001 /V 1 /D ^\""), std::string::npos) << where << "\n" << written;
        ASSERT_EQ(cmdformat::read(written).rows, d.rows) << where;
      }
  const std::string plain(40, 'a');
  const std::string written = cmdformat::write(Document{{Row{plain, "setup.exe", plain}}, "", "", false, 1});
  EXPECT_NE(written.find("\\001 /VE /D \"" + plain + "\" /f"), std::string::npos) << written;
}

TEST(CmdFormat, ALineBreakOrAByteBeyondAsciiIsFoundAnywhereInAText) {
  for (const std::size_t length : kTextLengths)
    for (std::size_t at = 0; at < length; ++at) {
      const std::string where = std::to_string(at) + " of " + std::to_string(length);
      for (const char lineBreak : {'\r', '\n', '\0', '\x1A'}) {
        std::string text(length, 'a');
        text[at] = lineBreak;
        ASSERT_THROW(cmdformat::write(Document{{Row{"e", "setup.exe", text}}, "", "", false, 1}), std::runtime_error)
            << static_cast<int>(lineBreak) << " at " << where;
      }
      std::string text(length, 'a');
      text[at] = '\xE9';
      ASSERT_NE(cmdformat::write(Document{{Row{"e", text, ""}}, "", "", false, 1}).find("CHCP 65001"),
                std::string::npos)
          << where;
    }
}

TEST(CmdFormat, DocumentsBeyondTheFormatAreRefused) {
  Document tooMany;
  tooMany.increment = 5;
  for (int i = 0; i < 200; ++i) tooMany.rows.push_back(Row{"e", "x", ""});
  Document tooManyValues;
  tooManyValues.increment = 1;
  tooManyValues.rows.push_back(Row{"e", "x", ""});
  for (int i = 0; i < 35; ++i) tooManyValues.rows.push_back(Row{"*", "x", ""});
  Document lineBreak{{{"two\nlines", "x", ""}}, "", "", false, 1};
  Document zeroIncrement{{}, "", "", false, 0};
  // The file keeps its registry key in %KEY%; a drive search setting it would
  // send every later line elsewhere.
  Document keyDrive{{{"e", "x", ""}}, "%key%\\tmp\\", "", false, 1};
  // The file sets these two itself, so a search for them would never run.
  Document incrementDrive{{{"e", "x", ""}}, "%Increment%\\tmp\\", "", false, 1};
  Document pathDrive{{{"e", "x", ""}}, "%pp%\\tmp\\", "", false, 1};
  // Whoever runs the file gives its arguments, usually in quotes, which no
  // line can take safely; the ~ forms come without them.
  Document argument{{{"e", "a.exe", "/D=%1"}}, "", "", false, 1};
  Document allArguments{{{"e", "a.exe", "%* &"}}, "", "", false, 1};
  Document argumentPath{{{"e", "%PP%a.exe", ""}}, "%0\\", "", false, 1};
  // The drive search's loop variable must be a letter that no percent sign
  // of the folder's name can take.
  Document everyLetter{
      {{"e", "x", ""}}, "%cdrom%\\ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 100%\\", "", false, 1};
  for (const Document* d : {&tooMany, &tooManyValues, &lineBreak, &zeroIncrement, &keyDrive, &incrementDrive,
                            &pathDrive, &argument, &allArguments, &argumentPath, &everyLetter})
    EXPECT_THROW(cmdformat::write(*d), std::runtime_error);
  tooMany.rows.resize(199);
  EXPECT_NO_THROW(cmdformat::write(tooMany));
  // Wherever the reference stands in a text of any length.
  for (const std::size_t before : {0, 7, 14, 15, 16, 30, 31, 47})
    for (const std::size_t after : {0, 1, 17})
      EXPECT_THROW(cmdformat::write(Document{{{"e", "a.exe", std::string(before, 'a') + "%1" + std::string(after, 'b')}},
                                             "", "", false, 1}),
                   std::runtime_error)
          << before << " " << after;
  const Document withoutQuotes{{{"e", "a.exe", "/D=%~1 %~dp0 %~$PATH:1 %%1"}}, "", "", false, 1};
  EXPECT_EQ(cmdformat::read(cmdformat::write(withoutQuotes)), withoutQuotes);

  // A smaller increment is advice only where there is one.
  for (const int increment : {1, 2}) {
    Document d;
    d.increment = increment;
    for (int i = 0; i < 1000; ++i) d.rows.push_back(Row{"e", "x", ""});
    try {
      cmdformat::write(d);
      ADD_FAILURE() << "1,000 entries were written";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).find("smaller increment") != std::string::npos, increment > 1) << e.what();
    }
  }
}

// Cases the generated documents rarely meet: a backslash right before a
// variable, and texts in the Windows code page, which the file holds in the
// UTF-8 it tells cmd to read.
TEST(CmdFormat, BackslashesBeforeVariablesAndWindows1252TextsReadBack) {
  // The last letter of the title is written \x65 because a plain "e" after \xDF would be read as
  // one more hex digit of the escape.
  const Document d{{{"Copy", "xcopy", "/Y /I \\%PP%"},
                    {"*", "a.exe", "\\%pp%\\\\"},
                    {"*", "b.exe", "\"\\%%PP%"},
                    {"Caf\xE9 Editor", "caf\xE9.exe", "/S"}},
                   "Apps\\",
                   "Gr\xFC\xDF\x65",
                   false,
                   1};
  const std::string written = cmdformat::write(d);
  EXPECT_TRUE(isValidUtf8(written)) << written;
  Document expected = d;
  // Each Windows byte becomes two bytes of UTF-8: 0xFC turns into C3 BC and 0xDF into C3 9F. The
  // first three rows are plain ASCII and are expected back unchanged, down to the lower-case %pp%.
  expected.title = "Gr\xC3\xBC\xC3\x9F\x65";
  expected.rows[3] = Row{"Caf\xC3\xA9 Editor", "caf\xC3\xA9.exe", "/S"};
  const Document read = cmdformat::read(written);
  EXPECT_EQ(read.rows, expected.rows);
  EXPECT_EQ(read.title, expected.title);
}

// A remark naming the bare quotes is looked up once per quote; a command
// with very many must still open at once.
TEST(CmdFormat, ACommandWithManyBareQuotesOpensAtOnce) {
  constexpr std::size_t kQuotes = 200'000;
  std::string text = "REG ADD %KEY%\\001 /VE /D \"e\" /f\r\nREM Plain quotes";
  for (std::size_t n = 1; n <= kQuotes; ++n) text += " " + std::to_string(n);
  text += "\r\nREG ADD %KEY%\\001 /V 1 /D ^\"x ";
  for (std::size_t n = 0; n < kQuotes; ++n) text += "\\^\"";
  text += "^\" /f\r\n";
  EXPECT_EQ(cmdformat::read(text).rows, (std::vector<Row>{{"e", "x", std::string(kQuotes, '"')}}));
}

// cmd reads at most 8,191 characters of a line once %KEY% (56 characters)
// and %PP% have expanded; a longer line is refused, naming its text. A
// command line is 37 characters and the parameters: "REG ADD %KEY%\001
// /V 1 /D "x.exe " ... "" /f".
TEST(CmdFormat, ALineCmdCouldNotReadWholeIsRefused) {
  const struct {
    const char* name;
    Document document;
    const char* refused;  // the start of the error, or nullptr
  } cases[] = {
      {"longest command", {{{"a", "x.exe", std::string(8103, 'p')}}, "", "", false, 1}, nullptr},
      {"one character more", {{{"a", "x.exe", std::string(8104, 'p')}}, "", "", false, 1}, "Command 1 "},
      {"a later command",
       {{{"a", "x.exe", ""}, {"*", "x.exe", std::string(9000, 'p')}}, "", "", false, 1},
       "Command 2 "},
      {"the path expands", {{{"a", "x.exe", repeated("%PP%", 1100)}}, "C:\\Apps\\", "", false, 1}, "Command 1 "},
      {"with carets", {{{"a", "x.exe", std::string(4100, '&')}}, "", "", false, 1}, "Command 1 "},
      {"a long title", {{}, "", std::string(8200, 't'), false, 1}, "The title "},
      {"a long description",
       {{{std::string(8200, 'd'), "x.exe", ""}}, "", "", false, 1},
       "The description of command 1 "},
      {"many bare quotes", {{{"a", "x.exe", std::string(2000, '"')}}, "", "", false, 1}, "Command 1 "},
      // cmd reads at most 8,191 characters of the line as written, also
      // where what it expands to is shorter.
      {"a path shorter than its name", {{{"a", "x.exe", repeated("%PP%", 2039)}}, "", "", false, 1}, "Command 1 "},
      {"as written, just within", {{{"a", "x.exe", repeated("%PP%", 2025)}}, "", "", false, 1}, nullptr},
      {"a long program path", {{{"a", "%PP%x.exe", ""}}, "C:\\" + std::string(8190, 'p'), "", false, 1},
       "The program path "},
      {"a long drive search", {{{"a", "%PP%x.exe", ""}}, "%cdrom%\\" + std::string(8150, 'p'), "", false, 1},
       "The program path "},
      {"a long variable copied", {{{"a", "x.exe", "%" + std::string(8180, 'v') + "% &"}}, "", "", false, 1},
       "Command 1 "},
  };
  for (const auto& c : cases) {
    try {
      const std::string written = cmdformat::write(c.document);
      EXPECT_EQ(c.refused, nullptr) << c.name << ": written";
      EXPECT_EQ(cmdformat::read(written).rows, c.document.rows) << c.name;
    } catch (const std::runtime_error& e) {
      ASSERT_NE(c.refused, nullptr) << c.name << ": " << e.what();
      EXPECT_TRUE(std::string_view(e.what()).starts_with(c.refused)) << c.name << ": " << e.what();
    }
  }
}

TEST(CmdFormat, HandWrittenVariantsAreRead) {
  // Entry numbers such as 5, 010 or 0001 do not come back in the rows. The quoted program path
  // stays one token in spite of its blank and keeps the backslashes before its quotes. In the
  // noise case a /VE line without /D gives no row, and neither does a command for another key.
  const struct {
    const char* name;
    std::string text;
    std::vector<Row> rows;
    std::string title;
  } cases[] = {
      {"lower case",
       "reg add %key%\\5 /ve /d \"A\" /F\nreg add %KEY%\\5 /v 1 /d \"a.exe /s\" /f\n",
       {{"A", "a.exe", "/s"}},
       ""},
      {"switches in another order",
       "REG ADD %KEY%\\010 /f /D \"B\" /VE\r\nREG ADD %KEY%\\010 /D \"b.exe\" /V 1 /f\r\n",
       {{"B", "b.exe", ""}},
       ""},
      {"full key and tabs",
       "\tREG ADD\t\"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\"  /V  TITLE /D \"T\" "
       "/f\n"
       "REG ADD HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0001 /VE /D \"C\" /f\n"
       "REG ADD HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\\0001 /V 1 /T REG_SZ /D \"c.exe\" /f\n",
       {{"C", "c.exe", ""}},
       "T"},
      {"quoted program path with blanks",
       "REG ADD %KEY%\\005 /VE /D \"D\" /f\r\nREG ADD %KEY%\\005 /V 1 /D \"\\\"C:\\Program Files\\d.exe\\\" /q\" "
       "/f\r\n",
       {{"D", "\\\"C:\\Program Files\\d.exe\\\"", "/q"}},
       ""},
      {"value before any description", "REG ADD %KEY%\\005 /V 1 /D \"e.exe\" /f\n", {{"*", "e.exe", ""}}, ""},
      {"second values become rows",
       "REG ADD %KEY%\\005 /VE /D \"F\" /f\nREG ADD %KEY%\\005 /V 1 /D \"f1\" /f\nREG ADD %KEY%\\005 /V 2 /D \"f2\" "
       "/f\n",
       {{"F", "f1", ""}, {"*", "f2", ""}},
       ""},
      {"noise is skipped",
       "ECHO hi\r\nREG ADD HKCU\\Other /V x /D \"y\" /f\r\nREG ADD %KEY%\\005 /VE\r\n:label\r\n",
       {},
       ""},
  };
  for (const auto& c : cases) {
    const Document d = cmdformat::read(c.text);
    EXPECT_EQ(d.rows, c.rows) << c.name;
    EXPECT_EQ(d.title, c.title) << c.name;
  }
  // cmd takes a value up to its last quote, whatever blanks follow.
  EXPECT_EQ(cmdformat::read("SET \"PP=C:\\Apps\\\" \t\r\n").programPath, "C:\\Apps\\");
}

// A variable's name in the Program Path gets no carets: %ProgramFiles^(x86^)%
// would be no variable, and the path would lose its start.
TEST(CmdFormat, VariablesInTheProgramPathKeepTheirNames) {
  Document d{{Row{"A", "%PP%a.exe", ""}}, "%ProgramFiles(x86)%\\R&D (old)\\", "T", false, 1};
  const std::string written = cmdformat::write(d);
  // The parentheses between the percent signs stay as they are, while "(old)" outside them becomes
  // "^(old^)". Reading takes the carets away again, as the next check shows.
  EXPECT_NE(written.find("SET \"PP=%ProgramFiles(x86)%\\R^&D ^(old^)\\\"\r\n"), std::string::npos) << written;
  EXPECT_EQ(cmdformat::read(written).programPath, d.programPath);
}

// A path whose value comes only when the file runs (the batch file's own
// folder, a user's folder) may then hold characters cmd acts on: the file
// gives them their carets at that moment. Drives and system folders need none.
TEST(CmdFormat, AProgramPathKnownOnlyWhenTheFileRunsGetsItsCaretsThen) {
  // A percent sign that starts no reference is text, which cmd keeps only doubled.
  const struct {
    std::string programPath;
    bool caretsWhenRun;
    std::string stored;
  } cases[] = {
      {"%~dp0", true, "%~dp0"},
      {"%~dp0R&D ^ (x86)\\", true, "%~dp0R&D ^ (x86)\\"},
      {"%~dp0\\", true, "%~dp0\\"},
      {"%~dp050%\\", true, "%~dp050%%\\"},
      {"%USERPROFILE%\\Setup\\", true, "%USERPROFILE%\\Setup\\"},
      {"%cdrom%\\%ARCH%\\", true, "%cdrom%\\%ARCH%\\"},
      {"C:\\100%\\", false, "C:\\100%%\\"},
      {"C:\\a%%b\\", false, "C:\\a%%%%b\\"},
      {"%cdrom%\\Install\\", false, "%cdrom%\\Install\\"},
      {"%SystemDrive%\\Apps\\", false, "%SystemDrive%\\Apps\\"},
      {"%ProgramFiles(x86)%\\R&D\\", false, "%ProgramFiles(x86)%\\R^&D\\"},
      {"C:\\Apps & Tools\\", false, "C:\\Apps ^& Tools\\"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const Document d{{Row{"A", "%PP%a.exe", "/S"}, Row{"*", "xcopy", "/Y %PP%"}}, c.programPath, "", false, 1};
    const std::string written = cmdformat::write(d);
    const bool escapes = written.find("IF DEFINED PP SET \"PP=%PP:^=^^%\"\r\n") != std::string::npos;
    EXPECT_EQ(escapes, c.caretsWhenRun) << written;
    EXPECT_NE(written.find("SET \"PP=" + c.stored + "\"\r\n"), std::string::npos) << written;
    const Document read = cmdformat::read(written);
    EXPECT_EQ(read.programPath, c.programPath) << written;
    EXPECT_EQ(read.rows, d.rows) << written;
  }
}

// The drive search leaves a variable the computer has alone, and a later
// variable in the path is looked for by its value.
TEST(CmdFormat, TheDriveSearchKeepsVariablesTheComputerHas) {
  const Document d{{Row{"A", "%PP%a.exe", ""}}, "%cdrom%\\%ARCH%\\50%\\", "", false, 1};
  EXPECT_NE(
      cmdformat::write(d).find("IF NOT DEFINED cdrom FOR %%D IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) "
                               "DO IF EXIST \"%%D:\\%ARCH%\\50%%\\\" SET cdrom=%%D:\r\n"),
      std::string::npos)
      << cmdformat::write(d);
  // Windows' own variables are never searched for.
  for (const char* path : {"%LOCALAPPDATA%\\Setup\\", "%PUBLIC%\\Setup\\", "%ProgramW6432%\\Setup\\"})
    EXPECT_EQ(cmdformat::write(Document{{}, path, "", false, 1}).find("FOR %%D"), std::string::npos) << path;
}

// A line with carets refers to a copy of a value known only when the file
// runs, named so that no variable of the document is taken for it, and keeps
// the names of other variables whole.
TEST(CmdFormat, ValuesKnownOnlyWhenTheFileRunsAreCopiedUnderFreeNames) {
  const Document d{{{"A", "\\\"%~dp0a.exe\\\"", "/S"},
                    {"*", "b.exe", "%VT_RUN1% %vt_run3%"},
                    {"*", "c.exe", "%USERPROFILE%\\x \\\"q\\\""},
                    {"*", "d.exe", "%ProgramFiles(x86)%\\x \\\"q\\\""}},
                   "",
                   "",
                   false,
                   1};
  const std::string written = cmdformat::write(d);
  EXPECT_NE(written.find("SET \"VT_RUN2=%~dp0\"\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("SET \"VT_RUN4=%USERPROFILE%\"\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("SET \"VT_RUN1="), std::string::npos) << written;
  EXPECT_NE(written.find("^\"d.exe %ProgramFiles(x86)%\\x"), std::string::npos) << written;
  EXPECT_EQ(cmdformat::read(written), d) << written;
  vantrell::Document document;
  BatchReader reader(document);
  reader.feed(written);
  reader.finishFile();
  ASSERT_EQ(document.rowCount(), d.rows.size());
  EXPECT_EQ(document.row(0).programFile, d.rows[0].programFile);
  EXPECT_EQ(document.row(2).parameters, d.rows[2].parameters + " ");
}

TEST(CmdFormat, TheBuiltInReaderReadsWhatIsWritten) {
  for (const char* programPath :
       {"%CDROM%\\Install (x86) & more\\", "%~dp0", "%~dp0R&D ^ (x86)\\", "%~dp0\\", "C:\\100%\\", ""}) {
    const Document d{{{"Text Editor", "%PP%editor.exe", "/S /NORESTART"},
                      {"*", "REGEDIT", "/S %PP%codecs.reg"},
                      {"*", "tool.exe", ""},
                      {"Media", "codecs.msi", "/qn"},
                      {"R&D tools", "b.exe", "/S"},
                      {"Say \"hi\" to 100% (x86) ^ \\", "cmd", "/c echo a & b | c"},
                      {"*", "xcopy", "/Y %PP%"},
                      {"*", "\\\"%~dp0ab.exe\\\"", "/log=\\\"%TEMP%\\x.log\\\" %HOMEDRIVE%%PP%\\"},
                      {"*", "xcopy", "/Y %~dp0"},
                      {"*", "C:\\x\\%PP%\\\"q\\\"", "\\\"C:\\y\\%PP%\\\" C:\\z\\%PP%"},
                      {"*", "c.exe", ""}},
                     programPath,
                     "Installing 100% & more",
                     true,
                     5};
    vantrell::Document document;
    BatchReader reader(document);
    reader.feed(cmdformat::write(d));
    reader.finishFile();
    EXPECT_EQ(document.header().title, d.title);
    EXPECT_EQ(document.header().programPath, d.programPath);
    EXPECT_TRUE(document.header().cmdow);
    ASSERT_EQ(document.rowCount(), d.rows.size());
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
      // The built-in reader ends non-empty parameters with one blank.
      const std::string parameters = d.rows[i].parameters.empty() ? "" : d.rows[i].parameters + " ";
      EXPECT_EQ(document.row(i), (CommandRow{d.rows[i].description, d.rows[i].programFile, parameters})) << programPath;
    }
    EXPECT_EQ(cmdformat::read(cmdformat::write(d)), d) << programPath;
  }
}

TEST(CmdPlugins, SaveAndOpenThroughTheShippedPlugins) {
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"ex_cmd.dll", "im_cmd.dll"});
  vantrell::Document document;
  // The header holds the increment as text, while the save call takes it as a number of its own.
  document.setHeader({"Office", "%SystemDrive%\\Apps\\", "10", false});
  document.append({"Word", "%PP%word.exe", "/quiet"});
  document.append({"*", "reg.exe", "import \"%PP%w.reg\""});
  const std::string file = (folder / "office.cmd").string();
  saveWithPlugin(folder / "ex_cmd.dll", file, document, 10);
  const vantrell::sdk::Document loaded = loadWithPlugin(folder / "im_cmd.dll", file);
  EXPECT_EQ(loaded.rows, (std::vector<vantrell::sdk::Row>{{"Word", "%PP%word.exe", "/quiet"},
                                                          {"*", "reg.exe", "import \"%PP%w.reg\""}}));
  EXPECT_EQ(loaded.title, "Office");
  EXPECT_EQ(loaded.programPath, "%SystemDrive%\\Apps\\");
  EXPECT_EQ(loaded.increment, 10);

  // A refused document leaves the file that was there untouched.
  const std::string before = test::readFile(file);
  // The increment of 0 makes the writer refuse. The old content can survive this only if the
  // target is not emptied before the document has been accepted.
  EXPECT_THROW(saveWithPlugin(folder / "ex_cmd.dll", file, document, 0), std::runtime_error);
  EXPECT_EQ(test::readFile(file), before);
  EXPECT_THROW(loadWithPlugin(folder / "im_cmd.dll", (folder / "missing.cmd").string()), std::runtime_error);

  // A read-only file is never replaced.
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  // The message is checked as well as the exception: it has to name the file and say that it is
  // read-only.
  try {
    saveWithPlugin(folder / "ex_cmd.dll", file, document, 10);
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file + " is read-only"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::readFile(file), before);
}

// After open and Save the registry must receive the command ex_cmd.dll wrote
// before, so the built-in reader gives back each command as the editor had it.
TEST(CmdPlugins, TheBuiltInReaderReadsBackTheCommandsTheShippedWriterWrote) {
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});
  const std::string file = (folder / "backslashes.cmd").string();
  for (const Document& written : test::backslashDocuments()) {
    vantrell::Document document;
    replaceWithLoaded(document, written);
    saveWithPlugin(folder / "ex_cmd.dll", file, document, written.increment);
    vantrell::Document read;
    BatchReader(read).readFile(file);
    EXPECT_EQ(read.header().programPath, written.programPath);
    ASSERT_EQ(read.rowCount(), written.rows.size()) << written.programPath;
    for (std::size_t i = 0; i < written.rows.size(); ++i) {
      const Row& row = written.rows[i];
      // The built-in reader ends non-empty parameters with one blank.
      const std::string parameters = row.parameters.empty() ? "" : row.parameters + " ";
      EXPECT_EQ(read.row(i).toRow(), (CommandRow{row.description, row.programFile, parameters}))
          << "path " << written.programPath << "\n"
          << test::readFile(file);
    }
  }
}

TEST(CmdPlugins, OpeningFilesThatAreNoInstallBatchFilesFails) {
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"im_cmd.dll"});
  // The first case has a well-formed REG ADD, but for another key, so the command alone does not
  // make a file one of this kind.
  const struct {
    const char* name;
    std::string content;
    const char* error;
  } cases[] = {
      {"other.cmd", "@ECHO OFF\r\nECHO Hello\r\nREG ADD HKCU\\Other /V x /D \"y\" /f\r\n",
       " holds no install commands of this kind"},
      {"empty.cmd", "", " holds no install commands of this kind"},
      {"folder.cmd", "", " is not a regular file"},
  };
  for (const auto& c : cases) {
    const auto file = folder / c.name;
    // This entry becomes a folder in spite of its file-like name, and its empty content goes
    // unused.
    if (std::string_view(c.name) == "folder.cmd")
      std::filesystem::create_directory(file);
    else
      test::writeFile(file, c.content);
    try {
      loadWithPlugin(folder / "im_cmd.dll", file.string());
      ADD_FAILURE() << c.name << " opened";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file.string() + c.error), std::string::npos) << e.what();
    }
  }
  // A FIFO would make the reader wait for a writer forever.
  const auto fifo = folder / "fifo.cmd";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(loadWithPlugin(folder / "im_cmd.dll", fifo.string()), std::runtime_error);
  // Reading /dev/zero would never come to an end, so it has to be refused for what it is, not for
  // what it holds.
  EXPECT_THROW(loadWithPlugin(folder / "im_cmd.dll", "/dev/zero"), std::runtime_error);
  // A saved empty list is still a file of this kind.
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});
  vantrell::Document empty;
  // Unlike the file of no bytes above, this one is accepted, and the increment of 5 comes back
  // although there are no rows.
  saveWithPlugin(folder / "ex_cmd.dll", (folder / "empty-list.cmd").string(), empty, 5);
  EXPECT_EQ(loadWithPlugin(folder / "im_cmd.dll", (folder / "empty-list.cmd").string()).increment, 5);
}

TEST(CmdPlugins, ARefusedCharacterIsNamed) {
  // The NUL case gives its length of 3, because a string made from the bare literal would end
  // after the "a".
  const struct {
    std::string text;
    const char* name;
  } cases[] = {{"a\rb", "a carriage return (CR)"},
               {"a\nb", "a line feed (LF)"},
               {std::string("a\0b", 3), "a NUL character"},
               {"a\x1A", "a Ctrl-Z character (0x1A)"}};
  for (const auto& c : cases) {
    for (int field = 0; field < 4; ++field) {
      Document d{{{"d", "p.exe", ""}}, "", "", false, 1};
      // The pointers lead into the document made just above and are set up anew with it for each
      // field. The rows are not added to afterwards, which would leave the last two pointing at
      // old memory.
      std::string* target[] = {&d.title, &d.programPath, &d.rows[0].description, &d.rows[0].parameters};
      *target[field] = c.text;
      try {
        cmdformat::write(d);
        ADD_FAILURE() << c.name << " in field " << field << " was written";
      } catch (const std::runtime_error& e) {
        // The name has to follow "holds " in the message, so the test fails if the writer refuses
        // the text but blames another character.
        EXPECT_NE(std::string(e.what()).find(std::string("holds ") + c.name), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace vantrell
