#include "formats/unattend/unattend_format.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>

#include "tests/common/temp_dir.h"
#include "tests/formats/awkward_documents.h"

namespace vantrell {
namespace {

using sdk::Document;
using sdk::Row;

// An ASCII text in UTF-16 (little-endian) with its byte-order mark.
std::string utf16(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += c, out += '\0';
  return out;
}

// The same in big-endian UTF-16 without a byte-order mark.
std::string utf16BigEndian(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += '\0', out += c;
  return out;
}

// An ASCII or Latin-1 text in UTF-32 with its byte-order mark.
std::string utf32(std::string_view text, bool bigEndian) {
  std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (char c : text) {
    const std::string unit{c, '\0', '\0', '\0'};
    out += bigEndian ? std::string(unit.rbegin(), unit.rend()) : unit;
  }
  return out;
}

// Joins the text to itself the given number of times; 0 gives an empty string.
std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

std::string dataFile(const char* name) { return test::readFile(std::filesystem::path(VANTRELL_FORMAT_DATA) / name); }

TEST(UnattendFormat, CommandsAndDescriptionsReadBack) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    test::AwkwardDocuments generate(seed);
    const Document written = generate.document(12, false);
    const Document read = unattendformat::read(unattendformat::write(written, ""));
    ASSERT_EQ(test::commandLines(read), test::commandLines(written, written.programPath)) << "seed " << seed;
    // Every command carries its entry's description, which a "*" row
    // repeats; a description equal to the one before reads back as "*".
    std::string entry, before;
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
      if (written.rows[i].description != "*") entry = written.rows[i].description;
      ASSERT_EQ(read.rows[i].description, !before.empty() && before == entry ? "*" : entry)
          << "seed " << seed << " row " << i;
      before = entry;
    }
  }
}

TEST(UnattendFormat, ANewFileIsAMinimalAnswerFile) {
  const Document d{
      {Row{"Tools & more", "\"C:\\Setup\\a b.exe\"", "/S \"x<y>\""}, Row{"*", "reg.exe", ""}}, "", "T", true, 1};
  const std::string xml = unattendformat::write(d, "");
  EXPECT_EQ(xml, R"(<?xml version="1.0" encoding="utf-8"?>
<unattend xmlns="urn:schemas-microsoft-com:unattend">
  <settings pass="oobeSystem">
    <component name="Microsoft-Windows-Shell-Setup" processorArchitecture="amd64" publicKeyToken="31bf3856ad364e35" language="neutral" versionScope="nonSxS" xmlns:wcm="http://schemas.microsoft.com/WMIConfig/2002/State">
      <FirstLogonCommands>
        <SynchronousCommand wcm:action="add">
          <Order>1</Order>
          <CommandLine>"C:\Setup\a b.exe" /S "x&lt;y&gt;"</CommandLine>
          <Description>Tools &amp; more</Description>
        </SynchronousCommand>
        <SynchronousCommand wcm:action="add">
          <Order>2</Order>
          <CommandLine>reg.exe</CommandLine>
          <Description>Tools &amp; more</Description>
        </SynchronousCommand>
      </FirstLogonCommands>
    </component>
  </settings>
</unattend>
)");
  EXPECT_EQ(unattendformat::read(xml).rows, d.rows);
  // What an editor or a shell leaves of a file made empty is written as new.
  using namespace std::string_view_literals;
  const std::string_view blanks[] = {"\n"sv, "\xEF\xBB\xBF"sv, "\xEF\xBB\xBF\r\n"sv, "\xFF\xFE"sv, "\xFF\xFE\r\0\n\0"sv,
                                     "\xFE\xFF\0 \0\n"sv};
  std::string xmlWithCrLf;
  for (const char c : xml) xmlWithCrLf += c == '\n' ? "\r\n" : std::string(1, c);
  for (std::size_t i = 0; i < std::size(blanks); ++i)
    EXPECT_EQ(unattendformat::write(d, blanks[i]), blanks[i].find('\r') == std::string_view::npos ? xml : xmlWithCrLf)
        << "blank " << i;
  // Anything else in UTF-16 is read as a file, and refused when no answer file.
  const std::string_view others[] = {"\xFF\xFE\r\0\n"sv, "\xFF\xFE\x20\x20"sv, "\xFE\xFFx\0"sv};
  for (std::size_t i = 0; i < std::size(others); ++i)
    EXPECT_THROW(unattendformat::write(d, others[i]), std::runtime_error) << "other " << i;
}

TEST(UnattendFormat, ProgramPathIsWrittenOutOrFoundByADriveSearch) {
  // A Program Path that starts with %SystemDrive% needs no search: %PP%a.exe becomes
  // %SystemDrive%\Apps\a.exe in the command, and no separate path is left to read back.
  const Document fixed{{Row{"A", "%PP%a.exe", "/S"}}, "%SystemDrive%\\Apps\\", "", false, 1};
  const Document fixedRead = unattendformat::read(unattendformat::write(fixed, ""));
  EXPECT_EQ(test::commandLines(fixedRead), std::vector<std::string>{"%SystemDrive%\\Apps\\a.exe /S"});
  EXPECT_EQ(fixedRead.programPath, "");

  const Document cdrom{{Row{"A", "%pp%a.exe", "/S"}}, "%cdrom%\\Apps\\", "", false, 1};
  const std::string xml = unattendformat::write(cdrom, "");
  EXPECT_NE(xml.find("<CommandLine>cmd /c FOR %D IN (C D E F G H I J K L M N O P Q R S T U V W X Y Z) DO IF EXIST "
                     "\"%D:\\Apps\\\" SETX cdrom %D: /M</CommandLine>"),
            std::string::npos)
      << xml;
  // The reader has to recognise the search command, turn it back into the Program Path and leave
  // it out of the rows; otherwise the single command expected below would be two.
  const Document read = unattendformat::read(xml);
  EXPECT_EQ(read.programPath, "%cdrom%\\Apps\\");
  EXPECT_EQ(test::commandLines(read), std::vector<std::string>{"%cdrom%\\Apps\\a.exe /S"});
}

