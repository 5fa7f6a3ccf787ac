// Runs batch files written by ex_cmd.dll in a real cmd (Wine's), then reads
// the registry back with reg: the title and every command must be there, in
// the order Windows will run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

#include "core/plugins/plugin_host.h"
#include "tests/common/program_folder.h"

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

// Every value under RunOnceEx: key suffix ("" for RunOnceEx itself) -> name -> data.
std::map<std::string, std::map<std::string, std::string>> runOnceEx(const std::string& wine) {
  const std::string out =
      run(wine + " reg query \"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx\" /s 2>/dev/null");
  std::map<std::string, std::map<std::string, std::string>> values;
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

TEST(CmdUnderWine, RegistryHoldsTheTitleAndEveryCommandInOrder) {
  if (!std::filesystem::exists(kWine)) GTEST_SKIP() << "Wine's cmd is not installed (tools/install-deps installs it)";
  test::TempDir folder;
  test::copyPlugins(folder.path(), {"ex_cmd.dll"});

  Document document;
  document.setHeader({"Installing \"Office\" 100% silently", "%SystemDrive%\\Apps\\", "5", true});
  document.append({"Text \"Editor\"", "%PP%editor.exe", "/S /NORESTART"});
  document.append({"*", "%PP%setup.exe", R"(-p\"-s /v\"/qn\"\")"});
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
  std::vector<std::string> expected = {"C:\\Apps\\editor.exe /S /NORESTART", "C:\\Apps\\setup.exe -p\"-s /v\"/qn\"\""};
  for (int i = 0; i < 9; ++i) expected.push_back("step" + std::to_string(i) + ".exe");
  expected.push_back("msiexec /i C:\\Apps\\codecs.msi /qn");
  EXPECT_EQ(commands, expected);
}

}  // namespace
}  // namespace vantrell
