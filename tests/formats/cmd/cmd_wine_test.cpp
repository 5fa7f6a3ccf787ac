// Runs batch files written by ex_cmd.dll in a real cmd (Wine's), then reads
// the registry back with reg: the title and every command must be there, in
// the order Windows will run them. The drive search of an answer file's
// first-logon commands runs in the same cmd.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>

#include "core/document/batch_reader.h"
#include "core/plugins/plugin_host.h"
#include "formats/cmd/cmd_format.h"
#include "formats/unattend/unattend_format.h"
#include "tests/common/program_folder.h"
#include "tests/formats/cmd/backslash_documents.h"

namespace vantrell {
namespace {

constexpr const char* kWine = "/usr/lib/wine/wine64";

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
  ::pclose(pipe);
  return out;
}

std::string windowsPath(const std::filesystem::path& path) {
  std::string p = "Z:" + path.string();
  std::replace(p.begin(), p.end(), '/', '\\');
  return p;
}

using Registry = std::map<std::string, std::map<std::string, std::string>>;

// Every value under RunOnceEx from the output of "reg query /s": key suffix
// ("" for RunOnceEx itself) -> name -> data.
Registry parseRunOnceEx(const std::string& out) {
  Registry values;
  const std::string root = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
  std::string key;
  const std::regex valueLine(R"(^    (\S.*?)    REG_SZ    (.*)$)");
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    std::smatch m;
    if (line.rfind(root, 0) == 0)
      key = line.substr(root.size());
    else if (std::regex_match(line, m, valueLine))
      values[key][m[1]] = m[2];
  }
  return values;
}

Registry runOnceEx(const std::string& wine) {
  return parseRunOnceEx(
      run(wine + " reg query \"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\" /s 2>/dev/null"));
}

TEST(CmdUnderWine, RegistryHoldsTheTitleAndEveryCommandInOrder) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});

  Document document;
  document.setHeader({"Installing \"Office\" 100% silently", "%SystemDrive%\\Apps\\", "5", true});
  document.append({"Text \"Editor\"", "%PP%editor.exe", "/S /NORESTART"});
  document.append({"*", "%PP%setup.exe", R"(-p\"-s /v\"/qn\"\")"});
  document.append({"*", "xcopy.exe", "/Y %PP%"});
  document.append({"*", "xcopy.exe", "/Y /I \\%PP%"});
  for (int i = 0; i < 9; ++i) document.append({"*", "step" + std::to_string(i) + ".exe", ""});
  document.append({"Codecs 50%", "msiexec", "/i %PP%codecs.msi /qn"});
  const auto file = folder / "install.cmd";
  saveWithPlugin(folder / "ex_cmd.dll", file.string(), document, 5);

  const std::string wine = "WINEPREFIX=" + (folder / "prefix").string() + " WINEDEBUG=-all " + kWine;
  run(wine + " cmd /c \"" + windowsPath(file) + "\" >/dev/null 2>&1");
  const auto values = runOnceEx(wine);

  ASSERT_TRUE(values.contains("")) << "nothing was registered";
  EXPECT_EQ(values.at("").at("TITLE"), "Installing \"Office\" 100% silently");
  std::vector<std::string> entries;
  for (const auto& [key, _] : values)
    if (!key.empty()) entries.push_back(key);
  ASSERT_EQ(entries, (std::vector<std::string>{"\\005", "\\010"}));
  EXPECT_EQ(values.at("\\005").at("(Default)"), "Text \"Editor\"");
  EXPECT_EQ(values.at("\\010").at("(Default)"), "Codecs 50%");

  // Windows runs an entry's values in the order of their names.
  std::vector<std::string> commands;
  for (const auto& entry : entries)
    for (const auto& [name, data] : values.at(entry))
      if (name != "(Default)") commands.push_back(data);
  std::vector<std::string> expected = {"C:\\Apps\\editor.exe /S /NORESTART", "C:\\Apps\\setup.exe -p\"-s /v\"/qn\"\"",
                                       "xcopy.exe /Y C:\\Apps\\", "xcopy.exe /Y /I \\C:\\Apps\\"};
  for (int i = 0; i < 9; ++i) expected.push_back("step" + std::to_string(i) + ".exe");
  expected.push_back("msiexec /i C:\\Apps\\codecs.msi /qn");
  EXPECT_EQ(commands, expected);
}