// The batch files' rule: a variable Windows sets itself, or one whose name
// is no plain one, is a fixed path, never set to a drive machine-wide; a
// variable in the rest of the path is looked for as the search runs.
TEST(UnattendFormat, ADriveSearchFollowsTheBatchFilesRule) {
  const struct {
    const char* programPath;
    bool searched;
  } cases[] = {
      {"%ProgramFiles(x86)%\\Apps\\", false},
      {"%LOCALAPPDATA%\\Apps\\", false},
      {"%PUBLIC%\\Setup\\", false},
      {"%ProgramW6432%\\Apps\\", false},
      {"%a=b%\\Apps\\", false},
      {"%cdrom%\\Apps\\%PROCESSOR_ARCHITECTURE%\\", true},
      {"%usb_1%\\50% off\\", true},
      // cmd would put the drive in for a "%D" of the rest as well: the loop
      // takes another letter.
      {"%cdrom%\\100%Done\\", true},
      {"%cdrom%\\x%~dpD\\", true},
      {"%cdrom%\\Drivers\\%PROCESSOR_ARCHITECTURE%\\", true},
  };
  for (const auto& c : cases) {
    const Document d{{Row{"A", "%PP%a.exe", "/S"}}, c.programPath, "", false, 1};
    const std::string xml = unattendformat::write(d, "");
    EXPECT_EQ(xml.find("SETX") != std::string::npos, c.searched) << xml;
    const bool otherLetter = std::string_view(c.programPath).find("%D") != std::string_view::npos ||
                             std::string_view(c.programPath).find("%~") != std::string_view::npos;
    EXPECT_EQ(xml.find("FOR %D IN") == std::string::npos, otherLetter || !c.searched) << xml;
    const Document read = unattendformat::read(xml);
    EXPECT_EQ(read.programPath, c.searched ? c.programPath : "") << xml;
    EXPECT_EQ(test::commandLines(read), std::vector<std::string>{std::string(c.programPath) + "a.exe /S"}) << xml;
  }
}

TEST(UnattendFormat, ReadsAFileAsPeopleWriteThem) {
  const Document d = unattendformat::read(dataFile("autounattend-amd64-x86.xml"));
  const std::vector<Row> expected = {
      Row{"Drivers", "C:\\Setup\\drivers.cmd", "/quiet"},
      Row{"Office & tools", "msiexec", "/i \"C:\\Setup\\Office Tools.msi\" /qn TARGET=\"C:\\Tools\""},
      Row{"Mark done", "cmd", "/c echo done > C:\\Setup\\done.txt"},
  };
  EXPECT_EQ(d.rows, expected);
  const Document fragment = unattendformat::read(dataFile("first-logon-fragment.xml"));
  const std::vector<Row> fragmentRows = {Row{"First", "c:\\synccommands\\command1.exe", ""},
                                         Row{"Second", "c:\\synccommands\\command2.exe", ""}};
  EXPECT_EQ(fragment.rows, fragmentRows);

  // A text is all of its parts: CDATA sections and the text around comments.
  const Document mixed = unattendformat::read(R"(<FirstLogonCommands>
    <SynchronousCommand><Order>1</Order><CommandLine>cmd /c echo <![CDATA[<b> & ]]> done</CommandLine>
      <Description>Mi<!-- note -->xed</Description></SynchronousCommand>
    <SynchronousCommand><Order>2</Order><CommandLine>cmd /c echo one<!-- two -->three</CommandLine></SynchronousCommand>
    <SynchronousCommand><Order>3</Order><CommandLine><![CDATA[setup.exe]]> <![CDATA[/q "A&B"]]></CommandLine>
      <Description>Setup<!-- x64 --> <![CDATA[A&B]]></Description></SynchronousCommand>
  </FirstLogonCommands>)");
  const std::vector<Row> mixedRows = {Row{"Mixed", "cmd", "/c echo <b> &  done"}, Row{"", "cmd", "/c echo onethree"},
                                      Row{"Setup A&B", "setup.exe", "/q \"A&B\""}};
  EXPECT_EQ(mixed.rows, mixedRows);

  // A formatter's layout: texts on lines of their own, indented.
  const Document indented = unattendformat::read(R"(<FirstLogonCommands>
  <SynchronousCommand>
    <Order>1</Order>
    <CommandLine>
      cmd /c echo hi
    </CommandLine>
    <Description>
      Hello
    </Description>
  </SynchronousCommand>
</FirstLogonCommands>)");
  EXPECT_EQ(indented.rows, std::vector<Row>{(Row{"Hello", "cmd", "/c echo hi"})});
  EXPECT_NO_THROW(unattendformat::write(indented, ""));
}

