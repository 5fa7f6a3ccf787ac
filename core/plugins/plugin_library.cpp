#include "core/plugins/plugin_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <stdexcept>

#include "core/localisation/message.h"
#include "core/plugins/library_image.h"

namespace vantrell {

namespace {

// Only a regular file is handed to the loader: opening a pipe named like a
// plug-in would wait for a writer forever, and a device is no library.
void* openLibrary(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw PluginLoadError(LoadResString(res::kNoRegularFile));
  if (auto reason = cutShortReason(path)) throw PluginLoadError(std::move(*reason));
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    throw PluginLoadError(reason ? reason : LoadResString(res::kLoaderGaveNoReason));
  }
  return handle;
}

}  // namespace

PluginLibrary::PluginLibrary(const std::filesystem::path& path) : path_(path), handle_(openLibrary(path)) {}

PluginLibrary::~PluginLibrary() { ::dlclose(handle_); }

void* PluginLibrary::lookup(const char* name, bool required) const {
  void* symbol = ::dlsym(handle_, name);
  if (!symbol && required) throw Message(res::kPluginWithoutExport, {fileName(), name});
  return symbol;
}

}  // namespace vantrell