// The variable every file run here finds set, with what cmd would act on.
constexpr std::string_view kHostileVariable = "VT_TEST_HOSTILE";
constexpr std::string_view kHostileValue = "R&mkdir PWNED_ENV& (x) ^ !y!";

// What cmd hands to reg for a command, and reg to the registry: \" and a
// bare " are quotes, %% is a percent sign, %PP% the program path and each
// of values (a reference and its value) what it stands for.
std::string registeredCommand(std::string_view command, std::string_view programPath,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const std::string_view rest = command.substr(i);
    const auto value =
        std::find_if(values.begin(), values.end(), [rest](const auto& v) { return rest.starts_with(v.first); });
    if (rest.starts_with("\\\"") || rest.starts_with("%%")) {
      out += rest[1];
      ++i;
    } else if (rest.size() >= 4 && rest[0] == '%' && (rest[1] == 'P' || rest[1] == 'p') &&
               (rest[2] == 'P' || rest[2] == 'p') && rest[3] == '%') {
      out += programPath;
      i += 3;
    } else if (value != values.end()) {
      out += value->second;
      i += value->first.size() - 1;
    } else {
      out += rest[0];
    }
  }
  return out;
}

struct WineCase {
  sdk::Document document;
  std::string programPathValue;                             // what %PP% expands to when the file runs
  std::vector<std::pair<std::string, std::string>> values;  // what other references expand to
};

// What the registry must hold after the case's file ran.
Registry expectedRegistry(const WineCase& c) {
  Registry expected;
  expected[""]["TITLE"] = c.document.title;
  int entry = 0;
  std::size_t value = 0;
  std::string key;
  for (const sdk::Row& row : c.document.rows) {
    if (row.description != "*" || entry == 0) {
      const std::string number = std::to_string(++entry * c.document.increment);
      key = "\\" + std::string(3 - number.size(), '0') + number;
      value = 0;
      if (row.description != "*") expected[key]["(Default)"] = row.description;
    }
    std::string command = row.programFile;
    if (!row.parameters.empty()) command += " " + row.parameters;
    expected[key][std::string(1, cmdformat::kValueNames[value++])] =
        registeredCommand(command, c.programPathValue, c.values);
  }
  return expected;
}

struct WineRun {
  std::vector<Registry> registries;  // what RunOnceEx held after each file
  std::vector<std::string> strayFiles;
};

// Writes each case with ex_cmd.dll and runs the files one after the other in
// one Wine cmd (starting Wine is slow), reading RunOnceEx after each and
// emptying it. Any file the batch files made beside them is reported.
WineRun runInWine(const std::filesystem::path& folder, const std::vector<WineCase>& cases,
                  const std::vector<std::size_t>& which) {
  if (!std::filesystem::exists(folder / "ex_cmd.dll")) test::copyPlugins(folder, {"ex_cmd.dll"});
  const std::string key = "\"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\"";
  std::set<std::string> ours = {"prefix", "ex_cmd.dll", "driver.cmd"};
  std::string driver = "@ECHO OFF\r\nSET \"" + std::string(kHostileVariable) + "=" + std::string(kHostileValue) +
                       "\"\r\nSET \"VT_RUN1=mine\"\r\n";
  for (std::size_t i = 0; i < cases.size(); ++i)
    ours.insert({"case" + std::to_string(i) + ".cmd", "case" + std::to_string(i) + ".txt"});
  for (const std::size_t i : which) {
    const std::string name = "case" + std::to_string(i);
    Document document;
    replaceWithLoaded(document, cases[i].document);
    saveWithPlugin(folder / "ex_cmd.dll", (folder / (name + ".cmd")).string(), document, cases[i].document.increment);
    driver += "CALL " + name + ".cmd\r\nREG QUERY " + key + " /s >" + name + ".txt 2>NUL\r\nREG DELETE " + key +
              " /f >NUL 2>NUL\r\n";
  }
  test::writeFile(folder / "driver.cmd", driver);
  run("cd '" + folder.string() + "' && WINEPREFIX='" + (folder / "prefix").string() + "' WINEDEBUG=-all " + kWine +
      " cmd /c driver.cmd >/dev/null 2>&1");
  WineRun result;
  result.registries.resize(cases.size());
  for (const std::size_t i : which)
    result.registries[i] = parseRunOnceEx(test::readFile(folder / ("case" + std::to_string(i) + ".txt")));
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (!ours.contains(entry.path().filename().string())) result.strayFiles.push_back(entry.path().filename());
  return result;
}

