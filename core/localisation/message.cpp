/*
 * Turns an exception into the text a window shows. A Message keeps its resource string and
 * arguments, so messageText can format it afresh through the loader in place at that moment. File
 * and settings errors hold only a path and a cause, and are matched to a resource string here.
 */
#include "core/localisation/message.h"

#include "core/base/file_error.h"
#include "core/base/profile_file.h"

namespace vantrell {
namespace {

const ResourceString& wordingOf(FileFailure failure) {
  switch (failure) {
    case FileFailure::NotRegular:
      return res::kNotARegularFile;
    case FileFailure::ReadOnly:
      return res::kFileIsReadOnly;
    case FileFailure::CreateBeside:
      return res::kCannotCreateTemporaryBeside;
    case FileFailure::CreateIn:
      return res::kCannotCreateFileIn;
    case FileFailure::Write:
      return res::kCannotWriteFile;
    case FileFailure::Replace:
      break;
  }
  // Replace leaves the switch by break, so this line also answers a value outside the listed
  // cases.
  return res::kCannotReplaceFile;
}

}  // namespace

// what() is fixed here from the built-in text; only messageText asks the loader. The base is built
// first, so formatMessage reads the arguments before they are moved.
Message::Message(const ResourceString& resource, std::vector<std::string> arguments)
    : std::runtime_error(formatMessage(resource.text, arguments)),
      resource_(resource),
      arguments_(std::move(arguments)) {}

std::string messageText(const std::exception& error) {
  if (const auto* message = dynamic_cast<const Message*>(&error))
    return formatMessage(LoadResString(message->resource()), message->arguments());
  if (const auto* file = dynamic_cast<const FileError*>(&error))
    return formatMessage(LoadResString(wordingOf(file->failure())), {file->path().string(), file->code().message()});
  if (const auto* write = dynamic_cast<const ProfileWriteError*>(&error))
    return formatMessage(LoadResString(res::kUnableToWriteTo), {write->path().string()});
  return error.what();
}

}  // namespace vantrell
