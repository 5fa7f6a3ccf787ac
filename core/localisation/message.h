#pragma once
// Errors that carry a resource string and its arguments instead of finished
// text, so the window that shows one words it in the language current then.
//
// Raising a message is one line:
//   throw Message(res::kCouldNotLoadDll);
//   throw Message(res::kImportPluginGone, {plugin, path});
// and a window shows any error with messageText(error).

#include <stdexcept>
#include <string>
#include <vector>

#include "core/localisation/resource_strings.h"

namespace vantrell {

class Message : public std::runtime_error {
 public:
  explicit Message(const ResourceString& resource, std::vector<std::string> arguments = {});

  const ResourceString& resource() const { return resource_; }
  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  ResourceString resource_;
  std::vector<std::string> arguments_;
};

// The text to show for an error: a Message (and a failed settings write or
// another file operation of core/base) in the current language, any other
// error as it reads.
std::string messageText(const std::exception& error);

}  // namespace vantrell