// The registry as read, without default values the file never set.
Registry withoutUnsetDefaults(Registry registry, const Registry& expected) {
  for (auto& [key, values] : registry)
    if (!expected.contains(key) || !expected.at(key).contains("(Default)")) values.erase("(Default)");
  return registry;
}

// Runs every case, expected[i] being what case i must register. On a loaded
// machine Wine's reg now and then loses a write; a case that differs runs
// once more on its own. An escaping fault differs both times.
WineRun runInWineOnceMoreIfDiffering(const std::filesystem::path& folder, const std::vector<WineCase>& cases,
                                     const std::vector<Registry>& expected) {
  std::vector<std::size_t> all(cases.size());
  std::iota(all.begin(), all.end(), 0);
  WineRun result = runInWine(folder, cases, all);
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (withoutUnsetDefaults(result.registries[i], expected[i]) != expected[i]) differing.push_back(i);
  if (!differing.empty()) {
    const WineRun again = runInWine(folder, cases, differing);
    for (const std::size_t i : differing) result.registries[i] = again.registries[i];
    result.strayFiles.insert(result.strayFiles.end(), again.strayFiles.begin(), again.strayFiles.end());
  }
  return result;
}

// Each case left the registry it was to, and its file reads back as written.
void expectRegisteredAndReadBack(const std::vector<WineCase>& cases, const std::vector<Registry>& expected,
                                 const WineRun& result) {
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(withoutUnsetDefaults(result.registries[i], expected[i]), expected[i])
        << "case " << i << ":\n"
        << cmdformat::write(cases[i].document);
    EXPECT_EQ(cmdformat::read(cmdformat::write(cases[i].document)), cases[i].document) << "case " << i;
  }
}

// Texts that cmd would act on if the batch file let them through.
const std::vector<std::string> kHostileTexts = {
    "Lab \" & echo PWNED > pwned1.txt & \" 100%",
    "\\\" & echo PWNED > pwned2.txt & \\\"",
    "COMPANY=\"R&D\" & echo PWNED > pwned3.txt",
    "a | echo PWNED > pwned4.txt",
    "< missing.txt > pwned5.txt",
    "(x) ) ( & echo PWNED > pwned6.txt",
    "trailing caret ^",
    "^^ \"^\" ^",
    "\"unbalanced & echo PWNED > pwned7.txt",
    "trailing backslash\\",
    "\"quoted trailing backslash\\\"",
    "!PATH! %PATH% %% 100%",
    "Gr\xC3\xBC\xC3\x9F\x65 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    "/c:\"msiexec /i a.msi /qb!\"",
};

