// A plug-in is unloaded after each call, so a plug-in file replaced while
// the editor runs (an update, a rebuild) is the one the next Open or Save uses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "core/plugins/plugin_host.h"
#include "tests/common/temp_dir.h"

namespace vantrell {
namespace {

const std::filesystem::path kProgramFolder = VANTRELL_PROGRAM_DIR;

bool stillLoaded(const std::filesystem::path& plugin) {
  void* handle = ::dlopen(plugin.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(PluginUnloading, EveryShippedPluginIsGoneAfterItsCall) {
  test::TempDir dir;
  const struct {
    const char* writer;
    const char* reader;
    const char* file;
  } pairs[] = {{"ex_cmd.dll", "im_cmd.dll", "a.cmd"},
               {"ex_json.dll", "im_json.dll", "a.json"},
               {"ex_unattend.dll", "im_unattend.dll", "a.xml"}};
  // A text in the Windows code page, as older documents hold, makes some
  // plug-ins decode it; the decoder must not keep its plug-in loaded.
  for (const char* description : {"Application", "Caf\xE9 \x80"}) {
    Document document;
    document.setHeader({"Title", "%SystemDrive%\\Install\\", "1", false});
    document.append({description, "%PP%setup.exe", "/S"});
    for (const auto& pair : pairs) {
      saveWithPlugin(kProgramFolder / pair.writer, (dir / pair.file).string(), document, 1);
      EXPECT_EQ(loadWithPlugin(kProgramFolder / pair.reader, (dir / pair.file).string()).rows.size(), 1u)
          << pair.reader;
      EXPECT_FALSE(stillLoaded(kProgramFolder / pair.writer)) << pair.writer << " after " << description;
      EXPECT_FALSE(stillLoaded(kProgramFolder / pair.reader)) << pair.reader << " after " << description;
    }
  }
  test::writeFile(dir / "windows.xml",
                  "<FirstLogonCommands><SynchronousCommand><Order>1</Order><CommandLine>setup.exe</CommandLine>"
                  "<Description>Caf\xE9</Description></SynchronousCommand></FirstLogonCommands>");
  EXPECT_EQ(loadWithPlugin(kProgramFolder / "im_unattend.dll", (dir / "windows.xml").string()).rows.at(0).description,
            "Caf\xC3\xA9");
  EXPECT_FALSE(stillLoaded(kProgramFolder / "im_unattend.dll")) << "after a Windows code page answer file";

  const auto winget = std::filesystem::path(VANTRELL_FORMAT_DATA) / "winget-export.json";
  EXPECT_FALSE(loadWithPlugin(kProgramFolder / "im_winget.dll", winget.string()).rows.empty());
  EXPECT_FALSE(stillLoaded(kProgramFolder / "im_winget.dll"));

  // Listing the plug-ins for the dialog loads each one to ask for its filter.
  const PluginSearch search = searchPlugins(kProgramFolder, PluginKind::Import, {});
  std::vector<std::string> listed = search.files;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"im_cmd.dll", "im_json.dll", "im_unattend.dll", "im_winget.dll"}));
  for (const std::string& name : search.files) EXPECT_FALSE(stillLoaded(kProgramFolder / name)) << name;
}

// Every load binds what a plug-in exports, and a template a plug-in exports
// can be bound by the C++ runtime itself, which then keeps the plug-in loaded
// for good: only the contract's functions leave a plug-in.
TEST(PluginUnloading, EveryShippedPluginExportsOnlyTheContract) {
  const std::set<std::string> contract = {"Registreer", "Load", "Save", "LastError"};
  int plugins = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kProgramFolder)) {
    if (entry.path().extension() != ".dll") continue;
    ++plugins;
    const std::string command = "nm -D --defined-only --format=just-symbols '" + entry.path().string() + "'";
    std::FILE* nm = ::popen(command.c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::set<std::string> exported;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) exported.insert(std::string(line, std::strcspn(line, "\n")));
    EXPECT_EQ(::pclose(nm), 0) << entry.path();
    EXPECT_TRUE(exported.contains("Registreer")) << entry.path();
    for (const std::string& name : exported) EXPECT_TRUE(contract.contains(name)) << entry.path() << " exports " << name;
  }
  EXPECT_GE(plugins, 7);
}

}  // namespace
}  // namespace vantrell