// Names count without their namespace prefix, and only whole: of a field
// written twice in a command, the first holds.
TEST(UnattendFormat, FieldsCountByTheirNameWithoutPrefixAndOnce) {
  const Document d = unattendformat::read(R"(<u:FirstLogonCommands xmlns:u="urn:schemas-microsoft-com:unattend">
  <u:SynchronousCommand><u:Orderly>0</u:Orderly><u:Order>2</u:Order>
    <u:CommandLine>b.exe /q</u:CommandLine><u:Description>B</u:Description></u:SynchronousCommand>
  <SynchronousCommand><Order>1</Order><CommandLine>a.exe</CommandLine><CommandLine>x.exe<![CDATA[ /x]]></CommandLine>
    <Description>A</Description><u:Description>X</u:Description></SynchronousCommand>
  <u:SynchronousCommands><u:CommandLine>not.exe</u:CommandLine></u:SynchronousCommands>
  <SynchronousCommandX><CommandLine>not.exe</CommandLine></SynchronousCommandX>
</u:FirstLogonCommands>)");
  EXPECT_EQ(d.rows, (std::vector<Row>{Row{"A", "a.exe", ""}, Row{"B", "b.exe", "/q"}}));
}

// Orders as people type them: blanks, signs, leading zeros, numbers too long
// for the quick reading, and text that is no number (run last, in file order).
TEST(UnattendFormat, CommandsRunByTheNumberTheirOrderHolds) {
  const std::pair<const char*, const char*> commands[] = {
      {" 3 ", "a.exe"},
      {"+2", "b.exe"},
      {"x", "c.exe"},
      {"1", "d.exe"},
      {"0010", "e.exe"},
      {"", "f.exe"},
      {"\n4\n", "g.exe"},
      {"-1", "h.exe"},
      {"1234567890", "j.exe"},
      {"123456789", "i.exe"},
      {"99999999999999999999", "k.exe"},
      {"5x", "l.exe"},
  };
  std::string fragment = "<FirstLogonCommands>";
  for (const auto& [order, program] : commands)
    fragment += std::string("<SynchronousCommand><Order>") + order + "</Order><CommandLine>" + program +
                "</CommandLine></SynchronousCommand>";
  fragment += "</FirstLogonCommands>";
  Document expected;
  for (const char* program :
       {"h.exe", "d.exe", "b.exe", "a.exe", "g.exe", "e.exe", "i.exe", "j.exe", "c.exe", "f.exe", "k.exe", "l.exe"})
    expected.rows.push_back(Row{"", program, ""});
  EXPECT_EQ(unattendformat::read(fragment).rows, expected.rows);
}

TEST(UnattendFormat, ToleratesByteOrderMarksUtf16AndMissingLists) {
  const std::string fragment =
      "<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>a.exe</CommandLine>"
      "<Description>\xC3\xA9</Description></SynchronousCommand></FirstLogonCommands>";
  EXPECT_EQ(unattendformat::read("\xEF\xBB\xBF" + fragment).rows, (std::vector<Row>{Row{"\xC3\xA9", "a.exe", ""}}));
  EXPECT_EQ(unattendformat::read(utf16("<FirstLogonCommands><SynchronousCommand><CommandLine>b.exe</CommandLine>"
                                       "</SynchronousCommand></FirstLogonCommands>"))
                .rows,
            (std::vector<Row>{Row{"", "b.exe", ""}}));
  EXPECT_TRUE(unattendformat::read("<unattend xmlns=\"urn:schemas-microsoft-com:unattend\"/>").rows.empty());
  // UTF-16 without a byte-order mark, starting with a blank before its first "<".
  const std::string blankFirst =
      "\r\n <FirstLogonCommands><SynchronousCommand><CommandLine>c.exe</CommandLine>"
      "</SynchronousCommand></FirstLogonCommands>";
  for (const std::string& text : {utf16(blankFirst).substr(2), utf16BigEndian(blankFirst)}) {
    EXPECT_EQ(unattendformat::read(text).rows, (std::vector<Row>{Row{"", "c.exe", ""}}))
        << ::testing::PrintToString(text);
    const Document d{{Row{"New", "new.exe", ""}}, "", "", false, 1};
    EXPECT_EQ(unattendformat::read(unattendformat::write(d, text)).rows, d.rows);
  }
}

// Texts are looked at sixteen bytes at a time: a line break, an entity or a
// byte beyond ASCII counts wherever it stands, in a short text, in a whole
// group of sixteen bytes or among the last few.
TEST(UnattendFormat, EveryPlaceInATextIsLookedAt) {
  const auto withDescription = [](const std::string& description) {
    return "<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>a.exe</CommandLine><Description>" +
           description + "</Description></SynchronousCommand></FirstLogonCommands>";
  };
  const auto descriptionOf = [&](const std::string& description) {
    return unattendformat::read(withDescription(description)).rows.at(0).description;
  };
  for (const std::size_t length : {5, 15, 16, 17, 18, 19, 31, 32, 33, 34, 35, 48}) {
    // A text holding a line break loses the blanks at its ends.
    for (std::size_t at = 2; at + 3 <= length; ++at) {
      std::string laidOut(length, 'x');
      laidOut.front() = laidOut.back() = ' ';
      laidOut[at] = '\n';
      EXPECT_EQ(descriptionOf(laidOut), laidOut.substr(1, length - 2)) << length << " " << at;
    }
    for (std::size_t at = 0; at + 3 <= length; ++at) {
      std::string entity(length, 'x');
      entity.replace(at, 3, "&e;");
      EXPECT_THROW(descriptionOf(entity), std::runtime_error) << length << " " << at;
    }
    // A byte that is no UTF-8 is read as Windows-1252.
    for (std::size_t at = 0; at < length; ++at) {
      std::string latin(length, 'x');
      latin[at] = '\xE9';
      std::string expected = latin;
      expected.replace(at, 1, "\xC3\xA9");
      EXPECT_EQ(descriptionOf(latin), expected) << length << " " << at;
    }
  }
}