// A command made of a hostile text: its percent signs doubled, so that
// only the %PP% put in on purpose expands.
std::string asCommand(std::string text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

TEST(CmdUnderWine, HostileTextsAndGeneratedDocumentsRegisterExactlyAndRunNothingElse) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  // No path holds a percent sign: the file keeps one as text, but Wine's cmd
  // reads the percent signs an expanded %PP% brings once more, which
  // Windows' does not.
  const std::vector<std::string> programPaths = {"C:\\R&D\\", "C:\\(x86) & | < > ^ !\\", "C:\\caret^", "",
                                                 "C:\\Apps\\"};
  std::vector<WineCase> cases;
  for (std::size_t i = 0; i < kHostileTexts.size(); ++i) {
    const std::string& text = kHostileTexts[i];
    WineCase c;
    c.document.title = text;
    c.document.programPath = c.programPathValue = programPaths[i % programPaths.size()];
    c.document.increment = 5;
    c.document.cmdow = false;
    c.document.rows = {{text, "setup.exe", asCommand(text)},
                       {"*", asCommand(text), "/q"},
                       {"*", "\\\"%PP%a b.exe\\\"", asCommand(text)},
                       {"*", "msiexec", "/i \"%PP%x.msi\" " + asCommand(text)},
                       // Backslashes before %PP% stand next to what follows it when the path is empty.
                       {"*", "C:\\x\\%PP%\\\"q\\\"", "\"C:\\y\\%PP%\" C:\\z\\%PP%"},
                       {text + " second", "%PP%b.exe", ""}};
    cases.push_back(c);
  }
  // Documents made of random pieces of the same texts.
  std::mt19937 random(7);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const std::string pieces[] = {"a", " ", "\"", "\\", "\\\"", "&", "|", "<",
                                ">", "^", "(",  ")",  "!",    "%", "=", "\xC3\xBC"};
  const auto text = [&](std::size_t most) {
    std::string out;
    for (std::size_t n = pick(most + 1); n > 0; --n) out += pieces[pick(std::size(pieces))];
    return out;
  };
  while (cases.size() < kHostileTexts.size() + 12) {
    WineCase c;
    c.document.title = text(8);
    c.document.programPath = c.programPathValue = programPaths[pick(programPaths.size())];
    c.document.increment = 1 + static_cast<int>(pick(3));
    for (std::size_t rows = 1 + pick(5); rows > 0; --rows) {
      std::string programFile = pick(2) ? "%PP%" + asCommand(text(3)) : asCommand(text(3));
      c.document.rows.push_back({c.document.rows.empty() || pick(2) ? text(6) : "*", programFile, asCommand(text(8))});
    }
    try {
      cmdformat::write(c.document);
    } catch (const std::runtime_error&) {
      continue;  // a document the format refuses is not written at all
    }
    cases.push_back(c);
  }

  std::vector<Registry> expected;
  for (const WineCase& c : cases) expected.push_back(expectedRegistry(c));
  test::TempDir folder;
  const WineRun result = runInWineOnceMoreIfDiffering(folder.path(), cases, expected);
  EXPECT_EQ(result.strayFiles, std::vector<std::string>{});
  expectRegisteredAndReadBack(cases, expected, result);
}

// A Program Path of the batch file's own folder takes its value only when
// the file runs, from wherever the file was copied to: a folder whose name
// holds what cmd acts on still gives exactly the list and runs nothing.
// (Wine's cmd reads the percent signs %~dp0 brings once more, which
// Windows' does not, so the name holds none.)
TEST(CmdUnderWine, AFolderKnownOnlyWhenTheFileRunsIsTextWhateverItsName) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir top;
  const std::filesystem::path folder = top / "R&mkdir PWNED& (x86) ^ !x!";
  std::filesystem::create_directory(folder);
  const std::string value = windowsPath(folder) + "\\";
  std::vector<WineCase> cases;
  const std::string hostile = "%" + std::string(kHostileVariable) + "%";
  for (const std::string rest : {"", "Apps & Tools ^ (1)\\", "a^b", "\\"}) {
    WineCase c;
    c.document.title = "T";
    c.document.programPath = "%~dp0" + rest;
    c.programPathValue = value + rest;
    c.values = {{"%~dp0", value},
                {hostile, std::string(kHostileValue)},
                {"%ProgramFiles(x86)%", "C:\\Program Files (x86)"},
                {"%VT_RUN1%", "mine"}};
    c.document.increment = 1;
    c.document.rows = {{"Plain", "%PP%setup.exe", "/S"},
                       {"*", "%PP%setup.exe", "/S COMPANY=\"R&D\" & echo PWNED > pwned.txt"},
                       {"*", "xcopy", "/Y %PP%"},
                       {"*", "msiexec", "/i a.msi TARGETDIR=\"%PP%\""},
                       // The folder and a variable typed in the commands themselves.
                       {"Typed", "%~dp0setup.exe", "/S COMPANY=\"A B\""},
                       {"*", "msiexec", "/i a.msi TARGETDIR=\"%~dp0\""},
                       {"*", "xcopy", "/Y %~dp0"},
                       {"*", "setup.exe", "/D=\"" + hostile + "\" & echo PWNED > pwned.txt"},
                       {"*", "plain.exe", "/D=" + hostile},
                       {"*", "msiexec", "/i a.msi TARGETDIR=\"" + hostile + "%PP%\""},
                       // A system folder's name stays whole on a line with carets.
                       {"*", "%ProgramFiles(x86)%\\App\\setup.exe", "/S \"x\""},
                       // A variable named like the file's copies keeps its own value.
                       {"*", "b.exe", "%VT_RUN1%"},
                       {"*", "c.exe", "%VT_RUN1% \"&\""}};
    cases.push_back(c);
  }
  std::vector<Registry> expected;
  for (const WineCase& c : cases) expected.push_back(expectedRegistry(c));
  const WineRun result = runInWineOnceMoreIfDiffering(folder, cases, expected);
  EXPECT_EQ(result.strayFiles, std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(top / "PWNED"));
  EXPECT_FALSE(std::filesystem::exists(top / "PWNED_ENV"));
  expectRegisteredAndReadBack(cases, expected, result);
}

