#pragma once
// One format plug-in loaded for one call sequence, unloaded when this goes.

#include <filesystem>
#include <string>

#include "core/localisation/message.h"

namespace vantrell {

// "Could not load dll"; reason() says what the loader answered.
class PluginLoadError : public Message {
 public:
  explicit PluginLoadError(std::string reason) : Message(res::kCouldNotLoadDll), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

class PluginLibrary {
 public:
  // Loads by full path; raises "Could not load dll" when that fails.
  explicit PluginLibrary(const std::filesystem::path& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // The export, or an error naming the file and the export when it is missing.
  template <typename Function>
  Function require(const char* name) const {
    return reinterpret_cast<Function>(lookup(name, true));
  }
  // The export, or nullptr when the plug-in does not offer it.
  template <typename Function>
  Function optional(const char* name) const {
    return reinterpret_cast<Function>(lookup(name, false));
  }

  std::string fileName() const { return path_.filename().string(); }

 private:
  void* lookup(const char* name, bool required) const;

  std::filesystem::path path_;
  void* handle_;
};

}  // namespace vantrell