// A text that is no UTF-8 is read in the Windows code page where the file
// declares nothing, UTF-8 or that code page; a file declaring another
// encoding is written in that one, and is refused rather than read garbled.
TEST(UnattendFormat, TextsInAnotherDeclaredEncodingAreNotReadInTheWindowsCodePage) {
  const struct {
    const char* declaration;
    const char* description;
    const char* read;  // nullptr: refused
  } cases[] = {
      {"<?xml version=\"1.0\"?>", "J\xFCrgen \x80", "J\xC3\xBCrgen \xE2\x82\xAC"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "J\xFCrgen", "J\xC3\xBCrgen"},
      {"<!-- lab -->\n<?xml version=\"1.0\" encoding=\"Windows-1252\"?>", "\x80 5", "\xE2\x82\xAC 5"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "J\xFCrgen", "J\xC3\xBCrgen"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "\xA4 5", nullptr},
      {"<?xml version='1.0' encoding='ISO-8859-2'?>",
       "\xA3\xF3"
       "d\xBC",
       nullptr},
      {"<?xml version=\"1.0\" encoding=\"shift_jis\"?>", "\x93\xFA\x96\x7B", nullptr},
      // Texts in UTF-8 under another declaration are taken as they are.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA"},
  };
  test::TempDir folder;
  for (const auto& c : cases) {
    const std::string file =
        std::string(c.declaration) +
        "\n<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>a.exe</CommandLine>"
        "<Description>" +
        c.description + "</Description></SynchronousCommand></FirstLogonCommands>";
    test::writeFile(folder / "a.xml", file);
    for (const bool fromFile : {false, true}) {
      try {
        const Document read = fromFile ? sdk::toDocument(unattendformat::readFile((folder / "a.xml").string()))
                                       : unattendformat::read(file);
        ASSERT_EQ(read.rows.size(), 1u) << c.declaration;
        const std::string& description = read.rows[0].description;
        EXPECT_TRUE(c.read && description == c.read) << c.declaration << " read " << description;
      } catch (const std::runtime_error& error) {
        EXPECT_FALSE(c.read) << c.declaration << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find("encoding"), std::string::npos) << error.what();
      }
    }
  }
}

// The parser expands no entity but XML's own and leaves a reference to any
// other as it stands; a command holding one would run with it as its text.
TEST(UnattendFormat, EntitiesAreNeitherFetchedNorTakenForText) {
  for (const char* file : {
           R"(<?xml version="1.0"?>
<!DOCTYPE FirstLogonCommands [<!ENTITY secret SYSTEM "file:///etc/passwd">]>
<FirstLogonCommands><SynchronousCommand><CommandLine>a.exe &secret;</CommandLine></SynchronousCommand></FirstLogonCommands>)",
           R"(<!DOCTYPE FirstLogonCommands [<!ENTITY setup "C:\Setup">]>
<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>&setup;\a.exe /q</CommandLine></SynchronousCommand></FirstLogonCommands>)",
           R"(<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>b.exe /q</CommandLine>
<Description>B&nbsp;tools</Description></SynchronousCommand></FirstLogonCommands>)"}) {
    try {
      unattendformat::read(file);
      ADD_FAILURE() << file;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("entities"), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).find("root:"), std::string::npos) << error.what();
    }
  }
  // The same characters written with XML's own entities are the command's text.
  const Document d = unattendformat::read(
      "<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>a.exe &amp;nbsp; &amp; b</CommandLine>"
      "</SynchronousCommand></FirstLogonCommands>");
  EXPECT_EQ(test::commandLines(d), std::vector<std::string>{"a.exe &nbsp; & b"});
}

// The reader parses the text where it lies, overwriting line feeds that end
// names and attribute values; an error still points at the text as written.
TEST(UnattendFormat, AReadingErrorNamesTheLineAndColumnAsWritten) {
  const struct {
    const char* text;
    const char* position;
  } cases[] = {
      {"<unattend\n  a=\"x\ny\"\n>\r\n<settings\n>text &amp;\r\nmore</settings\n>\n  <x></y>", "(line 9, column 8)"},
      // The same with a CR alone for every line feed, as old editors end lines.
      {"<unattend\r  a=\"x\ry\"\r>\r\n<settings\r>text &amp;\r\nmore</settings\r>\r  <x></y>", "(line 9, column 8)"},
      {"<FirstLogonCommands\n><b\n/>\n<c\nx=1/></FirstLogonCommands>", "(line 5, column 3)"},
      {"<a>", "(line 1, column 3)"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9\xE9\xE9\xE9\xE9\xE9\n<b></c></a>",
       "(line 3, column 6)"},
  };
  for (const auto& c : cases) {
    // The same place in the text whatever its encoding; a byte-order mark
    // takes no column.
    const std::string utf16le = utf16(c.text);
    for (const std::string& text : {std::string(c.text), "\xEF\xBB\xBF" + std::string(c.text), utf16le,
                                    utf16le.substr(2), utf16BigEndian(c.text), utf32(c.text, false),
                                    utf32(c.text, true)}) {
      try {
        unattendformat::read(text);
        ADD_FAILURE() << c.text;
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.position), std::string::npos)
            << error.what() << " in " << ::testing::PrintToString(text);
      }
    }
  }
}