// A Program Path starting with a drive variable finds the drive that holds
// the folder, whatever the folder's name. The commands name the drive
// variable rather than %PP%: Wine's cmd reads the percent signs an
// expanded %PP% brings once more, which Windows' does not.
TEST(CmdUnderWine, TheDriveSearchFindsAFolderWhateverItsName) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir drive;
  std::vector<WineCase> cases;
  for (const std::string name : {"Apps", "R&D (x86) ^ !", "100%Done", "w%Dx", "%~dD", "50%"}) {
    std::filesystem::create_directory(drive / name);
    const std::string folder = windowsPath(drive / name);
    WineCase c;
    c.document.title = name;
    c.document.programPath = "%cdrom%" + folder.substr(2) + "\\";
    c.values = {{"%cdrom%", "Z:"}};
    c.document.increment = 1;
    c.document.rows = {{"Drive", "%cdrom%\\setup.exe", "/S"}, {"*", "xcopy", "/Y \"%cdrom%\\a b\\\" &"}};
    cases.push_back(c);
  }
  std::vector<Registry> expected;
  for (const WineCase& c : cases) expected.push_back(expectedRegistry(c));
  test::TempDir folder;
  const WineRun result = runInWineOnceMoreIfDiffering(folder.path(), cases, expected);
  expectRegisteredAndReadBack(cases, expected, result);
}

// The drive search an answer file starts with, run as Windows runs a
// first-logon command: as a command line, here typed into cmd. Wine's setx
// does nothing, so the search echoes the drive it would set instead.
TEST(AnswerFileUnderWine, TheDriveSearchFindsAFolderWhateverItsName) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir drive;
  const std::vector<std::string> names = {"Apps", "100%Done", "w%Dx", "%~dD", "50%"};
  std::string typed;
  for (const std::string& name : names) {
    std::filesystem::create_directory(drive / name);
    const sdk::Document d{
        {{"Drive", "%PP%setup.exe", "/S"}}, "%cdrom%" + windowsPath(drive / name).substr(2) + "\\", "", false, 1};
    const std::string xml = unattendformat::write(d, "");
    const std::size_t start = xml.find("<CommandLine>") + 13;
    std::string search = xml.substr(start, xml.find("</CommandLine>", start) - start);
    ASSERT_TRUE(search.starts_with("cmd /c FOR %")) << search;
    search.replace(search.find(" SETX cdrom "), 12, " ECHO found ");
    typed += search + "\r\n";
    EXPECT_EQ(unattendformat::read(xml).programPath, d.programPath);
  }
  test::TempDir folder;
  test::writeFile(folder / "typed.txt", typed + "exit\r\n");
  const std::string out = run("cd '" + folder.path().string() + "' && WINEPREFIX='" + (folder / "prefix").string() +
                              "' WINEDEBUG=-all " + kWine + " cmd < typed.txt 2>/dev/null");
  std::size_t found = 0;
  for (std::size_t at = 0; (at = out.find("found Z: /M", at)) != std::string::npos; ++at) ++found;
  EXPECT_EQ(found, names.size()) << out;
}

