/*
 * Words an error twice: the constructor formats resource.text for what(), and messageText formats
 * again from the kept resource and arguments through LoadResString.
 */
#include "core/localisation/message.h"

#include "core/base/profile_file.h"

namespace vantrell {

// The base class is initialised first, so formatMessage reads the arguments before they are moved
// into the member.
Message::Message(const ResourceString& resource, std::vector<std::string> arguments)
    : std::runtime_error(formatMessage(resource.text, arguments)),
      resource_(resource),
      arguments_(std::move(arguments)) {}

std::string messageText(const std::exception& error) {
  if (const auto* message = dynamic_cast<const Message*>(&error))
    return formatMessage(LoadResString(message->resource()), message->arguments());
  if (const auto* write = dynamic_cast<const ProfileWriteError*>(&error))
    return formatMessage(LoadResString(res::kUnableToWriteTo), {write->path().string()});
  return error.what();
}

}  // namespace vantrell