TEST(UnattendFormat, WritingIntoAnAnswerFileReplacesOnlyTheList) {
  const std::string original = dataFile("autounattend-amd64-x86.xml");
  const Document d{{Row{"New", "new.exe", "/q"}}, "", "", false, 1};
  const std::string written = unattendformat::write(d, original);
  EXPECT_EQ(unattendformat::read(written).rows, d.rows);
  // Checked here because the comparison below leaves the declaration out.
  EXPECT_TRUE(written.starts_with("<?xml")) << written;

  // Everything but the amd64 list is as it was: compare both files with that list emptied.
  const auto withoutChosenList = [](const std::string& text) {
    pugi::xml_document xml;
    // parse_default drops comments, so without parse_comments a comment lost by the writer would
    // go unnoticed.
    EXPECT_TRUE(xml.load_string(text.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_declaration));
    // Selects the list by architecture, so the commands of any other component stay in the
    // comparison. Without a match pugixml gives a null node, on which the calls below do nothing,
    // and the differing lists would then fail the comparison.
    pugi::xml_node list = xml.select_node("//component[@processorArchitecture='amd64']/FirstLogonCommands").node();
    while (list.first_child()) list.remove_child(list.first_child());
    // The writer may declare the wcm prefix on the list it fills, and that difference is allowed.
    list.remove_attribute("xmlns:wcm");
    std::ostringstream out;
    for (pugi::xml_node n : xml.children())
      if (n.type() != pugi::node_declaration) n.print(out, "", pugi::format_raw);
    return out.str();
  };
  EXPECT_EQ(withoutChosenList(written), withoutChosenList(original));
  // These look in the written text itself and do not depend on how the helper above parses it.
  EXPECT_NE(written.find("C:\\x86\\only.exe"), std::string::npos);
  EXPECT_NE(written.find("Answer file for the lab machines"), std::string::npos);
  EXPECT_NE(written.find("Commented out"), std::string::npos);
}

TEST(UnattendFormat, WritingAddsTheListWhereAFileHasNone) {
  // The component has the right name but sits in the specialize pass, so the writer must not put
  // the list there and has to add settings for oobeSystem.
  const std::string original = R"(<?xml version="1.0" encoding="utf-8"?>
<unattend xmlns="urn:schemas-microsoft-com:unattend">
  <!-- keep me -->
  <settings pass="specialize"><component name="Microsoft-Windows-Shell-Setup"><ComputerName>LAB</ComputerName></component></settings>
</unattend>)";
  const std::string written = unattendformat::write(Document{{Row{"A", "a.exe", ""}}, "", "", false, 1}, original);
  const std::vector<Row> expected = {Row{"A", "a.exe", ""}};
  EXPECT_EQ(unattendformat::read(written).rows, expected);
  EXPECT_NE(written.find("<!-- keep me -->"), std::string::npos);
  EXPECT_NE(written.find("<ComputerName>LAB</ComputerName>"), std::string::npos);
  EXPECT_NE(written.find("pass=\"oobeSystem\""), std::string::npos);
}

// Setup skips a component made for another architecture than the one it
// installs: the component added for the list is made for the file's.
TEST(UnattendFormat, AnAddedComponentServesTheFilesArchitecture) {
  const auto component = [](const char* pass, const char* name, const char* architecture) {
    return std::string("<settings pass=\"") + pass + "\"><component name=\"" + name + "\"" +
           (*architecture ? std::string(" processorArchitecture=\"") + architecture + "\"" : "") + "/></settings>";
  };
  const struct {
    std::string settings;
    const char* architecture;
  } cases[] = {
      {component("windowsPE", "Microsoft-Windows-Setup", "x86") +
           component("oobeSystem", "Microsoft-Windows-International-Core", "x86"),
       "x86"},
      {component("specialize", "Microsoft-Windows-Shell-Setup", "arm64"), "arm64"},
      {component("windowsPE", "Microsoft-Windows-Setup", "x86") +
           component("specialize", "Microsoft-Windows-Shell-Setup", "AMD64"),
       "amd64"},
      {component("specialize", "Microsoft-Windows-Shell-Setup", ""), "amd64"},
      {"", "amd64"},
  };
  const Document d{{Row{"A", "a.exe", ""}}, "", "", false, 1};
  for (const auto& c : cases) {
    const std::string written = unattendformat::write(
        d, "<unattend xmlns=\"urn:schemas-microsoft-com:unattend\">" + c.settings + "</unattend>");
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(written.c_str())) << written;
    const pugi::xml_node added =
        xml.select_node("//settings[@pass='oobeSystem']/component[@name='Microsoft-Windows-Shell-Setup']").node();
    EXPECT_STREQ(added.attribute("processorArchitecture").value(), c.architecture) << written;
    EXPECT_EQ(unattendformat::read(written).rows, d.rows) << written;
  }
}