// A file that sets a copy more than once registers the last value, as any
// SET does; both readers give back the reference of that last copy.
TEST(CmdUnderWine, ACopySetTwiceStandsForItsLastValue) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir folder;
  const auto file = folder / "twice.cmd";
  test::writeFile(file,
                  "@ECHO OFF\r\nSETLOCAL DISABLEDELAYEDEXPANSION\r\n"
                  "SET KEY=HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\r\n"
                  "SET \"VT_RUN1=%TEMP%\"\r\nSET \"VT_RUN1=%~dp0\"\r\n"
                  "REG ADD %KEY% /V TITLE /D \"T\" /f\r\nREG ADD %KEY%\\001 /VE /D \"A\" /f\r\n"
                  "REG ADD %KEY%\\001 /V 1 /D ^\"x.exe %VT_RUN1%\\^\" /f\r\n");
  const std::string wine = "WINEPREFIX=" + (folder / "prefix").string() + " WINEDEBUG=-all " + kWine;
  run(wine + " cmd /c \"" + windowsPath(file) + "\" >/dev/null 2>&1");
  EXPECT_EQ(runOnceEx(wine).at("\\001").at("1"), "x.exe " + windowsPath(folder.path()) + "\\");

  const sdk::Document read = cmdformat::read(test::readFile(file));
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0].parameters, "%~dp0");
  Document builtIn;
  BatchReader(builtIn).readFile(file);
  ASSERT_EQ(builtIn.rowCount(), 1u);
  EXPECT_EQ(builtIn.row(0).toRow().parameters, "%~dp0 ");
}

// The longest line the writer accepts is one cmd reads whole, and the lines
// after it still run.
TEST(CmdUnderWine, TheLongestLineWrittenIsReadWhole) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  WineCase c;
  c.document.title = "T";
  c.document.increment = 1;
  c.document.rows = {{"Longest", "x.exe", std::string(8103, 'p')}, {"After", "y.exe", "/S"}};
  ASSERT_NO_THROW(cmdformat::write(c.document));
  test::TempDir folder;
  const Registry expected = expectedRegistry(c);
  const WineRun result = runInWineOnceMoreIfDiffering(folder.path(), {c}, {expected});
  EXPECT_EQ(withoutUnsetDefaults(result.registries[0], expected), expected);
}

// The document the editor holds after the built-in reader read the file
// ex_cmd.dll wrote for written.
sdk::Document readByTheBuiltInReader(const sdk::Document& written) {
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});
  Document document;
  replaceWithLoaded(document, written);
  const auto file = folder / "written.cmd";
  saveWithPlugin(folder / "ex_cmd.dll", file.string(), document, written.increment);
  Document read;
  BatchReader(read).readFile(file);
  sdk::Document out{{}, read.header().programPath, read.header().title, read.header().cmdow, written.increment};
  for (std::size_t i = 0; i < read.rowCount(); ++i) {
    const CommandRow row = read.row(i).toRow();
    out.rows.push_back({row.description, row.programFile, row.parameters});
  }
  return out;
}

// Opening a file ex_cmd.dll wrote and saving it again must not change what
// the registry receives: each command as before, with the blank the reader
// ends non-empty parameters with.
TEST(CmdUnderWine, AFileReadBackAndSavedAgainRegistersTheSameCommands) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  std::vector<WineCase> cases;
  std::vector<Registry> expected;
  for (const sdk::Document& written : test::backslashDocuments()) {
    WineCase first{written, written.programPath, {}};
    cases.push_back(first);
    expected.push_back(expectedRegistry(first));
    cases.push_back({readByTheBuiltInReader(written), written.programPath, {}});
    for (sdk::Row& row : first.document.rows)
      if (!row.parameters.empty()) row.parameters += ' ';
    expected.push_back(expectedRegistry(first));
  }
  test::TempDir folder;
  const WineRun result = runInWineOnceMoreIfDiffering(folder.path(), cases, expected);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(withoutUnsetDefaults(result.registries[i], expected[i]), expected[i])
        << "case " << i << ":\n"
        << cmdformat::write(cases[i].document);
}

}  // namespace
}  // namespace vantrell
