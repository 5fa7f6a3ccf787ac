#include "core/plugins/plugin_library.h"

#include <dlfcn.h>

#include <stdexcept>

#include "core/localisation/message.h"

namespace vantrell {

PluginLibrary::PluginLibrary(const std::filesystem::path& path)
    : path_(path), handle_(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (!handle_) {
    const char* reason = ::dlerror();
    throw PluginLoadError(reason ? reason : "unknown reason");
  }
}

PluginLibrary::~PluginLibrary() { ::dlclose(handle_); }

void* PluginLibrary::lookup(const char* name, bool required) const {
  void* symbol = ::dlsym(handle_, name);
  if (!symbol && required) throw Message(res::kPluginWithoutExport, {fileName(), name});
  return symbol;
}

}  // namespace vantrell