// The schema puts the offline image an answer file names after all its
// settings; a pass added to such a file goes before it, on a line of its own.
TEST(UnattendFormat, AnAddedPassGoesBeforeTheOfflineImage) {
  const std::string original = "<unattend xmlns=\"urn:schemas-microsoft-com:unattend\" "
                               "xmlns:cpi=\"urn:schemas-microsoft-com:cpi\">\n"
                               "  <settings pass=\"windowsPE\"/>\n"
                               "  <cpi:offlineImage cpi:source=\"wim:d:/install.wim#Windows 11 Pro\"/>\n"
                               "</unattend>\n";
  const Document d{{Row{"A", "a.exe", ""}}, "", "", false, 1};
  const std::string written = unattendformat::write(d, original);
  const auto added = written.find("  <settings pass=\"oobeSystem\">");
  const auto image = written.find("\n  <cpi:offlineImage");
  ASSERT_NE(added, std::string::npos) << written;
  ASSERT_NE(image, std::string::npos) << written;
  EXPECT_LT(added, image) << written;
  EXPECT_EQ(written.substr(image), "\n  <cpi:offlineImage cpi:source=\"wim:d:/install.wim#Windows 11 Pro\"/>\n</unattend>\n")
      << written;
  EXPECT_EQ(unattendformat::read(written).rows, d.rows) << written;
}

TEST(UnattendFormat, APrefixThatIsNoNameIsNotUsedForTheCommands) {
  // The file binds the wcm namespace to a prefix no attribute name can
  // start with; written with it, the list would not read back.
  const std::string original = R"(<unattend xmlns="urn:schemas-microsoft-com:unattend"
    xmlns:7cm="http://schemas.microsoft.com/WMIConfig/2002/State">
  <settings pass="oobeSystem"><component name="Microsoft-Windows-Shell-Setup"><FirstLogonCommands>
    <SynchronousCommand><Order>1</Order><CommandLine>old.exe</CommandLine></SynchronousCommand>
  </FirstLogonCommands></component></settings>
</unattend>)";
  const Document d{{Row{"A", "a.exe", "/q"}}, "", "", false, 1};
  const std::string written = unattendformat::write(d, original);
  EXPECT_EQ(unattendformat::read(written).rows, d.rows) << written;
  // An XML name cannot start with a digit, so the commands need another prefix. The file's own
  // declaration of 7cm is not the writer's to change and stays.
  EXPECT_EQ(written.find("7cm:action"), std::string::npos) << written;
  EXPECT_NE(written.find("xmlns:7cm"), std::string::npos) << written;

  // The list declares "wcm" for a misspelt namespace, or a component binds
  // "wcm" to another one: the commands' attribute still lands in the right
  // namespace, and no element declares a prefix twice.
  for (const char* declarations :
       {R"(<FirstLogonCommands xmlns:wcm="http://schemas.microsoft.com/WMIConfig/2002/state">)",
        R"(<FirstLogonCommands xmlns:x="urn:vendor" xmlns:wcm="urn:vendor">)", "<FirstLogonCommands>"}) {
    // The nearest declaration of a prefix wins. The root binds wcm correctly, but the component
    // binds it to urn:vendor-ext, so even the bare list cannot simply use wcm. Namespace names are
    // compared exactly, which makes the one ending in "state" a different namespace from the one
    // ending in "State".
    const std::string file = std::string(R"(<unattend xmlns="urn:schemas-microsoft-com:unattend"
    xmlns:wcm="http://schemas.microsoft.com/WMIConfig/2002/State"><settings pass="oobeSystem">
    <component name="Microsoft-Windows-Shell-Setup" xmlns:wcm="urn:vendor-ext">)") +
                             declarations + "</FirstLogonCommands></component></settings></unattend>";
    const std::string rewritten = unattendformat::write(d, file);
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(rewritten.c_str())) << rewritten;
    const pugi::xml_node list = xml.select_node("//FirstLogonCommands").node();
    std::set<std::string> names;
    // pugixml loads an element that has the same attribute twice without complaint, so duplicates
    // are found by inserting the names into a set.
    for (pugi::xml_attribute a : list.attributes()) EXPECT_TRUE(names.insert(a.name()).second) << rewritten;
    const pugi::xml_attribute action = list.first_element_by_path("SynchronousCommand").first_attribute();
    // For a name like p:action this gives p. Without a colon the whole name is left, no
    // declaration matches it, and the next check fails as it should.
    const std::string prefix = std::string(action.name()).substr(0, std::string(action.name()).find(':'));
    // The prefix must be declared on the list itself, whatever the elements around it say.
    EXPECT_STREQ(list.attribute(("xmlns:" + prefix).c_str()).value(),
                 "http://schemas.microsoft.com/WMIConfig/2002/State")
        << rewritten;
    EXPECT_EQ(unattendformat::read(rewritten).rows, d.rows);
  }
}

