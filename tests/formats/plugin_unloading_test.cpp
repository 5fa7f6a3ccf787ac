// A plug-in is unloaded after each call, so a plug-in file replaced while
// the editor runs (an update, a rebuild) is the one the next Open or Save uses.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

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
  Document document;
  document.setHeader({"Title", "%SystemDrive%\\Install\\", "1", false});
  document.append({"Application", "%PP%setup.exe", "/S"});
  const struct {
    const char* writer;
    const char* reader;
    const char* file;
  } pairs[] = {{"ex_cmd.dll", "im_cmd.dll", "a.cmd"},
               {"ex_json.dll", "im_json.dll", "a.json"},
               {"ex_unattend.dll", "im_unattend.dll", "a.xml"}};
  for (const auto& pair : pairs) {
    saveWithPlugin(kProgramFolder / pair.writer, (dir / pair.file).string(), document, 1);
    EXPECT_EQ(loadWithPlugin(kProgramFolder / pair.reader, (dir / pair.file).string()).rows.size(), 1u) << pair.reader;
    EXPECT_FALSE(stillLoaded(kProgramFolder / pair.writer)) << pair.writer;
    EXPECT_FALSE(stillLoaded(kProgramFolder / pair.reader)) << pair.reader;
  }
  const auto winget = std::filesystem::path(VANTRELL_FORMAT_DATA) / "winget-export.json";
  EXPECT_FALSE(loadWithPlugin(kProgramFolder / "im_winget.dll", winget.string()).rows.empty());
  EXPECT_FALSE(stillLoaded(kProgramFolder / "im_winget.dll"));

  const PluginSearch search = searchPlugins(kProgramFolder, PluginKind::Import, {});
  for (const std::string& name : search.files) EXPECT_FALSE(stillLoaded(kProgramFolder / name)) << name;
}

}  // namespace
}  // namespace vantrell