// Everything of a file but its list is written back as it was, blanks and
// line breaks included, and the commands are indented as the file indents.
TEST(UnattendFormat, WritingIntoAFileKeepsItsLayout) {
  const std::string before = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- lab file -->
<unattend xmlns="urn:schemas-microsoft-com:unattend" xmlns:wcm="http://schemas.microsoft.com/WMIConfig/2002/State">
    <settings pass="specialize">
        <component name="Microsoft-Windows-Shell-Setup">
            <ComputerName><!-- set by lab script -->LAB-PC</ComputerName>
            <RegisteredOwner xml:space="preserve"><![CDATA[R&D]]> <![CDATA[Lab]]></RegisteredOwner>
        </component>
    </settings>
    <settings pass="oobeSystem">
        <component name="Microsoft-Windows-Shell-Setup">
            <FirstLogonCommands>
                <!-- keep -->
                <SynchronousCommand wcm:action="add"><Order>1</Order><CommandLine>old.exe</CommandLine></SynchronousCommand>
                <SynchronousCommand wcm:action="add">
                    <Order>2</Order>
                </SynchronousCommand>
            </FirstLogonCommands>
            <TimeZone>UTC</TimeZone>
        </component>
    </settings>
</unattend>
)";
  const std::string list = R"(
            <FirstLogonCommands>
                <!-- keep -->
                <SynchronousCommand wcm:action="add">
                    <Order>1</Order>
                    <CommandLine>a.exe /q</CommandLine>
                    <Description>A</Description>
                </SynchronousCommand>
            </FirstLogonCommands>)";
  const auto listStart = before.find("\n            <FirstLogonCommands>");
  const auto listEnd = before.find("</FirstLogonCommands>") + std::string_view("</FirstLogonCommands>").size();
  const std::string after = before.substr(0, listStart) + list + before.substr(listEnd);
  const Document d{{Row{"A", "a.exe", "/q"}}, "", "", false, 1};
  EXPECT_EQ(unattendformat::write(d, before), after);
  // A file written on Windows keeps its carriage returns, the new lines too.
  const auto withCrLf = [](std::string text) {
    for (auto at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, 1, '\r');
    return text;
  };
  EXPECT_EQ(unattendformat::write(d, withCrLf(before)), withCrLf(after));

  // Text of the file that looks like the place the writer marks for the commands.
  const std::string comment = "<!-- <vantrell-commands/> <vantrell-commands-1/> <vantrell-commands-11/> -->";
  const std::string written = unattendformat::write(d, "<FirstLogonCommands>" + comment + "</FirstLogonCommands>");
  EXPECT_NE(written.find(comment), std::string::npos) << written;
  EXPECT_EQ(unattendformat::read(written).rows, d.rows) << written;
}

// What a save keeps of an existing file beyond the list: its text in the
// Windows code page (now in UTF-8, as declared), a document type, an escaped
// carriage return, and the namespace prefix the commands must carry.
TEST(UnattendFormat, WritingIntoAFileKeepsItsOtherTextsExactly) {
  const Document d{{Row{"A", "a.exe", "/q"}}, "", "", false, 1};
  const auto valueOf = [](const std::string& text, const char* path) {
    pugi::xml_document xml;
    EXPECT_TRUE(xml.load_string(text.c_str(), pugi::parse_default | pugi::parse_doctype)) << text;
    return std::string(xml.select_node(path).node().child_value());
  };

  const std::string cp1252 =
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\">"
      "<settings pass=\"oobeSystem\"><component name=\"Microsoft-Windows-Shell-Setup\">"
      "<RegisteredOwner>J\xFCrgen \x80</RegisteredOwner></component></settings></unattend>";
  const std::string fromCp1252 = unattendformat::write(d, cp1252);
  EXPECT_NE(fromCp1252.find("encoding=\"utf-8\""), std::string::npos) << fromCp1252;
  EXPECT_EQ(valueOf(fromCp1252, "//RegisteredOwner"), "J\xC3\xBCrgen \xE2\x82\xAC");
  EXPECT_EQ(unattendformat::read(fromCp1252).rows, d.rows);
  // Declaring nothing, the same texts are taken for the Windows code page;
  // beside a text in UTF-8 no decoding keeps both, so the file is left alone.
  const std::string undeclared =
      "<?xml version=\"1.0\"?>\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\">"
      "<settings pass=\"specialize\"><component name=\"Microsoft-Windows-Shell-Setup\">"
      "<RegisteredOwner>J\xFCrgen</RegisteredOwner>";
  const std::string tail = "</component></settings></unattend>";
  EXPECT_EQ(valueOf(unattendformat::write(d, undeclared + tail), "//RegisteredOwner"), "J\xC3\xBCrgen");
  try {
    unattendformat::write(d, undeclared + "<RegisteredOrganization>M\xC3\xBCller</RegisteredOrganization>" + tail);
    ADD_FAILURE() << "a file mixing two encodings was written";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("left as it is"), std::string::npos) << error.what();
  }

  const std::string typed =
      "<!DOCTYPE unattend>\n<unattend xmlns=\"urn:schemas-microsoft-com:unattend\"><settings pass=\"specialize\">"
      "<component name=\"Microsoft-Windows-Shell-Setup\"><RegisteredOrganization>line1&#13;&#10;line2"
      "</RegisteredOrganization></component></settings></unattend>";
  const std::string fromTyped = unattendformat::write(d, typed);
  EXPECT_NE(fromTyped.find("<!DOCTYPE unattend>"), std::string::npos) << fromTyped;
  EXPECT_EQ(valueOf(fromTyped, "//RegisteredOrganization"), "line1\r\nline2");

  const std::string prefixed =
      "<u:unattend xmlns:u=\"urn:schemas-microsoft-com:unattend\"><u:settings pass=\"oobeSystem\">"
      "<u:component name=\"Microsoft-Windows-Shell-Setup\"><u:FirstLogonCommands/></u:component></u:settings>"
      "</u:unattend>";
  const std::string fromPrefixed = unattendformat::write(d, prefixed);
  for (const char* element : {"SynchronousCommand", "Order", "CommandLine", "Description"}) {
    EXPECT_NE(fromPrefixed.find("<u:" + std::string(element)), std::string::npos) << element << fromPrefixed;
    EXPECT_EQ(fromPrefixed.find("<" + std::string(element)), std::string::npos) << element << fromPrefixed;
  }
  const std::string listless =
      "<u:unattend xmlns:u=\"urn:schemas-microsoft-com:unattend\"><u:settings pass=\"specialize\"/></u:unattend>";
  const std::string fromListless = unattendformat::write(d, listless);
  for (const char* element : {"settings pass=\"oobeSystem\"", "component", "FirstLogonCommands", "Order"})
    EXPECT_NE(fromListless.find("<u:" + std::string(element)), std::string::npos) << element << fromListless;
  EXPECT_EQ(unattendformat::read(fromListless).rows, d.rows);
}

TEST(UnattendFormat, RefusesWhatTheFormatCannotHoldNamingTheRow) {
  const auto rows = [](std::size_t n, Row row) { return std::vector<Row>(n, row); };
  const struct {
    Document document;
    std::string existing;
    const char* message;
  } cases[] = {
      {Document{rows(501, Row{"d", "a.exe", ""}), "", "", false, 1}, "", "Command 501 is the first one too many"},
      {Document{rows(500, Row{"d", "a.exe", ""}), "%cdrom%\\x", "", false, 1}, "", "Command 500 is the first one"},
      {Document{{Row{"d", "a.exe", std::string(1020, 'x')}}, "", "", false, 1}, "", "Command 1's command line is 1026"},
      {Document{{Row{"ok", "a", ""}, Row{std::string(257, 'x'), "a", ""}}, "", "", false, 1}, "",
       "Command 2's description is 257"},
      {Document{{Row{"d", "a.exe", "x\ny"}}, "", "", false, 1}, "", "Command 1's command line holds a line break"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1}, "<html><body/></html>", "not an answer file"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1}, "<unattend>",
       "Not an answer file: Start-end tags mismatch (line 1, column"},
      {Document{
           {Row{"d", "a.exe", ""}}, "%" + std::string(250, 'v') + "%\\" + std::string(700, 'd') + "\\", "", false, 1},
       "", "The drive search's command line is 1049 characters long"},
      {Document{{Row{"d", "a.exe", ""}}, "%" + std::string(260, 'v') + "%\\x\\", "", false, 1}, "",
       "The drive search's description is 280 characters long"},
      {Document{{Row{"d", "a.exe", ""}},
                "%cdrom%\\%D ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz\\",
                "",
                false,
                1},
       "", "the drive search has no letter of its own"},
      {Document{{Row{"a \xEF\xBF\xBF", "a.exe", ""}}, "", "", false, 1}, "",
       "Command 1's description holds U+FFFE or U+FFFF"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1},
       "<unattend>" + repeated("<a>", 300) + repeated("</a>", 300) + "</unattend>", "nested 301 levels deep"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1},
       "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><unattend><x>\xA4</x></unattend>",
       "written in the encoding ISO-8859-15"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1},
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><unattend><x>caf\xE9</x></unattend>",
       "declares the encoding UTF-8 but holds bytes that are no UTF-8"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1},
       "<!DOCTYPE unattend [<!ENTITY org \"Contoso\">]><unattend><x>&org;</x></unattend>", "declares entities"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1},
       "<!DOCTYPE unattend SYSTEM \"lab.dtd\"><unattend><x>&amp;&#38;&company;</x></unattend>",
       "refers to entities it does not declare"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1}, "<unattend><x>R&amp;D&nbsp;Lab</x></unattend>",
       "refers to entities it does not declare"},
      {Document{{Row{"d", "a.exe", ""}}, "", "", false, 1}, "<unattend><x a=\"&company;\"/></unattend>",
       "refers to entities it does not declare"},
  };
  for (const auto& c : cases) {
    try {
      unattendformat::write(c.document, c.existing);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(unattendformat::write(Document{rows(500, Row{"d", "a.exe", ""}), "", "", false, 1}, ""));
  // XML's own entities, character references, and lookalikes in comments
  // and CDATA sections, which are no references, are kept as they are.
  const std::string kept[] = {
      "<!DOCTYPE unattend SYSTEM \"lab.dtd\"><unattend><x>&lt;&#38;</x></unattend>",
      "<unattend><!-- &nbsp; --><x><![CDATA[&company;]]> &amp;nbsp; &#160;</x></unattend>",
      utf16("<!DOCTYPE unattend SYSTEM \"lab.dtd\"><unattend><x>R&amp;D</x></unattend>"),
  };
  for (const std::string& existing : kept)
    EXPECT_NO_THROW(unattendformat::write(Document{{Row{"d", "a.exe", ""}}, "", "", false, 1}, existing)) << existing;
  EXPECT_NO_THROW(unattendformat::write(
      Document{{Row{std::string(254, 'x') + "\xF0\x9F\x98\x80", "a", std::string(1022, 'x')}}, "", "", false, 1}, ""));
}

}  // namespace
}  // namespace vantrell
